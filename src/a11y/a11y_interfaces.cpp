// The answers of the AT-SPI interfaces and of Properties, one table of
// members per interface. A handler writes its return arguments; a member
// missing from its table is answered as unknown by the dispatcher.
#include <cstring>

#include "a11y/a11y_bus.h"

namespace y3d {

namespace {

// libdbus is reached through this table of function pointers, so code here calls d().dbus_... and
// not the library's functions directly.
const DBUS_FUNCTIONS& d() { return dbus_calls(); }

const char ACCESSIBLE[] = "org.a11y.atspi.Accessible";
const char APPLICATION[] = "org.a11y.atspi.Application";
const char COMPONENT[] = "org.a11y.atspi.Component";
const char ACTION[] = "org.a11y.atspi.Action";
const char VALUE[] = "org.a11y.atspi.Value";
const char TEXT[] = "org.a11y.atspi.Text";
const char PROPERTIES[] = "org.freedesktop.DBus.Properties";

using HANDLER = bool (*)(A11Y_CALL& call, DBusMessageIter* out);
// A handler returns true once its reply is complete, even when the answer itself is false or
// empty. Returning false makes the call count as unknown, the same as a missing member, so that
// has to be decided before anything is appended.
struct MEMBER {
  const char* name;
  HANDLER handle;
};

// Clamps at the 32-bit limits, so a far-off coordinate or a huge count keeps its sign instead of
// wrapping.
inline int32_t saturate32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }

const BRIDGE_LIST& list_of(const A11Y_CALL& call) { return *call.tree->list; }

// A negative index means the object has no item behind it. The result is then null, and each
// caller has its own answer for that case.
const BRIDGE_ITEM* item(const A11Y_CALL& call) {
  return call.index < 0 ? nullptr : &list_of(call).items[(size_t)call.index];
}

// ---- Accessible ----

void append_parent(DBusMessageIter* out, const A11Y_CALL& call) {
  // The application's parent is the registry, an object of another bus connection, so both its bus
  // name and its path are needed. Other parents are objects of this program and are found through
  // the list.
  const LINK_STATE& s = link_state();
  if (call.object == A11Y_APP)
    append_reference(out, s.registry_name.c_str(), s.registry_path.c_str());
  else
    append_object_ref(out, a11y_parent(list_of(call), call.object));
}

// An index that names no child is answered with the null reference, not with an error.
bool get_child_at_index(A11Y_CALL& call, DBusMessageIter* out) {
  uint32_t child;
  if (a11y_child_at(list_of(call), call.object, read_number_arg(call.args), &child))
    append_object_ref(out, child);
  else
    append_null_ref(out);
  return true;
}

// Children are fetched by rising index until a11y_child_at says no. The array is opened and closed
// even for a childless object, so the reply keeps its type.
bool get_children(A11Y_CALL& call, DBusMessageIter* out) {
  DBusMessageIter refs;
  d().dbus_message_iter_open_container(out, DBUS_TYPE_ARRAY, "(so)", &refs);
  uint32_t child;
  for (int64_t k = 0; a11y_child_at(list_of(call), call.object, k, &child); k++) append_object_ref(&refs, child);
  d().dbus_message_iter_close_container(out, &refs);
  return true;
}

bool get_index_in_parent(A11Y_CALL& call, DBusMessageIter* out) {
  append_int(out, a11y_index_in_parent(list_of(call), call.object));
  return true;
}

// No relations are told for any object, but the empty array is still written because callers
// expect that type in the reply.
bool get_relation_set(A11Y_CALL&, DBusMessageIter* out) {
  append_empty_dict(out, "(ua(so))");
  return true;
}

bool get_role(A11Y_CALL& call, DBusMessageIter* out) {
  append_uint(out, a11y_role(list_of(call), call.object));
  return true;
}

// The word is derived from the same number get_role sends, so the two cannot disagree. It also
// serves the localized name.
bool get_role_name(A11Y_CALL& call, DBusMessageIter* out) {
  append_string(out, a11y_role_word(a11y_role(list_of(call), call.object)));
  return true;
}

// AT-SPI carries the state set as an array of two 32-bit words. Focus and window activity belong
// to the tree and not to an item, so they are passed in separately.
bool get_state(A11Y_CALL& call, DBusMessageIter* out) {
  uint32_t words[2];
  a11y_state_set(list_of(call), call.object, call.tree->focused, call.tree->window.focused, words);
  DBusMessageIter array;
  d().dbus_message_iter_open_container(out, DBUS_TYPE_ARRAY, "u", &array);
  append_uint(&array, words[0]);
  append_uint(&array, words[1]);
  d().dbus_message_iter_close_container(out, &array);
  return true;
}

// A dict entry takes no signature of its own in libdbus, hence the null. It must be closed before
// its dict is used again.
void append_pair(DBusMessageIter* dict, const char* key, const char* value) {
  DBusMessageIter entry;
  d().dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  append_string(&entry, key);
  append_string(&entry, value);
  d().dbus_message_iter_close_container(dict, &entry);
}

bool get_attributes(A11Y_CALL& call, DBusMessageIter* out) {
  DBusMessageIter dict;
  d().dbus_message_iter_open_container(out, DBUS_TYPE_ARRAY, "{ss}", &dict);
  append_pair(&dict, "toolkit", "Yorvane");
  // A level is told for role 83 alone, and it is the same for every such object.
  if (a11y_role(list_of(call), call.object) == 83) append_pair(&dict, "level", "2");
  // As toolkits mark a live region and everything in it.
  if (a11y_in_live_list(list_of(call), call.object)) {
    append_pair(&dict, "container-live", "polite");
    append_pair(&dict, "container-relevant", "additions text");
    // Not atomic: a reader should speak what was added and not the whole list again, which matches
    // how live_additions picks its lines.
    append_pair(&dict, "container-atomic", "false");
  }
  d().dbus_message_iter_close_container(out, &dict);
  return true;
}

bool get_application(A11Y_CALL&, DBusMessageIter* out) {
  append_object_ref(out, A11Y_APP);
  return true;
}

bool get_interfaces(A11Y_CALL& call, DBusMessageIter* out) {
  // There are five slots, so one object can list at most five interfaces. Enlarge this before
  // giving any object a sixth.
  const char* names[5];
  const int n = a11y_interfaces(list_of(call), call.object, names);
  DBusMessageIter array;
  d().dbus_message_iter_open_container(out, DBUS_TYPE_ARRAY, "s", &array);
  for (int k = 0; k < n; k++) append_string(&array, names[k]);
  d().dbus_message_iter_close_container(out, &array);
  return true;
}

const MEMBER accessible_members[] = {
    {"GetChildAtIndex", get_child_at_index}, {"GetChildren", get_children},
    {"GetIndexInParent", get_index_in_parent}, {"GetRelationSet", get_relation_set},
    {"GetRole", get_role}, {"GetRoleName", get_role_name},
    {"GetLocalizedRoleName", get_role_name}, {"GetState", get_state},
    {"GetAttributes", get_attributes}, {"GetApplication", get_application},
    {"GetInterfaces", get_interfaces},
};

// ---- Application ----

bool get_locale(A11Y_CALL&, DBusMessageIter* out) {
  append_string(out, "en_GB");
  return true;
}

bool get_bus_address(A11Y_CALL&, DBusMessageIter* out) {
  // Empty: readers stay on the accessibility bus.
  append_string(out, "");
  return true;
}

const MEMBER application_members[] = {{"GetLocale", get_locale}, {"GetApplicationBusAddress", get_bus_address}};

// ---- Component ----

// The object's extents, and the point of the call's first two arguments in
// screen points (moved from window points when the coordinate type is not 0).
struct PLACE {
  // Left, top, width and height, in that order, in screen points.
  int32_t extents[4];
  WINDOW_FACTS window;
};

// The window facts are copied first, so the extents and any later move between window and screen
// points use the same window position.
PLACE place_of(const A11Y_CALL& call) {
  PLACE p;
  p.window = call.tree->window;
  a11y_extents(list_of(call), p.window, call.object, p.extents);
  return p;
}

// The right and bottom edges lie outside: left 10 with width 5 holds 10 to 14. The sums are made
// in 64 bits, as left plus width may pass the 32-bit limit. A width or height of 0 holds nothing.
bool holds(const int32_t e[4], int64_t x, int64_t y) {
  return x >= e[0] && x < (int64_t)e[0] + e[2] && y >= e[1] && y < (int64_t)e[1] + e[3];
}

void read_point(A11Y_CALL& call, const PLACE& p, int64_t* x, int64_t* y) {
  *x = read_number_arg(call.args);
  *y = read_number_arg(call.args);
  // Each read takes the next argument, so the order x, y, type must stay. With the window at 100,
  // 50 the window point 20, 30 becomes 120, 80.
  if (read_number_arg(call.args) != 0) {
    *x += p.window.x;
    *y += p.window.y;
  }
}

bool contains(A11Y_CALL& call, DBusMessageIter* out) {
  const PLACE p = place_of(call);
  int64_t x, y;
  read_point(call, p, &x, &y);
  append_bool(out, holds(p.extents, x, y));
  return true;
}

bool get_accessible_at_point(A11Y_CALL& call, DBusMessageIter* out) {
  const PLACE p = place_of(call);
  int64_t x, y;
  read_point(call, p, &x, &y);
  // Outside the asked object there is nothing to find, so the null reference is the answer.
  if (!holds(p.extents, x, y)) {
    append_null_ref(out);
    return true;
  }
  // Starts from the window, which is therefore the answer when the point lies on no item.
  uint32_t found = A11Y_WINDOW;
  // There is no early exit: where items overlap, the last one in the list that holds the point
  // wins, so list order decides the result.
  for (const BRIDGE_ITEM& i : list_of(call).items) {
    int32_t e[4];
    a11y_item_extents(i, p.window, e);
    if (holds(e, x, y)) found = i.id;
  }
  append_object_ref(out, found);
  return true;
}

// The position, moved into window points for a coordinate type other than 0.
void position(A11Y_CALL& call, const PLACE& p, int32_t* x, int32_t* y) {
  *x = p.extents[0];
  *y = p.extents[1];
  // The reverse of read_point: with the window at 100, a left edge of 120 is answered as 20. The
  // subtraction is done in 64 bits and then clamped.
  if (read_number_arg(call.args) != 0) {
    *x = saturate32((int64_t)*x - p.window.x);
    *y = saturate32((int64_t)*y - p.window.y);
  }
}

// The four numbers go out inside one struct, unlike get_position and get_size, which append two
// separate ints. Width and height are the same in either coordinate type.
bool get_extents(A11Y_CALL& call, DBusMessageIter* out) {
  const PLACE p = place_of(call);
  int32_t x, y;
  position(call, p, &x, &y);
  DBusMessageIter box;
  d().dbus_message_iter_open_container(out, DBUS_TYPE_STRUCT, nullptr, &box);
  append_int(&box, x);
  append_int(&box, y);
  append_int(&box, p.extents[2]);
  append_int(&box, p.extents[3]);
  d().dbus_message_iter_close_container(out, &box);
  return true;
}

bool get_position(A11Y_CALL& call, DBusMessageIter* out) {
  const PLACE p = place_of(call);
  int32_t x, y;
  position(call, p, &x, &y);
  append_int(out, x);
  append_int(out, y);
  return true;
}

bool get_size(A11Y_CALL& call, DBusMessageIter* out) {
  const PLACE p = place_of(call);
  append_int(out, p.extents[2]);
  append_int(out, p.extents[3]);
  return true;
}

bool get_layer(A11Y_CALL& call, DBusMessageIter* out) {
  append_uint(out, call.object == A11Y_WINDOW ? 7 : 3);
  return true;
}

bool get_mdi_z_order(A11Y_CALL&, DBusMessageIter* out) {
  // The reply is a 16-bit integer, and libdbus reads the value through a pointer by its type, so
  // the variable must have that very width.
  const dbus_int16_t zero = 0;
  d().dbus_message_iter_append_basic(out, DBUS_TYPE_INT16, &zero);
  return true;
}

// Answers whether a request was made, not whether the focus has moved. An object without an item
// gets false, yet the call still counts as handled.
bool grab_focus(A11Y_CALL& call, DBusMessageIter* out) {
  const BRIDGE_ITEM* i = item(call);
  if (i) request_from_reader(REQUEST_FOCUS, i->id, 0);
  append_bool(out, i != nullptr);
  return true;
}

bool get_alpha(A11Y_CALL&, DBusMessageIter* out) {
  append_double(out, 1.0);
  return true;
}

// Both scroll members share grab_focus, so a reader that scrolls to an item asks for the focus
// there. Their arguments are not read.
const MEMBER component_members[] = {
    {"Contains", contains}, {"GetAccessibleAtPoint", get_accessible_at_point},
    {"GetExtents", get_extents}, {"GetPosition", get_position},
    {"GetSize", get_size}, {"GetLayer", get_layer},
    {"GetMDIZOrder", get_mdi_z_order}, {"GrabFocus", grab_focus},
    {"ScrollTo", grab_focus}, {"ScrollToPoint", grab_focus},
    {"GetAlpha", get_alpha},
};

// ---- Action ----

const char* action_name(const A11Y_CALL& call) {
  // Each object has a single action, and its name depends on whether the item is a checkable
  // switch. An object without an item falls back to "click".
  const BRIDGE_ITEM* i = item(call);
  return i && checkable_switch(*i) ? "toggle" : "click";
}

// The one entry holds the name, the description and the key binding. The last two are empty, in
// line with what GetDescription and GetKeyBinding answer.
bool get_actions(A11Y_CALL& call, DBusMessageIter* out) {
  DBusMessageIter array, entry;
  d().dbus_message_iter_open_container(out, DBUS_TYPE_ARRAY, "(sss)", &array);
  d().dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &entry);
  append_string(&entry, action_name(call));
  append_string(&entry, "");
  append_string(&entry, "");
  d().dbus_message_iter_close_container(&array, &entry);
  d().dbus_message_iter_close_container(out, &array);
  return true;
}

