/*
 * Lays out story lines as wrapped rows in which some words are buttons, and draws the small framed
 * faces. Each clickable word is recorded with its line's number, and a click puts its command in a
 * first-in, first-out queue that the caller empties with take_text_command. Portraits are drawn
 * later by a callback, so their data is copied into storage that lasts for the frame.
 * clear_inline_icons must start each frame: it frees that storage for reuse and turns the current
 * word record into last frame's. The text splitters stand apart from this and keep no state.
 */
#include "play/story_words.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/widget_look.h"

namespace y3d {
namespace {

std::deque<std::string>& word_commands() {
  static std::deque<std::string>* queue = new std::deque<std::string>();
  return *queue;
}

// The frame's portraits: a deque, so a copy never moves while later ones
// are added and the drawing callback can still reach it.
std::deque<FACE>& inline_icons() {
  static std::deque<FACE>* icons = new std::deque<FACE>();
  return *icons;
}
// How many entries of the deque this frame has taken. Entries are overwritten and not removed, so
// the deque only grows to the busiest frame's count.
size_t icons_used = 0;

// The clickable words of this frame and the last, with their lines.
struct WORD_LINES {
  std::vector<std::pair<UI_ID, uint32_t>> now, last;
};
WORD_LINES& word_lines() {
  static WORD_LINES* w = new WORD_LINES();
  return *w;
}

bool lit(UI_ID id) { return ui_state(id) & (UI_HOVERED | UI_FOCUSED); }

// Plain words that share a row go out as one text: each element costs
// the frame more than the glyphs it holds.
struct ROWS {
  float max_width;
  std::string& run;
  // Applies to the whole pending run, so it may change only while run is empty; wrap_word_links
  // flushes after each plain link for this reason.
  TEXT_STYLE run_style;
  float width = 0;
  bool open = false;
  // Writes the pending words into the row that is open now, so it has to come before that row is
  // closed.
  void flush() {
    if (run.empty()) return;
    ui_text(run.c_str(), &run_style);
    run.clear();
  }
  // Opens a fresh row when none is open or w does not fit the open one.
  void place(float w) {
    // With a limit of 100 and 80 used, a width of 30 starts a new row that then counts 30. A piece
    // wider than the limit still gets a row, as nothing is cut here. The caller adds its word to
    // run after this call, so the word lands in the new row.
    if (!open || width + w > max_width) {
      flush();
      if (open) ui_close();
      STYLE row;
      row.width = size_grow();
      row.direction = 0;
      row.align_cross = 1;
      ui_open(0, &row);
      open = true;
      width = 0;
    }
    width += w;
  }
};

float measure_units(int font, const char* text, size_t length, float size) {
  // Measuring at the drawn size and dividing back keeps wrapping true to what is shown: size 14 at
  // scale 1.5 is measured at 21, and 63 wide there is 42 units. A scale of 0 or less counts as 1.
  const float scale = ui_scale() > 0 ? ui_scale() : 1;
  return measure_text_n(font, text, length, size * scale, 0) / scale;
}

void clickable_word(const WORD_LINK& link, const TEXT_STYLE& style, int bold, bool space_after, float space_w,
                    UI_ID id) {
  const bool hot = lit(id);
  const uint32_t colour = link.is_person ? (hot ? 0xCDF5DF : 0x4FBF8A) : (hot ? 0xFFD9A0 : 0xD08A3C);
  STYLE s;
  s.direction = 1;
  // These two paddings are the 6 units that wrap_word_links adds to the word's width; change both
  // together or the rows wrap wrongly.
  s.padding[0] = s.padding[2] = 3;
  s.radius = 4;
  s.role = ROLE_BUTTON;
  s.name = link.text.c_str();
  if (hot) fill(s, link.is_person ? 0x4FBF8A : 0xD08A3C, 0.2f);
  ui_open(id, &s);
  TEXT_STYLE t = style;
  t.font = bold;
  t.colour = colour_hex(colour, 1);
  t.wrap = 0;
  ui_text(link.text.c_str(), &t);
  STYLE rule;
  rule.width = size_grow();
  rule.height = size_fixed(1);
  fill(rule, colour, 0.55f);
  ui_open(0, &rule);
  ui_close();
  ui_close();
  // The space is a box of its own after the button, so it is neither underlined nor part of what
  // can be clicked.
  if (space_after) {
    STYLE gap;
    gap.width = size_fixed(space_w);
    ui_open(0, &gap);
    ui_close();
  }
  if (ui_clicked(id)) word_commands().push_back(link.command);
}

}  // namespace

void wrap_word_links(const std::vector<WORD_LINK>& links, const TEXT_STYLE& style, float max_width,
                     uint32_t sequence) {
  wrap_word_links(links.data(), links.size(), style, max_width, sequence);
}

void wrap_word_links(const WORD_LINK* links, size_t count, const TEXT_STYLE& style, float max_width,
                     uint32_t sequence) {
  const float scale = ui_scale() > 0 ? ui_scale() : 1;
  // The style comes in UI units; measures are taken at the drawn size.
  const float space_w = measure_text(style.font, " ", style.size * scale) / scale;
  const int bold = font_index("body_bold");
  STYLE outer;
  outer.width = size_grow();
  outer.gap = style.line_gap;
  outer.direction = 1;
  ui_open(0, &outer);
  // The buffers are shared by all calls, so one call must finish before the next begins.
  static std::string* run = new std::string();
  run->clear();
  ROWS rows{max_width, *run, style};
  static std::string* word = new std::string();
  uint32_t k = 0;
  for (size_t i = 0; i < count; i++) {
    const WORD_LINK& link = links[i];
    if (!link.command.empty()) {
      const std::string* next = i + 1 < count ? &links[i + 1].text : nullptr;
      // No gap before a chunk that is empty or starts with a comma, full stop or semicolon, so
      // "door" followed by ", window" reads "door, window". The last chunk counts a gap.
      const bool space = !next || !(next->empty() || (*next)[0] == ',' || (*next)[0] == '.' || (*next)[0] == ';');
      const float w = measure_units(bold, link.text.data(), link.text.size(), style.size) + 6 + (space ? space_w : 0);
      rows.place(w);
      const UI_ID id = ui_id_indexed("text_word", sequence * 64 + k);
      clickable_word(link, style, bold, space, space_w, id);
      word_lines().now.emplace_back(id, sequence);
      k++;
      continue;
    }
    rows.run_style = style;
    rows.run_style.wrap = 0;
    if (link.colour) rows.run_style.colour = colour_hex(link.colour, 1);
    size_t at = 0;
    // Splits at blanks, and runs of blanks give no empty words. at may equal the size once, which
    // finds nothing, and then end + 1 steps past it and ends the loop.
    while (at <= link.text.size()) {
      size_t end = link.text.find(' ', at);
      if (end == std::string::npos) end = link.text.size();
      if (end > at) {
        word->assign(link.text, at, end - at);
        *word += ' ';
        // Measured with its trailing blank, and placed before it joins run, since place may flush
        // the earlier words into the old row.
        rows.place(measure_units(style.font, word->data(), word->size(), style.size));
        *run += *word;
      }
      at = end + 1;
    }
    // The next link may have another colour or be a button, so these words must go out first to
    // keep order and style.
    rows.flush();
  }
  // place leaves the last row open; without any words there is no row to close.
  if (rows.open) ui_close();
  ui_close();
}

bool take_text_command(std::string& out) {
  std::deque<std::string>& queue = word_commands();
  if (queue.empty()) return false;
  // Takes the text without copying it; what out held before goes away with the popped entry. When
  // the queue is empty, out is left as it was.
  out.swap(queue.front());
  queue.pop_front();
  return true;
}

void queue_text_command(const std::string& command) { word_commands().push_back(command); }

// Steps over n separators, then reads up to the next one or the end: field 1 of "a|b|c" starts at
// 2 and is "b".
std::string text_field_of(const std::string& text, int n) {
  size_t start = 0;
  for (int i = 0; i < n; i++) {
    const size_t bar = text.find('|', start);
    if (bar == std::string::npos) return std::string();
    start = bar + 1;
  }
  const size_t end = text.find('|', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// With a comma, "a (b,c), d" gives "a (b,c)" and "d". Empty pieces between separators count, so
// "a,,b" answers 3, but "a," answers 1. Entries of out past the answer may hold old text and must
// not be read.
size_t split_list_into(const std::string& text, char separator, std::vector<std::string>& out) {
  size_t used = 0;
  auto piece = [&]() -> std::string& {
    if (used == out.size()) out.emplace_back();
    out[used].clear();
    return out[used];
  };
  std::string* current = &piece();
  int64_t depth = 0;
  for (char ch : text) {
    if (ch == separator && depth == 0) {
      used++;
      // Fetched anew for each piece, because adding one to out may move the strings it already
      // holds.
      current = &piece();
      continue;
    }
    // Only blanks at a piece's start go; "a , b" keeps "a " with its blank.
    if (ch == ' ' && current->empty()) continue;
    if (ch == '(') depth++;
    if (ch == ')') depth--;
    current->push_back(ch);
  }
  // A non-empty piece left at the end counts; an empty one does not.
  if (!current->empty()) used++;
  return used;
}

std::vector<std::string> split_list(const std::string& text, char separator) {
  std::vector<std::string> out;
  // The count is worked out first, then the resize drops the spare empty piece that a text like
  // "a," leaves at the end.
  out.resize(split_list_into(text, separator, out));
  return out;
}

void clear_inline_icons() {
  icons_used = 0;
  WORD_LINES& w = word_lines();
  // Call it once a frame, before any line is declared: a second call would replace last frame's
  // record with this frame's unfinished one. The swap lets both lists keep their memory.
  w.last.swap(w.now);
  w.now.clear();
}

uint32_t word_line_last_frame(UI_ID id) {
  // Id 0 stands for no word, so it is answered without a search.
  if (!id) return 0;
  for (const std::pair<UI_ID, uint32_t>& word : word_lines().last)
    if (word.first == id) return word.second;
  return 0;
}

void place_inline_icon(const FACE& slot, float s) {
  const bool big = s > 60;
  STYLE frame;
  frame.width = size_fixed(s);
  frame.height = size_fixed(s);
  frame.direction = 1;
  frame.align_main = frame.align_cross = 1;
  frame.role = ROLE_PICTURE;
  frame.border_colour = colour_hex(0x1E2E26, 1);
  frame.border_width = big ? 2 : 1;
  if (slot.person) {
    frame.radius = s / 2;
    frame.background = colour_hex(0x123326, 1);
    frame.background_bottom = colour_hex(0x0B2219, 1);
  } else {
    frame.radius = big ? 10 : 6;
    fill(frame, 0x1C2B2B, 1);
  }
  ui_open(0, &frame);
  // A person's picture is drawn by callback and needs the kept copy, as slot belongs to the
  // caller. Without a picture, or for a thing whose picture has no size, the initial is used if
  // there is one.
  if (slot.picture >= 0 && slot.person) {
    std::deque<FACE>& icons = inline_icons();
    if (icons_used == icons.size()) icons.emplace_back();
    FACE& copy = icons[icons_used++];
    copy = slot;
    ui_custom(draw_inline_icon, &copy, s - 2, s - 2);
  } else if (slot.picture >= 0 && slot.size[0] > 0 && slot.size[1] > 0) {
    // Fits the picture inside the frame less 2 units: at s = 32 a 60 by 40 picture gets k =
    // min(0.5, 0.75) = 0.5 and is drawn 30 by 20.
    const float k = std::min((s - 2) / slot.size[0], (s - 2) / slot.size[1]);
    ui_image(slot.picture, slot.size[0] * k, slot.size[1] * k, slot.rect[0], slot.rect[1], slot.rect[2], slot.rect[3],
             UI_WHITE);
  } else if (slot.letter) {
    const char letter[2] = {(char)slot.letter, 0};
    TEXT_STYLE t = text_look("title", s / 2, HUE_GOLD);
    ui_text(letter, &t);
  }
  ui_close();
}

// Draws the base picture first and the look picture, where there is one, over it in the same
// ellipse; a negative index means none.
void draw_inline_icon(const float* rect, void* user) {
  const FACE* icon = (const FACE*)user;
  if (!icon) return;
  draw_ellipse(icon->picture, rect[0], rect[1], rect[2], rect[3], icon->rect[0], icon->rect[1], icon->rect[2],
               icon->rect[3], UI_WHITE);
  if (icon->look_picture >= 0)
    draw_ellipse(icon->look_picture, rect[0], rect[1], rect[2], rect[3], icon->look_rect[0], icon->look_rect[1],
                 icon->look_rect[2], icon->look_rect[3], UI_WHITE);
}

}  // namespace y3d
