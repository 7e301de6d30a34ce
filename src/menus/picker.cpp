/*
 * Draws the chat entry row once a frame and, while it is open, a floating panel of emoji or GIFs.
 * One PICKER record carries the state from frame to frame. A clicked emoji goes straight into the
 * caller's line and into the setting "emoji_recent"; a GIF arrives through choose_gif, which
 * closes the panel and keeps its address and picture. attach_chosen_gif later joins line and GIF
 * into one "say" command and forgets the GIF, so a second call for the same line returns it
 * without the address.
 */
#include "menus/picker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/settings.h"
#include "menus/gif_search.h"
#include "ui/emoji.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/ui_edit.h"
#include "ui/ui_input.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

// "All emoji" starts with this many cells and grows by as many whenever it is scrolled near its
// end.
constexpr int ALL_STEP = 120;
// What the setting "emoji_recent" keeps at most.
constexpr int RECENT_NAMES = 24;
constexpr size_t RECENT_BYTES = 390;
// The search follows the field after this rest, in seconds.
constexpr double QUERY_PAUSE = 0.4;
// What send_command takes of a line.
constexpr size_t COMMAND_BYTES = 400;

// field is what stands in the search box, query what the lists are drawn from; they differ during
// the typing pause. The chosen GIF does not depend on mode, so it stays attached after the panel
// closes.
struct PICKER {
  int mode = 0;  // 0 closed, 1 emoji, 2 GIFs
  std::string world;
  std::string field, query;
  double field_changed_at = 0;
  uint32_t all_limit = ALL_STEP;
  bool gif_chosen = false;
  std::string chosen_url;
  int chosen_picture = -1;
  float chosen_w = 1, chosen_h = 1;
  // Opened by a key: the panel takes the focus once it is on screen.
  bool focus_in = false;
};

PICKER& picker() {
  static PICKER* p = new PICKER;
  return *p;
}

// The size must match the list: a shorter list would leave null pointers, which popular_emoji
// hands to std::strlen.
const char* const popular_names[40] = {
    "grinning_face", "face_with_tears_of_joy", "smiling_face_with_smiling_eyes", "smiling_face_with_heart_eyes",
    "winking_face",  "thinking_face",          "face_with_raised_eyebrow",       "smirking_face",
    "crying_face",   "loudly_crying_face",     "angry_face",                     "face_screaming_in_fear",
    "thumbs_up",     "thumbs_down",            "clapping_hands",                 "folded_hands",
    "waving_hand",   "flexed_biceps",          "red_heart",                      "fire",
    "sparkles",      "star",                   "party_popper",                   "skull",
    "dragon",        "crossed_swords",         "shield",                         "dagger",
    "hammer",        "anvil",                  "gem_stone",                      "coin",
    "trophy",        "hot_beverage",           "beer_mug",                       "cooked_meat_on_bone",
    "sparkling_heart", "ghost",                "eyes",                           "four_leaf_clover"};

// Answers -1 when no emoji has the name. The length is passed because read_recent_emoji hands in a
// piece of a longer text; comparing it first keeps "star" from matching a longer name that begins
// so.
int emoji_by_name(const char* name, size_t length) {
  const uint32_t n = emoji_count();
  for (uint32_t i = 0; i < n; i++) {
    const char* e = emoji_name(i);
    if (std::strlen(e) == length && std::memcmp(e, name, length) == 0) return (int)i;
  }
  return -1;
}

const std::vector<int>& popular_emoji() {
  static std::vector<int>* list = nullptr;
  if (!list) {
    list = new std::vector<int>;
    for (const char* name : popular_names) {
      const int i = emoji_by_name(name, std::strlen(name));
      if (i >= 0) list->push_back(i);
    }
  }
  return *list;
}

void forget_chosen_gif() {
  PICKER& p = picker();
  // Must come before chosen_picture is reset. A picture that gif_picture_in_use still claims is
  // left loaded for its other user.
  if (p.chosen_picture >= 0 && !gif_picture_in_use(p.chosen_picture)) api_free_picture(p.chosen_picture);
  p.gif_chosen = false;
  p.chosen_url.clear();
  p.chosen_picture = -1;
}