// Index 0 is the only action, in step with the NActions property, which is 1 for every object.
// Other indexes get an empty name.
bool get_action_name(A11Y_CALL& call, DBusMessageIter* out) {
  append_string(out, read_number_arg(call.args) == 0 ? action_name(call) : "");
  return true;
}

bool get_empty_text(A11Y_CALL&, DBusMessageIter* out) {
  append_string(out, "");
  return true;
}

bool do_action(A11Y_CALL& call, DBusMessageIter* out) {
  const BRIDGE_ITEM* i = item(call);
  // An option is disabled with its choice.
  const int group = i && i->role == 14 ? valid_parent(list_of(call), call.index) : -1;
  // Bit 8 is the disabled bit. An option with state 0 under a parent with state 8 is refused as
  // well.
  const bool disabled = i && ((i->state & 8) || (group >= 0 && (list_of(call).items[(size_t)group].state & 8)));
  const bool done = read_number_arg(call.args) == 0 && i && !disabled;
  // The request is made only for index 0 on an enabled item; in all other cases false is answered
  // and nothing is asked for.
  if (done) request_from_reader(REQUEST_ACTIVATE, i->id, 0);
  append_bool(out, done);
  return true;
}

const MEMBER action_members[] = {
    {"GetActions", get_actions}, {"GetName", get_action_name},
    {"GetLocalizedName", get_action_name}, {"GetDescription", get_empty_text},
    {"GetKeyBinding", get_empty_text}, {"DoAction", do_action},
};

