// The play screen against the scripted world at the window sizes players
// choose, read from the toolkit's records of each frame: in every view no
// two panels meet, no box cuts the letters it holds, no letter lies under
// a frame's corner, and the fight's plates keep texts that can be read;
// and the chat strip over the picture scrolls back to the world's greeting.
// One session goes through the four sizes in each view. With the order the
// frame was drawn in: a popup or a window hides what lies under it, a
// popup over the fight bar leaves whole what it does not cover, and the
// glove stays on its line; the game menu's texts stay whole, a banner's
// lines clear of its rules, and the text view beside the picture laid out
// from the first frame of a switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../support/game_world_test.h"
#include "../ui/text_fit.h"
#include "../ui/ui_harness.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "fight/battle.h"
#include "livemap/live_data.h"
#include "livemap/live_map.h"
#include "livemap/zone_view.h"
#include "menus/menu_windows.h"
#include "menus/profiles.h"
#include "menus/settings_window.h"
#include "play/name_plates.h"
#include "play/picture_modes.h"
#include "play/views_window.h"
#include "session/session.h"
#include "session/sheet.h"
#include "ui/chrome.h"
#include "ui/font_pack.h"
#include "ui/ui_input.h"
#include "world/scene_state.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

bool painted(const ELEMENT& e) {
  if (e.kind == 1) return !e.text.empty();
  if (e.kind == 2) return true;
  const STYLE& s = e.style;
  return s.background.a > 0 || s.background_bottom.a > 0 || (s.border_colour.a > 0 && s.border_width > 0) ||
         s.frame_image >= 0 || s.image >= 0 || s.nine_image >= 0;
}

int index_of(UI_ID id) {
  const ELEMENT* e = h::element(id);
  return e ? (int)(e - ui_element_at(0)) : -1;
}

// What a panel paints: one box per element that draws something, as its
// clip leaves it.
struct BOX {
  int panel;
  bool text;
  h::INK r;
};

std::string panel_name(int i) {
  const ELEMENT& e = *ui_element_at(i);
  if (!e.name.empty()) return e.name;
  char s[64];
  std::snprintf(s, sizeof s, "the panel at %.0f,%.0f", e.x, e.y);
  return s;
}

// A fighter's tag, status icons and rising numbers follow it over the
// stage: the tags by their ids, the others with no id or name in them.
bool follows_a_fighter(int panel) {
  const ELEMENT& e = *ui_element_at(panel);
  for (uint32_t k = 0; k < 64; k++)
    if (e.id == ui_id_indexed("fight_tag", k)) return true;
  if (e.id || !e.name.empty()) return false;
  for (const ELEMENT* b : h::below(&e))
    if (b->id || !b->name.empty()) return false;
  return true;
}

// The boxes each panel paints: the outermost boxes placed against the view,
// but for pieces anchored to the world or following a fighter, and a
// backdrop that reaches past the window. Panels named in beside stand by a
// point of the stage and are left out.
std::vector<BOX> panel_boxes(const std::vector<UI_ID>& beside = {}) {
  const ELEMENT& root = *ui_element_at(0);
  std::vector<int> left_out;
  for (UI_ID id : beside) left_out.push_back(index_of(id));
  std::vector<BOX> boxes;
  for (int i = 1; i < ui_element_count(); i++) {
    const ELEMENT& e = *ui_element_at(i);
    if (!painted(e) || e.w <= 0 || e.h <= 0) continue;
    int panel = -1;
    bool stage = false;
    for (int p = i; p > 0; p = ui_element_at(p)->parent) {
      const ELEMENT& a = *ui_element_at(p);
      if (a.style.floating && a.style.float_in_view) panel = p;
      stage = stage || (a.style.floating && a.style.layer < 0);
    }
    if (stage || panel < 0) continue;
    const ELEMENT& pe = *ui_element_at(panel);
    if (pe.x + pe.w > root.w + 1 && pe.y + pe.h > root.h + 1) continue;
    if (follows_a_fighter(panel)) continue;
    if (std::find(left_out.begin(), left_out.end(), panel) != left_out.end()) continue;
    h::INK r{e.x, e.y, e.x + e.w, e.y + e.h};
    h::INK clip;
    if (h::clip_of(i, clip)) r = h::INK{std::max(r.x0, clip.x0), std::max(r.y0, clip.y0), std::min(r.x1, clip.x1),
                                       std::min(r.y1, clip.y1)};
    if (r.x1 - r.x0 < 0.5f || r.y1 - r.y0 < 0.5f) continue;
    boxes.push_back(BOX{panel, e.kind == 1, r});
  }
  return boxes;
}

// Pairs of panels that meet. The text pane's overlays (the Ways out
// compass, its minimap and clock, the column's tab) stand over the pane by
// design, and meet it only where they cover its text.
std::vector<std::string> meeting_panels(const std::vector<UI_ID>& beside = {}) {
  const int pane = index_of(ui_id("play_text"));
  const std::vector<BOX> boxes = panel_boxes(beside);
  std::vector<std::string> out;
  std::vector<std::pair<int, int>> told;
  for (size_t a = 0; a < boxes.size(); a++)
    for (size_t b = a + 1; b < boxes.size(); b++) {
      const BOX &x = boxes[a], &y = boxes[b];
      if (x.panel == y.panel) continue;
      if ((x.panel == pane && !x.text) || (y.panel == pane && !y.text)) continue;
      const float w = std::min(x.r.x1, y.r.x1) - std::max(x.r.x0, y.r.x0);
      const float hh = std::min(x.r.y1, y.r.y1) - std::max(x.r.y0, y.r.y0);
      if (w <= 0.5f || hh <= 0.5f) continue;
      const std::pair<int, int> pair{std::min(x.panel, y.panel), std::max(x.panel, y.panel)};
      if (std::find(told.begin(), told.end(), pair) != told.end()) continue;
      told.push_back(pair);
      char at[96];
      std::snprintf(at, sizeof at, " at %.0f,%.0f", std::max(x.r.x0, y.r.x0), std::max(x.r.y0, y.r.y0));
      out.push_back(panel_name(x.panel) + " meets " + panel_name(y.panel) + at);
    }
  return out;
}

// The name plates drawn over a panel of the interface.
std::vector<std::string> plates_over_panels() {
  std::vector<std::string> out;
  const std::vector<BOX> boxes = panel_boxes();
  const std::vector<float>& plates = plates_drawn();
  for (size_t i = 0; i + 3 < plates.size(); i += 4) {
    const h::INK p{plates[i], plates[i + 1], plates[i + 2], plates[i + 3]};
    for (const BOX& b : boxes) {
      if (std::min(p.x1, b.r.x1) - std::max(p.x0, b.r.x0) <= 0.5f || std::min(p.y1, b.r.y1) - std::max(p.y0, b.r.y0) <= 0.5f)
        continue;
      char at[64];
      std::snprintf(at, sizeof at, "a plate at %.0f,%.0f lies over ", p.x0, p.y0);
      char r[96];
      std::snprintf(r, sizeof r, " (box %.0f,%.0f to %.0f,%.0f; plate to %.0f,%.0f)", b.r.x0, b.r.y0, b.r.x1, b.r.y1, p.x1, p.y1);
      out.push_back(at + panel_name(b.panel) + r);
      break;
    }
  }
  return out;
}

