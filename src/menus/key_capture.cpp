/*
 * Routes key and gamepad presses, and draws the two tabs that rebind them. A clicked row stores
 * its index in one of two capture variables; the next press reaches the capture handler before
 * targeting or play and is used up there. Resetting a tab or clicking its waiting row again ends
 * the wait.
 */
#include "menus/key_capture.h"

#include <cstring>

#include "base/actions.h"
#include "base/bindings.h"
#include "menus/menu_windows.h"
#include "menus/settings_window.h"
#include "play/play_keys.h"
#include "play/target_panel.h"
#include "ui/lists.h"
#include "ui/widgets.h"

namespace y3d {
namespace {

// At most one is pending: the action row waiting for a key, or the
// logical button waiting for a physical one.
int key_capture = -1;
int button_capture = -1;

// These must equal the numbers settings_tab() gives for the two tabs, or captures would never take
// a press.
constexpr int keys_tab = 4, controller_tab = 5;

// Takes a key for the waiting row. True means the key is used up, even when it changed no binding,
// as with a lone modifier or Escape.
bool handle_key_capture(const char* name) {
  if (!settings_is_open() || settings_tab() != keys_tab || !name || key_capture < 0) return false;
  // A modifier alone never becomes a binding: the capture waits on.
  for (const char* modifier : {"Shift", "Control", "Alt", "Meta"})
    if (std::strcmp(name, modifier) == 0) return true;
  const char* action = action_row(key_capture).name;
  // Backspace and Delete clear the binding, so neither can be bound here. Escape leaves it as it
  // was, except for the action "menu", which can have Escape itself as its key.
  if (std::strcmp(name, "Backspace") == 0 || std::strcmp(name, "Delete") == 0)
    bind_key(action, "");
  else if (std::strcmp(name, "Escape") != 0 || std::strcmp(action, "menu") == 0)
    bind_key(action, name);
  key_capture = -1;
  return true;
}

std::string lower_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return text;
}

}  // namespace

bool handle_bound_key(const char* name) {
  // While the interface has the keys Tab moves its focus (through the chat
  // line's emoji and GIF picker, for one), not on to the next target.
  const bool tab_for_focus = name && std::strcmp(name, "Tab") == 0 && interface_has_keys();
  // The order matters: the capture comes first, so a key pressed to be bound does not also pick a
  // target or start an action. Each handler is asked only if those before it declined.
  return handle_key_capture(name) || (!tab_for_focus && target_keys(name)) || play_keys(name);
}

bool handle_pad_button(int slot) {
  if (settings_is_open() && settings_tab() == controller_tab && button_capture >= 0) {
    // A slot outside the table swaps nothing, but the press is still taken and the capture ends.
    if (slot >= 0 && slot < pad_button_count()) swap_pad_button(button_capture, slot);
    button_capture = -1;
    return true;
  }
  return target_gamepad_button(slot);
}

std::string key_for_action(const char* action) { return key_of_action(action); }
int logical_pad_button(int slot) { return pad_button_reverse(slot); }

void cancel_captures() { key_capture = button_capture = -1; }
bool capture_pending() { return key_capture >= 0 || button_capture >= 0; }

void draw_keys_tab() {
  group_heading("Keys");
  note_text(
      "Press a button, then the key you want for it (Esc to keep it as it was, Backspace to clear it). Your choices "
      "are kept with your character, so they follow you to the browser too. The arrow keys always walk too, Escape "
      "always closes what is open, and no key does anything while you type in a box.");
  // A heading is drawn whenever the group differs from the row before, so a group's rows must
  // stand together in the action table or its heading repeats.
  const char* group = "";
  for (int j = 0; j < action_count(); j++) {
    const ACTION& row = action_row(j);
    if (std::strcmp(row.group, group) != 0) {
      group = row.group;
      group_heading(group);
      const char* mode = mode_caption(row.mode);
      if (*mode) note_text(lower_ascii(std::string(mode) + " only").c_str());
    }
    const std::string& key = key_of_action(row.name);
    const std::string text = key.empty() ? "(none)" : key_caption(key.c_str());
    const bool captured = key_capture == j;
    if (choice_row(ui_id_indexed("settings_key", (uint32_t)j), row.description,
                   captured ? "Press a key\xE2\x80\xA6" : text.c_str(), captured, 0)) {
      // A click on the waiting row cancels it; on another row it moves the wait there. Dropping
      // the button capture keeps at most one pending.
      key_capture = captured ? -1 : j;
      button_capture = -1;
    }
  }
  divider();
  if (small_button(ui_id("settings_reset_keys"), "Reset the keys", false)) {
    reset_keys();
    // Without this the next key would rebind a row that was just reset.
    key_capture = -1;
  }
}

void draw_controller_tab() {
  group_heading("Controller");
  note_text(
      "Each line is a part a button plays. Press it here, then press the button on your controller that should play "
      "that part; the two buttons swap parts. The sticks stay as they are.");
  for (int k = 0; k < pad_button_count(); k++) {
    // When the mapping is not the row itself, the label says so: a part labelled A that is played
    // by B reads "A's part: ..." with B as its value.
    const int m = pad_button_mapping(k);
    const PAD_BUTTON& part = pad_button_row(k);
    const std::string label =
        std::string(part.label) + (m == k ? ": " : "'s part: ") + part.description;
    const bool captured = button_capture == k;
    const char* value = captured ? "Press a button\xE2\x80\xA6" : pad_button_row(m).label;
    if (choice_row(ui_id_indexed("settings_part", (uint32_t)k), label.c_str(), value, captured, 0)) {
      button_capture = captured ? -1 : k;
      key_capture = -1;
    }
  }
  divider();
  if (small_button(ui_id("settings_reset_buttons"), "Reset the controller", false)) {
    reset_pad_buttons();
    button_capture = -1;
  }
}

}  // namespace y3d