// A new tab, picker or query starts the lists from their top.
void restart(bool gif_tab) {
  // Emptying both texts also drops a search still waiting for the typing pause, since picker_panel
  // searches when the two differ.
  PICKER& p = picker();
  p.field.clear();
  p.query.clear();
  p.all_limit = ALL_STEP;
  if (gif_tab) {
    reset_gif_results();
    gif_search();
  }
}

void remember_emoji(int e) {
  // The emoji just used goes first, the older ones follow in their order. With 24 names stored a
  // new one pushes out the last; a stored one moves to the front.
  std::string recent = emoji_name((uint32_t)e);
  int count = 1;
  for (int r : read_recent_emoji()) {
    const char* name = emoji_name((uint32_t)r);
    // The loop goes on after a name too long for the bytes left, as a shorter one may still fit.
    if (r == e || count > RECENT_NAMES - 1 || recent.size() + 1 + std::strlen(name) > RECENT_BYTES) continue;
    recent += ' ';
    recent += name;
    count++;
  }
  set_setting_text("emoji_recent", recent.c_str());
}

void emoji_grid(const char* grid, const std::vector<int>& indices, int columns, UI_ID field, std::string& line,
                int max_chars) {
  STYLE outer;
  outer.gap = 2;
  outer.padding[3] = 6;
  ui_open(0, &outer);
  const UI_ID grid_id = ui_id(grid);
  for (size_t start = 0; start < indices.size(); start += (size_t)columns) {
    STYLE row;
    row.direction = 0;
    row.gap = 2;
    ui_open(0, &row);
    for (size_t i = start; i < indices.size() && i < start + (size_t)columns; i++) {
      const int e = indices[i];
      // The grid's name in the id keeps one emoji apart in Recent, Popular and All emoji, which
      // share a frame.
      const UI_ID cell = ui_id_mix(grid_id, (uint32_t)e);
      std::string spoken = emoji_name((uint32_t)e);
      for (char& c : spoken)
        if (c == '_') c = ' ';
      STYLE s;
      s.width = size_fixed(38);
      s.height = size_fixed(38);
      s.align_main = s.align_cross = 1;
      s.role = ROLE_BUTTON;
      s.name = spoken.c_str();
      // A click puts the emoji in the line; the line stays the one typed in.
      s.keeps_focus = 1;
      if (ui_state(cell) & (UI_HOVERED | UI_FOCUSED)) {
        fill(s, HUE_ACCENT, 0.20f);
        s.radius = 8;
      }
      ui_open(cell, &s);
      TEXT_STYLE t = text_look("body", 22, HUE_TEXT);
      ui_text(emoji_text((uint32_t)e), &t);
      ui_close();
      if (!ui_clicked(cell)) continue;
      std::string insert = std::string(emoji_text((uint32_t)e)) + " ";
      // A UTF-8 character takes up to four bytes, so the bound is in bytes: max_chars 100 lets the
      // line reach 400. An emoji that would pass it is dropped whole and not remembered.
      if ((uint64_t)line.size() + insert.size() > 4 * (uint64_t)max_chars) continue;
      size_t at = ui_caret(field, line);
      if (at > line.size()) at = line.size();
      line.insert(at, insert);
      if (!ui_editing(field)) ui_start_editing(field);
      ui_set_caret(field, at + insert.size());
      // The Recent grid runs over emoji_tab's own copy of the list, so rewriting the setting
      // inside this loop moves no cell before the next frame.
      remember_emoji(e);
    }
    ui_close();
  }
  ui_close();
}