// ---- Value ----

bool get_minimum_increment(A11Y_CALL& call, DBusMessageIter* out) {
  // The same step is offered as a method here and as the MinimumIncrement property, so both must
  // keep the same fallback of 1.0.
  const BRIDGE_ITEM* i = item(call);
  append_double(out, i ? a11y_value_step(*i) : 1.0);
  return true;
}

const MEMBER value_members[] = {{"GetMinimumIncrement", get_minimum_increment}};

// ---- Text (offsets in characters) ----

const std::string& text_of(const A11Y_CALL& call) {
  // text_of returns a reference, so the fallback must outlive the call. It is allocated once and
  // never destroyed, which keeps it valid even while the program exits.
  static const std::string* none = new std::string;
  const BRIDGE_ITEM* i = item(call);
  // The text of an object is its item's description, the same field text_events compares, so
  // offsets in events and in answers refer to the same characters.
  return i ? i->description : *none;
}

// Counts characters and not bytes: "é" takes two bytes and counts as 1.
int32_t count_of(const A11Y_CALL& call) { return saturate32(utf8_count(text_of(call))); }

bool get_text(A11Y_CALL& call, DBusMessageIter* out) {
  // Start is read before end, as they come in the call. They are passed on unchecked, so
  // utf8_substring decides what out-of-range offsets give.
  const int64_t start = read_number_arg(call.args);
  const int64_t end = read_number_arg(call.args);
  append_string(out, utf8_substring(text_of(call), start, end).c_str());
  return true;
}

