// A small screen declared the way real screens are, driven end to end by
// scripted input: found by element names, typed into, submitted by Enter,
// by a click and by keys alone.
#include <gtest/gtest.h>

#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::harness;

// A form: a name and a password field, a Play button, and a status line.
struct FORM {
  std::string name, password, status = "Ready";
  int sent = 0;

  void field(const char* id_name, const char* label, std::string& text) {
    UI_ID id = ui_id(id_name);
    ui_edit_text(id, text, 24, nullptr);
    if (ui_submitted(id)) send();
    STYLE s = box(size_grow(), size_fixed(30));
    s.role = 13;
    s.name = label;
    s.padding[0] = 6;
    s.background = s.background_bottom = colour_hex(0x0B1F15, 1);
    ui_open(id, &s);
    ui_text(text.c_str(), nullptr);
    ui_close();
  }
  void send() {
    if (name.empty()) {
      status = "Type a name first.";
      return;
    }
    sent++;
    status = "Logging in as " + name;
  }
  void declare() {
    if (ui_clicked(ui_id("play_go"))) send();
    STYLE card = box(size_fixed(300), size_fit());
    card.floating = 1;
    card.float_in_view = 1;
    card.anchor_x = card.anchor_y = card.pivot_x = card.pivot_y = 1;
    card.role = 1;
    card.name = "Log in";
    card.padding[0] = card.padding[1] = card.padding[2] = card.padding[3] = 12;
    card.gap = 8;
    ui_open(ui_id("play_card"), &card);
    field("play_name", "Name", name);
    field("play_password", "Password", password);
    STYLE go = box(size_grow(), size_fixed(36));
    go.role = 4;
    go.name = "Play";
    go.align_main = go.align_cross = 1;
    ui_open(ui_id("play_go"), &go);
    ui_text("Play", nullptr);
    ui_close();
    ui_text(status.c_str(), nullptr);
    ui_close();
  }
};

TEST(UiScreen, AFormIsFilledAndSentByPointerAndKeyboard) {
  UI_HARNESS ui(800, 600);
  FORM form;
  auto declare = [&] { form.declare(); };
  ui.frame(declare);
  // Found by name, never by coordinates.
  RECT play = rect_named("Play"), name_box = rect_named("Name");
  ASSERT_GT(play.w, 0);
  EXPECT_EQ(play.w, 300 - 24);
  EXPECT_LT(name_box.y, play.y);

  // Play with no name: the status says so.
  click_at(play.cx(), play.cy());
  ui.frames(2, declare);
  EXPECT_EQ(form.status, "Type a name first.");
  EXPECT_EQ(form.sent, 0);

  // Click the name field, type, Enter sends.
  click_at(name_box.cx(), name_box.cy());
  ui.frame(declare);
  type("Ann\xC3\xA9");
  key(UI_KEY_BACKSPACE);
  type("e");
  key(UI_KEY_ENTER);
  ui.frames(3, declare);
  EXPECT_EQ(form.name, "Anne");
  EXPECT_EQ(form.sent, 1);
  EXPECT_EQ(form.status, "Logging in as Anne");
  // The status line is laid out in the card, under the button.
  const std::vector<const ELEMENT*> texts = UI_HARNESS::texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back()->text, "Logging in as Anne");
  EXPECT_GT(texts.back()->y, play.y);

  // Keys alone: focus the card, down to the password, which edits at once,
  // type it, down to Play and press Enter.
  ASSERT_TRUE(ui_focus_region(ui_id("play_card")));
  EXPECT_EQ(ui_focused_id(), ui_id("play_name"));
  key(UI_KEY_DOWN);
  ui.frame(declare);
  ASSERT_TRUE(ui_editing(ui_id("play_password")));
  type("s3cret");
  key(UI_KEY_DOWN);  // ends editing and moves on
  ui.frames(2, declare);
  EXPECT_EQ(form.password, "s3cret");
  EXPECT_EQ(ui_focused_id(), ui_id("play_go"));
  key(UI_KEY_ENTER);
  ui.frames(2, declare);
  EXPECT_EQ(form.sent, 2);
}

}  // namespace
