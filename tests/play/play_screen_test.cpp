// The play screen without a world: the UI actions it carries out, the
// top bar's answers, Escape's chain, the side column's rules, the backdrop
// and the doors' requests that need no line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/outbox.h"
#include "launcher/doors.h"
#include "menus/menu_windows.h"
#include "play/bars.h"
#include "play/picture_modes.h"
#include "play/play_screen.h"
#include "play/views_window.h"
#include "session/session.h"
#include "session/sheet.h"
#include "ui/widgets.h"
#include "world/camera.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

std::vector<std::string> outbox() {
  std::vector<std::string> out;
  for (std::string text; pop_outbox(text);) out.push_back(text);
  return out;
}

const UI_ID chat_line = ui_id("play_chat_line");

class PlayScreen : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    end_session("");
    set_world("ws://127.0.0.1:9/play/ws", "Wren");
    session().chat_line_text.clear();
    session().menu_request = false;
    clear_log();
    outbox();
    for (DOOR_REQUEST r; pop_door_request(r);) {
    }
    for (std::string a; pop_ui_action(a);) {
    }
  }
  void TearDown() override {
    end_session("");
    session().chat_line_text.clear();
    session().menu_request = false;
    outbox();
    reset_settings();
    // What the screen set for the HUD's pieces outlives it: a text pane's
    // height would lift the next test's skill bar.
    set_hud_bottom_inset(0);
    set_bar_right_inset(0);
  }
  // The in-world screen without a line: the state alone says where we are.
  void in_world(int n = 1) {
    session().state = 3;
    ui.frames(n, [] { play_screen(); });
  }
};

TEST_F(PlayScreen, UiActions) {
  // action, then the chat line, whether it is edited and its caret
  const struct {
    const char* action;
    const char* line;
    bool editing;
    size_t caret;
  } cases[] = {
      {"whisper:Ann", "whisper Ann ", true, 12},
      {"whisper:", "whisper  ", true, 9},
      {"type:report Ann: rude ", "report Ann: rude ", true, 17},
      {"type@5:give  gold to Ann", "give  gold to Ann", true, 5},
      {"type@99:give  gold", "give  gold", true, 10},
      {"type@5give", "unchanged", false, 9},
      {"unknown:thing", "unchanged", false, 9},
      {"whisperAnn", "unchanged", false, 9},
  };
  for (const auto& c : cases) {
    ui_stop_editing();
    session().chat_line_text = "unchanged";
    run_ui_action(c.action);
    EXPECT_EQ(session().chat_line_text, c.line) << c.action;
    EXPECT_EQ(ui_editing(chat_line), c.editing) << c.action;
    if (c.editing) {
      EXPECT_EQ(ui_caret(chat_line, session().chat_line_text), c.caret) << c.action;
    }
  }
  run_ui_action("help");
  EXPECT_EQ(outbox(), std::vector<std::string>{"{\"t\":\"cmd\",\"text\":\"help\"}"});
  run_ui_action("pane:view");
  EXPECT_TRUE(open_view_window());
  set_open_view_window(0);
  session().state = 3;
  run_ui_action("logout");
  EXPECT_EQ(session_state(), 1);
  EXPECT_EQ(status_sentence(), "You have left the world.");
}

TEST_F(PlayScreen, TheLoginFormHoldsItsThreeButtons) {
  session().state = 1;
  for (const float scale : {1.0f, 1.25f}) {
    ui_set_metrics(scale, 1, 0, 0, 0, 0);
    ui.frames(2, [] { play_screen(); });
    const h::RECT form = h::rect(ui_id("play_login"));
    ASSERT_GT(form.w, 0);
    for (const char* id : {"play_create", "play_forgot", "play_enter"}) {
      const h::RECT b = h::rect(ui_id(id));
      EXPECT_GE(b.x, form.x) << id << " at " << scale;
      EXPECT_LE(b.x + b.w, form.x + form.w - 10) << id << " at " << scale;
    }
  }
  ui_set_metrics(1, 1, 0, 0, 0, 0);
}