bool get_character_at_offset(A11Y_CALL& call, DBusMessageIter* out) {
  const int64_t offset = read_number_arg(call.args);
  // One character is cut out and sent as a number, not as a string.
  append_int(out, (int32_t)utf8_first(utf8_substring(text_of(call), offset, offset + 1)));
  return true;
}

// Whatever offset or unit is asked for, the whole text is answered with the range 0 to its length.
// The arguments are left unread, which lets two members with different argument lists share this.
bool get_text_at_offset(A11Y_CALL& call, DBusMessageIter* out) {
  append_string(out, text_of(call).c_str());
  append_int(out, 0);
  append_int(out, count_of(call));
  return true;
}

bool get_zero(A11Y_CALL&, DBusMessageIter* out) {
  append_int(out, 0);
  return true;
}

// An empty range at the end of the text, where the caret is reported. It agrees with
// GetNSelections, which answers 0.
bool get_selection(A11Y_CALL& call, DBusMessageIter* out) {
  append_int(out, count_of(call));
  append_int(out, count_of(call));
  return true;
}

// The whole text is one run without attributes, so a reader stepping from run to run reaches the
// end after the first.
bool get_attribute_run(A11Y_CALL& call, DBusMessageIter* out) {
  append_empty_dict(out, "{ss}");
  append_int(out, 0);
  append_int(out, count_of(call));
  return true;
}

