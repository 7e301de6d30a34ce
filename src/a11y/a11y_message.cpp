// Reading the arguments of calls and writing answers and events (the
// bridge's thread only). Every string written here is well-formed UTF-8:
// the item texts are mended when they are copied from the UI, and the rest
// are the bridge's own or came from the bus.
#include "a11y/a11y_bus.h"

namespace y3d {

namespace {

const DBUS_FUNCTIONS& d() { return dbus_calls(); }

// Once the iterator has passed the last argument, left stays false and the iterator is not
// advanced again, so reading more arguments than were sent gives 0 or an empty string.
void move_on(ARG_READER& args) {
  if (args.left) args.left = d().dbus_message_iter_next(&args.iter) != 0;
}

}  // namespace

// ---- Reading ----

void begin_args(DBusMessage* message, ARG_READER& args) {
  // A message without arguments makes init return 0. The readers below test left before they touch
  // the iterator.
  args.left = d().dbus_message_iter_init(message, &args.iter) != 0;
}

namespace {

// The number under the iterator when its type is among those taken; 0
// otherwise.
double number_under(DBusMessageIter* iter, bool take_bool, bool take_double) {
  // The union has room for a basic value of whatever type, so get_basic cannot write past it. The
  // member read afterwards has to match the type just tested.
  DBusBasicValue v;
  switch (d().dbus_message_iter_get_arg_type(iter)) {
    case DBUS_TYPE_BOOLEAN:
      if (!take_bool) return 0;
      d().dbus_message_iter_get_basic(iter, &v);
      return v.bool_val ? 1 : 0;
    case DBUS_TYPE_DOUBLE:
      if (!take_double) return 0;
      d().dbus_message_iter_get_basic(iter, &v);
      return v.dbl;
    case DBUS_TYPE_INT32:
      d().dbus_message_iter_get_basic(iter, &v);
      return v.i32;
    case DBUS_TYPE_UINT32:
      d().dbus_message_iter_get_basic(iter, &v);
      return v.u32;
    default:
      return 0;
  }
}

}  // namespace

// An argument of another type counts as 0 but is still stepped over, so the arguments after it
// keep their places. A double is refused here as well.
int64_t read_number_arg(ARG_READER& args) {
  if (!args.left) return 0;
  // A double holds each 32-bit integer exactly, signed or unsigned, so 4294967295 comes through
  // unchanged.
  const int64_t value = (int64_t)number_under(&args.iter, true, false);
  move_on(args);
  return value;
}

std::string read_string_arg(ARG_READER& args) {
  if (!args.left) return {};
  std::string text;
  if (d().dbus_message_iter_get_arg_type(&args.iter) == DBUS_TYPE_STRING) {
    const char* s = nullptr;
    // The characters belong to the message, so they are copied into text and no pointer into the
    // message is kept.
    d().dbus_message_iter_get_basic(&args.iter, &s);
    if (s) text = s;
  }
  move_on(args);
  return text;
}

double read_variant_number(ARG_READER& args) {
  if (!args.left) return 0;
  double value = 0;
  if (d().dbus_message_iter_get_arg_type(&args.iter) == DBUS_TYPE_VARIANT) {
    DBusMessageIter inner;
    // The recursion opens the variant on an iterator of its own. The outer one still stands on the
    // variant and steps over it whole. A boolean inside gives 0, which the caller cannot tell from
    // a real 0.
    d().dbus_message_iter_recurse(&args.iter, &inner);
    value = number_under(&inner, false, true);
  }
  move_on(args);
  return value;
}

// ---- Writing ----

void append_string(DBusMessageIter* iter, const char* text) {
  // libdbus takes the address of a string pointer, not the pointer, and accepts no null string.
  const char* s = text ? text : "";
  d().dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &s);
}

void append_int(DBusMessageIter* iter, int32_t value) {
  d().dbus_message_iter_append_basic(iter, DBUS_TYPE_INT32, &value);
}