// The lines of a list at rest that its top edge cuts: they would show
// half under what stands above the list (a chat panel's tab). A list laid
// out out of sight shows none.
std::vector<std::string> lines_cut_at_the_top(UI_ID list) {
  std::vector<std::string> out;
  const ELEMENT* l = h::element(list);
  if (!l || l->x + l->w <= 0 || l->y + l->h <= 0) return out;
  for (const ELEMENT* t : h::texts_below(list))
    for (size_t n = 0; n < t->lines.size(); n++)
      for (const h::INK& g : h::line_inks(*t, n))
        if (g.y0 < l->y - 0.5f && g.y1 > l->y + 0.5f) {
          out.push_back("'" + t->text + "' is cut at the top of its list");
          n = t->lines.size();
          break;
        }
  return out;
}

// The compass strip's letters slide along a tape it clips: one at its
// edge is on its way out, not cut.
bool on_the_compass_tape(const ELEMENT& e) {
  const int strip = index_of(ui_id("hud_compass"));
  for (int p = e.parent; p > 0; p = ui_element_at(p)->parent)
    if (p == strip) return true;
  return false;
}

// Texts under one panel whose letters meet: a name run into the line
// below it, or a tag over a neighbour's figures.
std::vector<std::string> texts_that_meet(UI_ID under) {
  std::vector<std::pair<const ELEMENT*, h::INK>> inks;
  for (const ELEMENT* t : h::texts_below(under))
    for (size_t n = 0; n < t->lines.size(); n++)
      for (const h::INK& g : h::line_inks(*t, n)) inks.push_back({t, g});
  std::vector<std::string> out;
  for (size_t a = 0; a < inks.size(); a++)
    for (size_t b = a + 1; b < inks.size(); b++) {
      const auto &x = inks[a], &y = inks[b];
      if (x.first == y.first) continue;
      const float w = std::min(x.second.x1, y.second.x1) - std::max(x.second.x0, y.second.x0);
      const float hh = std::min(x.second.y1, y.second.y1) - std::max(x.second.y0, y.second.y0);
      if (w <= 0.5f || hh <= 0.5f) continue;
      const std::string m = "\"" + x.first->text + "\" meets \"" + y.first->text + "\"";
      if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    }
  return out;
}

// Texts under one panel whose letters lie on a filled box other than the
// ones that hold them: a health figure on its bar, a name under a tag. A
// button's own layers (a status chip's card under its letter) are its look.
std::vector<std::string> texts_on_boxes(UI_ID under) {
  std::vector<std::string> out;
  const std::vector<const ELEMENT*> all = h::below(h::element(under));
  for (const ELEMENT* t : all) {
    if (t->kind != 1 || t->text.empty()) continue;
    const ELEMENT* button = nullptr;
    for (int a = t->parent; a > 0 && !button; a = ui_element_at(a)->parent)
      if (ui_element_at(a)->style.role == ROLE_BUTTON) button = ui_element_at(a);
    const std::vector<const ELEMENT*> own = h::below(button);
    std::vector<h::INK> inks;
    for (size_t n = 0; n < t->lines.size(); n++)
      for (const h::INK& g : h::line_inks(*t, n)) inks.push_back(g);
    for (const ELEMENT* b : all) {
      if (b->kind != 0 || !(b->style.background.a > 0 || b->style.background_bottom.a > 0) || b->w <= 0 || b->h <= 0)
        continue;
      bool holds = std::find(own.begin(), own.end(), b) != own.end();
      for (int a = t->parent; a > 0 && !holds; a = ui_element_at(a)->parent) holds = ui_element_at(a) == b;
      if (holds) continue;
      h::INK r{b->x, b->y, b->x + b->w, b->y + b->h};
      h::INK clip;
      if (h::clip_of((int)(b - ui_element_at(0)), clip))
        r = h::INK{std::max(r.x0, clip.x0), std::max(r.y0, clip.y0), std::min(r.x1, clip.x1), std::min(r.y1, clip.y1)};
      bool on = false;
      for (const h::INK& g : inks)
        on = on || (std::min(g.x1, r.x1) - std::max(g.x0, r.x0) > 0.5f && std::min(g.y1, r.y1) - std::max(g.y0, r.y0) > 0.5f);
      if (!on) continue;
      char at[64];
      std::snprintf(at, sizeof at, " at %.0f,%.0f", r.x0, r.y0);
      const std::string m = "\"" + t->text + "\" lies on a box" + at;
      if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    }
  }
  return out;
}

const ELEMENT* text_named(UI_ID under, const std::string& text) {
  for (const ELEMENT* t : h::texts_below(under))
    if (t->text == text) return t;
  return nullptr;
}

class HudSizes : public GAME_WORLD_TEST {
 protected:
  void enter(const char* query) {
    set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?" + query).c_str(), "Wren");
    enter_world("Wren", "wren");
    ASSERT_TRUE(ui->game_frames_until([] { return session_state() == 3 && h::shown(ui_id("hud_status")); }));
    ui->game_frames(20);
  }
  void resize(int w, int hgt) {
    ui->width = w, ui->height = hgt;
    // The 3D view takes the window's size too: the plates stand where its
    // figures are seen.
    set_view_size(w, hgt);
    ui->game_frames(4);
  }
};

