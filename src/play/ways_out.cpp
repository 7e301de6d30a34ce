/*
 * Lays out the strip under the story text: exit buttons above the command entry, with three value
 * bars beside them. draw_ways_and_condition is the way in for a frame and nests the rest between
 * its own ui_open and ui_close calls, so the order of the calls is the layout. text_column_shown,
 * set beforehand, decides whether the ability bar, the exits and the bars are declared at all. The
 * exits are sorted by order_exits and labelled by exit_label. A click moves nobody here: it queues
 * the exit's name as a text command.
 */
#include "play/ways_out.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "menus/picker.h"
#include "play/bars.h"
#include "play/skill_bar.h"
#include "play/story_words.h"
#include "play/text_view.h"
#include "session/sheet.h"
#include "ui/ui_access.h"
#include "ui/widget_look.h"

namespace y3d {
namespace {

// Names as views, so a comparison with an exit looks at the lengths first.
struct DIRECTION {
  std::string_view name;
  const char* label;
};
// The row order is also the button order, since order_exits walks this table. direction_of repeats
// the count of ten.
const DIRECTION DIRECTIONS[10] = {
    {"north", "N"},     {"northeast", "NE"}, {"east", "E"}, {"southeast", "SE"}, {"south", "S"},
    {"southwest", "SW"}, {"west", "W"},        {"northwest", "NW"}, {"up", "U"},  {"down", "D"},
};

bool text_column_shown = true;

// The match is exact and minds case: "up" gives 8, while "Up" or "gate" gives -1, a named exit.
int direction_of(const std::string& name) {
  for (int i = 0; i < 10; i++)
    if (name == DIRECTIONS[i].name) return i;
  return -1;
}

// A width of 0 or less takes the free space, so rule(0, 1) is a level line and rule(1, 66) an
// upright one.
void rule(float w, float h) {
  STYLE s;
  s.width = w > 0 ? size_fixed(w) : size_grow();
  s.height = size_fixed(h);
  fill(s, 0x1E2E26, 1);
  ui_open(0, &s);
  ui_close();
}

// Kept between frames, so a steady frame allocates nothing for them.
struct SCRATCH {
  std::vector<size_t> order;
  std::string label, spoken;
};
SCRATCH& scratch() {
  // Made on the first call and never deleted, so no destructor runs for it when the program ends.
  static SCRATCH* s = new SCRATCH();
  return *s;
}

void ways_out_row(const ROOM& room) {
  STYLE row;
  row.width = size_grow();
  row.gap = 4;
  row.direction = 0;
  row.align_cross = 1;
  row.role = ROLE_LIST;
  row.name = "Ways out";
  ui_open(0, &row);
  STYLE label_box;
  label_box.padding[2] = 4;
  label_box.direction = 1;
  ui_open(0, &label_box);
  TEXT_STYLE head = text_look("body_bold", 11, 0x4FBF8A);
  head.letter_spacing = 1.5f;
  ui_text("EXITS", &head);
  ui_close();
  SCRATCH& s = scratch();
  order_exits(room.exits, s.order);
  if (s.order.empty()) {
    TEXT_STYLE none = text_look("body", 12, 0x9C98A6);
    ui_text("no obvious way out", &none);
  }
  for (size_t i = 0; i < s.order.size(); i++) {
    const std::string& name = room.exits[s.order[i]];
    // The id comes from the place in the sorted row, not from the exit's name, so the first button
    // keeps its id from room to room.
    const UI_ID id = ui_id_indexed("text_exit", (uint32_t)i);
    const bool hot = ui_state(id) & (UI_HOVERED | UI_FOCUSED);
    bool short_label = false;
    s.label = exit_label(name, &short_label);
    s.spoken.assign("Go ").append(name);
    STYLE b;
    b.height = size_fixed(20);
    b.width = size_fit(short_label ? 26 : 0);
    b.padding[0] = b.padding[2] = short_label ? 6 : 10;
    b.direction = 0;
    b.align_main = b.align_cross = 1;
    fill(b, 0x06120C, 0.96f);
    b.border_width = 1;
    b.radius = 6;
    b.border_colour = hot ? colour_hex(0xE6C675, 1) : colour_hex(0xD4AA55, 0.45f);
    b.role = ROLE_BUTTON;
    b.name = s.spoken.c_str();
    ui_open(id, &b);
    TEXT_STYLE t = text_look(short_label ? "body_bold" : "title", 12, hot ? 0xFFF1C2 : 0xE6C675);
    ui_text(s.label.c_str(), &t);
    ui_close();
    // The full name is queued, not the label: "north", never "N".
    if (ui_clicked(id)) queue_text_command(name);
  }
  ui_close();
}

}  // namespace

void set_text_column_shown(bool shown) { text_column_shown = shown; }

// abbreviated may be null. "northeast" gives "NE" and true; "gate" gives "Gate" and false; an
// empty name stays empty.
std::string exit_label(const std::string& name, bool* abbreviated) {
  const int d = direction_of(name);
  if (abbreviated) *abbreviated = d >= 0;
  if (d >= 0) return DIRECTIONS[d].label;
  std::string label = name;
  // Only ASCII a to z is raised, by the fixed distance of 32; the first byte of a UTF-8 letter is
  // left alone.
  if (!label.empty() && label[0] >= 'a' && label[0] <= 'z') label[0] = (char)(label[0] - 32);
  return label;
}

// For {"gate", "south", "north"} the result is {2, 1, 0}. A repeated exit keeps each of its
// indices, and the indices hold only while exits is unchanged.
void order_exits(const std::vector<std::string>& exits, std::vector<size_t>& out) {
  out.clear();
  for (const DIRECTION& d : DIRECTIONS)
    for (size_t i = 0; i < exits.size(); i++)
      if (exits[i] == d.name) out.push_back(i);
  for (size_t i = 0; i < exits.size(); i++)
    if (direction_of(exits[i]) < 0) out.push_back(i);
}

void draw_condition_bar(const char* label, uint32_t colour, double value, double maximum) {
  char spoken[96], shown[48], a[320], b[320];  // %.0f of the largest double has 309 digits
  format_whole(a, sizeof a, value);
  format_whole(b, sizeof b, maximum);
  join_texts(spoken, sizeof spoken, {label, " ", a, " of ", b});
  join_texts(shown, sizeof shown, {a, "/", b});
  STYLE row;
  row.width = size_grow();
  row.gap = 8;
  row.direction = 0;
  row.align_cross = 1;
  row.role = ROLE_TEXT;
  row.name = spoken;
  ui_open(0, &row);
  STYLE label_box;
  label_box.width = size_fixed(62);
  label_box.direction = 1;
  ui_open(0, &label_box);
  TEXT_STYLE l = text_look("body", 11, 0x9C98A6);
  l.letter_spacing = 0.66f;
  ui_text(label, &l);
  ui_close();
  STYLE track;
  track.width = size_grow();
  track.height = size_fixed(8);
  fill(track, 0x0A0F0D, 1);
  outline(track, 0x1E2E26, 1, 1);
  track.clip = 1;
  ui_open(0, &track);
  // 30 of 40 fills 0.75 of the track. 50 of 40 is cut to 1 while the text still reads 50/40, and a
  // maximum of 0 or less leaves the track empty.
  double f = maximum > 0 ? value / maximum : 0;
  if (!(f > 0)) f = 0;  // also NaN
  f = std::min(f, 1.0);
  STYLE fill_box;
  fill_box.width = f > 0 ? size_percent((float)f) : size_fixed(0);
  fill_box.height = size_grow();
  fill(fill_box, colour, 1);
  ui_open(0, &fill_box);
  ui_close();
  ui_close();
  STYLE value_box;
  value_box.width = size_fixed(64);
  value_box.direction = 0;
  value_box.align_main = 2;
  ui_open(0, &value_box);
  TEXT_STYLE v = text_look("mono", 12, 0xDAD7D0);
  ui_text(shown, &v);
  ui_close();
  ui_close();
}

bool draw_ways_and_condition(UI_ID id, std::string& text, const char* placeholder) {
  finish_story_list();
  rule(0, 1);
  // Beside a picture the HUD's skill bar shows the same slots and takes
  // their keys: the pane leaves its own out, and its story the room.
  if (text_column_shown && !skill_bar_declared()) draw_ability_bar();
  const float t = text_column_shown ? 4 : 8;
  STYLE row;
  row.width = size_grow();
  pad(row, 10, t, 10, t);
  row.gap = 8;
  row.direction = 0;
  row.align_cross = 1;
  fill(row, 0x0A120F, 1);
  ui_open(0, &row);
  STYLE column;
  column.width = size_grow();
  column.gap = 4;
  column.direction = 1;
  ui_open(0, &column);
  const ROOM& room = current_room();
  if (text_column_shown && room.valid) ways_out_row(room);
  // Enter is kept rather than returned at once, because the column and the row still have to be
  // closed.
  const bool enter = chat_picker(id, text, placeholder, 240);
  ui_close();
  // In a narrow window the bars are left out and the entry's column gets the whole width.
  if (text_column_shown && !ui_narrow()) {
    rule(1, 66);
    STYLE c;
    c.width = size_fixed(278);
    c.gap = 5;
    c.direction = 1;
    c.align_main = 1;
    c.role = ROLE_LIST;
    c.name = "Your condition";
    ui_open(0, &c);
    const STATS& stats = player_stats();
    draw_condition_bar("HEALTH", 0xC9463C, stats.hp, stats.max_hp);
    draw_condition_bar("SPIRIT", 0x5B8FCF, stats.mp, stats.max_mp);
    draw_condition_bar("STAMINA", 0xC9A53F, stats.sp, stats.max_sp);
    ui_close();
  }
  ui_close();
  return enter;
}

}  // namespace y3d