void emoji_tab(float width, UI_ID field, std::string& line, int max_chars) {
  PICKER& p = picker();
  // A cell is 38 wide with a gap of 2, and the body's side padding takes 8 + 12. The last cell
  // needs no gap, hence the + 2: width 400 gives 382 / 40, so 9 columns. With 0 columns the row
  // loop in emoji_grid would never end.
  const int columns = std::max(1, (int)std::floor((width - 20 + 2) / 40));
  if (!p.query.empty()) {
    // Emoji names are written in lower case with underscores, so "Red Heart" becomes "red_heart".
    std::string pattern = p.query;
    for (char& c : pattern) {
      if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
      if (c == ' ') c = '_';
    }
    std::vector<int32_t> found(emoji_count());
    const int32_t n = emoji_search(pattern.c_str(), found.data(), (int32_t)found.size());
    if (n <= 0) {
      picker_notice("No emoji by that name.");
      return;
    }
    picker_section_title("Results");
    emoji_grid("chat_emoji_found", std::vector<int>(found.begin(), found.begin() + n), columns, field, line,
               max_chars);
    return;
  }
  const std::vector<int> recent = read_recent_emoji();
  if (!recent.empty()) {
    picker_section_title("Recent");
    emoji_grid("chat_emoji_recent", recent, columns, field, line, max_chars);
  }
  picker_section_title("Popular");
  emoji_grid("chat_emoji_popular", popular_emoji(), columns, field, line, max_chars);
  picker_section_title("All emoji");
  const uint32_t all = std::min(emoji_count(), p.all_limit);
  std::vector<int> first(all);
  for (uint32_t i = 0; i < all; i++) first[i] = (int)i;
  emoji_grid("chat_emoji_all", first, columns, field, line, max_chars);
  const UI_ID body = ui_id("chat_picker_body");
  // This runs after the grid is drawn, so the longer list shows in the next frame. The limit may
  // pass the number of emoji; the std::min above cuts it.
  if (p.all_limit < emoji_count() && ui_scroll_max_of(body) - ui_scroll_of(body) < 60) p.all_limit += ALL_STEP;
}

// lit means that its tab is open and brings the accent fill; hover or focus just brightens the
// colour. The GIF button fills the small badge, while the larger area around it takes the click.
bool picker_button(UI_ID id, const char* label, bool gif_kind, bool lit) {
  const bool shown_lit = lit || (ui_state(id) & (UI_HOVERED | UI_FOCUSED));
  const uint32_t colour = shown_lit ? HUE_INK : HUE_MUTED;
  STYLE s;
  s.width = size_fixed(gif_kind ? 44 : 34);
  s.height = size_fixed(32);
  s.align_main = s.align_cross = 1;
  s.role = ROLE_BUTTON;
  s.name = label;
  s.keeps_focus = 1;
  if (!gif_kind && lit) {
    fill(s, HUE_ACCENT, 0.16f);
    outline(s, HUE_ACCENT, 0.45f, 1);
    s.radius = 8;
  }
  ui_open(id, &s);
  if (gif_kind) {
    STYLE badge;
    badge.width = size_fixed(38);
    badge.height = size_fixed(24);
    badge.align_main = badge.align_cross = 1;
    outline(badge, colour, 1, 1.5f);
    badge.radius = 6;
    if (lit) fill(badge, HUE_ACCENT, 0.16f);
    ui_open(0, &badge);
    TEXT_STYLE t = text_look("body", 11, colour);
    t.letter_spacing = 0.7f;
    ui_text("GIF", &t);
    ui_close();
  } else {
    ui_image(image_index("chat_emoji"), 20, 20, 0, 0, 1, 1, colour_hex(colour, 1));
  }
  ui_close();
  return ui_clicked(id);
}

bool picker_tab(UI_ID id, const char* label, bool chosen) {
  const bool lit = chosen || (ui_state(id) & (UI_HOVERED | UI_FOCUSED));
  STYLE s;
  s.height = size_fixed(30);
  s.padding[0] = s.padding[2] = 12;
  s.align_cross = 1;
  s.align_main = 1;
  s.role = ROLE_TAB;
  s.name = label;
  s.chosen = chosen;
  s.radius = 8;
  if (chosen) {
    fill(s, HUE_ACCENT, 0.20f);
    outline(s, HUE_ACCENT, 0.55f, 1);
  } else {
    outline(s, HUE_GREEN, 1, 1);
  }
  ui_open(id, &s);
  TEXT_STYLE t = text_look("body", 13, lit ? HUE_INK : HUE_MUTED);
  ui_text(label, &t);
  ui_close();
  return ui_clicked(id);
}