TEST_F(HudSizes, NoPanelsMeetAndNoLettersAreCutAtAnySize) {
  // A party of two under the player's card, creatures and the room's lines.
  enter("hud=on&mobs=on&rooms=on&far=none&turn=600");
  const struct SIZE {
    int w, h;
    bool column;
  } sizes[] = {{800, 600, false}, {1024, 768, false}, {1280, 720, true}, {1920, 1080, true}};
  struct VIEW {
    const char* name;
    std::function<void()> enter;
    std::vector<UI_ID> beside;
  };
  const VIEW views[] = {
      {"the 3D view", [] { set_picture_mode(1); }, {}},
      {"the text view beside the picture", [] { set_text_view(true); }, {}},
      {"the text view alone", [] { set_picture_mode(0); }, {}},
      {"a fight",
       [this] {
         set_picture_mode(1);
         set_text_view(false);
         send_command("fight");
         ASSERT_TRUE(ui->game_frames_until([] { return fight_view_active() && h::shown(ui_id("fight_party")); }));
       },
       {}},
      // The odds stand beside the wolf, wherever it stands on the stage.
      {"the odds of an attack",
       [this] {
         ASSERT_TRUE(ui->game_frames_until([] { return battle().menu_mode == 0 && h::shown(ui_id("fight_attack")); }));
         h::click(ui_id("fight_attack"));
         ASSERT_TRUE(ui->game_frames_until([] { return h::shown(ui_id_indexed("fight_aim", 2)); }));
         h::click(ui_id_indexed("fight_aim", 2));
         ASSERT_TRUE(ui->game_frames_until([] { return h::shown(ui_id("fight_preview")); }));
       },
       {ui_id("fight_preview")}},
  };
  for (const VIEW& view : views) {
    view.enter();
    if (HasFatalFailure()) return;
    for (const SIZE& size : sizes) {
      SCOPED_TRACE(std::string(view.name) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
      resize(size.w, size.h);
      for (const std::string& m : meeting_panels(view.beside)) ADD_FAILURE() << m;
      for (const std::string& cut : h::glyph_cuts(on_the_compass_tape)) ADD_FAILURE() << cut;
      for (const std::string& corner : h::texts_under_frame_corners()) ADD_FAILURE() << corner;
      for (const std::string& m : plates_over_panels()) ADD_FAILURE() << m;
      if (&view == &views[0]) {
        EXPECT_FALSE(plates_drawn().empty()) << "the creatures' plates are drawn";
      }
      for (const char* list : {"hud_chat_lines", "play_chat_lines"})
        for (const std::string& m : lines_cut_at_the_top(ui_id(list))) ADD_FAILURE() << m;
      if (!fight_view_active()) {
        // Where the column has no room its panels are reached as when the
        // player hides it: the Near switch stands in the top bar.
        EXPECT_EQ(h::shown(ui_id("hud_side")), size.column);
        EXPECT_EQ(h::shown(ui_id("bar_near")), !size.column);
        continue;
      }
      for (const char* column : {"fight_party", "fight_foes"}) {
        ASSERT_TRUE(h::shown(ui_id(column))) << column;
        for (const ELEMENT* t : h::texts_below(ui_id(column))) EXPECT_GE(t->text_style.size, 9) << t->text;
        for (const std::string& m : texts_that_meet(ui_id(column))) ADD_FAILURE() << column << ": " << m;
        for (const std::string& m : texts_on_boxes(ui_id(column))) ADD_FAILURE() << column << ": " << m;
      }
      const ELEMENT* name = text_named(ui_id("fight_party"), "Tobin");
      const ELEMENT* health = text_named(ui_id("fight_party"), "64/80");
      ASSERT_TRUE(name && health);
      EXPECT_GE(name->text_style.size, 12);
      EXPECT_GE(health->text_style.size, 11);
    }
  }
}

TEST_F(HudSizes, TheChatStripScrollsBackToTheGreetingAndStaysThere) {
  enter("mobs=on&rooms=on&far=none");
  const char* greeting = "Tobin says: Welcome to the clearing, traveller.";
  const UI_ID lines = ui_id("hud_chat_lines");
  // Whether a line of the strip shows whole: its letters inside the list.
  auto whole = [&](const std::string& text) {
    for (const ELEMENT* t : h::texts_below(lines)) {
      if (t->text != text) continue;
      const h::RECT list = h::rect(lines);
      for (size_t n = 0; n < t->lines.size(); n++)
        for (const h::INK& g : h::line_inks(*t, n))
          if (g.y0 < list.y || g.y1 > list.y + list.h) return false;
      return true;
    }
    return false;
  };
  auto say = [&](const char* what) {
    send_command(what);
    const std::string echo = std::string("You: ") + what;
    ASSERT_TRUE(ui->game_frames_until([&] { return !session().log.empty() && session().log.back().text == echo; }));
    ui->game_frames(3);
  };
  for (const auto& size : {std::make_pair(800, 600), std::make_pair(1280, 720)}) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    resize(size.first, size.second);
    // At its end, with more lines than it holds: the greeting lies above.
    ASSERT_GT(ui_scroll_max_of(lines), 0);
    EXPECT_FALSE(whole(greeting));
    const h::RECT list = h::rect(lines);
    h::move(list.cx(), list.cy());
    for (int i = 0; i < 40 && !whole(greeting); i++) {
      ui_push_wheel(1);
      ui->game_frames(2);
    }
    EXPECT_TRUE(whole(greeting)) << "the wheel scrolls back to it";
    // A new line leaves the scrolled list where the player put it...
    say("wave");
    EXPECT_TRUE(whole(greeting));
    EXPECT_FALSE(whole("You: wave"));
    // ...and at its end again the list follows what comes.
    h::move(list.cx(), list.cy());
    ui_push_wheel(-100);
    ui->game_frames(3);
    say("bow");
    EXPECT_TRUE(whole("You: bow"));
    EXPECT_FALSE(whole(greeting));
  }
}

}  // namespace

