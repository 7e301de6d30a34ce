#include "play/text_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "play/bars.h"
#include "play/story_words.h"
#include "ui/chrome.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/ui_input.h"
#include "ui/widget_look.h"

namespace y3d {
namespace {

// Kinds are string views: every story line is looked up in these tables
// each frame, and a length compared first rules most rows out.
struct KIND_COLOUR {
  std::string_view kind;
  uint32_t rgb;
  float alpha;
};

const KIND_COLOUR TEXT_COLOURS[] = {
    {"room_title", 0xF1EEE6, 1}, {"room", 0xDAD7D0, 1},   {"room_things", 0xC5D6CB, 1}, {"room_people", 0x4FBF8A, 1},
    {"room_exits", 0xDAD7D0, 1}, {"say", 0xF1E4B4, 1},    {"emote", 0xAAA6B8, 1},       {"move", 0xAAA6B8, 1},
    {"story", 0xF1EEE6, 1},      {"sky", 0x8FB7C9, 1},    {"error", 0xE07A6A, 1},       {"echo", 0x7E8A84, 1},
    {"system", 0x4FBF8A, 1},     {"look", 0xCFD8D2, 1},   {"gather", 0xCFE8A6, 1},
};

const KIND_COLOUR ACCENTS[] = {
    {"room", 0xFFFFFF, 0.08f},   {"room_things", 0x3B5A4A, 1}, {"room_people", 0x4FBF8A, 1}, {"room_exits", 0xD08A3C, 1},
    {"say", 0xE8D9A8, 1},        {"emote", 0x4A4658, 1},       {"move", 0x4A4658, 1},        {"story", 0xA58C5A, 1},
    {"look", 0x5B8F8F, 1},       {"system", 0x4FBF8A, 1},      {"error", 0xC4574A, 1},       {"gather", 0x8BBF4F, 1},
};

const KIND_COLOUR FIGHT_EVENTS[] = {
    {"heal", 0x5EE0A0, 1}, {"block", 0x8AB0D9, 1}, {"miss", 0x8B9490, 1},
    {"down", 0xFF6A5A, 1}, {"status", 0xFFB454, 1}, {"act", 0xF0D9A8, 1},
};

const KIND_COLOUR FIGHT_ELEMENTS[] = {
    {"phys", 0xF4F1E8, 1},  {"poison", 0x9BE22D, 1}, {"fire", 0xFF8A3D, 1},  {"frost", 0x8FD8FF, 1},
    {"storm", 0xFFE45C, 1}, {"holy", 0xFFF0A8, 1},   {"shadow", 0xB48CFF, 1}, {"psychic", 0xFF8AD8, 1},
    {"earth", 0xC9A674, 1}, {"wind", 0xB4F0DC, 1},   {"nature", 0x6FD06A, 1}, {"arcane", 0xC9A8FF, 1},
};

template <size_t N>
const KIND_COLOUR* find_kind(const KIND_COLOUR (&table)[N], const std::string& kind) {
  for (const KIND_COLOUR& row : table)
    if (kind == row.kind) return &row;
  return nullptr;
}

UI_ID text_pane_id = 0;
UI_ID story_list_id = 0;
float pane_units = 0;  // the pane's height this frame
// The pane's height, its story's and the room under the story, in units,
// as last laid out: kept while the pane is not drawn (a window over it).
struct STORY_ROOM {
  float pane = -1, story = 0, spare = 0;
};
STORY_ROOM story_room;
float line_right_pad = 0;
bool list_closed = false;

struct OVERLAYS {
  std::vector<UI_ID> ids;
  std::vector<std::array<float, 4>> rects;
};
OVERLAYS& overlays() {
  static OVERLAYS* o = new OVERLAYS();
  return *o;
}

// The word chunks of the line being laid out, reused from line to line.
struct CHUNKS {
  std::vector<WORD_LINK> links;
  size_t count = 0;
  std::vector<std::string> items;
  std::string scratch, head;
  WORD_LINK& add(const char* text, size_t length, uint32_t colour) {
    if (count == links.size()) links.emplace_back();
    WORD_LINK& link = links[count++];
    link.text.assign(text, length);
    link.command.clear();
    link.is_person = 0;
    link.colour = colour;
    return link;
  }
  WORD_LINK& add(const std::string& text, uint32_t colour) { return add(text.data(), text.size(), colour); }
};
CHUNKS& chunks() {
  static CHUNKS* c = new CHUNKS();
  return *c;
}

bool has_picture(const FACE& face) { return face.picture >= 0 || face.letter != 0; }
bool begins(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
bool ends(const std::string& text, char ch) { return !text.empty() && text.back() == ch; }

float scale_or_one() { return ui_scale() > 0 ? ui_scale() : 1; }

// Lines wholly outside the story list's clip are declared as one box of
// the height their full layout had (the toolkit's own, unrounded), so a
// long log costs about one element a line; lines that may show, and those
// keyboard focus can walk to, are laid out in full. A height is kept while
// the line's text, kind, faces and right padding and everything that sizes
// the list's lines stay as they were when it was laid out.
struct LAYOUT_KEY {
  float scale = 0, view_w = 0, side_w = 0, list_w = 0, list_right = 0;
  uint64_t fonts = 0;
  uint32_t settings = 0;
  bool operator==(const LAYOUT_KEY& o) const {
    return scale == o.scale && view_w == o.view_w && side_w == o.side_w && list_w == o.list_w &&
           list_right == o.list_right && fonts == o.fonts && settings == o.settings;
  }
};

struct LINE_MEMO {
  uint32_t sequence = 0;
  std::string text, kind;
  uint8_t faces = 0;
  bool ascii = false;  // texts beyond ASCII are measured anew every frame
  bool words = false;  // holds a clickable word
  bool full = false;   // laid out in full in its frame
  float right = 0;
  float height = -1;  // pixels; below 0 not known
  float units = -1;   // the box's height in units, exact; below 0 none
  float pad = 0;      // units of padding over it, whole pixels
  float below = 0;    // pixels from its foot to the list content's end, at least
};

struct PLAN {
  // The lines in order: [0, count) those of the last frame as the frame
  // starts; this frame's are written over them from the front.
  std::vector<LINE_MEMO> memo;
  size_t count = 0, cursor = 0, written = 0;
  LAYOUT_KEY key;
  bool all_full = true, force_full = false;
  bool pinned = false, prefix_known = true, orderly = true;
  bool stand_ins = false, worded_seen = false, lines_seen = false;
  float scale = 1, gap = 0, top = 0, scroll = 0, span = 0, margin = 0;
  uint32_t focus_line = 0, last_sequence = 0;
  bool no_handle = false;
  UI_ID line_base = 0;  // story lines' ids are mixed from it
  // Stand-ins waiting to be declared: a run of them is one box when its
  // heights add up without rounding, whatever the grouping.
  struct STAND_IN {
    uint32_t sequence;
    float units, pad;
  };
  std::vector<STAND_IN> run;
  float run_height = 0;  // the run's boxes and the gaps between them
  bool run_whole = true, whole_sums = false;
};
PLAN& plan() {
  static PLAN* p = new PLAN();
  return *p;
}

// Paddings and gaps are whole pixels.
float round_px_units(float units, float scale) { return std::floor(units * scale + 0.5f); }

bool ascii_only(const std::string& text) {
  for (unsigned char ch : text)
    if (ch >= 0x80) return false;
  return true;
}

// Whether a length is a multiple of 1/64 pixel small enough that sums of
// such lengths are exact in a float.
bool sixty_fourths(float px) {
  const float t = px * 64;
  return px >= 0 && px < 131072 && t == std::floor(t);
}

// The units whose scaled length is px exactly, as a fixed size is scaled;
// below 0 when no float near px / scale gives it back.
float units_for(float px, float scale) {
  float u = px / scale;
  for (int i = 0; i < 4; i++) {
    if (u * scale == px) return u;
    u = std::nextafter(u, u * scale < px ? HUGE_VALF : -HUGE_VALF);
  }
  return -1;
}

// A box px high to the bit: a fixed height that scales back to px, else
// (no float does at this scale) whole pixels of padding over a fixed
// remainder, which the toolkit adds without rounding. False when neither.
bool stand_in_size(float px, float scale, float& units, float& pad) {
  pad = 0;
  units = units_for(px, scale);
  if (units >= 0) return true;
  for (float n = std::floor(px); n >= 1 && n >= px / 2 && n > std::floor(px) - 2; n--) {
    units = units_for(px - n, scale);  // exact: n lies within a factor 2 of px
    pad = n / scale;
    if (units >= 0 && round_px_units(pad, scale) == n) return true;
  }
  units = -1;
  pad = 0;
  return false;
}

void declare_stand_in(UI_ID id, float units, float pad) {
  STYLE box;
  box.width = size_grow();
  if (pad > 0) {
    box.padding[1] = pad;
    ui_open(id, &box);
    STYLE rest;
    rest.height = size_fixed(units);
    ui_open(0, &rest);
    ui_close();
    ui_close();
    return;
  }
  box.height = size_fixed(units);
  ui_open(id, &box);
  ui_close();
}

// Declares the waiting stand-ins: as one box when every height of the list
// is a multiple of 1/64 pixel (the scale is, and the toolkit's sums then
// come out the same in any grouping), else one box a line.
void flush_stand_ins() {
  PLAN& p = plan();
  if (p.run.empty()) return;
  const float units = p.whole_sums && p.run_whole && p.top < 131072 ? units_for(p.run_height, p.scale) : -1;
  if (units >= 0) {
    declare_stand_in(0, units, 0);
  } else {
    for (const PLAN::STAND_IN& s : p.run) declare_stand_in(ui_id_mix(p.line_base, s.sequence), s.units, s.pad);
  }
  p.run.clear();
  p.run_height = 0;
  p.run_whole = true;
}

// Called as the story list opens: last frame's lines become the reference,
// their heights read back from the layout.
void start_plan(float pane_units, bool no_picture, bool pinned, float scroll_units) {
  PLAN& p = plan();
  // Lines dropped from the end, or a line that changed, may have moved the
  // lines a stand-in was placed by: lay everything out in the next frame.
  if (p.stand_ins && p.cursor < p.count) p.force_full = true;
  if (!p.orderly) p.force_full = true;
  p.count = p.written;
  p.cursor = p.written = 0;

  const float scale = scale_or_one();
  p.line_base = ui_part_id(story_list_id, 0x1F3A);
  LAYOUT_KEY key;
  key.scale = scale;
  key.view_w = ui_view_width();
  key.side_w = side_column_width();
  float r[4];
  key.list_w = story_list_id && ui_rect_of(story_list_id, r) ? r[2] : -1;
  key.list_right = ui_scroll_max_of(story_list_id) > 0.5f ? 28 : 20;
  key.fonts = font_pack_generation();
  key.settings = settings_generation();
  const bool same = key == p.key && !p.force_full;
  p.key = key;
  p.force_full = false;

  p.scale = scale;
  p.gap = round_px_units(6, scale);
  const float pad_bottom = round_px_units(18, scale);
  float below = pad_bottom;
  for (size_t k = p.count; k-- > 0;) {
    LINE_MEMO& m = p.memo[k];
    if (!same) {
      m.height = m.units = -1;
    } else if (m.full) {
      float size[2];
      const UI_ID id = ui_id_mix(p.line_base, m.sequence);
      m.height = ui_laid_out_size(id, size) ? size[1] : -1;
      if (m.height < 0 || !stand_in_size(m.height, scale, m.units, m.pad)) m.units = -1;
    }
    m.below = below;
    below += p.gap + std::max(m.height, 0.0f);
  }
  // Keyboard focus walks through every word of the list, out of sight too.
  p.all_full = !same || ui_focused_id() != 0;
  p.focus_line = word_line_last_frame(ui_focus_holder());
  p.pinned = pinned;
  p.no_handle = no_picture;
  p.scroll = std::max(scroll_units, 0.0f) * scale;
  // The list lies within the pane: its clip is never taller.
  p.span = pane_units * scale;
  p.margin = 4 + 4 * scale;
  p.whole_sums = sixty_fourths(scale) && sixty_fourths(p.gap);
  p.run.clear();
  p.run_height = 0;
  p.run_whole = true;
  p.top = round_px_units(18, scale);
  p.prefix_known = p.orderly = true;
  p.stand_ins = p.worded_seen = p.lines_seen = false;
  p.last_sequence = 0;
}

void bar(float width, uint32_t rgb, float alpha) {
  STYLE s;
  s.width = size_fixed(width);
  s.height = size_grow();
  fill(s, rgb, alpha);
  ui_open(0, &s);
  ui_close();
}

// The line's own box as the story line opens it: its id, the room kept
// beside an overlay, and the space above it.
struct LINE_BOX {
  UI_ID id;
  float right, top;
};

// The plain line box, for lines with a layout of their own.
void open_line(const LINE_BOX& box) {
  STYLE line;
  line.width = size_grow();
  line.direction = 1;
  line.padding[1] = box.top;
  line.padding[2] = box.right;
  ui_open(box.id, &line);
}

// Opens the line as a row with its accent bar and a content column; with a
// face, the column sits in a content row beside A's face. The caller
// closes it with close_story_row. A ground under a line padded beside an
// overlay needs a row of its own, so the padding stays bare. Boxes that
// draw nothing are left out: every element of a line in sight is paid for
// each frame.
void open_story_row(const LINE_BOX& box, const COLOUR& bar_colour, const COLOUR& ground, const SPEAKER& speaker,
                    float face) {
  STYLE row;
  row.width = size_grow();
  row.direction = 0;
  const bool apart = ground.a > 0 && (box.right > 0 || box.top > 0);
  if (apart) {
    open_line(box);
  } else {
    row.padding[1] = box.top;
    row.padding[2] = box.right;
  }
  row.background = row.background_bottom = ground;
  ui_open(apart ? 0 : box.id, &row);
  STYLE b;
  b.width = size_fixed(3);
  b.height = size_grow();
  b.background = b.background_bottom = bar_colour;
  ui_open(0, &b);
  ui_close();
  const bool a = has_picture(speaker.who);
  STYLE content;
  content.width = size_grow();
  pad(content, 10, 2, 10, 2);
  if (!a && !has_picture(speaker.target)) {
    content.direction = 1;
    ui_open(0, &content);
    return;
  }
  content.direction = 0;
  content.gap = 8;
  ui_open(0, &content);
  if (a) place_inline_icon(speaker.who, face);
  STYLE column;
  column.width = size_grow();
  column.direction = 1;
  column.padding[1] = a ? 4 : 0;
  ui_open(0, &column);
}

void close_story_row(const LINE_BOX& box, const COLOUR& ground, const SPEAKER& speaker) {
  if (has_picture(speaker.who) || has_picture(speaker.target)) {
    ui_close();
    if (has_picture(speaker.target)) place_inline_icon(speaker.target, 26);
  }
  ui_close();
  ui_close();
  if (ground.a > 0 && (box.right > 0 || box.top > 0)) ui_close();
}

float list_width_units(float fallback) {
  float r[4];
  if (story_list_id && ui_rect_of(story_list_id, r)) return r[2] / scale_or_one();
  return fallback;
}

void room_title(const std::string& text, const TEXT_STYLE& base) {
  STYLE row;
  row.width = size_grow();
  row.direction = 0;
  row.background = colour_hex(0xD08A3C, 0.14f);
  row.background_bottom = colour_hex(0xD08A3C, 0.07f);
  ui_open(0, &row);
  STYLE b;
  b.width = size_fixed(3);
  b.height = size_grow();
  b.background = colour_hex(0x6FCF9C, 0.85f);
  b.background_bottom = colour_hex(0x6FCF9C, 0.35f);
  ui_open(0, &b);
  ui_close();
  STYLE column;
  column.width = size_grow();
  column.direction = 1;
  pad(column, 12, 6, 10, 8);
  ui_open(0, &column);
  TEXT_STYLE t = base;
  t.font = font_index("title");
  t.size = 22;
  t.line_gap = 0;
  ui_text(text.c_str(), &t);
  ui_close();
  ui_close();
  STYLE rule;
  rule.width = size_percent(0.85f);
  rule.height = size_fixed(2);
  fill(rule, 0xE6C675, 0.9f);
  ui_open(0, &rule);
  ui_close();
}

void gold_rule() {
  STYLE rule;
  rule.width = size_grow();
  rule.height = size_fixed(1);
  fill(rule, 0xE6C675, 0.45f);
  ui_open(0, &rule);
  ui_close();
}

void round_header(const std::string& text) {
  std::string& shown = chunks().scratch;
  shown.assign(text, 0, ends(text, '.') ? text.size() - 1 : text.size());
  for (char& ch : shown)
    if (ch >= 'a' && ch <= 'z') ch = (char)(ch - 32);
  STYLE row;
  row.width = size_grow();
  row.direction = 0;
  row.padding[1] = 10;
  row.padding[3] = 4;
  row.gap = 12;
  row.align_cross = 1;
  ui_open(0, &row);
  gold_rule();
  TEXT_STYLE t = text_look("title", 15, 0xE6C675);
  t.letter_spacing = 2;
  ui_text(shown.c_str(), &t);
  gold_rule();
  ui_close();
}

void fight_line(const LINE_BOX& box, const std::string& text, const std::string& kind, const SPEAKER& speaker) {
  const std::string event = text_field_of(kind, 1), element = text_field_of(kind, 2);
  uint32_t rgb = 0xE9E6DC;
  if (const KIND_COLOUR* row = find_kind(FIGHT_EVENTS, event))
    rgb = row->rgb;
  else if (const KIND_COLOUR* e = find_kind(FIGHT_ELEMENTS, element))
    rgb = e->rgb;
  const bool crit = event == "crit";
  const COLOUR ground = colour_hex(0xFFFFFF, crit ? 0.07f : 0.03f);
  open_story_row(box, colour_hex(rgb, 1), ground, speaker, 48);
  const char* font = "body";
  if (crit || event == "down")
    font = "body_bold";
  else if (event == "miss" || (event == "hit" && (element == "poison" || element == "fire")))
    font = "body_italic";
  TEXT_STYLE t = text_look(font, 16, rgb);
  t.line_gap = 4.8f;
  t.wrap = 1;
  ui_text(text.c_str(), &t);
  close_story_row(box, ground, speaker);
}

// The turn banner's chunks: each skill a clickable word, its note and the
// dots between them plain. Answers where the head ends (npos: no head).
size_t turn_chunks(const std::string& text) {
  CHUNKS& c = chunks();
  c.count = 0;
  const size_t cut = text.find("): ");
  std::string& list = c.scratch;
  if (cut != std::string::npos) {
    list.assign(text, cut + 3, std::string::npos);
  } else {
    list = text;
  }
  if (ends(list, '.')) list.pop_back();
  const size_t n = split_list_into(list, ',', c.items);
  for (size_t i = 0; i < n; i++) {
    const std::string& item = c.items[i];
    if (i > 0) c.add("\xC2\xB7", 0x5F6A63);
    size_t name_start = begins(item, "skill ") ? 6 : 0;
    size_t name_end = item.size();
    size_t note_at = std::string::npos;
    if (ends(item, ')')) {
      note_at = item.rfind(" (");
      if (note_at != std::string::npos && note_at >= name_start) name_end = note_at;
    }
    const bool noted = note_at != std::string::npos && note_at >= name_start;
    if (noted && item.find("not enough", note_at) != std::string::npos) {
      // name, a blank and the note as one plain chunk
      c.add(item.data() + name_start, item.size() - name_start, 0x6F736C);
      continue;
    }
    WORD_LINK& word = c.add(item.data() + name_start, name_end - name_start, 0);
    word.command.assign("skill ").append(word.text);
    if (noted) c.add(item.data() + note_at, item.size() - note_at, 0x8B9490);
  }
  return cut;
}

void turn_banner(const std::string& text, uint32_t sequence) {
  CHUNKS& c = chunks();
  const size_t cut = turn_chunks(text);
  STYLE row;
  row.width = size_grow();
  row.direction = 0;
  fill(row, 0xE6C675, 0.05f);
  ui_open(0, &row);
  bar(3, 0xE6C675, 0.9f);
  STYLE column;
  column.width = size_grow();
  column.direction = 1;
  pad(column, 10, 6, 10, 7);
  column.gap = 4;
  ui_open(0, &column);
  TEXT_STYLE h = text_look("title", 17, 0xE6C675);
  if (cut != std::string::npos) {
    c.head.assign(text, 0, cut + 1);
    ui_text(c.head.c_str(), &h);
  } else {
    ui_text("Your turn", &h);
  }
  TEXT_STYLE t = text_look("body", 16, 0xDAD7D0);
  t.line_gap = 4.8f;
  const float fallback = ui_view_width() * 0.6f - 26;
  float r[4];
  const float width = story_list_id && ui_rect_of(story_list_id, r)
                          ? r[2] / scale_or_one() - 40 - line_right_pad - 26
                          : fallback;
  wrap_word_links(c.links.data(), c.count, t, width, sequence);
  ui_close();
  ui_close();
}

// The list lines of a room: exits, people and things as clickable words.
// False when the text is no such list and shows as it came.
bool room_chunks(const std::string& text, const std::string& kind) {
  const char* label;
  const char* verb;
  char separator = ',';
  if (kind == "room_exits") {
    label = "Exits:";
    verb = "go ";
  } else if (kind == "room_people") {
    label = "Here:";
    verb = "look ";
  } else if (kind == "room_things") {
    label = "In sight:";
    verb = "walkto ";
    separator = ';';
  } else {
    return false;
  }
  if (!begins(text, label)) return false;
  CHUNKS& c = chunks();
  std::string& rest = c.scratch;
  const size_t skip = std::strlen(label);
  rest.assign(text, skip, std::string::npos);
  if (ends(rest, '.')) rest.pop_back();
  const size_t n = split_list_into(rest, separator, c.items);
  if (n == 0 || (n == 1 && c.items[0] == "none")) return false;
  c.count = 0;
  c.add(label, skip, 0);
  const bool notes = separator == ',';
  for (size_t i = 0; i < n; i++) {
    const std::string& item = c.items[i];
    const size_t note = notes ? item.find(" (") : std::string::npos;
    const size_t name_end = note == std::string::npos ? item.size() : note;
    WORD_LINK& word = c.add(item.data(), name_end, 0);
    word.command.assign(verb).append(word.text);
    word.is_person = kind == "room_people";
    WORD_LINK& after = c.add(item.data() + name_end, item.size() - name_end, 0);
    after.text += i + 1 < n ? separator : '.';
  }
  return true;
}

bool room_list(const std::string& text, const std::string& kind, const TEXT_STYLE& base, const SPEAKER& speaker,
               uint32_t sequence) {
  if (!room_chunks(text, kind)) return false;
  CHUNKS& c = chunks();
  float width = list_width_units(-1);
  width = width < 0 ? ui_view_width() * 0.6f : width - 40 - 26 - line_right_pad;
  if (has_picture(speaker.who)) width -= 38;
  wrap_word_links(c.links.data(), c.count, base, width, sequence);
  return true;
}

bool card_line(const SPEAKER& speaker) { return speaker.arrival && has_picture(speaker.who); }

// Whether the line, laid out by its kind, holds a clickable word: the same
// choices draw_line_by_kind makes, without declaring anything.
bool line_has_words(const std::string& text, const std::string& kind, const SPEAKER& speaker) {
  bool listed = false;
  if (kind == "room_title" || (begins(kind, "battle") && !begins(kind, "battle_turn"))) return false;
  if (kind == "battle_turn" && begins(text, "Your turn")) {
    turn_chunks(text);
    listed = true;
  } else if (!card_line(speaker)) {
    listed = room_chunks(text, kind);
  }
  if (!listed) return false;
  const CHUNKS& c = chunks();
  for (size_t i = 0; i < c.count; i++)
    if (!c.links[i].command.empty()) return true;
  return false;
}

void draw_line_by_kind(const LINE_BOX& box, const std::string& text, uint32_t colour, const std::string& kind,
                       uint32_t sequence, const SPEAKER& speaker) {
  const KIND_COLOUR* own = find_kind(TEXT_COLOURS, kind);
  TEXT_STYLE base = text_look("body", 16, own ? own->rgb : colour, 1);
  base.wrap = 1;
  base.line_gap = 4.8f;
  if (kind == "room_title") {
    open_line(LINE_BOX{box.id, box.right, box.top + 14});
    room_title(text, base);
    ui_close();
    return;
  }
  if (begins(kind, "battle") && !begins(kind, "battle_turn")) {
    if (begins(text, "Round ") && text.size() <= 13) {
      open_line(box);
      round_header(text);
      ui_close();
    } else {
      fight_line(box, text, kind, speaker);
    }
    return;
  }
  if (kind == "battle_turn" && begins(text, "Your turn")) {
    open_line(box);
    turn_banner(text, sequence);
    ui_close();
    return;
  }
  if (kind == "story") {
    base.font = font_index("title");
    base.size = 18;
  } else if (kind == "sky" || kind == "emote" || kind == "move") {
    base.font = font_index("body_italic");
  }
  if (card_line(speaker)) {
    open_line(box);
    STYLE card;
    card.width = size_grow();
    card.direction = 0;
    pad(card, 8, 6, 8, 6);
    card.gap = 12;
    card.align_main = card.align_cross = 1;
    fill(card, 0x0A120F, 1);
    outline(card, 0x1E2E26, 1, 1);
    card.radius = 10;
    ui_open(0, &card);
    place_inline_icon(speaker.who, speaker.who.person ? 76 : 100);
    ui_text(text.c_str(), &base);
    ui_close();
    ui_close();
    return;
  }
  LINE_BOX row = box;
  if (kind != "echo") row.top += 4;
  const KIND_COLOUR* accent = find_kind(ACCENTS, kind);
  open_story_row(row, accent ? colour_hex(accent->rgb, accent->alpha) : UI_CLEAR, UI_CLEAR, speaker, 30);
  if (!room_list(text, kind, base, speaker, sequence)) ui_text(text.c_str(), &base);
  close_story_row(row, UI_CLEAR, speaker);
}

}  // namespace

float text_share_height() {
  return std::max(ui_view_height() * (float)setting_number("view_text_share") / 100, 140.0f);
}

void add_text_overlay(UI_ID id) { overlays().ids.push_back(id); }

void draw_text_split(UI_ID id, bool no_picture) {
  clear_inline_icons();
  text_pane_id = id;
  OVERLAYS& o = overlays();
  o.rects.clear();
  for (UI_ID overlay : o.ids) {
    std::array<float, 4> r;
    if (ui_rect_of(overlay, r.data()) && r[2] > 0 && r[3] > 0) o.rects.push_back(r);
  }
  o.ids.clear();

  const float view_h = ui_view_height();
  const float pane_h = no_picture ? view_h : text_share_height();
  pane_units = pane_h;
  float laid[4], list_laid[4];
  if (ui_rect_of(id, laid) && ui_rect_of(ui_part_id(id, 0x5BD1E995), list_laid)) {
    const float scale = scale_or_one();
    story_room = STORY_ROOM{laid[3] / scale, list_laid[3] / scale,
                            std::max(0.0f, (laid[1] + laid[3] - (list_laid[1] + list_laid[3])) / scale)};
  }
  STYLE pane;
  pane.width = size_fixed(ui_view_width() - side_column_width());
  pane.height = size_fixed(pane_h);
  pane.direction = 1;
  fill(pane, 0x060B09, no_picture ? 1 : 0.97f);
  float_in_view(pane, 0, 2, 0);
  pane.anchor_x = pane.pivot_x = 0;
  pane.role = ROLE_WINDOW;
  pane.name = "What the world says";
  ui_open(id, &pane);

  if (!no_picture) {
    const UI_ID handle = ui_part_id(id, 0x2F6A9D13);
    STYLE h;
    h.width = size_grow();
    h.height = size_fixed(9);
    h.padding[1] = 3;
    h.direction = 1;
    h.align_cross = 1;
    fill(h, 0x0A120F, 1);
    h.layer = 1;
    h.role = ROLE_SLIDER;
    h.name = "The split between the picture and the text: drag it up or down";
    ui_open(handle, &h);
    STYLE grip;
    grip.width = size_fixed(44);
    grip.height = size_fixed(3);
    grip.radius = 2;
    fill(grip, (ui_state(handle) & (UI_HOVERED | UI_FOCUSED)) ? 0x6FCF9C : 0x27503F, 1);
    ui_open(0, &grip);
    ui_close();
    ui_close();
    STYLE rule;
    rule.width = size_grow();
    rule.height = size_fixed(1);
    fill(rule, 0x1E2E26, 1);
    ui_open(0, &rule);
    ui_close();

    float px = 0, py = 0, r[4];
    if (ui_drag_point(handle, &px, &py) && ui_rect_of(id, r) && view_h > 0) {
      float wanted = (r[1] + r[3] - py) / scale_or_one();
      wanted = std::max(std::min(wanted, view_h - 220), 90.0f);
      set_setting_number("view_text_share", wanted / view_h * 100);
    }
    if (const int step = ui_arrow_step(handle))
      set_setting_number("view_text_share", setting_number("view_text_share") + 2 * step);
  }

  story_list_id = ui_part_id(id, 0x5BD1E995);
  const float scroll_max = ui_scroll_max_of(story_list_id);
  const bool pinned = ui_scroll_of(story_list_id) >= scroll_max - 4;
  if (pinned) ui_set_scroll(story_list_id, 1000000);
  start_plan(pane_h, no_picture, pinned, ui_scroll_of(story_list_id));
  STYLE list;
  list.width = size_grow();
  list.height = size_grow();
  pad(list, 20, 18, scroll_max > 0.5f ? 28 : 20, 18);
  list.gap = 6;
  list.direction = 1;
  list.scroll = 1;
  list.role = ROLE_LIST;
  ui_open(story_list_id, &list);
}

void draw_story_line(const std::string& text, uint32_t colour, const std::string& kind, uint32_t sequence,
                     const SPEAKER& speaker) {
  PLAN& p = plan();
  // Lines come oldest first; anything else (or no number) is laid out in full.
  if (sequence < 1 || sequence <= p.last_sequence) p.orderly = false;
  const bool lines_before = p.lines_seen;
  p.lines_seen = true;
  LINE_MEMO* found = nullptr;
  if (p.orderly) {
    p.last_sequence = sequence;
    while (p.cursor < p.count && p.memo[p.cursor].sequence < sequence) {
      if (lines_before) p.force_full = p.force_full || p.stand_ins;  // a line left from the middle
      p.cursor++;
    }
    // The line's slot: its own moved forward over lines that left, else a
    // free one, else one made (a new line among old ones).
    if (p.cursor < p.count && p.memo[p.cursor].sequence == sequence) {
      if (p.written != p.cursor) std::swap(p.memo[p.written], p.memo[p.cursor]);
      p.cursor++;
      found = &p.memo[p.written];
    } else if (p.written >= p.cursor && p.cursor < p.count) {
      p.memo.insert(p.memo.begin() + (long)p.written, LINE_MEMO());
      p.count++;
      p.cursor++;
    } else if (p.written == p.memo.size()) {
      p.memo.emplace_back();
    }
  }

  // A stand-in lay wholly outside the clip, where the toolkit tells no
  // rectangle: no overlay pads it. The id is made only where needed.
  UI_ID id = 0;
  float right = 0, r[4];
  const OVERLAYS& o = overlays();
  if (sequence >= 1 && !o.rects.empty() && !(found && !found->full))
    id = ui_id_mix(p.line_base, sequence);
  if (id && ui_rect_of(id, r)) {
    const float scale = scale_or_one(), margin = 4 * scale;
    for (const std::array<float, 4>& v : o.rects)
      if (r[1] + r[3] > v[1] - margin && r[1] < v[1] + v[3] + margin)
        right = std::max(right, (r[0] + r[2] - v[0]) / scale + 12);
  }

  float units = -1;
  if (p.orderly) {
    LINE_MEMO& m = p.memo[p.written++];
    const uint8_t faces = (uint8_t)(has_picture(speaker.who) | has_picture(speaker.target) << 1 |
                                    (speaker.arrival != 0) << 2 | (speaker.who.person != 0) << 3);
    const bool same = found && found->faces == faces && found->right == right && found->text == text &&
                      found->kind == kind;
    const float below = found ? found->below : 0;
    if (!same) {
      // A changed line may have moved the lines a stand-in was placed by.
      if (found) p.force_full = p.force_full || p.stand_ins;
      m.text = text;
      m.kind = kind;
      m.ascii = ascii_only(text);
      m.words = line_has_words(text, kind, speaker);
      m.height = m.units = -1;
    }
    m.sequence = sequence;
    m.faces = faces;
    m.right = right;
    const float h = m.height;
    bool full = p.all_full || h < 0 || !m.ascii || !p.prefix_known || sequence == p.focus_line;
    // Without the split's handle, the first word of the list is the first
    // thing of the pane a key gives focus to.
    if (m.words && !p.worded_seen && p.no_handle) full = true;
    p.worded_seen = p.worded_seen || m.words;
    if (!full) {
      const float top = p.top, foot = top + h;
      const bool under = !p.pinned && top >= p.scroll + p.span + p.margin;
      const bool over = foot + p.margin <= p.scroll && below >= p.span + p.margin;
      units = under || over ? m.units : -1;
    }
    m.full = units < 0;
    if (h < 0) p.prefix_known = false;
    p.top += std::max(h, 0.0f) + p.gap;
    if (!m.full) {
      p.run_height += (p.run.empty() ? 0 : p.gap) + h;
      p.run_whole = p.run_whole && sixty_fourths(h);
      p.run.push_back(PLAN::STAND_IN{sequence, m.units, m.pad});
      p.stand_ins = true;
      return;
    }
  }
  flush_stand_ins();
  if (!id && sequence >= 1) id = ui_id_mix(p.line_base, sequence);
  line_right_pad = right;
  draw_line_by_kind(LINE_BOX{id, right, 0}, text, colour, kind, sequence, speaker);
  line_right_pad = 0;
}

float text_pane_spare_height() {
  float pane[4], list[4];
  if (!ui_rect_of(text_pane_id, pane) || !ui_rect_of(story_list_id, list)) return 0;
  return std::max(0.0f, (pane[1] + pane[3] - (list[1] + list[3])) / scale_or_one());
}

bool text_story_room(float* story, float* spare) {
  // Known only where the pane stands as tall as when it was last laid
  // out: on its first frame, or one that changes its height (a picture
  // shown beside it), its story is placed anew.
  if (story_room.pane < 0 || std::fabs(story_room.pane - pane_units) > 1) return false;
  *story = story_room.story;
  *spare = story_room.spare;
  return true;
}

void close_text_pane_once() {
  if (list_closed) return;
  flush_stand_ins();
  ui_close();
  list_closed = true;
}

void finish_story_list() {
  if (!list_closed) {
    flush_stand_ins();
    ui_close();
  }
  list_closed = false;
}

void close_text_pane() { ui_close(); }

}  // namespace y3d
