#include "play/bars.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "ui/emoji.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"

namespace y3d {
namespace {

constexpr float TOP_HEIGHT = 34, BOTTOM_HEIGHT = 26, SIDE_COLUMN = 330;
// The column takes its room only where the rest of the view still holds the
// HUD's fixed pieces side by side: the status cards (8 + 250) left of the
// 132-wide compass strip, and the 347-wide skill bar in its leaf frame left
// of the joystick, which stands clear of the column's tab (1053 in all). On
// a narrower view the column stays hidden, and the Near switch stands in the
// top bar, as when the player hides it.
constexpr float SIDE_COLUMN_LEAST = 1100;
// How much of a long name the top bar keeps where it lacks room.
constexpr float NAME_KEEP = 120;
constexpr uint32_t BAR_GROUND = 0x06120C, BAR_LINE = 0x24402F;

bool bar_fight_mode = false;
float bar_right_inset = 0;
float bottom_inset = 0;

bool lit(UI_ID id) { return ui_state(id) & (UI_HOVERED | UI_FOCUSED); }

void text(const char* s, const char* font, float size, uint32_t rgb, float alpha = 1, float spacing = 0) {
  TEXT_STYLE t = text_look(font, size, rgb, alpha);
  t.wrap = 0;
  t.letter_spacing = spacing;
  ui_text(s, &t);
}

void picture(const char* name, float side, uint32_t tint) {
  STYLE s;
  s.width = size_fixed(side);
  s.height = size_fixed(side);
  s.image = image_index(name);
  s.image_tint = colour_hex(tint, 1);
  ui_open(0, &s);
  ui_close();
}

void fit_row(float gap) {
  STYLE s;
  s.direction = 0;
  s.gap = gap;
  s.align_cross = 1;
  ui_open(0, &s);
}

void spacer() {
  STYLE s;
  s.width = size_grow(1);
  ui_open(0, &s);
  ui_close();
}

// Opens the bar, which lays out its row as row_look says, and its separator
// line; the caller closes the bar.
void draw_bar_frame(UI_ID id, bool at_bottom, const char* description, float height, const STYLE& row_look) {
  STYLE s = row_look;
  s.width = size_fixed(ui_view_width() - bar_right_inset);
  s.height = size_fixed(height);
  fill(s, BAR_GROUND, 1);
  s.floating = 1;
  s.float_in_view = 1;
  s.over_bars = 1;
  s.anchor_y = s.pivot_y = at_bottom ? 2 : 0;
  s.layer = 0;
  s.role = ROLE_WINDOW;
  s.name = description;
  ui_open(id, &s);

  STYLE line;
  line.width = size_percent(1);
  line.height = size_fixed(1);
  fill(line, BAR_LINE, 1);
  line.floating = 1;
  line.over_bars = 1;
  line.anchor_y = line.pivot_y = at_bottom ? 0 : 2;
  line.layer = 0;
  ui_open(0, &line);
  ui_close();
}

bool bar_icon_button(UI_ID id, const char* image, const char* label, int count) {
  STYLE s;
  s.width = size_fixed(28);
  s.height = size_fixed(26);
  s.direction = 1;
  s.align_main = s.align_cross = 1;
  fill(s, 0xD4AA55, 0);
  if (lit(id))
    outline(s, 0xD4AA55, 0.5f, 1);
  else
    outline(s, BAR_LINE, 1, 1);
  s.radius = 13;
  s.role = ROLE_BUTTON;
  s.name = label;
  ui_open(id, &s);
  picture(image, 16, 0xE6C675);
  if (count > 0) {
    STYLE b;
    b.floating = 1;
    b.over_bars = 1;
    b.anchor_x = b.pivot_x = 2;
    b.anchor_y = b.pivot_y = 0;
    b.offset_x = 4;
    b.offset_y = -3;
    b.layer = 0;
    b.height = size_fixed(15);
    b.width = size_fit(15);
    b.padding[0] = b.padding[2] = 3;
    b.align_main = b.align_cross = 1;
    fill(b, 0xD0453A, 1);
    b.radius = 7.5f;
    ui_open(0, &b);
    char number[16];
    std::snprintf(number, sizeof number, "%d", count);
    text(number, "body_bold", 10, 0xFFFFFF);
    ui_close();
  }
  ui_close();
  return ui_clicked(id);
}

void bar_stat(const char* image, uint32_t icon_colour, const char* label, const std::string& value,
              uint32_t value_colour) {
  // Kept between frames, so a steady frame allocates nothing for it.
  static std::string* spoken = new std::string();
  spoken->assign(label);
  *spoken += ' ';
  *spoken += value;
  STYLE s;
  s.direction = 0;
  s.gap = 5;
  s.align_cross = 1;
  s.role = ROLE_TEXT;
  s.name = spoken->c_str();
  ui_open(0, &s);
  picture(image, 13, icon_colour);
  fit_row(4);
  text(label, "body", 12, 0xA9AE9C);
  text(value.c_str(), "body_bold", 12, value_colour);
  ui_close();
  ui_close();
}

const char* phase_icon(const std::string& phase) {
  if (phase == "dawn") return "\xF0\x9F\x8C\x85";
  if (phase == "day") return "\xE2\x98\x80\xEF\xB8\x8F";
  if (phase == "dusk") return "\xF0\x9F\x8C\x87";
  if (phase == "night") return "\xF0\x9F\x8C\x99";
  return nullptr;
}

const char* weather_icon(const std::string& kind, const std::string& phase) {
  if (kind == "clear") return phase == "night" ? "\xF0\x9F\x8C\x99" : "\xE2\x98\x80\xEF\xB8\x8F";
  if (kind == "cloudy") return "\xE2\x98\x81\xEF\xB8\x8F";
  if (kind == "fog") return "\xF0\x9F\x8C\xAB\xEF\xB8\x8F";
  if (kind == "rain") return "\xF0\x9F\x8C\xA7\xEF\xB8\x8F";
  if (kind == "storm") return "\xE2\x9B\x88\xEF\xB8\x8F";
  if (kind == "snow") return "\xF0\x9F\x8C\xA8\xEF\xB8\x8F";
  if (kind == "blizzard") return "\xE2\x9D\x84\xEF\xB8\x8F";
  return nullptr;
}

// The clock text appended to out, whose room a caller may keep between frames.
void append_clock_weather(const CLOCK& clock, std::string& out) {
  char time[32];
  std::snprintf(time, sizeof time, "%02d:%02d", clock.hour, clock.minute);
  out += emoji_or_nothing(phase_icon(clock.phase));
  out += time;
  if (clock.sky) {
    out += " \xC2\xB7 ";
    out += emoji_or_nothing(weather_icon(clock.sky_kind, clock.phase));
    out += clock.sky_label;
    std::snprintf(time, sizeof time, " %d", clock.temperature);
    out += time;
    out += "\xC2\xB0" "C";
  }
}

const char* time_of_day_word(const ROOM& room, const CLOCK& clock) {
  const std::string& phase = !clock.phase.empty() ? clock.phase : room.phase;
  if (room.valid && !room.outdoors) return "Indoors";
  if (phase == "dawn") return "Dawn";
  if (phase == "day") return "Day";
  if (phase == "dusk") return "Dusk";
  if (phase == "night") return "Night";
  return nullptr;
}

void place_block() {
  const ROOM& room = current_room();
  const CLOCK& clock = game_clock();
  STYLE s;
  s.direction = 0;
  s.gap = 8;
  s.align_cross = 1;
  s.height = size_grow();
  ui_open(0, &s);
  // Where the bar lacks room, the room's title gives way first, then the
  // sky's words after the clock's time, each cut in a box of its own that
  // runs the bar's height (a box one line high would cut the descenders
  // off); the time of day and the time keep their room.
  STYLE line;
  line.height = size_grow();
  line.direction = 0;
  line.align_cross = 1;
  if (room.valid && !room.name.empty()) kept_line(room.name.c_str(), text_look("title", 16, 0xF6F1E2), 0, line);
  const char* word = time_of_day_word(room, clock);
  if (word && !bar_fight_mode) {
    STYLE chip;
    pad(chip, 10, 3, 10, 3);
    chip.direction = 1;
    fill(chip, 0xFFFFFF, 0.07f);
    outline(chip, 0xFFFFFF, 0.08f, 1);
    chip.radius = 4;
    ui_open(0, &chip);
    text(word, "body", 12, 0xE9E5D8);
    ui_close();
  }
  if (clock.valid && !bar_fight_mode && ui_view_width() >= 820) {
    static std::string* clock_text = new std::string();
    static std::string* time = new std::string();
    clock_text->clear();
    append_clock_weather(clock, *clock_text);
    // The time, and the "…" that ends the text where the sky's words are
    // cut, with a unit spare for the rounding of the pen.
    time->assign(*clock_text, 0, clock_text->find(" \xC2\xB7 ")).append("\xE2\x80\xA6");
    const TEXT_STYLE look = text_look("body", 12, 0xE9E5D8, 0.85f);
    kept_line(clock_text->c_str(), look, line_units(time->c_str(), look) + 1, line);
  }
  ui_close();
}

}  // namespace

void reserve_bar_space(bool on) {
  if (on)
    ui_set_bars(TOP_HEIGHT, BOTTOM_HEIGHT);
  else
    ui_set_bars(0, 0);
}

void set_bar_right_inset(float width) { bar_right_inset = width > 0 ? width : 0; }
void set_bar_fight_mode(bool on) { bar_fight_mode = on; }

int draw_top_bar(const char* fallback_name, bool near_open, bool show_near) {
  const bool narrow = ui_narrow();
  const float width = ui_view_width();
  STYLE row;
  row.padding[0] = row.padding[2] = narrow ? 6 : 10;
  row.gap = 10;
  row.direction = 0;
  row.align_cross = 1;
  draw_bar_frame(ui_id("top_bar"), false, "The bar along the top", TOP_HEIGHT, row);

  int action = BAR_NOTHING;
  const UI_ID menu = ui_id("bar_menu");
  const bool menu_lit = lit(menu);
  STYLE m;
  m.height = size_fixed(26);
  m.padding[0] = 7;
  m.padding[2] = menu_lit ? 11 : 7;
  m.gap = 6;
  m.direction = 0;
  m.align_cross = 1;
  fill(m, 0xD4AA55, 0.12f);
  outline(m, 0xD4AA55, 0.5f, 1);
  m.radius = 4;
  m.role = ROLE_BUTTON;
  m.name = "Main menu";
  ui_open(menu, &m);
  picture("bar_crest", 16, 0xE6C675);
  if (menu_lit) text("MENU", "title", 13, 0xE6C675, 1, 0.52f);
  ui_close();
  if (ui_clicked(menu)) action = BAR_MENU;

  if (show_near) {
    const UI_ID near = ui_id("bar_near");
    STYLE n;
    n.height = size_fixed(26);
    n.padding[0] = n.padding[2] = 11;
    n.direction = 1;
    n.align_main = n.align_cross = 1;
    n.radius = 4;
    n.role = ROLE_SWITCH;
    n.name = "Near";
    n.chosen = near_open;
    uint32_t colour;
    if (near_open) {
      fill(n, 0xD4AA55, 0.12f);
      outline(n, 0xD4AA55, 0.5f, 1);
      colour = 0xE6C675;
      n.description = "On";
    } else {
      outline(n, lit(near) ? 0x2F6A4C : BAR_LINE, 1, 1);
      colour = 0xE9E5D8;
      n.description = "Off";
    }
    ui_open(near, &n);
    text("Near", "title", 13, colour, 1, 0.52f);
    ui_close();
    if (ui_clicked(near)) action = BAR_NEAR;
  }

  spacer();
  if (width >= 440) place_block();
  spacer();

  fit_row(4);
  if (bar_icon_button(ui_id("bar_whispers"), "bar_whisper", "Whispers", 0)) action = BAR_WHISPERS;
  if (bar_icon_button(ui_id("bar_mail"), "bar_mail", "Mail", player_stats().mail)) action = BAR_MAIL;
  ui_close();

  fit_row(10);
  const std::string& own = player_stats().name;
  // A long name gives way before the place and the level do: it keeps
  // NAME_KEEP units, however much room the bar has.
  TEXT_STYLE name = text_look("title", 14, 0xE6C675);
  name.wrap = 0;
  STYLE name_box;
  name_box.width = size_fit(0, NAME_KEEP);
  name_box.height = size_grow();
  name_box.direction = 0;
  name_box.align_cross = 1;
  kept_line(!own.empty() ? own.c_str() : fallback_name ? fallback_name : "", name, NAME_KEEP, name_box);
  if (width >= 640) {
    char digits[24], level[32];
    const int l = player_stats().level;
    format_whole(digits, sizeof digits, l > 1 ? l : 1);
    join_texts(level, sizeof level, {"Level ", digits});
    text(level, "title", 12, 0xE9E5D8, 0.8f);
  }
  ui_close();

  ui_close();
  return action;
}

void draw_bottom_bar() {
  const bool narrow = ui_narrow();
  STYLE row;
  pad(row, narrow ? 6 : 10, 3, narrow ? 6 : 10, 5);
  row.gap = narrow ? 10 : 18;
  row.direction = 0;
  row.align_main = 2;
  row.align_cross = 1;
  row.clip = 1;
  draw_bar_frame(ui_id("bottom_bar"), true, "The bar along the bottom", BOTTOM_HEIGHT, row);
  const STATS& s = player_stats();
  bar_stat("bar_level", 0xF6F1E2, "Level", format_thousands(s.level > 1 ? s.level : 1), 0xF6F1E2);
  bar_stat("bar_gold", 0xE6C675, "Gold", format_thousands(s.gold), 0xE6C675);
  bar_stat("bar_xp", 0x6FCF9C, "Exp", format_thousands(s.xp), 0xF6F1E2);
  if (s.full >= 0)
    bar_stat("bar_fed", 0xD9A35A, "Hunger", std::to_string(s.full) + "%", s.full < 25 ? 0xE0645A : 0xF6F1E2);
  if (s.mind >= 0)
    bar_stat("bar_mind", 0xA99BE0, "Sanity", std::to_string(s.mind) + "%", s.mind < 25 ? 0xE0645A : 0xF6F1E2);
  ui_close();
}

bool side_column_fits() { return ui_view_width() >= SIDE_COLUMN_LEAST; }

float side_column_width() { return side_column_fits() && setting_on("side_shown") ? SIDE_COLUMN : 0; }

void set_hud_bottom_inset(float height) { bottom_inset = height > 0 ? height : 0; }
float hud_bottom_inset() { return bottom_inset; }

namespace {

// The digits of x, "-" first when below 0, when x is a whole number within
// 64 bits (not -0), which "%.0f" writes the same; -1 for the rest.
int whole_digits(double x, char (&out)[24]) {
  if (!(x == std::trunc(x)) || !(std::fabs(x) < 9223372036854775808.0) || (x == 0 && std::signbit(x))) return -1;
  uint64_t v = x < 0 ? (uint64_t)-(int64_t)x : (uint64_t)x;
  char reversed[20];
  int n = 0;
  do {
    reversed[n++] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  int k = 0;
  if (x < 0) out[k++] = '-';
  while (n) out[k++] = reversed[--n];
  out[k] = 0;
  return k;
}

}  // namespace

int format_whole(char* out, size_t room, double x) {
  char digits[24];
  const int n = whole_digits(x, digits);
  if (n < 0) return std::snprintf(out, room, "%.0f", x);
  if (room > 0) {
    const size_t kept = std::min((size_t)n, room - 1);
    std::memcpy(out, digits, kept);
    out[kept] = 0;
  }
  return n;
}

void join_texts(char* out, size_t room, std::initializer_list<const char*> parts) {
  if (room == 0) return;
  size_t n = 0;
  for (const char* part : parts)
    for (const char* p = part; *p && n + 1 < room; p++) out[n++] = *p;
  out[n] = 0;
}

std::string format_thousands(double x) {
  const double magnitude = x < 0 ? -x : x;
  char small[24];
  std::string big;
  const char* digits = small;
  int n = whole_digits(magnitude, small);
  if (n < 0) {
    // Sized by the number itself: a double of the world may have 309 digits.
    n = std::snprintf(nullptr, 0, "%.0f", magnitude);
    if (n <= 0) return std::string();
    big.assign((size_t)n + 1, '\0');
    std::snprintf(big.data(), big.size(), "%.0f", magnitude);
    digits = big.data();
  }
  const size_t length = (size_t)n;
  std::string out;
  out.reserve(length + length / 3 + 1);
  if (x < 0) out += '-';
  for (size_t i = 0; i < length; i++) {
    if (i > 0 && (length - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string emoji_or_nothing(const char* icon) {
  if (!icon || !*icon) return std::string();
  const uint64_t length = std::strlen(icon);
  uint64_t matched = 0;
  if (emoji_match(icon, length, &matched) >= 0 && matched == length) return std::string(icon) + " ";
  return std::string();
}

std::string format_clock_weather(const CLOCK& clock) {
  std::string out;
  append_clock_weather(clock, out);
  return out;
}

int take_bar_view_action() { return 0; }

}  // namespace y3d
