// The flat interface's entries for the accessibility bridge: the UI's
// accessibility list, focus, activation, value steps and announcements.
#include <string>

#include "frame/api.h"
#include "ui/ui_access.h"
#include "ui/ui_input.h"

namespace {

// The announcement handed out, valid until the next call.
std::string& announcement() {
  static std::string* text = new std::string;
  return *text;
}

}  // namespace

extern "C" {

int api_access_count() { return y3d::ui_access_count(); }

uint32_t api_access_signature() { return y3d::ui_access_signature(); }

int api_access_item(int index, API_ACCESS_RECORD* record) {
  if (!record || index < 0 || index >= y3d::ui_access_count()) return 0;
  const y3d::ACCESS_ITEM& item = y3d::ui_access_item(index);
  int32_t pixels[4];
  y3d::ui_access_pixel_rect(item, pixels);
  record->id = item.id;
  record->role = item.role;
  record->state = item.state;
  record->parent = item.parent;
  record->x = pixels[0];
  record->y = pixels[1];
  record->width = pixels[2];
  record->height = pixels[3];
  record->focusable = item.focusable;
  return 1;
}

// Copies of their own: the list is rebuilt at the end of every UI frame.
const char* api_access_name(int index) {
  static std::string kept;
  kept = y3d::ui_access_item(index).name;
  return kept.c_str();
}

const char* api_access_description(int index) {
  static std::string kept;
  kept = y3d::ui_access_item(index).description;
  return kept.c_str();
}

const char* api_access_text(int index) {
  static std::string kept;
  kept = y3d::ui_access_item(index).text;
  return kept.c_str();
}

uint32_t api_focused_id() { return y3d::ui_focused_id(); }
void api_focus_id(uint32_t id) { y3d::ui_focus_id(id); }
void api_activate_id(uint32_t id) { y3d::ui_activate_id(id); }
void api_step_id(uint32_t id, int step) { y3d::ui_step_id(id, step); }

const char* api_take_announcement() {
  std::string& kept = announcement();
  return y3d::ui_take_announcement(&kept) ? kept.c_str() : nullptr;
}

}  // extern "C"