void append_uint(DBusMessageIter* iter, uint32_t value) {
  d().dbus_message_iter_append_basic(iter, DBUS_TYPE_UINT32, &value);
}

void append_bool(DBusMessageIter* iter, bool value) {
  // dbus_bool_t is 32 bits wide. The address of a C++ bool would have libdbus read beyond it.
  dbus_bool_t b = value ? 1 : 0;
  d().dbus_message_iter_append_basic(iter, DBUS_TYPE_BOOLEAN, &b);
}

void append_double(DBusMessageIter* iter, double value) {
  d().dbus_message_iter_append_basic(iter, DBUS_TYPE_DOUBLE, &value);
}

void append_reference(DBusMessageIter* iter, const char* name, const char* path) {
  DBusMessageIter fields;
  // A struct takes its signature from what is appended, hence the null. Nothing may be appended to
  // the parent until the container is closed.
  d().dbus_message_iter_open_container(iter, DBUS_TYPE_STRUCT, nullptr, &fields);
  append_string(&fields, name);
  d().dbus_message_iter_append_basic(&fields, DBUS_TYPE_OBJECT_PATH, &path);
  d().dbus_message_iter_close_container(iter, &fields);
}

void append_object_ref(DBusMessageIter* iter, uint32_t object) {
  // The temporary path string lives until the whole call is over, and libdbus copies the bytes as
  // it appends them.
  append_reference(iter, link_state().bus_name.c_str(), a11y_object_path(object).c_str());
}

void append_null_ref(DBusMessageIter* iter) { append_reference(iter, "", "/org/a11y/atspi/null"); }

void append_variant_string(DBusMessageIter* iter, const char* text) {
  DBusMessageIter v;
  // Unlike a struct, a variant needs its signature up front, and exactly one value matching it
  // must follow.
  d().dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, "s", &v);
  append_string(&v, text);
  d().dbus_message_iter_close_container(iter, &v);
}

void append_variant_int(DBusMessageIter* iter, int32_t value) {
  DBusMessageIter v;
  d().dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, "i", &v);
  append_int(&v, value);
  d().dbus_message_iter_close_container(iter, &v);
}

void append_variant_ref(DBusMessageIter* iter, uint32_t object) {
  DBusMessageIter v;
  // "(so)" has to stay in step with the string and object path that append_reference writes.
  d().dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, "(so)", &v);
  append_object_ref(&v, object);
  d().dbus_message_iter_close_container(iter, &v);
}

// The element signature is given even for no entries, since the array's type is part of the
// message: "{sv}" makes a{sv}.
void append_empty_dict(DBusMessageIter* iter, const char* entry_signature) {
  DBusMessageIter entries;
  d().dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, entry_signature, &entries);
  d().dbus_message_iter_close_container(iter, &entries);
}

// ---- Events ----

void emit_event(const OUT_EVENT& e) {
  DBusConnection* connection = link_state().connection;
  if (!connection) return;
  DBusMessage* signal = d().dbus_message_new_signal(a11y_object_path(e.object).c_str(), e.interface, e.member);
  if (!signal) return;
  DBusMessageIter args;
  // The body goes out in a fixed order: the detail string, two integers, one variant and a
  // dictionary. The other kinds fill the variant with integer 0, so the argument count and places
  // do not shift.
  d().dbus_message_iter_init_append(signal, &args);
  append_string(&args, e.detail);
  append_int(&args, e.detail1);
  append_int(&args, e.detail2);
  if (e.kind == VARIANT_TEXT)
    append_variant_string(&args, e.text.c_str());
  else if (e.kind == VARIANT_REF)
    append_variant_ref(&args, e.child);
  else
    append_variant_int(&args, 0);
  append_empty_dict(&args, "{sv}");
  // The connection takes its own reference to a queued message, so ours is dropped right after.
  // The null means that no serial is wanted, as a signal gets no reply.
  d().dbus_connection_send(connection, signal, nullptr);
  d().dbus_message_unref(signal);
}

}  // namespace y3d