bool get_default_attributes(A11Y_CALL&, DBusMessageIter* out) {
  append_empty_dict(out, "{ss}");
  return true;
}

// The false in the reply says the change was not made, while the returned true says the member
// exists. Returning false here would report the member as unknown.
bool refuse(A11Y_CALL&, DBusMessageIter* out) {
  append_bool(out, false);
  return true;
}

// Characters have no boxes of their own: every character or range is given the extents of the
// whole object, as four plain ints.
bool get_range_extents(A11Y_CALL& call, DBusMessageIter* out) {
  const PLACE p = place_of(call);
  for (int32_t v : p.extents) append_int(out, v);
  return true;
}

const MEMBER text_members[] = {
    {"GetText", get_text}, {"GetCharacterAtOffset", get_character_at_offset},
    {"GetTextAtOffset", get_text_at_offset}, {"GetStringAtOffset", get_text_at_offset},
    {"GetNSelections", get_zero}, {"GetSelection", get_selection},
    {"GetAttributeRun", get_attribute_run}, {"GetAttributes", get_attribute_run},
    {"GetDefaultAttributes", get_default_attributes}, {"GetDefaultAttributeSet", get_default_attributes},
    {"SetCaretOffset", refuse}, {"AddSelection", refuse},
    {"RemoveSelection", refuse}, {"SetSelection", refuse},
    {"GetCharacterExtents", get_range_extents}, {"GetRangeExtents", get_range_extents},
};

// ---- Properties ----

using PROPERTY_WRITER = void (*)(const A11Y_CALL& call, DBusMessageIter* variant);
// The signature must name exactly the type that write appends, since the variant is opened with
// it: a "d" row needs a writer that uses append_double.
struct PROPERTY {
  const char* interface;
  const char* name;
  const char* signature;
  PROPERTY_WRITER write;
};

std::string decimal_text(uint32_t number) { return std::to_string(number); }