namespace {

// The outermost panels of the last frame placed against the view, by name.
std::vector<std::string> panels_shown() {
  std::vector<std::string> out;
  for (int i = 1; i < ui_element_count(); i++) {
    const ELEMENT& e = *ui_element_at(i);
    if (!(e.style.floating && e.style.float_in_view) || e.w <= 0 || e.h <= 0) continue;
    bool inner = false;
    for (int p = e.parent; p > 0 && !inner; p = ui_element_at(p)->parent)
      inner = ui_element_at(p)->style.floating && ui_element_at(p)->style.float_in_view;
    if (!inner) out.push_back(panel_name(i));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Each text of the text pane with how far across the pane it starts.
std::vector<std::string> pane_texts() {
  std::vector<std::string> out;
  const h::RECT pane = h::rect(ui_id("play_text"));
  for (const ELEMENT* t : h::texts_below(ui_id("play_text"))) {
    char at[32];
    std::snprintf(at, sizeof at, " at %.0f", t->x - pane.x);
    out.push_back(t->text + at);
  }
  return out;
}

// The first frame of a state is laid out as the ones after it: the text
// view turned on in the Views window (which goes back to the menu) wraps
// its lines at once, and closing the game menu shows the interface it
// covered.
TEST_F(HudSizes, EveryFrameShowsTheInterfaceOfItsState) {
  enter("hud=on&mobs=on&rooms=on&far=none");
  resize(1920, 1080);
  ui->game_frames(6);
  set_open_view_window(1);
  ASSERT_TRUE(ui->game_frames_until([] { return h::shown(ui_id("views_text")); }));
  ui_activate_id(ui_id("views_text"));
  ASSERT_TRUE(ui->game_frames_until([] { return text_view_on(); }));
  h::key(UI_KEY_ESCAPE);
  ASSERT_TRUE(ui->game_frames_until([] { return menu_is_open() && h::shown(ui_id("game_menu")); }));
  h::key(UI_KEY_ESCAPE);
  ASSERT_TRUE(ui->game_frames_until([] { return !menu_is_open(); }));
  std::vector<std::vector<std::string>> frames;
  for (int i = 0; i < 6; i++, ui->game_frame()) frames.push_back(pane_texts());
  ASSERT_FALSE(frames.back().empty());
  // The words of the Exits line stand across the pane from the first frame
  // as in the last.
  const std::vector<std::string>& last = frames.back();
  for (size_t i = 0; i + 1 < frames.size(); i++)
    for (const std::string& t : frames[i])
      for (const char* word : {"gate at", "south at", "north at", "up at"}) {
        if (t.rfind(word, 0) == 0) {
          EXPECT_TRUE(std::find(last.begin(), last.end(), t) != last.end()) << "frame " << i << ": " << t;
        }
      }

  for (bool text : {false, true}) {
    SCOPED_TRACE(text ? "with the text view" : "the 3D view");
    set_text_view(text);
    ui->game_frames(6);
    const std::vector<std::string> before = panels_shown();
    // An Escape first takes a shown focus back to the world.
    for (int i = 0; i < 2 && !menu_is_open(); i++) {
      h::key(UI_KEY_ESCAPE);
      ui->game_frames(3);
    }
    ASSERT_TRUE(ui->game_frames_until([] { return menu_is_open() && h::shown(ui_id("game_menu")); }));
    h::key(UI_KEY_ESCAPE);
    ASSERT_TRUE(ui->game_frames_until([] { return !menu_is_open(); }));
    EXPECT_EQ(panels_shown(), before) << "the frame the menu closes in";
    ui->game_frames(4);
    EXPECT_EQ(panels_shown(), before);
    EXPECT_FALSE(menu_is_open()) << "the Escape that closed it opens it again";
  }

  // Leaving the settings goes back to the menu in the same frame.
  open_settings(0);
  ASSERT_TRUE(ui->game_frames_until([] { return h::shown(ui_id("settings_window")); }));
  h::key(UI_KEY_ESCAPE);
  ASSERT_TRUE(ui->game_frames_until([] { return !settings_is_open(); }));
  EXPECT_TRUE(menu_is_open());
  EXPECT_TRUE(h::shown(ui_id("game_menu"))) << "the frame the settings close in";
  set_menu_open(0);
}

// The marks of a map (dots, labels, pictures) drawn outside the map's own
// area: each as drawing clips it, past the edges of the map element.
std::vector<std::string> marks_outside(UI_ID stage) {
  std::vector<std::string> out;
  const ELEMENT* map = h::element(stage);
  if (!map) return out;
  const int top = index_of(stage);
  for (const ELEMENT* e : h::below(map)) {
    if (!painted(*e) || e->w <= 0 || e->h <= 0) continue;
    // The map's buttons, card and menu are controls over it, not marks.
    bool control = e->style.role != 0;
    for (int p = e->parent; p != top && !control; p = ui_element_at(p)->parent) control = ui_element_at(p)->style.role != 0;
    if (control) continue;
    h::INK r{e->x, e->y, e->x + e->w, e->y + e->h};
    h::INK clip;
    if (h::clip_of((int)(e - ui_element_at(0)), clip))
      r = h::INK{std::max(r.x0, clip.x0), std::max(r.y0, clip.y0), std::min(r.x1, clip.x1), std::min(r.y1, clip.y1)};
    if (r.x1 - r.x0 < 0.5f || r.y1 - r.y0 < 0.5f) continue;
    if (r.x0 >= map->x - 0.5f && r.y0 >= map->y - 0.5f && r.x1 <= map->x + map->w + 0.5f &&
        r.y1 <= map->y + map->h + 0.5f)
      continue;
    char at[128];
    std::snprintf(at, sizeof at, " drawn at %.0f,%.0f to %.0f,%.0f, the map at %.0f,%.0f to %.0f,%.0f", r.x0, r.y0, r.x1,
                  r.y1, map->x, map->y, map->x + map->w, map->y + map->h);
    out.push_back((e->kind == 1 ? "\"" + e->text + "\"" : std::string("a mark")) + at);
  }
  return out;
}

// The map's view moved so that the player stands at (x, y) of its area, in
// fractions of it: on an edge, or past it.
void put_player_at(ZONE_VIEW& view, float fx, float fy, float W, float H) {
  const LIVE_MAP_WINDOW& w = live_map_window();
  if (view.selected_zone < 0 || (size_t)view.selected_zone >= world_map().zones.size()) return;
  const MAP_ZONE& zone = world_map().zones[(size_t)view.selected_zone];
  view.follow = false;
  view.offset_x += fx * W - view_x(view, zone, (float)w.player_x + 0.5f);
  view.offset_y += fy * H - view_y(view, zone, (float)w.player_y + 0.5f);
}

// Every mark of a map lies within the map's area, the player's own among
// them wherever the view is moved: in the live map window and in the side
// panel's map.
TEST_F(HudSizes, TheMarksOfAMapStayInItsArea) {
  // The map of this suite's world, not what earlier worlds left to the cycle.
  reset_live_map();
  enter("mobs=on&rooms=on&far=none");
  const struct {
    float x, y;
  } places[] = {{-0.01f, 0.5f}, {0.5f, 1.02f}, {1.0f, 0.0f}, {0.5f, -0.03f}, {0.02f, 0.98f}};
  for (const auto& size : {std::make_pair(800, 600), std::make_pair(1024, 768), std::make_pair(1280, 720),
                           std::make_pair(1920, 1080)}) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    resize(size.first, size.second);
    const float s = ui_scale();
    // The side panel's map, where the view leaves it room.
    if (size.first == 1920) {
      EXPECT_TRUE(h::shown(ui_id("lmap_card_stage")));
    }
    if (h::shown(ui_id("lmap_card_stage"))) {
      const h::RECT map = h::rect(ui_id("lmap_card_stage"));
      for (const auto& at : places) {
        put_player_at(embedded_zone_view(), at.x, at.y, map.w / s, map.h / s);
        ui->game_frames(2);
        for (const std::string& m : marks_outside(ui_id("lmap_card_stage"))) ADD_FAILURE() << "side panel: " << m;
      }
      embedded_zone_view().follow = true;
    }
    set_live_map_open(true);
    ASSERT_TRUE(ui->game_frames_until([] { return h::shown(ui_id("lmap_stage")); }))
        << "the zone view, once the map came: " << live_status();
    const h::RECT map = h::rect(ui_id("lmap_stage"));
    for (const auto& at : places) {
      put_player_at(live_map_window().view, at.x, at.y, map.w / s, map.h / s);
      ui->game_frames(2);
      for (const std::string& m : marks_outside(ui_id("lmap_stage"))) ADD_FAILURE() << "window: " << m;
    }
    live_map_window().view.follow = true;
    set_live_map_open(false);
    ui->game_frames(2);
  }
}

// The letters of a popup's texts that lie outside the row that holds them
// (or the popup, for its heading).
std::vector<std::string> rows_cut(UI_ID popup) {
  std::vector<std::string> out;
  const ELEMENT* p = h::element(popup);
  for (const ELEMENT* t : h::texts_below(popup)) {
    const ELEMENT* row = p;
    for (int a = t->parent; a > 0 && row == p && ui_element_at(a) != p; a = ui_element_at(a)->parent)
      if (ui_element_at(a)->style.role == ROLE_BUTTON) row = ui_element_at(a);
    for (size_t n = 0; n < t->lines.size(); n++)
      for (const h::INK& g : h::line_inks(*t, n))
        if (g.x0 < row->x - 1 || g.y0 < row->y - 1 || g.x1 > row->x + row->w + 1 || g.y1 > row->y + row->h + 1) {
          char at[96];
          std::snprintf(at, sizeof at, " (ink to %.0f,%.0f; its row %.0f,%.0f to %.0f,%.0f)", g.x1, g.y1, row->x, row->y,
                        row->x + row->w, row->y + row->h);
          out.push_back("'" + t->text + "' leaves its row" + at);
          n = t->lines.size();
          break;
        }
  }
  return out;
}

// The texts drawn before a popup whose letters lie under it, while its
// fill lets them show through.
std::vector<std::string> shown_through(UI_ID popup) {
  std::vector<std::string> out;
  const ELEMENT* p = h::element(popup);
  if (!p || (p->style.background.a >= 1 && p->style.background_bottom.a >= 1)) return out;
  const std::vector<const ELEMENT*> inside = h::below(p);
  for (int i = 1; i < ui_element_count(); i++) {
    const ELEMENT& t = *ui_element_at(i);
    if (t.kind != 1 || t.text.empty() || std::find(inside.begin(), inside.end(), &t) != inside.end()) continue;
    bool above = false;
    for (int a = t.parent; a > 0 && !above; a = ui_element_at(a)->parent)
      above = ui_element_at(a)->style.floating && ui_element_at(a)->style.layer > p->style.layer;
    if (above) continue;
    h::INK clip;
    const bool clipped = h::clip_of(i, clip);
    bool under = false;
    for (size_t n = 0; n < t.lines.size() && !under; n++)
      for (h::INK g : h::line_inks(t, n)) {
        if (clipped) g = h::INK{std::max(g.x0, clip.x0), std::max(g.y0, clip.y0), std::min(g.x1, clip.x1),
                                std::min(g.y1, clip.y1)};
        under = under || (g.x1 > g.x0 && g.y1 > g.y0 && g.x1 > p->x && g.x0 < p->x + p->w && g.y1 > p->y &&
                          g.y0 < p->y + p->h);
      }
    if (under) out.push_back("'" + t.text + "' shows through " + p->name);
  }
  return out;
}

// ---- What lies over, under and beside what ----

// The place each element of the last frame took in its drawing, as the
// toolkit draws: the floats of the world first, then the tree, each float
// of a layer of its own after it, the lowest layer first. A container's
// looks come before its children. -1 for what was not drawn.
std::vector<int> drawing_order() {
  const int n = ui_element_count();
  std::vector<int> order((size_t)n, -1);
  std::vector<int> deferred;
  int next = 0;
  std::function<void(int)> draw = [&](int i) {
    order[(size_t)i] = next++;
    for (int c = ui_element_at(i)->first_child; c >= 0; c = ui_element_at(c)->next_sibling) {
      const ELEMENT& e = *ui_element_at(c);
      const bool floating = e.kind == 0 && e.style.floating;
      if (floating && e.style.layer >= 1)
        deferred.push_back(c);
      else if (!(floating && e.style.layer < 0))
        draw(c);
    }
  };
  std::vector<int> beneath;
  for (int i = 1; i < n; i++)
    if (ui_element_at(i)->kind == 0 && ui_element_at(i)->style.floating && ui_element_at(i)->style.layer < 0)
      beneath.push_back(i);
  std::stable_sort(beneath.begin(), beneath.end(),
                   [](int a, int b) { return ui_element_at(a)->style.layer < ui_element_at(b)->style.layer; });
  for (int i : beneath) draw(i);
  draw(0);
  while (!deferred.empty()) {
    size_t best = 0;
    for (size_t k = 1; k < deferred.size(); k++) {
      const int a = ui_element_at(deferred[k])->style.layer, b = ui_element_at(deferred[best])->style.layer;
      if (a < b || (a == b && deferred[k] < deferred[best])) best = k;
    }
    const int i = deferred[best];
    deferred.erase(deferred.begin() + (long)best);
    draw(i);
  }
  return order;
}

bool opaque(const ELEMENT& e) {
  return e.kind == 0 && e.style.background.a >= 0.999f && e.style.background_bottom.a >= 0.999f;
}

h::INK cut_to(const h::INK& a, const h::INK& b) {
  return h::INK{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool meet(const h::INK& a, const h::INK& b) {
  return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > 0.5f && std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > 0.5f;
}

bool holds(const h::INK& outer, const h::INK& inner) {
  return inner.x0 >= outer.x0 - 0.5f && inner.y0 >= outer.y0 - 0.5f && inner.x1 <= outer.x1 + 0.5f &&
         inner.y1 <= outer.y1 + 0.5f;
}

// What element i paints, as its clips leave it: the ink of a text's
// letters; a box, with the frame drawn around it; false when nothing shows.
bool paints(int i, h::INK& out) {
  const ELEMENT& e = *ui_element_at(i);
  if (!painted(e)) return false;
  if (e.kind == 1) {
    out = h::INK{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (size_t n = 0; n < e.lines.size(); n++)
      for (const h::INK& g : h::line_inks(e, n))
        out = h::INK{std::min(out.x0, g.x0), std::min(out.y0, g.y0), std::max(out.x1, g.x1), std::max(out.y1, g.y1)};
    if (!(out.x1 > out.x0)) return false;
  } else {
    if (e.w <= 0 || e.h <= 0) return false;
    const float o = e.style.frame_image >= 0 && e.style.frame_corner > 0 ? e.style.frame_outset : 0;
    out = h::INK{e.x - o, e.y - o, e.x + e.w + o, e.y + e.h + o};
  }
  h::INK clip;
  if (h::clip_of(i, clip)) out = cut_to(out, clip);
  return out.x1 - out.x0 >= 0.5f && out.y1 - out.y0 >= 0.5f;
}

std::string what(int i, const h::INK& r) {
  const ELEMENT& e = *ui_element_at(i);
  char at[96];
  std::snprintf(at, sizeof at, " at %.0f,%.0f to %.0f,%.0f", r.x0, r.y0, r.x1, r.y1);
  if (e.kind == 1) return "'" + e.text + "'" + at;
  return (e.name.empty() ? std::string("a box") : e.name) + at;
}

// Whether the part r of what element i paints lies wholly under a fill
// that no light passes, drawn after it.
bool hidden(int i, const h::INK& r, const std::vector<int>& order) {
  for (int o = 1; o < ui_element_count(); o++) {
    const ELEMENT& e = *ui_element_at(o);
    if (!opaque(e) || order[(size_t)o] <= order[(size_t)i] || e.w <= 0 || e.h <= 0) continue;
    h::INK fill{e.x, e.y, e.x + e.w, e.y + e.h};
    h::INK clip;
    if (h::clip_of(o, clip)) fill = cut_to(fill, clip);
    if (holds(fill, r)) return true;
  }
  return false;
}

// What the window or popup with this id leaves to be seen of what lies
// beneath it and beside it: something drawn over it; something under its
// fill that shows through; and, with whole set (a popup over a panel),
// something it covers in part, cut by its edge or seen between its fill and
// its frame. What is larger than the popup is the ground it lies on.
std::vector<std::string> seen_with(UI_ID id, bool whole) {
  std::vector<std::string> out;
  const ELEMENT* w = h::element(id);
  if (!w) return out;
  const int p = index_of(id);
  const std::vector<int> order = drawing_order();
  h::INK area;
  if (!paints(p, area)) return out;
  const h::INK fill{w->x, w->y, w->x + w->w, w->y + w->h};
  const std::vector<const ELEMENT*> own = h::below(w);
  for (int i = 1; i < ui_element_count(); i++) {
    const ELEMENT& e = *ui_element_at(i);
    h::INK r;
    if (i == p || order[(size_t)i] < 0 || std::find(own.begin(), own.end(), &e) != own.end() || !paints(i, r) ||
        !meet(r, whole ? area : fill))
      continue;
    if (order[(size_t)i] > order[(size_t)p]) {
      out.push_back(what(i, r) + " is drawn over " + w->name);
    } else if (!whole) {
      if (!hidden(i, cut_to(r, fill), order)) out.push_back(what(i, r) + " shows through " + w->name);
    } else if (!hidden(i, r, order) &&
               (e.kind == 1 || (r.x1 - r.x0 <= area.x1 - area.x0 + 0.5f && r.y1 - r.y0 <= area.y1 - area.y0 + 0.5f))) {
      out.push_back(what(i, r) + " is cut or seen by the edge of " + w->name);
    }
  }
  return out;
}

// The ink of a text's letters, placed as drawing places them, its clips
// left aside; false when it has none.
bool ink_of(const ELEMENT& e, h::INK& out) {
  out = h::INK{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (size_t n = 0; n < e.lines.size(); n++)
    for (const h::INK& g : h::line_inks(e, n))
      out = h::INK{std::min(out.x0, g.x0), std::min(out.y0, g.y0), std::max(out.x1, g.x1), std::max(out.y1, g.y1)};
  return out.x1 > out.x0;
}

// The texts of the last frame that are not whole: cut by a box that clips
// them, out of the view, or run out of a box drawn around them (a card, a
// window, a button), across or, where nothing scrolls between, down. The
// text given is the world's, which gives way where its box lacks room.
std::vector<std::string> texts_not_whole(const std::string& gives_way) {
  auto skip = [&](const ELEMENT& e) { return e.text == gives_way; };
  std::vector<std::string> out = h::glyph_cuts(skip);
  const ELEMENT& root = *ui_element_at(0);
  for (int i = 1; i < ui_element_count(); i++) {
    const ELEMENT& e = *ui_element_at(i);
    h::INK ink, clip;
    if (e.kind != 1 || e.text.empty() || skip(e) || !ink_of(e, ink)) continue;
    if (h::clip_of(i, clip) && !meet(ink, clip)) continue;  // scrolled or clipped away whole
    if (!holds(h::INK{0, 0, root.w, root.h}, ink)) {
      out.push_back(what(i, ink) + " leaves the window");
      continue;
    }
    bool scrolled = false;
    for (int a = e.parent; a > 0; a = ui_element_at(a)->parent) {
      const ELEMENT& box = *ui_element_at(a);
      h::INK r;
      scrolled = scrolled || box.style.scroll;
      if (painted(box) && paints(a, r) && box.kind == 0) {
        const h::INK own{box.x, box.y, box.x + box.w, box.y + box.h};
        if (ink.x0 < own.x0 - 1 || ink.x1 > own.x1 + 1 || (!scrolled && (ink.y0 < own.y0 - 1 || ink.y1 > own.y1 + 1))) {
          out.push_back(what(i, ink) + " runs out of " + what(a, own));
          break;
        }
      }
      if (box.style.floating) break;
    }
  }
  return out;
}

// The fight bar's lists in the text view: each row holds its label and note
// whole, and the popup hides what it lies over, leaving the rest whole.
TEST_F(HudSizes, TheFightBarsListsHoldTheirRowsAndHideWhatLiesUnder) {
  set_picture_mode(0);
  set_text_view(true);
  set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?fight=0&turn=600").c_str(), "Wren");
  enter_world("Wren", "wren");
  ASSERT_TRUE(ui->game_frames_until([] { return in_battle() && my_turn() && h::shown(ui_id("fb_skills")); }))
      << in_battle() << my_turn() << h::shown(ui_id("fb_bar")) << session_state() << menu_is_open();
  const UI_ID menu = ui_id("fb_menu");
  for (const auto& size : {std::make_pair(800, 600), std::make_pair(1024, 768), std::make_pair(1280, 720),
                           std::make_pair(1920, 1080)}) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    resize(size.first, size.second);
    h::click(ui_id("fb_skills"));
    ASSERT_TRUE(ui->game_frames_until([&] { return h::shown(menu) && h::named("mage"); }));
    ui->game_frames(2);
    // The classes, then the skills of one.
    for (const char* page : {"the classes", "the mage's skills"}) {
      SCOPED_TRACE(page);
      for (const std::string& m : rows_cut(menu)) ADD_FAILURE() << m;
      for (const std::string& m : shown_through(menu)) ADD_FAILURE() << m;
      // Nothing of the bar beneath shows at its edges or through it, nor is
      // drawn over it: the turn's timer, a row half covered.
      for (const std::string& m : seen_with(menu, true)) ADD_FAILURE() << m;
      if (h::named("Frost Nova")) break;
      const h::RECT mage = h::rect_named("mage");
      h::click_at(mage.cx(), mage.cy());
      ASSERT_TRUE(ui->game_frames_until([] { return h::named("Frost Nova") != nullptr; }));
      ui->game_frames(2);
    }
    // Escape steps back a page at a time, and closes the list.
    for (int i = 0; i < 3 && h::element(menu); i++) {
      h::key(UI_KEY_ESCAPE);
      ui->game_frames(3);
    }
    ASSERT_FALSE(h::element(menu));
  }
}

// Every text of the game menu and its pages is whole at every size the
// program allows, the smallest among them: the status box beside the
// pages, the hired help's cards. Only the place, the world's, may give way
// in the status box, cut with its "…".
TEST_F(HudSizes, TheGameMenusTextsAreWholeAtEverySize) {
  enter("mobs=on&rooms=on&far=none");
  const struct {
    int page;
    const char* name;
  } pages[] = {{0, "the menu"}, {1, "Items"}, {2, "Equipment"}, {3, "Skills & stats"}, {4, "Hired help"}};
  for (const auto& size : {std::make_pair(800, 600), std::make_pair(1024, 768), std::make_pair(1280, 720),
                           std::make_pair(1920, 1080)}) {
    resize(size.first, size.second);
    for (const auto& page : pages) {
      SCOPED_TRACE(std::string(page.name) + " at " + std::to_string(size.first) + "x" + std::to_string(size.second));
      if (page.page == 0)
        set_menu_open(1);
      else
        open_menu_page(page.page);
      ASSERT_TRUE(ui->game_frames_until([&] {
        return h::shown(ui_id("foot")) && (page.page != 4 || !hires_page().companions.empty()) &&
               (page.page == 0 || page.page == 4 || player_sheet().valid);
      }));
      ui->game_frames(4);
      for (const std::string& m : texts_not_whole(current_room().name)) ADD_FAILURE() << m;
    }
    set_menu_open(0);
    ui->game_frames(2);
  }
}

// The end of a won fight: its banner is as tall as its lines, its rules
// above and below them, at every size.
TEST_F(HudSizes, TheEndBannerHoldsItsLinesBetweenItsRules) {
  enter("mobs=on&rooms=on&far=none&turn=600");
  if (HasFatalFailure()) return;
  set_picture_mode(1);
  set_text_view(false);
  send_command("fight");
  ASSERT_TRUE(ui->game_frames_until([] { return in_battle() && my_turn(); }));
  for (const char* blow : {"attack wolf#1", "attack wolf#1", "attack wolf#2", "attack wolf#2"}) {
    const int32_t round = battle().round;
    send_command(blow);
    ASSERT_TRUE(ui->game_frames_until(
        [&] { return !in_battle() || (battle().my_turn && battle().round == round + 1); }))
        << blow;
  }
  ASSERT_TRUE(ui->game_frames_until([] { return !in_battle() && !battle().spoils.lines.empty(); }));
  ui->game_frames(30);  // the rules have grown to the band's width
  for (const auto& size : {std::make_pair(800, 600), std::make_pair(1024, 768), std::make_pair(1280, 720),
                           std::make_pair(1920, 1080)}) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    resize(size.first, size.second);
    const ELEMENT* banner = nullptr;
    for (int i = 0; i < ui_element_count(); i++)
      if (ui_element_at(i)->style.role == ROLE_HEADING && ui_element_at(i)->name == "Victory!")
        banner = ui_element_at(i);
    ASSERT_TRUE(banner);
    std::vector<const ELEMENT*> rules, lines;
    for (const ELEMENT* e : h::below(banner)) {
      if (e->kind == 0 && e->style.floating) rules.push_back(e);
      if (e->kind == 1) lines.push_back(e);
    }
    ASSERT_EQ(rules.size(), 2u);
    ASSERT_EQ(lines.size(), 9u) << "the result and its eight lines";
    EXPECT_EQ(lines.back()->text, "Tobin is level 5 now.");
    // Each line's box, where its letters and their descenders go, stands
    // clear of the rules.
    for (const ELEMENT* t : lines) {
      const h::INK box{t->x, t->y, t->x + t->w, t->y + t->h};
      EXPECT_TRUE(holds(h::INK{banner->x, banner->y, banner->x + banner->w, banner->y + banner->h}, box))
          << "'" << t->text << "' leaves the banner";
      for (const ELEMENT* r : rules)
        EXPECT_FALSE(meet(box, h::INK{r->x, r->y, r->x + r->w, r->y + r->h}))
            << "the rule at " << r->y << " runs through '" << t->text << "' (" << t->y << " to " << t->y + t->h
            << ")";
    }
  }
}

// The painted extent of an element and all it holds; false when none.
bool extent_of(UI_ID id, h::INK& out) {
  const ELEMENT* e = h::element(id);
  if (!e) return false;
  out = h::INK{INFINITY, INFINITY, -INFINITY, -INFINITY};
  std::vector<const ELEMENT*> all = h::below(e);
  all.push_back(e);
  for (const ELEMENT* x : all) {
    h::INK r;
    if (!paints((int)(x - ui_element_at(0)), r)) continue;
    out = h::INK{std::min(out.x0, r.x0), std::min(out.y0, r.y0), std::max(out.x1, r.x1), std::max(out.y1, r.y1)};
  }
  return out.x1 > out.x0;
}

// The rows of the story list's text that show whole: a line of a story
// line, its words counted as one.
int story_rows_shown() {
  const UI_ID list = ui_part_id(ui_id("play_text"), 0x5BD1E995);
  const ELEMENT* l = h::element(list);
  if (!l) return 0;
  std::vector<float> tops;
  for (const ELEMENT* t : h::texts_below(list))
    for (size_t k = 0; k < t->lines.size(); k++) {
      const std::vector<h::INK> inks = h::line_inks(*t, k);
      bool whole = !inks.empty();
      for (const h::INK& g : inks) whole = whole && g.y0 >= l->y - 0.5f && g.y1 <= l->y + l->h + 0.5f;
      if (whole) tops.push_back(t->y + (float)k * (t->h / (float)t->lines.size()));
    }
  std::sort(tops.begin(), tops.end());
  int rows = 0;
  for (size_t k = 0; k < tops.size(); k++) rows += k == 0 || tops[k] - tops[k - 1] > 4;
  return rows;
}

// The text view beside the picture, from the first frame of either switch
// that brings them together: the text pane and the picture's panels side
// by side, none over another; the pane's compass within the pane's story,
// not up in the picture nor over its lower rows; one skill bar; and the
// story shows its lines at the smallest window.
TEST_F(HudSizes, TheSplitIsLaidOutFromItsFirstFrame) {
  enter("mobs=on&rooms=on&far=none");
  const struct {
    const char* name;
    void (*before)();
    void (*after)();
  } switches[] = {
      {"the text view turned on beside the picture", [] { set_text_view(false); }, [] { set_text_view(true); }},
      {"the picture turned on beside the text view",
       [] {
         set_text_view(true);
         set_picture_mode(0);
       },
       [] { set_picture_mode(1); }},
  };
  const UI_ID list = ui_part_id(ui_id("play_text"), 0x5BD1E995);
  for (const auto& size : {std::make_pair(800, 600), std::make_pair(1024, 768), std::make_pair(1280, 720),
                           std::make_pair(1920, 1080)}) {
    for (const auto& sw : switches) {
      SCOPED_TRACE(std::string(sw.name) + " at " + std::to_string(size.first) + "x" + std::to_string(size.second));
      set_picture_mode(1);
      sw.before();
      resize(size.first, size.second);
      ui->game_frames(4);
      sw.after();
      for (int frame = 0; frame < 6; frame++) {
        ui->game_frame();
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_TRUE(h::shown(ui_id("play_text")));
        for (const std::string& m : meeting_panels()) ADD_FAILURE() << m;
        for (const char* lines : {"hud_chat_lines", "play_chat_lines"})
          for (const std::string& m : lines_cut_at_the_top(ui_id(lines))) ADD_FAILURE() << m;
        h::INK compass, story;
        if (extent_of(ui_id("ways_compass"), compass)) {
          ASSERT_TRUE(extent_of(list, story));
          const h::RECT l = h::rect(list);
          EXPECT_TRUE(holds(h::INK{l.x, l.y, l.x + l.w, l.y + l.h}, compass))
              << "the compass at " << compass.x0 << "," << compass.y0 << " to " << compass.x1 << "," << compass.y1
              << " leaves the story at " << l.x << "," << l.y << " to " << l.x + l.w << "," << l.y + l.h;
        }
        EXPECT_FALSE(h::element(ui_id("hud_skill_bar")) && h::element(ui_id("text_skill_bar")))
            << "the skill bar shows twice";
      }
      EXPECT_GE(story_rows_shown(), 2) << "the story shows its lines";
    }
  }
}

// Where the glove that marks the focused (or hovered) button was drawn in
// the last frame, in pixels; false when it was not.
bool glove_drawn(const h::GAME_HARNESS& ui, h::INK& out) {
  const IMAGE* g = image_at(image_index("glove"));
  if (!g) return false;
  out = h::INK{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const FLAT_VERTEX& v : ui.vertices) {
    if (v.place[2] != FLAT_PICTURE || v.texture[0] < g->u0 - 1e-5f || v.texture[0] > g->u1 + 1e-5f ||
        v.texture[1] < g->v0 - 1e-5f || v.texture[1] > g->v1 + 1e-5f)
      continue;
    const float x = (v.place[0] + 1) / 2 * (float)ui.width, y = (1 - v.place[1]) / 2 * (float)ui.height;
    out = h::INK{std::min(out.x0, x), std::min(out.y0, y), std::max(out.x1, x), std::max(out.y1, y)};
  }
  return out.x1 > out.x0;
}

// The glove, when drawn, lies within the box of the focused button.
std::vector<std::string> glove_outside_its_line(const h::GAME_HARNESS& ui) {
  std::vector<std::string> out;
  h::INK glove;
  const UI_ID focused = ui_focused_id();
  if (!focused || !glove_drawn(ui, glove)) return out;
  const h::RECT r = h::rect(focused);
  if (!holds(h::INK{r.x, r.y, r.x + r.w, r.y + r.h}, glove)) {
    char at[160];
    std::snprintf(at, sizeof at, "the glove at %.0f,%.0f to %.0f,%.0f leaves its line at %.0f,%.0f to %.0f,%.0f",
                  glove.x0, glove.y0, glove.x1, glove.y1, r.x, r.y, r.x + r.w, r.y + r.h);
    out.push_back(std::string(at) + " (" + h::access_with_id(focused).name + ")");
  }
  return out;
}

// A window hides what lies under it, the name plates too from the frame it
// opens in; the glove that marks the focused line stays on that line.
TEST_F(HudSizes, WindowsHideWhatLiesUnderAndTheFocusMarkStaysOnItsLine) {
  enter("mobs=on&rooms=on&far=none&turn=600");
  if (HasFatalFailure()) return;
  set_picture_mode(1);
  set_text_view(false);
  resize(800, 600);
  ui->game_frames(4);
  ASSERT_FALSE(plates_drawn().empty()) << "the creatures' plates are drawn";

  // The profile window over the HUD.
  push_ui_action("profile:");
  ASSERT_TRUE(ui->game_frames_until([] { return profile_is_open() && h::shown(ui_id("profile_window")); }));
  ui->game_frames(3);
  for (const std::string& m : seen_with(ui_id("profile_window"), false)) ADD_FAILURE() << m;
  h::click(window_close_id(ui_id("profile_window")));
  ASSERT_TRUE(ui->game_frames_until([] { return !profile_is_open(); }));

  // The game menu, from the frame the Views window's Escape opens it in.
  set_open_view_window(1);
  ASSERT_TRUE(ui->game_frames_until([] { return h::shown(ui_id("views_window")); }));
  h::key(UI_KEY_ESCAPE);
  for (int frame = 0; frame < 8; frame++) {
    ui->game_frame();
    SCOPED_TRACE("frame " + std::to_string(frame) + " after the Views window's Escape");
    const ELEMENT* menu = h::element(ui_id("game_menu"));
    if (!menu) continue;
    const std::vector<float>& plates = plates_drawn();
    for (size_t i = 0; i + 3 < plates.size(); i += 4)
      EXPECT_FALSE(meet(h::INK{plates[i], plates[i + 1], plates[i + 2], plates[i + 3]},
                        h::INK{menu->x, menu->y, menu->x + menu->w, menu->y + menu->h}))
          << "a plate at " << plates[i] << "," << plates[i + 1] << " shows through the game menu";
  }
  ASSERT_TRUE(menu_is_open());

  // The glove on the menu's lines, and on a page's, the pointer away.
  ui_push_leave();
  h::key(UI_KEY_DOWN);
  ui->game_frames(3);
  ASSERT_NE(ui_focused_id(), 0u);
  h::INK glove;
  EXPECT_TRUE(glove_drawn(*ui, glove)) << "keys show the focus";
  for (const std::string& m : glove_outside_its_line(*ui)) ADD_FAILURE() << m;
  open_menu_page(1);
  ASSERT_TRUE(ui->game_frames_until([] { return h::shown(ui_id("items")); }));
  ui_focus_id(ui_id_indexed("menu_line", 0));
  ui->game_frames(3);
  EXPECT_TRUE(glove_drawn(*ui, glove)) << "on the chosen line too, beside its mark";
  for (const std::string& m : glove_outside_its_line(*ui)) ADD_FAILURE() << "Items: " << m;
  set_menu_open(0);
  ui->game_frames(2);

  // The odds of an attack over the fight's board, and the fight bar's
  // glove beside its mini-board.
  send_command("fight");
  ASSERT_TRUE(ui->game_frames_until([] { return battle().menu_mode == 0 && h::shown(ui_id("fight_attack")); }));
  h::click(ui_id("fight_attack"));
  ASSERT_TRUE(ui->game_frames_until([] { return h::shown(ui_id_indexed("fight_aim", 2)); }));
  h::click(ui_id_indexed("fight_aim", 2));
  ASSERT_TRUE(ui->game_frames_until([] { return h::shown(ui_id("fight_preview")); }));
  ui->game_frames(3);
  for (const std::string& m : seen_with(ui_id("fight_preview"), false)) ADD_FAILURE() << m;
  h::key(UI_KEY_ESCAPE);
  ui->game_frames(3);
  set_picture_mode(0);
  set_text_view(true);
  ui_push_leave();
  ASSERT_TRUE(ui->game_frames_until([] { return h::shown(ui_id("fb_attack")); }));
  ui_focus_id(ui_id("fb_attack"));
  ui->game_frames(3);
  EXPECT_TRUE(glove_drawn(*ui, glove)) << "the turn's focus shows";
  for (const std::string& m : glove_outside_its_line(*ui)) ADD_FAILURE() << "the fight bar: " << m;
}

}  // namespace