void separator() {
  STYLE s;
  s.width = size_grow();
  s.height = size_fixed(1);
  fill(s, HUE_GREEN, 1);
  ui_open(0, &s);
  ui_close();
}

void chosen_bar(UI_ID field) {
  PICKER& p = picker();
  row_open(10);
  if (p.chosen_picture >= 0) {
    // The preview is 44 high and as wide as its shape asks, up to 110: 200 by 100 gives 88, while
    // 480 by 120 would give 176 and is held to 110. std::fmax prevents a division by zero.
    const float w = std::fmin(p.chosen_w * 44 / std::fmax(p.chosen_h, 1.0f), 110.0f);
    STYLE box;
    box.width = size_fixed(w);
    box.height = size_fixed(44);
    box.radius = 6;
    box.clip = 1;
    ui_open(0, &box);
    ui_image(p.chosen_picture, w, 44, 0, 0, 1, 1, UI_WHITE);
    ui_close();
  }
  STYLE words;
  words.direction = 0;
  ui_open(0, &words);
  TEXT_STYLE ready = text_look("body", 13, HUE_INK);
  ui_text("GIF ready. ", &ready);
  TEXT_STYLE how = text_look("body", 13, HUE_MUTED);
  ui_text("Press Enter to send it to Say, with any words you type.", &how);
  ui_close();
  const UI_ID remove = ui_id("chat_gif_remove");
  const bool lit = ui_state(remove) & (UI_HOVERED | UI_FOCUSED);
  STYLE x;
  x.width = size_fixed(28);
  x.height = size_fixed(28);
  x.align_main = x.align_cross = 1;
  x.role = ROLE_BUTTON;
  x.name = "Remove the GIF";
  outline(x, lit ? HUE_HEADING : HUE_GREEN, 1, 1);
  x.radius = 8;
  ui_open(remove, &x);
  TEXT_STYLE mark = text_look("body", 13, lit ? HUE_INK : HUE_MUTED);
  ui_text("\u2715", &mark);
  ui_close();
  row_close();
  if (ui_clicked(remove)) {
    forget_chosen_gif();
    // Unlike the emoji cells, this button does not set keeps_focus, so editing is started again in
    // the chat field.
    ui_start_editing(field);
  }
}