void name_property(const A11Y_CALL& call, DBusMessageIter* v) {
  const BRIDGE_ITEM* i = item(call);
  // A notice's words come first, then the item's display name, and the program's name for what is
  // left. The temporary strings live until append_string has returned.
  if (const std::string* words = a11y_notice_text(list_of(call), call.object))
    append_string(v, words->c_str());
  else
    append_string(v, i ? a11y_display_name(*i).c_str() : "Yorvane");
}
void description_property(const A11Y_CALL& call, DBusMessageIter* v) {
  const BRIDGE_ITEM* i = item(call);
  append_string(v, i ? a11y_description(*i).c_str() : "");
}
void parent_property(const A11Y_CALL& call, DBusMessageIter* v) { append_parent(v, call); }
void child_count_property(const A11Y_CALL& call, DBusMessageIter* v) {
  append_int(v, a11y_child_count(list_of(call), call.object));
}
void locale_property(const A11Y_CALL&, DBusMessageIter* v) { append_string(v, "en_GB"); }
// The id is sent as decimal text, so object 42 answers "42".
void id_property(const A11Y_CALL& call, DBusMessageIter* v) { append_string(v, decimal_text(call.object).c_str()); }
void toolkit_property(const A11Y_CALL&, DBusMessageIter* v) { append_string(v, "Yorvane"); }
// The program's version, as the window's metadata gives it.
void version_property(const A11Y_CALL&, DBusMessageIter* v) { append_string(v, "1.0.0-alpha.1+1692"); }
void atspi_version_property(const A11Y_CALL&, DBusMessageIter* v) { append_string(v, "2.1"); }
// Reads back the number that properties_set stored when Id was written on the application.
void app_id_property(const A11Y_CALL&, DBusMessageIter* v) { append_int(v, link_state().app_id); }
void one_property(const A11Y_CALL&, DBusMessageIter* v) { append_int(v, 1); }
// Minimum, maximum and current value all go through here, and properties_set compares a written
// number with the same a11y_value result.
A11Y_VALUE value_of(const A11Y_CALL& call) {
  const BRIDGE_ITEM* i = item(call);
  return i ? a11y_value(*i) : a11y_value_of(text_of(call));
}
void minimum_property(const A11Y_CALL& call, DBusMessageIter* v) { append_double(v, value_of(call).minimum); }
void maximum_property(const A11Y_CALL& call, DBusMessageIter* v) { append_double(v, value_of(call).maximum); }
void increment_property(const A11Y_CALL& call, DBusMessageIter* v) {
  const BRIDGE_ITEM* i = item(call);
  append_double(v, i ? a11y_value_step(*i) : 1.0);
}
void current_property(const A11Y_CALL& call, DBusMessageIter* v) { append_double(v, value_of(call).current); }
// For a meter or slider these are the words compare sends as "accessible-value", so asking and
// listening give the same text.
void value_text_property(const A11Y_CALL& call, DBusMessageIter* v) { append_string(v, text_of(call).c_str()); }
void count_property(const A11Y_CALL& call, DBusMessageIter* v) { append_int(v, count_of(call)); }

// Get and GetAll both search this table. A new row is served only for objects that
// a11y_has_interface grants the row's interface.
const PROPERTY properties[] = {
    {ACCESSIBLE, "Name", "s", name_property},
    {ACCESSIBLE, "Description", "s", description_property},
    {ACCESSIBLE, "HelpText", "s", description_property},
    {ACCESSIBLE, "Parent", "(so)", parent_property},
    {ACCESSIBLE, "ChildCount", "i", child_count_property},
    {ACCESSIBLE, "Locale", "s", locale_property},
    {ACCESSIBLE, "AccessibleId", "s", id_property},
    {APPLICATION, "ToolkitName", "s", toolkit_property},
    {APPLICATION, "Version", "s", version_property},
    {APPLICATION, "AtspiVersion", "s", atspi_version_property},
    {APPLICATION, "Id", "i", app_id_property},
    {ACTION, "NActions", "i", one_property},
    {VALUE, "MinimumValue", "d", minimum_property},
    {VALUE, "MaximumValue", "d", maximum_property},
    {VALUE, "MinimumIncrement", "d", increment_property},
    {VALUE, "CurrentValue", "d", current_property},
    {VALUE, "Text", "s", value_text_property},
    {TEXT, "CharacterCount", "i", count_property},
    {TEXT, "CaretOffset", "i", count_property},
};

// The writer gets the inner iterator and must append exactly one value to it, as a variant holds
// just one.
void append_property(const A11Y_CALL& call, const PROPERTY& p, DBusMessageIter* out) {
  DBusMessageIter v;
  d().dbus_message_iter_open_container(out, DBUS_TYPE_VARIANT, p.signature, &v);
  p.write(call, &v);
  d().dbus_message_iter_close_container(out, &v);
}

bool properties_get(A11Y_CALL& call, DBusMessageIter* out) {
  const std::string interface = read_string_arg(call.args);
  const std::string name = read_string_arg(call.args);
  // Checked before anything is written, so a refused Get leaves the reply untouched.
  if (!a11y_has_interface(list_of(call), call.object, interface.c_str())) return false;
  for (const PROPERTY& p : properties)
    if (interface == p.interface && name == p.name) {
      append_property(call, p, out);
      return true;
    }
  return false;
}