// Letters typed as the form appears land in its first empty field, and Tab
// goes on from there to the password.
TEST_F(PlayScreen, TheLoginFormTypesIntoItsFirstEmptyField) {
  session().state = 1;
  const UI_ID name = ui_id("play_name"), password = ui_id("play_password");
  ui.frames(2, [] { play_screen(); });
  EXPECT_TRUE(ui_editing(password)) << "the name is filled: the password is edited";
  EXPECT_EQ(ui_focused_id(), password);
  h::type("wr");
  ui.frames(2, [] { play_screen(); });
  EXPECT_EQ(session().typed_password, "wr");
  EXPECT_EQ(session().character_name, "Wren");

  // A form that appears again with no name takes the name first.
  h::UI_HARNESS fresh{1280, 720};
  ASSERT_TRUE(fresh.use_built_fonts());
  session().character_name.clear();
  session().typed_password.clear();
  fresh.frames(2, [] { play_screen(); });
  EXPECT_TRUE(ui_editing(name));
  h::type("Ann");
  h::key(UI_KEY_TAB);
  fresh.frames(2, [] { play_screen(); });
  EXPECT_EQ(session().character_name, "Ann");
  EXPECT_EQ(ui_focused_id(), password);
  h::type("pw");
  fresh.frames(2, [] { play_screen(); });
  EXPECT_EQ(session().typed_password, "pw");
  EXPECT_EQ(session().character_name, "Ann");

  // Back from a login that failed, the password is asked for again at once.
  ui_stop_editing();
  session().state = 2;
  fresh.frames(2, [] { play_screen(); });
  EXPECT_FALSE(ui_editing_any());
  session().typed_password.clear();
  session().state = 1;
  session().status = "That password is not right.";
  fresh.frames(2, [] { play_screen(); });
  EXPECT_TRUE(ui_editing(password));
  h::type("again");
  fresh.frames(2, [] { play_screen(); });
  EXPECT_EQ(session().typed_password, "again");
  EXPECT_EQ(session().character_name, "Ann");

  // Shown while a login from the command line runs, the form takes no
  // focus, so none is shown in the world it leads to.
  ui_stop_editing();
  h::UI_HARNESS logging_in{1280, 720};
  ASSERT_TRUE(logging_in.use_built_fonts());
  session().state = 2;
  logging_in.frames(3, [] { play_screen(); });
  EXPECT_FALSE(ui_editing_any());
  EXPECT_EQ(ui_focused_id(), 0u);
}

TEST_F(PlayScreen, QueuedActionsRunFirstAndAllOfThem) {
  push_ui_action("pane:view");
  push_ui_action("logout");
  push_ui_action("type:after the end");
  in_world();
  EXPECT_EQ(session_state(), 1) << "the logout ended the session";
  EXPECT_EQ(session().chat_line_text, "after the end") << "what was queued behind it still ran";
  EXPECT_FALSE(open_view_window()) << "the end of the session closed the window it opened";
  EXPECT_FALSE(take_views_closed()) << "an end of session is no closing by the window";
  EXPECT_LT(h::access_index("The bar along the top"), 0);
  EXPECT_EQ(ui_view_height(), 720) << "no bar space is kept once the session ended";
}

TEST_F(PlayScreen, TheTopBarsAnswers) {
  in_world(2);
  ASSERT_GE(h::access_index("The bar along the top"), 0);
  ASSERT_GE(h::access_index("The bar along the bottom"), 0);
  h::click_named("Main menu");
  in_world(2);
  EXPECT_TRUE(session().menu_request) << "the tick opens the menu from the request";
  EXPECT_FALSE(menu_is_open());
  session().menu_request = false;
  h::click_named("Mail");
  in_world(2);
  EXPECT_EQ(outbox(), std::vector<std::string>{"{\"t\":\"cmd\",\"text\":\"mail\"}"});
  h::click_named("Whispers");
  in_world(2);
  EXPECT_EQ(session().chat_line_text, "whisper ");
}