// Tabs and search box come first, then mode and query are settled, then the body is drawn, so a
// newly chosen tab shows its own list in the same frame.
void picker_panel(UI_ID field, std::string& line, int max_chars) {
  PICKER& p = picker();
  // Keys go on in the panel, as in a window opened by keys: it is no top
  // layer of its own over the HUD's, which would take the focus by itself.
  if (p.focus_in && ui_rect_of(ui_id("chat_picker"), nullptr)) {
    // The panel has no rectangle until it has been laid out, so the request waits past the opening
    // frame. Clearing it lets the user leave the panel afterwards.
    p.focus_in = false;
    ui_focus_region(ui_id("chat_picker"));
  }
  const float width = std::fmin(ui_view_width() - 20, 400.0f);
  STYLE panel;
  panel.width = size_fixed(width);
  panel.height = size_fixed(std::fmin(ui_view_height() * 0.6f, 380.0f));
  panel.floating = 1;
  panel.anchor_x = 2;
  panel.pivot_x = 2;
  panel.pivot_y = 2;
  panel.offset_y = -6;
  panel.layer = 1;
  fill(panel, HUE_CARD, 0.97f);
  outline(panel, HUE_HEADING, 1, 1);
  panel.radius = 12;
  panel.shadow_colour = colour_hex(0x000000, 0.6f);
  panel.shadow_size = 20;
  panel.frame_image = image_index("vine");
  panel.role = ROLE_WINDOW;
  panel.name = "Emoji and GIFs";
  ui_open(ui_id("chat_picker"), &panel);

  STYLE top;
  top.direction = 0;
  top.width = size_grow();
  top.padding[0] = top.padding[1] = top.padding[2] = top.padding[3] = 8;
  top.gap = 6;
  top.align_cross = 1;
  ui_open(0, &top);
  const bool to_emoji = picker_tab(ui_id("chat_picker_emoji"), "Emoji", p.mode == 1);
  const bool to_gifs = picker_tab(ui_id("chat_picker_gif"), "GIFs", p.mode == 2);
  const std::string before = p.field;
  text_field(ui_id("chat_picker_search"), p.field, p.mode == 2 ? "Search GIFs" : "Search emoji", 40);
  if (p.field != before) p.field_changed_at = ui_now();
  ui_close();
  // restart makes field and query equal, so the pause test below does not start a second search in
  // this frame.
  if (to_emoji && p.mode != 1) {
    p.mode = 1;
    restart(false);
  } else if (to_gifs && p.mode != 2) {
    p.mode = 2;
    restart(true);
  }
  separator();
  // Each change restarts the wait: keys at 0, 0.2 and 0.3 seconds lead to one search at about 0.7.
  // restart is not used here, as it would empty the box being typed in.
  if (p.field != p.query && ui_now() - p.field_changed_at >= QUERY_PAUSE) {
    p.query = p.field;
    p.all_limit = ALL_STEP;
    if (p.mode == 2) {
      reset_gif_results();
      gif_search();
    }
  }

  STYLE body;
  body.width = size_grow();
  body.height = size_grow();
  body.scroll = 1;
  body.padding[0] = 8;
  body.padding[1] = 8;
  body.padding[2] = 12;
  body.padding[3] = 8;
  const UI_ID body_id = ui_id("chat_picker_body");
  ui_open(body_id, &body);
  if (p.mode == 2)
    draw_gif_results(width - 20);
  else
    emoji_tab(width, field, line, max_chars);
  ui_close();

  separator();
  STYLE foot;
  foot.direction = 0;
  foot.width = size_grow();
  foot.padding[0] = foot.padding[2] = 10;
  foot.padding[1] = foot.padding[3] = 5;
  ui_open(0, &foot);
  TEXT_STYLE t = text_look("body", 11, HUE_MUTED);
  if (p.mode == 2) {
    ui_text("Powered by GIPHY", &t);
    STYLE gap;
    gap.width = size_grow();
    ui_open(0, &gap);
    ui_close();
    ui_text("Click one to attach it", &t);
  } else {
    ui_text("Click one to put it in", &t);
  }
  ui_close();
  ui_close();
}

// The longest start of text that is whole characters and at most room bytes.
size_t cut_at_character(const std::string& text, size_t room) {
  if (text.size() <= room) return text.size();
  // text[end] is the first byte left out. While it is a UTF-8 continuation byte (10xxxxxx), the
  // cut lies inside a character and moves back. "aé" is 61 C3 A9: room 2 points at A9, so the cut
  // goes to 1 and keeps "a".
  size_t end = room;
  while (end > 0 && ((unsigned char)text[end] & 0xC0) == 0x80) end--;
  return end;
}

}  // namespace

// The buttons are evaluated before the panel is drawn, so opening, switching and closing take
// effect in the same frame. Escape closes the panel but keeps the chosen GIF.
bool chat_picker(UI_ID field, std::string& line, const char* placeholder, int max_chars) {
  PICKER& p = picker();
  poll_gif_search();
  STYLE block;
  block.width = size_grow();
  ui_open(0, &block);
  if (p.gif_chosen) chosen_bar(field);
  row_open(4);
  const bool entered = text_field(field, line, placeholder, max_chars);
  const UI_ID emoji_id = ui_id("chat_emoji_button"), gif_id = ui_id("chat_gif_button");
  const bool emoji = picker_button(emoji_id, "Emoji", false, p.mode == 1);
  const bool gifs = picker_button(gif_id, "GIFs", true, p.mode == 2);
  row_close();
  bool clicked = false;
  if (emoji || gifs)
    p.focus_in = ui_clicked_by_key(emoji ? emoji_id : gif_id, &clicked);
  else if (p.mode == 0)
    p.focus_in = false;
  // The button of the open tab closes the panel, the other one switches: in mode 2 the emoji
  // button gives mode 1. Closing starts no GIF search.
  if (emoji) {
    p.mode = p.mode == 1 ? 0 : 1;
    restart(false);
  } else if (gifs) {
    p.mode = p.mode == 2 ? 0 : 2;
    restart(p.mode == 2);
  }
  if (p.mode != 0) {
    if (ui_escape_pressed())
      p.mode = 0;
    else
      picker_panel(field, line, max_chars);
  }
  ui_close();
  return entered;
}