bool properties_get_all(A11Y_CALL& call, DBusMessageIter* out) {
  const std::string interface = read_string_arg(call.args);
  // An interface the object lacks gives an empty dict here, while Get reports the property as
  // unknown.
  const bool has = a11y_has_interface(list_of(call), call.object, interface.c_str());
  DBusMessageIter dict;
  d().dbus_message_iter_open_container(out, DBUS_TYPE_ARRAY, "{sv}", &dict);
  for (const PROPERTY& p : properties) {
    if (!has || interface != p.interface) continue;
    DBusMessageIter entry;
    // Each entry is the property's name followed by its value in a variant, and is closed before
    // the next one is opened.
    d().dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    append_string(&entry, p.name);
    append_property(call, p, &entry);
    d().dbus_message_iter_close_container(&dict, &entry);
  }
  d().dbus_message_iter_close_container(out, &dict);
  return true;
}

// A number from the bus cut to an int, saturating; NaN is 0.
int32_t cut_to_int(double v) {
  // NaN is the only number not equal to itself. It has to go first, as it would pass both limit
  // tests below and reach a cast that is undefined for it.
  if (!(v == v)) return 0;
  // The limits are tested before the cast, which is undefined for values out of range. 2.9 becomes
  // 2 and 3e9 becomes INT32_MAX.
  return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : (int32_t)v;
}

// The reply of Set has no arguments, so the iterator is not used. The reads must stay in the order
// interface, name, value.
bool properties_set(A11Y_CALL& call, DBusMessageIter*) {
  const std::string interface = read_string_arg(call.args);
  const std::string name = read_string_arg(call.args);
  const double number = read_variant_number(call.args);
  if (interface == APPLICATION && name == "Id") {
    // The number is stored for the application only; on any other object the write is accepted and
    // changes nothing.
    if (call.object == A11Y_APP) link_state().app_id = cut_to_int(number);
    return true;
  }
  if (interface == VALUE && name == "CurrentValue") {
    const BRIDGE_ITEM* i = item(call);
    if (!i) return true;
    // With the current value at 50, writing 80 asks for one step up and not for 30, and writing 50
    // asks for nothing.
    const double current = a11y_value(*i).current;
    // One step whatever the distance; a number that does not compare
    // (NaN) steps down.
    if (!(number == current)) request_from_reader(REQUEST_STEP, i->id, number > current ? 1 : -1);
    return true;
  }
  // Any other property cannot be written, and the call is reported as unknown.
  return false;
}

const MEMBER properties_members[] = {
    {"Get", properties_get}, {"GetAll", properties_get_all}, {"Set", properties_set}};

// The count travels with the pointer because a pointer to the first member no longer knows the
// table's length.
struct INTERFACE {
  const char* name;
  const MEMBER* members;
  size_t count;
};

// Fills two fields at once, the table and its length. It works only on a real array, as sizeof a
// pointer would give a wrong count.
#define Y3D_MEMBERS(table) table, sizeof table / sizeof table[0]
// The Properties interface has no row here because handle_interface_call looks it up before this
// table.
const INTERFACE interfaces[] = {
    {ACCESSIBLE, Y3D_MEMBERS(accessible_members)}, {APPLICATION, Y3D_MEMBERS(application_members)},
    {COMPONENT, Y3D_MEMBERS(component_members)},   {ACTION, Y3D_MEMBERS(action_members)},
    {VALUE, Y3D_MEMBERS(value_members)},           {TEXT, Y3D_MEMBERS(text_members)},
};
#undef Y3D_MEMBERS

// Names must match exactly, including case. A false result means either that no row fits or that
// the handler itself declined.
bool run_member(const MEMBER* members, size_t count, const char* member, A11Y_CALL& call, DBusMessageIter* out) {
  for (size_t k = 0; k < count; k++)
    if (std::strcmp(members[k].name, member) == 0) return members[k].handle(call, out);
  return false;
}

}  // namespace

bool handle_interface_call(const char* interface, const char* member, A11Y_CALL& call, DBusMessageIter* out) {
  // Properties is answered for any object without an interface check; Get and GetAll then check
  // the interface named in their first argument.
  if (std::strcmp(interface, PROPERTIES) == 0)
    return run_member(properties_members, sizeof properties_members / sizeof properties_members[0], member, call,
                      out);
  // A member runs only if this object offers the interface: DoAction on an object without Action
  // stays unknown, although the table has a handler for it.
  if (!a11y_has_interface(list_of(call), call.object, interface)) return false;
  for (const INTERFACE& i : interfaces)
    if (std::strcmp(i.name, interface) == 0) return run_member(i.members, i.count, member, call, out);
  return false;
}

}  // namespace y3d
