// The accessibility list: every frame, a flat list of what is on screen as
// a screen reader hears it (roles, names, states, values), its signature,
// the window announcements, and the focus, activation and step requests
// that assistive technology sends back.
#pragma once
#include <cstdint>
#include <string>

#include "ui/ui_frame.h"

namespace y3d {

// ACCESS_ROLE, given to STYLE::role; 0 makes no item.
using ACCESS_ROLE = int32_t;
constexpr ACCESS_ROLE ROLE_NONE = 0;
constexpr ACCESS_ROLE ROLE_WINDOW = 1;
constexpr ACCESS_ROLE ROLE_HEADING = 2;
constexpr ACCESS_ROLE ROLE_TEXT = 3;
constexpr ACCESS_ROLE ROLE_BUTTON = 4;
constexpr ACCESS_ROLE ROLE_SWITCH = 5;
constexpr ACCESS_ROLE ROLE_SLIDER = 6;
constexpr ACCESS_ROLE ROLE_TAB = 7;
constexpr ACCESS_ROLE ROLE_LIST = 8;
constexpr ACCESS_ROLE ROLE_ITEM = 9;  // a list item or a panel
constexpr ACCESS_ROLE ROLE_METER = 10;
constexpr ACCESS_ROLE ROLE_PICTURE = 11;
constexpr ACCESS_ROLE ROLE_TOOL_TIP = 12;
constexpr ACCESS_ROLE ROLE_TEXT_BOX = 13;  // a box to type in
// One option of a choice, beside the others in its choice's item; never
// takes focus itself (the choice does).
constexpr ACCESS_ROLE ROLE_OPTION = 14;

// A slider's real numbers, in the units its value text shows.
struct ACCESS_RANGE {
  double minimum = 0, maximum = 0, current = 0;
  double step = 0;  // what one step moves; 0: the slider's own step
};

struct ACCESS_ITEM {
  uint32_t id;
  ACCESS_ROLE role;
  uint32_t state;  // 4 focused, 8 disabled, 0x10 chosen
  int32_t parent;  // index in the list, -1 at the top
  float rect[4];   // pixels, cut to the clip in force
  uint8_t focusable;
  std::string name, description;
  std::string text;  // the texts inside, joined by spaces: a value's shown text
  bool ranged = false;  // a slider that gave its range
  ACCESS_RANGE range;
};

// ---- The list of the last frame ----
int ui_access_count();
// The empty item (id 0, role 0, parent -1) for an index out of range.
const ACCESS_ITEM& ui_access_item(int index);
// Changes whenever anything assistive technology sees changed.
uint32_t ui_access_signature();
// The item's rectangle (x, y, width, height) in whole pixels, cut toward
// zero; a value no int holds counts as 0.
void ui_access_pixel_rect(const ACCESS_ITEM& item, int32_t out[4]);
// The item as spoken: "name, role word, description, chosen, not to be
// used now, text", empty parts left out.
std::string ui_access_speech(int index);

// Gives the element declared this frame with that id its real range; a
// range with a number that is not finite, or upside down, is not kept.
void ui_mark_range(UI_ID id, const ACCESS_RANGE& range);

// ---- Requests from assistive technology (between frames) ----
// Each is ignored for an id that is not on screen or cannot take focus.
void ui_focus_id(UI_ID id);
// A box to type in starts editing; an option of a choice is picked as a
// click on it would; anything else is clicked by key, which ui_clicked
// reports in the next frame.
void ui_activate_id(UI_ID id);
// One step of a switch or slider, which ui_arrow_step reports next frame.
void ui_step_id(UI_ID id, int direction);

// ---- Announcements (at most 16 wait; the oldest is dropped) ----
void ui_announce(const char* text);
bool ui_take_announcement(std::string* out_text);

// Leaves the list out of ui_end_frame, to measure what it costs. For benchmarks.
void ui_skip_access_list(bool skip);

}  // namespace y3d