// With a GIF chosen, "  hi " gives "say hi " and the address, and a blank line gives "say " and
// the address. Without one the line comes back untouched, spaces included.
std::string attach_chosen_gif(const std::string& line) {
  PICKER& p = picker();
  if (!p.gif_chosen) return line;
  const size_t last = line.find_last_not_of(' ');
  const size_t first = line.find_first_not_of(' ');
  std::string words = last == std::string::npos ? "" : line.substr(first, last - first + 1);
  std::string out = "say ";
  if (!words.empty()) {
    // The address must arrive whole: the words give way to it.
    const size_t fixed = out.size() + 1 + p.chosen_url.size();
    // fixed counts "say ", the space after the words and the address: an address of 95 bytes makes
    // 100 and leaves 300 for the words. With no room left the words vanish.
    const size_t room = fixed < COMMAND_BYTES ? COMMAND_BYTES - fixed : 0;
    words.resize(cut_at_character(words, room));
    while (!words.empty() && words.back() == ' ') words.pop_back();
  }
  if (!words.empty()) out += words + " ";
  out += p.chosen_url;
  // Comes after the address is copied into out, because it empties chosen_url.
  forget_chosen_gif();
  return out;
}

bool picker_is_open() { return picker().mode != 0; }

void set_picker_world(const char* address) { picker().world = address ? address : ""; }

const std::string& picker_world() { return picker().world; }
const std::string& picker_query() { return picker().query; }
int chosen_gif_picture() { return picker().chosen_picture; }
bool gif_is_chosen() { return picker().gif_chosen; }
const std::string& chosen_gif_url() { return picker().chosen_url; }

void choose_gif(const std::string& url, int picture, float w, float h) {
  PICKER& p = picker();
  // The old picture is freed before its number is overwritten, but not when the same picture is
  // chosen again.
  if (p.chosen_picture >= 0 && p.chosen_picture != picture && !gif_picture_in_use(p.chosen_picture))
    api_free_picture(p.chosen_picture);
  p.gif_chosen = true;
  p.chosen_url = url;
  p.chosen_picture = picture;
  p.chosen_w = w;
  p.chosen_h = h;
  p.mode = 0;
}

void picker_section_title(const char* text) {
  STYLE s;
  s.padding[1] = 4;
  s.padding[3] = 6;
  ui_open(0, &s);
  TEXT_STYLE t = text_look("body", 11, HUE_MUTED);
  t.letter_spacing = 1.1f;
  ui_text(upper_ascii(text), &t);
  ui_close();
}

void picker_notice(const char* text) {
  STYLE s;
  s.direction = 0;
  s.width = size_grow();
  s.padding[0] = s.padding[2] = 10;
  s.padding[1] = s.padding[3] = 14;
  ui_open(0, &s);
  TEXT_STYLE t = text_look("body", 14, HUE_MUTED);
  t.wrap = 1;
  ui_text(text, &t);
  ui_close();
}

// An empty setting gives an empty list. Doubled spaces and names that the emoji table lacks are
// passed over, so the list may be shorter than the setting.
std::vector<int> read_recent_emoji() {
  std::vector<int> out;
  const std::string& text = setting_text("emoji_recent");
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) {
      const int i = emoji_by_name(text.data() + at, end - at);
      if (i >= 0) out.push_back(i);
    }
    at = end + 1;
  }
  return out;
}

}  // namespace y3d
