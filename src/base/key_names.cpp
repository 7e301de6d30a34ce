/*
 * Turns SDL key events into short name strings and keeps the set of names now held. A key is tried
 * as a letter first, then as a digit by position, then as a function key, then in a table, and the
 * first rule that fits wins. The held set stores names and not key codes, so two keys with one
 * name share one entry.
 */
#include "base/key_names.h"

#include <set>

namespace y3d {
namespace {
struct KEY_NAME {
  sdl3::SDL_Keycode key;
  const char* name;
};
// Scanned from the top by key code; several codes may give one name, as both Shift keys do, but a
// code needs just one row.
const KEY_NAME named_keys[] = {
    {sdl3::SDLK_SPACE, " "},         {sdl3::SDLK_ESCAPE, "Escape"},      {sdl3::SDLK_RETURN, "Enter"},
    {sdl3::SDLK_KP_ENTER, "Enter"},  {sdl3::SDLK_TAB, "Tab"},            {sdl3::SDLK_BACKSPACE, "Backspace"},
    {sdl3::SDLK_DELETE, "Delete"},   {sdl3::SDLK_INSERT, "Insert"},      {sdl3::SDLK_HOME, "Home"},
    {sdl3::SDLK_END, "End"},         {sdl3::SDLK_PAGEUP, "PageUp"},      {sdl3::SDLK_PAGEDOWN, "PageDown"},
    {sdl3::SDLK_UP, "ArrowUp"},      {sdl3::SDLK_DOWN, "ArrowDown"},     {sdl3::SDLK_LEFT, "ArrowLeft"},
    {sdl3::SDLK_RIGHT, "ArrowRight"}, {sdl3::SDLK_LSHIFT, "Shift"},      {sdl3::SDLK_RSHIFT, "Shift"},
    {sdl3::SDLK_LCTRL, "Control"},   {sdl3::SDLK_RCTRL, "Control"},      {sdl3::SDLK_LALT, "Alt"},
    {sdl3::SDLK_RALT, "Alt"},        {sdl3::SDLK_LGUI, "Meta"},          {sdl3::SDLK_RGUI, "Meta"},
    {sdl3::SDLK_EQUALS, "="},        {sdl3::SDLK_MINUS, "-"},            {sdl3::SDLK_COMMA, ","},
    {sdl3::SDLK_PERIOD, "."},        {sdl3::SDLK_SEMICOLON, ";"},        {sdl3::SDLK_SLASH, "/"},
    {sdl3::SDLK_GRAVE, "`"},         {sdl3::SDLK_LEFTBRACKET, "["},      {sdl3::SDLK_BACKSLASH, "\\"},
    {sdl3::SDLK_RIGHTBRACKET, "]"},  {sdl3::SDLK_APOSTROPHE, "'"},
};
// Built on first use and not destroyed, so it can still be used while other statics are torn down
// at exit.
std::set<std::string>& held() {
  static auto* keys = new std::set<std::string>();
  return *keys;
}
}  // namespace

void hold_key(const std::string& name) {
  if (!name.empty()) held().insert(name);
}
void release_key(const std::string& name) { held().erase(name); }
void release_all_keys() { held().clear(); }
bool key_held(const char* name) { return name && *name && held().count(name) > 0; }

std::string key_name(sdl3::SDL_Keycode key, sdl3::SDL_Scancode scancode) {
  // Letters follow the layout; digits follow the key's position.
  if (key >= sdl3::SDLK_A && key <= sdl3::SDLK_Z) return std::string(1, (char)key);
  // Made by appending to a new string: g++ 12 takes "text" + std::string,
  // once inlined, for overlapping copies (-Wrestrict).
  int number = -1;
  const char* prefix = "";
  // SDL orders these scancodes 1 to 9 and then 0, so the tenth gives (9 + 1) % 10 = 0 and the name
  // Digit0.
  if (scancode >= sdl3::SDL_SCANCODE_1 && scancode <= sdl3::SDL_SCANCODE_0)
    number = (scancode - sdl3::SDL_SCANCODE_1 + 1) % 10, prefix = "Digit";
  else if (scancode >= sdl3::SDL_SCANCODE_KP_1 && scancode <= sdl3::SDL_SCANCODE_KP_0)
    number = (scancode - sdl3::SDL_SCANCODE_KP_1 + 1) % 10, prefix = "Numpad";
  else if (key >= sdl3::SDLK_F1 && key <= sdl3::SDLK_F12)
    number = key - sdl3::SDLK_F1 + 1, prefix = "F";
  // Still -1 when no digit or function key matched; 0 is a real result.
  if (number >= 0) {
    std::string name(prefix);
    name += std::to_string(number);
    return name;
  }
  for (const KEY_NAME& k : named_keys)
    if (k.key == key) return k.name;
  return "";
}

}  // namespace y3d
