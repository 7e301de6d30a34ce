// The accessible tree the bridge publishes: its copy of the UI's
// accessibility list, and what each object answers about itself (children,
// parent, role, states, extents, interfaces, value, text). Pure functions of
// the list and the window; the bus is elsewhere.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace y3d {

// Object numbers: the application, the window, the notifications, or any
// other number the UI id of an item.
constexpr uint32_t A11Y_APP = 0;
constexpr uint32_t A11Y_WINDOW = 1;
// The application's notifications, A11Y_NOTICE and the numbers after it
// (past the small numbers, where UI ids are as likely as anywhere): the
// announcements, for readers that speak a notification as it shows and
// take no announcements. Each keeps its words: a reader reads a
// notification's name when it comes to its event, which may be after
// later ones showed. They stand beside the window, reached by their
// paths, not among the application's children, where a walk of the tree
// would meet words long said.
constexpr uint32_t A11Y_NOTICES = 64;
constexpr uint32_t A11Y_NOTICE = 0xFFFFFFFFu - A11Y_NOTICES;
inline bool a11y_notice(uint32_t object) { return object >= A11Y_NOTICE && object < A11Y_NOTICE + A11Y_NOTICES; }

struct BRIDGE_ITEM {
  uint32_t id = 0;
  int32_t role = 0;    // the UI's ACCESS_ROLE
  uint32_t state = 0;  // 8 disabled, 0x10 chosen, 0x20 secret, 0x40 live, 0x80 options inside
  int32_t parent = -1;
  int32_t x = 0, y = 0, w = 0, h = 0;  // window pixels
  bool focusable = false;
  std::string name;
  std::string description;  // published as value, text and checked state, else with the text
  std::string text;         // published as the Description
  // A slider's real numbers when it gave them; else the description's.
  bool ranged = false;
  double minimum = 0, maximum = 0, current = 0, step = 0;
};

// The list with its tree: child lists in list order, and the first item of
// each id.
struct BRIDGE_LIST {
  std::vector<BRIDGE_ITEM> items;
  // Item i's children are child_index[child_first[i] .. child_first[i + 1]).
  std::vector<int> child_first, child_index;
  std::vector<int> top;   // children of the window
  std::vector<int> slot;  // each item's position among its parent's children
  // Open addressing, index + 1 per slot (0 empty); empty: linear search.
  std::vector<uint32_t> id_keys;
  std::vector<int32_t> id_slots;
  // The notifications' words, by their order after A11Y_NOTICE; shared by
  // the lists that follow until new words come.
  std::shared_ptr<const std::vector<std::string>> notices;
};

// The window as the tree needs it, read once per call.
struct WINDOW_FACTS {
  int x = 0, y = 0, w = 0, h = 0;  // screen points
  float density = 1;              // pixels per point
  bool focused = false;           // holds the input focus
};

// Fills the list from the UI's accessibility list, reusing its storage;
// texts that are not well-formed UTF-8 are mended, as libdbus aborts on them.
void read_ui_list(BRIDGE_LIST& list);
// Builds the child lists and slots from the items' parent indexes.
void link_bridge_list(BRIDGE_LIST& list);
// Builds the id table that find_bridge_item uses.
void index_bridge_list(BRIDGE_LIST& list);
// The index of the first item with that id, or -1.
int find_bridge_item(const BRIDGE_LIST& list, uint32_t id);
// The item's parent index when valid (in range, not itself), else -1.
int valid_parent(const BRIDGE_LIST& list, int index);

// Replaces every ill-formed UTF-8 sequence by U+FFFD.
void mend_utf8(std::string& text);
// The bytes of the characters [start, end) of a well-formed UTF-8 text.
std::string utf8_substring(const std::string& text, int64_t start, int64_t end);
int64_t utf8_count(const std::string& text);
// The code point of the first character; 0 for an empty text.
uint32_t utf8_first(const std::string& text);

// ---- What an object answers ----

// The object's item index; -1 for the application, the window and numbers
// that name no item.
int item_of(const BRIDGE_LIST& list, uint32_t object);
// How many notifications the application holds; the words of one, or null
// for any other object.
int a11y_notice_count(const BRIDGE_LIST& list);
const std::string* a11y_notice_text(const BRIDGE_LIST& list, uint32_t object);
// The index of the window item that is the active dialog: the one around
// the focus, else the topmost; -1 for none.
int a11y_active_dialog(const BRIDGE_LIST& list, uint32_t focused_id);
// The item lies in (or is) a list whose additions readers read as they come.
bool a11y_in_live_list(const BRIDGE_LIST& list, uint32_t object);
// A switch described "On" or "Off".
bool checkable_switch(const BRIDGE_ITEM& item);
// A choice whose options are items of their own: a group of radio buttons.
bool radio_group(const BRIDGE_ITEM& item);
// The object readers are told holds the focus when the UI's focus is on
// focused_id: a radio group's current option, else the element itself.
uint32_t a11y_focus_target(const BRIDGE_LIST& list, uint32_t focused_id);
std::string a11y_display_name(const BRIDGE_ITEM& item);
// What the item publishes as its Description: its texts, after its own
// description where no value, text or state carries that.
std::string a11y_description(const BRIDGE_ITEM& item);
int a11y_child_count(const BRIDGE_LIST& list, uint32_t object);
// The child at index as an object number; false past the ends.
bool a11y_child_at(const BRIDGE_LIST& list, uint32_t object, int64_t index, uint32_t* out);
int a11y_index_in_parent(const BRIDGE_LIST& list, uint32_t object);
// The parent of the window or an item (the application for the window).
uint32_t a11y_parent(const BRIDGE_LIST& list, uint32_t object);
// AT-SPI role number and word.
uint32_t a11y_role(const BRIDGE_LIST& list, uint32_t object);
const char* a11y_role_word(uint32_t role);
// Two words of AT-SPI states; focused_id is the UI's focused element.
void a11y_state_set(const BRIDGE_LIST& list, uint32_t object, uint32_t focused_id, bool window_focused,
                    uint32_t out[2]);
// x, y, w, h in screen points; an item's from its window pixels.
void a11y_item_extents(const BRIDGE_ITEM& item, const WINDOW_FACTS& window, int32_t out[4]);
void a11y_extents(const BRIDGE_LIST& list, const WINDOW_FACTS& window, uint32_t object, int32_t out[4]);
// The object's interfaces in order; answers how many (at most 5).
int a11y_interfaces(const BRIDGE_LIST& list, uint32_t object, const char* out[5]);
bool a11y_has_interface(const BRIDGE_LIST& list, uint32_t object, const char* name);

struct A11Y_VALUE {
  double current, minimum, maximum;
};
// The value shown in a slider's or meter's description ("40%", "3 of 5").
A11Y_VALUE a11y_value_of(const std::string& description);
// The item's real range when it gave one, else its description's reading.
A11Y_VALUE a11y_value(const BRIDGE_ITEM& item);
// The real step where the item gave it, else 1.
double a11y_value_step(const BRIDGE_ITEM& item);

// "/org/a11y/atspi/accessible/" and the object's name.
std::string a11y_object_path(uint32_t object);
// The object a path names, or false; items only when in the list.
bool a11y_object_of_path(const BRIDGE_LIST& list, const char* path, uint32_t* out);

}  // namespace y3d