TEST_F(PlayScreen, EscapeStopsEditingFirstThenAsksForTheMenu) {
  // Any field being edited owns the first Escape.
  static std::string typed;
  auto with_field = [] {
    play_screen();
    text_field(ui_id("probe"), typed, "Probe", 32);
  };
  session().state = 3;
  ui.frame(with_field);
  ui_start_editing(ui_id("probe"));
  ui.frame(with_field);
  ASSERT_TRUE(ui_editing_any());
  h::key(UI_KEY_ESCAPE);
  ui.frames(2, with_field);
  EXPECT_FALSE(session().menu_request);
  EXPECT_FALSE(ui_editing_any());
  h::key(UI_KEY_ESCAPE);
  in_world(2);
  EXPECT_TRUE(session().menu_request);
  // A full window owns Escape: the Views window closes itself instead.
  session().menu_request = false;
  set_open_view_window(1);
  in_world();
  EXPECT_GE(h::access_index("View"), 0);
  EXPECT_LT(h::access_index("The bar along the top"), 0) << "a full window stands alone";
  h::key(UI_KEY_ESCAPE);
  in_world(2);
  EXPECT_FALSE(open_view_window());
  EXPECT_TRUE(take_views_closed());
  EXPECT_FALSE(session().menu_request);
}

TEST_F(PlayScreen, TheSideColumnClosesNearAndMovesThePicture) {
  // The top bar's Near switch.
  auto near_button = [] { return h::element(ui_id("bar_near")) != nullptr; };
  set_near_open(1);
  in_world();
  EXPECT_FALSE(near_is_open()) << "a wide view has the column, not the Near window";
  EXPECT_FALSE(near_button()) << "the column's Near card stands in for the top bar's button";
  EXPECT_NEAR(camera().view_offset, -0.5f * 330 / 1280, 1e-6);
  h::UI_HARNESS narrow(700, 600);
  ASSERT_TRUE(narrow.use_built_fonts());
  session().state = 3;
  narrow.frames(2, [] { play_screen(); });
  EXPECT_TRUE(near_button());
  h::click_named("Near");
  narrow.frames(2, [] { play_screen(); });
  EXPECT_TRUE(near_is_open());
  EXPECT_NEAR(camera().view_offset, 0, 1e-6);
  set_near_open(0);
}

TEST_F(PlayScreen, NoPictureLaysTheBackdropUnderEverything) {
  set_picture_mode(0);
  in_world();
  // The first element after the root is the backdrop, 200 units past every edge.
  ASSERT_GT(ui_element_count(), 1);
  const ELEMENT* backdrop = ui_element_at(1);
  EXPECT_EQ(backdrop->x, -200);
  EXPECT_EQ(backdrop->y, -200);
  EXPECT_EQ(backdrop->w, 1280 + 400);
  EXPECT_EQ(backdrop->h, 720 + 400) << "declared before the bars take their space";
  EXPECT_EQ(backdrop->style.background.r, colour_hex(0x06120C, 1).r);
  EXPECT_EQ(ui.first_vertex_of(0x06120C), 0) << "drawn before anything else";
  set_picture_mode(1);
  in_world();
  EXPECT_NE(ui_element_at(1)->x, -200);
}

TEST_F(PlayScreen, DoorRequestsWithoutALine) {
  // State 0 declares nothing but carries the requests out.
  session().state = 0;
  DOOR_REQUEST end;
  end.kind = DOOR_END_SESSION;
  end.text = "Your password is changed. Log in with your new one.";
  end.second_text = "Anwen";
  push_door_request(end);
  ui.frame([] { play_screen(); });
  EXPECT_EQ(session_state(), 1);
  EXPECT_EQ(character_name(), "Anwen");
  EXPECT_EQ(status_sentence(), end.text);
  push_door_request(DOOR_END_SESSION, "Gone.");
  ui.frame([] { play_screen(); });
  EXPECT_EQ(character_name(), "Anwen") << "an empty second text keeps the typed name";
  EXPECT_EQ(status_sentence(), "Gone.");
  // A terms login that cannot leave does not say the world is being entered.
  session().status = "Before";
  DOOR_REQUEST terms;
  terms.kind = DOOR_LOGIN_TERMS;
  terms.number = 3;
  push_door_request(terms);
  push_door_request(DOOR_SEND, "{\"t\":\"reset_ask\",\"name\":\"Anwen\"}");
  DOOR_REQUEST odd;
  odd.kind = 9;
  push_door_request(odd);
  ui.frame([] { play_screen(); });
  EXPECT_EQ(status_sentence(), "Before");
  DOOR_REQUEST left;
  EXPECT_FALSE(pop_door_request(left)) << "every request is taken, sent or not";
}

}  // namespace
