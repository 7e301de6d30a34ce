#include "play/chat_line.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/outbox.h"
#include "base/settings.h"
#include "fight/battle.h"
#include "fight/fight_bar.h"
#include "menus/menu_windows.h"
#include "menus/picker.h"
#include "menus/screen_keyboard.h"
#include "play/bars.h"
#include "play/chat_tabs.h"
#include "play/picture_modes.h"
#include "session/session.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/ui_edit.h"
#include "ui/ui_input.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"
#include "voice/narrator.h"
#include "voice/voice_commands.h"

namespace y3d {
namespace {

constexpr uint32_t DOT_COLOUR = 0xFFD36A;
constexpr uint32_t ECHO_COLOUR = 0xA9AE9C;

struct TYPE_IN {
  std::string text;  // still to be typed into the chat line
  bool sends = false;
  double start = 0;
  uint64_t kept = 0;  // bytes of text already in the line when typing began
  // What the typing last left in the line: a line that differs now was
  // typed into by the player, and is theirs.
  std::string written;
  // The start of an aim the bar typed in last ("attack ", "use X on "):
  // never a command on its own.
  std::string aim_start;
  int64_t frame = 0;  // the UI frame that last typed
};

TYPE_IN& typein() {
  static TYPE_IN* t = new TYPE_IN();
  return *t;
}

// The strip's entry, where editing goes on when a line gives no command.
UI_ID strip_entry = 0;
// A field to edit that the channel just chosen brings: it is declared from
// the next frame on, and editing a field not declared this frame ends.
UI_ID edit_next = 0;

UI_ID chat_line_id() { return ui_id("play_chat_line"); }

bool begins_with(const std::string& whole, const std::string& start) {
  return start.size() <= whole.size() && whole.compare(0, start.size(), start) == 0;
}

bool lit(UI_ID id) { return ui_state(id) & (UI_HOVERED | UI_PRESSED | UI_FOCUSED); }

void dot(int anchor_x, int pivot_x, float offset_x, int anchor_y, int pivot_y, float offset_y) {
  STYLE d;
  d.width = size_fixed(7);
  d.height = size_fixed(7);
  fill(d, DOT_COLOUR, 1);
  d.radius = 3.5f;
  d.floating = 1;
  d.anchor_x = anchor_x;
  d.pivot_x = pivot_x;
  d.offset_x = offset_x;
  d.anchor_y = anchor_y;
  d.pivot_y = pivot_y;
  d.offset_y = offset_y;
  d.layer = 0;
  ui_open(0, &d);
  ui_close();
}

bool chat_chip(UI_ID id, const char* label, uint32_t colour, bool with_dot, const char* name) {
  STYLE s;
  s.direction = 0;
  s.align_cross = 1;
  pad(s, 9, 2, 9, 2);
  if (lit(id))
    fill(s, 0xD4AA55, 0.16f);
  else
    fill(s, 0x08100D, 0.7f);
  outline(s, 0xD4AA55, 0.5f, 1);
  s.radius = 6;
  s.role = ROLE_BUTTON;
  s.name = name;
  ui_open(id, &s);
  TEXT_STYLE t = text_look("title", 11, colour);
  t.letter_spacing = 0.33f;
  ui_text(label, &t);
  // Its centre 2 in from the chip's right edge, its top 2 above the chip.
  if (with_dot) dot(2, 1, -2, 0, 0, -2);
  ui_close();
  return ui_clicked(id);
}

// Opens below (or above) the element owner drew last frame; at the view's
// top-left corner before it has drawn.
void open_chat_menu(UI_ID id, UI_ID owner, bool below, const char* name) {
  STYLE s;
  s.width = size_fixed(150);
  s.direction = 1;
  pad(s, 4, 4, 4, 4);
  fill(s, 0x0C1512, 1);
  outline(s, 0xD4AA55, 0.5f, 1);
  s.radius = 8;
  s.shadow_colour = colour_hex(0x000000, 0.7f);
  s.shadow_size = 14;
  s.shadow_drop = 8;
  s.floating = 1;
  s.float_in_view = 1;
  s.layer = 4;
  s.role = ROLE_WINDOW;
  s.name = name;
  float r[4];
  if (ui_rect_of(owner, r)) {
    float ox = 0, oy = 0;
    ui_view_origin(&ox, &oy);
    const float scale = ui_scale() > 0 ? ui_scale() : 1;
    s.offset_x = (r[0] - ox) / scale;
    if (below) {
      s.offset_y = (r[1] + r[3] - oy) / scale + 4;
    } else {
      s.offset_y = (r[1] - oy) / scale - 4;
      s.pivot_y = 2;
    }
  }
  ui_open(id, &s);
}

bool chat_menu_item(UI_ID id, const char* label, uint32_t colour, bool chosen, bool with_dot) {
  STYLE s;
  s.width = size_grow();
  s.direction = 0;
  s.align_cross = 1;
  pad(s, 10, 6, 22, 6);
  s.radius = 6;
  if (chosen)
    fill(s, 0xD4AA55, 0.12f);
  else if (lit(id))
    fill(s, 0xD4AA55, 0.14f);
  s.role = ROLE_ITEM;
  s.name = label;
  s.chosen = chosen;
  ui_open(id, &s);
  TEXT_STYLE t = text_look("title", 13, chosen ? HUE_GOLD : colour);
  t.letter_spacing = 0.39f;
  ui_text(label, &t);
  // Its right edge 8 in from the row's, centred down.
  if (with_dot) dot(2, 2, -8, 1, 1, 0);
  ui_close();
  return ui_clicked(id);
}

// Kept between frames: a steady frame builds no new strings.
std::string& chip_label() {
  static std::string* label = new std::string();
  return *label;
}

// A list: its lines are its items, not loose texts of the window, which a
// reader tells again each time the focus comes into it. The lines sit at the
// list's end. A list with an id scrolls: at its end it stays there as lines
// come, scrolled back it stays where the player put it.
void open_line_list(UI_ID id, float height, float padding) {
  STYLE s;
  s.role = ROLE_LIST;
  s.width = size_grow();
  s.height = height > 0 ? size_fixed(height) : size_grow();
  s.padding[0] = s.padding[2] = padding;
  s.gap = 3;
  s.direction = 1;
  s.align_main = 2;
  s.clip = 1;
  if (id) {
    s.scroll = 1;
    if (ui_scroll_of(id) >= ui_scroll_max_of(id) - 4) ui_set_scroll(id, 1e9f);
  }
  ui_open(id, &s);
}

}  // namespace

// ---- Typing in and submitting ----

// Whether the player typed into the line the typing is filling, or has
// keys for it waiting this frame: from then on the line is theirs.
bool typed_into(const TYPE_IN& t, const std::string& line) {
  return ui_edits_waiting(chat_line_id()) || (!t.text.empty() && line != t.written);
}

void update_chat_line(double now) {
  std::string& line = session().chat_line_text;
  TYPE_IN& t = typein();
  if (!t.text.empty() && typed_into(t, line)) t.text.clear();
  int32_t kind = 0;
  static std::string* text = new std::string();
  while (pop_fight_bar_event(kind, *text)) {
    if (kind == 3) {
      add_log_line(*text, ECHO_COLOUR, "", nullptr);
    } else if (kind == 2) {
      if (t.text == *text && !t.sends) t.text.clear();
      // Only the bar's own start, untouched, is taken back: a line the
      // player is in may get their next keys any moment, and letters that
      // land in an emptied line would go as speech.
      const UI_ID id = chat_line_id();
      if (!line.empty() && begins_with(*text, line) && !ui_editing(id) && !ui_edits_waiting(id)) {
        line.clear();
        ui_set_caret(id, 0);
      }
    } else if (kind == 0 || kind == 1) {
      if (!t.text.empty()) {
        line = t.text;
        t.text.clear();
        if (t.sends) submit_chat_line(false);
      }
      t.text = *text;
      t.sends = kind == 0;
      t.start = now;
      if (kind == 1) t.aim_start = *text;
      if (!line.empty() && begins_with(t.text, line)) {
        t.kept = line.size();
      } else {
        t.kept = 0;
        line.clear();
      }
      t.written = line;
    }
  }
  if (t.text.empty()) return;
  t.frame = ui_frame_number();

  const uint64_t length = t.text.size();
  const double per = std::min(0.028, std::max(0.008, 0.6 / (double)length));
  const double elapsed = std::max(0.0, now - t.start) / per;
  uint64_t n = elapsed >= (double)length ? length : (uint64_t)elapsed;
  n = std::min(length, n + t.kept);
  while (n < length && ((unsigned char)t.text[n] & 0xC0) == 0x80) n++;
  if (n < length) {
    line.assign(t.text, 0, n);
    t.written = line;
    ui_set_caret(chat_line_id(), n);
    return;
  }
  if (!t.sends) {
    finish_typing_for_player();
    return;
  }
  line = t.text;
  t.written = line;
  ui_set_caret(chat_line_id(), line.size());
  if (now >= t.start + (double)(length - std::min(t.kept, length)) * per + 0.14) {
    t.text.clear();
    submit_chat_line(false);
  }
}

void finish_typing_for_player() {
  TYPE_IN& t = typein();
  if (t.text.empty() || t.sends) return;
  std::string& line = session().chat_line_text;
  line = t.text;
  t.written = line;
  t.text.clear();
  ui_set_caret(chat_line_id(), line.size());
  if (!ui_narrow()) ui_start_editing(chat_line_id());
}

namespace {
// The chat key's typing, begun from the world in this line: when it ends
// (the line sent or left) the world has its keys back.
bool typing_from_world = false;
UI_ID typing_line = 0;
// The line went to the world: leaving it so is no news to a reader.
bool line_sent = false;

bool same_but_trailing_blanks(const std::string& a, const std::string& b) {
  const size_t n = a.find_last_not_of(' ') + 1, m = b.find_last_not_of(' ') + 1;
  return n == m && a.compare(0, n, b, 0, m) == 0;
}
}  // namespace

void submit_chat_line(bool with_channel) {
  std::string& line = session().chat_line_text;
  // An aim's start alone names nobody: the world would only refuse it. The
  // line stays, for the player to finish.
  const std::string& aim_start = typein().aim_start;
  if (in_battle() && !aim_start.empty() && same_but_trailing_blanks(line, aim_start)) {
    ui_start_editing(with_channel && strip_entry ? strip_entry : chat_line_id());
    return;
  }
  std::string text = attach_chosen_gif(line);
  if (with_channel && !text.empty() && text == line) {
    text = chat_command_for(line);
    if (text.empty()) {
      // The line stays for the player to finish: a whisper wants its "To"
      // field; a bare "/" wants more of the line itself.
      const CHAT_MARKS& marks = chat_marks();
      if (current_chat_channel() == CHANNEL_WHISPER && marks.whisper_target.find_first_not_of(' ') == std::string::npos &&
          line[0] != '/')
        ui_start_editing(ui_id("hud_chat_to"));
      else if (strip_entry)
        ui_start_editing(strip_entry);
      return;
    }
  }
  if (!text.empty() && !(text == line && voice_command(text.c_str())))
    send_command(resolve_typed_command(text).c_str());
  line_sent = true;
  line.clear();
  ui_stop_editing();
  clear_fight_aim();
}

// ---- The floating panel ----

void open_chat_panel(UI_ID id) {
  STYLE s;
  s.width = size_fixed(std::min(ui_view_width() - 38, 400.0f));
  s.direction = 1;
  pad(s, 12, 10, 12, 10);
  s.gap = 8;
  card_look(s);
  s.background.a *= 0.82f;
  s.background_bottom.a *= 0.82f;
  s.frame_corner = 16;
  s.frame_outset = 5;
  float_in_view(s, 0, 2, 1);
  s.floating = 1;
  s.offset_x = 19;
  s.offset_y = -19;
  s.role = ROLE_WINDOW;
  s.name = "What the world says";
  ui_open(id, &s);
  open_line_list(0, 124, 0);
}

void chat_panel_line(const std::string& text, uint32_t colour) {
  TEXT_STYLE t = text_look("body", 13, colour);
  t.wrap = 1;
  ui_text(text.c_str(), &t);
}

bool chat_panel_entry(UI_ID id, std::string& text, const char* placeholder) {
  ui_close();
  return chat_picker(id, text, placeholder, 240);
}

void close_chat_panel() { ui_close(); }

// ---- The HUD strip ----

namespace {

// The strip's header, channel row and entry.
constexpr float STRIP_LEAST = 96;

// Above a text pane, the height the picture leaves the strip below the
// status cards, which grow with the party.
float strip_room() {
  float cards[4], ox = 0, oy = 0;
  if (!(hud_bottom_inset() > 0) || !ui_rect_of(ui_id("hud_status"), cards)) return 1e9f;
  ui_view_origin(&ox, &oy);
  const float scale = ui_scale() > 0 ? ui_scale() : 1;
  const float bottom = ui_view_height() - (hud_bottom_inset() + 62);
  return bottom - (cards[1] + cards[3] - oy) / scale - 8;
}

// The strip's lines of the last frame and of this one, by their log
// sequence, and the room left above them under the tabs (UI units): at its
// end the list starts at a line's top, so that no line shows cut under the
// tabs.
struct STRIP_LINES {
  std::vector<uint32_t> shown, now;
  float above = 0;
};

STRIP_LINES& strip_lines() {
  static auto* lines = new STRIP_LINES();
  return *lines;
}

UI_ID strip_line_id(uint32_t sequence) { return ui_id_indexed("hud_chat_line", sequence); }

// The room above the list that brings the first line of the last frame
// whose top lay below the tabs to the list's top. The lines keep their
// places at the list's end, and the list its width, so the room holds until
// lines come, less what the strip lost in height (the text pane under it
// grew): a line that comes may cut the top one for that frame. None while
// scrolled back. height: the strip's height this frame, in units.
float room_above_lines(UI_ID strip, float height) {
  STRIP_LINES& l = strip_lines();
  l.shown.swap(l.now);
  l.now.clear();
  const UI_ID list = ui_id("hud_chat_lines");
  const float scale = ui_scale() > 0 ? ui_scale() : 1;
  float r[4], was[4];
  float above = 0;
  if (ui_scroll_of(list) >= ui_scroll_max_of(list) - 4 && ui_rect_of(list, r) && ui_rect_of(strip, was)) {
    const float room = r[3] + l.above * scale + std::floor(height * scale + 0.5f) - was[3];
    const float end = r[1] + r[3];
    for (uint32_t sequence : l.shown) {
      float line[4];
      if (!ui_rect_of(strip_line_id(sequence), line) || line[1] - end < -room - 0.5f) continue;
      above = std::max(line[1] - end + room, 0.0f) / scale;
      break;
    }
  }
  return l.above = above;
}

}  // namespace

bool chat_strip_fits() { return strip_room() >= STRIP_LEAST; }

void draw_chat_tabs(UI_ID id) {
  CHAT_MARKS& marks = chat_marks();
  const float view_w = ui_view_width(), view_h = ui_view_height();
  const float side = side_column_width();
  const float inset = hud_bottom_inset();
  STYLE s;
  s.width = size_fixed(std::min((view_w - side) * 0.4f, 330.0f));
  const float height = std::min(std::max((view_h - inset) * 0.46f, 130.0f), 320.0f);
  const float strip_height = std::max(std::min(height, strip_room()), STRIP_LEAST);
  s.height = size_fixed(strip_height);
  s.direction = 1;
  pad(s, 6, 6, 6, 4);
  s.gap = 4;
  fill(s, 0x060C0A, 0.62f);
  s.radius = 7;
  vine_frame(s);
  // Layer 0: the strip is not pushed back into the view.
  float_in_view(s, 0, 2, 0);
  // Above the text pane, its first frame (or the status cards' first, the
  // picture just shown) lays it out out of sight: how its lines wrap, and
  // how low the cards reach that it keeps below, are known a frame later;
  // shown at once, a line stood cut under its tabs, or the strip over the
  // cards.
  float known[4];
  const bool unplaced =
      inset > 0 && (!ui_rect_of(ui_id("hud_chat_lines"), known) || !ui_rect_of(ui_id("hud_status"), known));
  s.offset_x = unplaced ? -(view_w + 400) : 8;
  s.offset_y = -(inset + 62);
  s.role = ROLE_WINDOW;
  s.name = "What the world says";
  ui_open(id, &s);

  STYLE header;
  header.width = size_grow();
  header.direction = 0;
  header.align_cross = 1;
  pad(header, 4, 2, 0, 2 + room_above_lines(id, strip_height));
  ui_open(0, &header);
  const int tab = current_chat_tab();
  bool other_unread = false;
  for (int i = 0; i < CHAT_TAB_COUNT; i++) other_unread = other_unread || (i != tab && marks.unread[i]);
  const UI_ID tab_chip = ui_id("hud_chat_tab");
  chip_label().assign(chat_tab_row(tab).label).append(" \xE2\x96\xBE");
  if (chat_chip(tab_chip, chip_label().c_str(), HUE_GOLD, other_unread, "Which lines the chat shows")) {
    marks.tab_menu_open = !marks.tab_menu_open;
    marks.channel_menu_open = false;
  }
  ui_close();

  if (marks.tab_menu_open) {
    open_chat_menu(ui_id("hud_chat_tab_menu"), tab_chip, true, "Which lines the chat shows");
    for (int i = 0; i < CHAT_TAB_COUNT; i++) {
      const CHAT_TAB& row = chat_tab_row(i);
      if (chat_menu_item(ui_id_indexed("hud_chat_tab_item", (uint32_t)i), row.label, 0xD6E6DC, i == tab,
                         marks.unread[i] && i != tab)) {
        set_setting_text("chat_tab", row.key);
        marks.unread[i] = false;
        marks.tab_menu_open = false;
      }
    }
    if (ui_escape_pressed()) marks.tab_menu_open = false;
    ui_close();
  }
  open_line_list(ui_id("hud_chat_lines"), 0, 4);
}

void draw_chat_strip_line(const std::string& text, uint32_t colour, uint32_t sequence) {
  STYLE row;
  row.width = size_grow();
  ui_open(strip_line_id(sequence), &row);
  strip_lines().now.push_back(sequence);
  TEXT_STYLE t = text_look("body", 12, colour);
  t.wrap = 1;
  t.line_gap = 2;
  t.shadow_colour = colour_hex(0x000000, 0.8f);
  t.shadow_offset = 0.08f;
  ui_text(text.c_str(), &t);
  ui_close();
}

bool draw_chat_channel(UI_ID id, std::string& text, const char*) {
  CHAT_MARKS& marks = chat_marks();
  strip_entry = id;
  if (edit_next) ui_start_editing(edit_next);
  edit_next = 0;
  ui_close();
  STYLE row;
  row.width = size_grow();
  row.direction = 0;
  row.gap = 4;
  row.align_cross = 1;
  ui_open(0, &row);
  const int channel = current_chat_channel();
  const CHAT_CHANNEL& now = chat_channel_row(channel);
  const UI_ID channel_chip = ui_id("hud_chat_channel");
  chip_label().assign(now.label).append(" \xE2\x96\xB4");
  if (chat_chip(channel_chip, chip_label().c_str(), now.colour, false, "Who hears what you type")) {
    marks.channel_menu_open = !marks.channel_menu_open;
    marks.tab_menu_open = false;
  }
  if (channel == CHANNEL_WHISPER) {
    STYLE to;
    to.width = size_fixed(80);
    ui_open(0, &to);
    text_field(ui_id("hud_chat_to"), marks.whisper_target, "To", 24);
    ui_close();
  }
  ui_close();
  // The entry has a row of its own: beside the chip in a strip at most 330
  // across, it is too narrow for its channel's placeholder.
  const bool enter = chat_picker(id, text, now.placeholder, 240);

  if (marks.channel_menu_open) {
    open_chat_menu(ui_id("hud_chat_channel_menu"), channel_chip, false, "Who hears what you type");
    for (int i = 0; i < CHAT_CHANNEL_COUNT; i++) {
      const CHAT_CHANNEL& c = chat_channel_row(i);
      if (chat_menu_item(ui_id_indexed("hud_chat_channel_item", (uint32_t)i), c.label, c.colour, i == channel, false)) {
        set_setting_text("chat_channel", c.key);
        marks.channel_menu_open = false;
        edit_next = i == CHANNEL_WHISPER && marks.whisper_target.empty() ? ui_id("hud_chat_to") : id;
      }
    }
    if (ui_escape_pressed()) marks.channel_menu_open = false;
    ui_close();
  }
  if (ui_editing(id)) chat_keyboard_keys(id);
  return enter;
}

void close_chat_strip() { ui_close(); }

// ---- The on-screen keyboard's chat keys ----

void chat_keyboard_keys(UI_ID entry) {
  static const char* const PHRASES[8] = {"Hello!", "Thanks!", "Follow me", "Help!",
                                         "Wait for me", "Well met", "Good fight", "Bye!"};
  static std::vector<std::vector<std::string>>* rows = nullptr;
  if (!rows) {
    rows = new std::vector<std::vector<std::string>>(2);
    (*rows)[0] = {"", PHRASES[0], PHRASES[1], PHRASES[2]};
    (*rows)[1] = {PHRASES[3], PHRASES[4], PHRASES[5], PHRASES[6], PHRASES[7]};
  }
  int channel = current_chat_channel();
  (*rows)[0][0].assign("To: ").append(chat_channel_row(channel).label);
  set_screen_keyboard_rows(entry, *rows);

  const int key = take_screen_keyboard_choice();
  if (key == 0) {
    channel = (channel + 1) % CHAT_CHANNEL_COUNT;
    if (channel == CHANNEL_WHISPER && chat_marks().whisper_target.empty()) channel = (channel + 1) % CHAT_CHANNEL_COUNT;
    set_setting_text("chat_channel", chat_channel_row(channel).key);
  } else if (key >= 1 && key <= 8) {
    const std::string phrase = PHRASES[key - 1];
    const std::string command = channel == CHANNEL_COMMAND ? "say " + phrase : chat_command_for(phrase);
    if (!command.empty()) send_command(command.c_str());
    ui_stop_editing();
  }
}

bool chat_line_typed_for_player() {
  const TYPE_IN& t = typein();
  return !t.text.empty() && !t.sends && t.frame == ui_frame_number();
}

bool focus_chat_line() {
  if (session().state != 3 || ui_editing_any() || menu_is_open() || settings_is_open()) return false;
  // The graphic fight's turn takes Enter for its menu; the text view's is
  // answered by typing, and the chat key brings the line there as anywhere.
  if (fight_view_active() && my_turn() && !text_view_on()) return false;
  const UI_ID line = ui_id(full_voice_on() ? "voice_line" : "play_chat_line");
  // A key brought the player here: the focus shows, and a reader hears it.
  ui_focus_id(line);
  ui_start_editing(line);
  typing_from_world = true;
  typing_line = line;
  line_sent = false;
  return true;
}

void chat_line_upkeep() {
  if (!typing_from_world || ui_editing_any()) return;
  typing_from_world = false;
  // Tab from the line goes on to its emoji and GIF buttons, where the focus
  // stays; a line sent or left gives the world its keys.
  const UI_ID focused = ui_focused_id();
  if (focused && (focused == ui_id("chat_emoji_button") || focused == ui_id("chat_gif_button"))) return;
  ui_hide_focus();
  // Left unsent (Escape): a reader hears where the keys went, as a sent
  // line is heard by the world's answer. Enter ended the typing in the
  // last frame; its line goes later in this one.
  if (!line_sent && !ui_submitted(typing_line) && ui_keys_in_use()) ui_announce("The keys are back with the world.");
}

}  // namespace y3d
