#include "frame/events.h"

#include <algorithm>
#include <cmath>

#include "a11y/a11y_keys.h"
#include "frame/api.h"
#include "base/key_names.h"
#include "fight/battle.h"
#include "livemap/map_controls.h"
#include "menus/key_capture.h"
#include "menus/menu_windows.h"
#include "play/chat_line.h"
#include "play/play_keys.h"
#include "play/views_window.h"
#include "session/session.h"
#include "ui/ui_input.h"

namespace y3d {
namespace {
FRAME_STATE frame;
INPUT_STATE input;

std::string api_key_for_action(const char* action) { return key_for_action(action); }
std::string sdl_clipboard_text() {
  if (!sdl3::SDL_HasClipboardText()) return "";
  char* text = sdl3::SDL_GetClipboardText();
  std::string copy = text ? text : "";
  sdl3::SDL_free(text);
  return copy;
}

const INPUT_SINK flat_interface = {
    api_push_pointer,     api_push_button_down, api_push_button_up,  api_push_leave,
    api_push_wheel,       api_push_key,         api_push_char,       api_push_gamepad,
    api_editing_any,      api_hit_at,           api_menu_is_open,    api_settings_is_open,
    api_near_is_open,     api_gamepad_focus_active, api_session_state, api_focus_chat_line,
    api_set_key_direction, api_set_stick_axes,  api_set_move_flags,  api_orbit_camera,
    handle_bound_key,     handle_pad_button,    api_key_for_action,  logical_pad_button,
    sdl_clipboard_text,   api_note_long_press,
};
const INPUT_SINK* sink = &flat_interface;

// UI keys.
enum { UI_UP, UI_DOWN, UI_LEFT, UI_RIGHT, UI_ENTER, UI_ESCAPE, UI_TAB, UI_BACK_TAB, UI_BACKSPACE, UI_DELETE,
       UI_HOME, UI_END };

// The space is a game key while walking in the world with no text field,
// window or gamepad focus to take it.
bool walking_free() {
  return frame.game_mode && sink->session_state() == 3 && !sink->editing_any() && !sink->menu_is_open() &&
         !sink->near_is_open() && !sink->settings_is_open() && !sink->gamepad_focus_active();
}

bool in_world() { return frame.game_mode && sink->session_state() == 3; }

// In the world an arrow does one thing: it walks, unless the player asked
// for the interface (a field typed in, a window open, a fight on, a focus
// their own keys showed), where it moves the interface's focus instead.
bool arrows_walk() { return walking_free() && !interface_has_arrows(); }

// Over a map that has the keys the walking keys pan it instead.
bool map_pans() { return in_world() && !sink->editing_any() && map_with_keys() != 0; }

// Enter and Space press what has the focus while the interface has the
// keys, rather than typing to the world or leaping.
bool keys_press_focus() { return in_world() && interface_has_keys(); }

// The game menu comes in the tick after the frame that read the key asking
// for it (Escape on the play screen, or closing the Views window): the
// keys behind that key are the menu's.
bool menu_on_its_way() { return session().menu_request || views_closed_pending(); }

bool screen_on_its_way() { return menu_on_its_way() || asked_window_on_its_way(); }

// The world begins with its keys, whatever keys the login form took as it
// let the player in (a fight's turn that begins with the world keeps the
// focus it placed), and a fight that ends or a window that closes leaves
// no focus shown behind it (a window or menu on its way holds the keys as
// an open one does): the arrows walk at once, and Tab shows the focus
// again where it was.
void give_keys_back() {
  const bool world = in_world();
  const bool held = world && (in_battle() || any_window_open() || screen_on_its_way());
  const bool entered = world && !input.was_in_world && !ui_focus_placed();
  const bool released = world && input.screen_held_keys && !held;
  if ((entered || released) && !sink->editing_any()) ui_hide_focus();
  input.was_in_world = world;
  input.screen_held_keys = held;
}

bool pressed_in(const std::vector<std::string>& pressed, const std::string& name) {
  return std::find(pressed.begin(), pressed.end(), name) != pressed.end();
}

bool is_arrow(sdl3::SDL_Keycode k) {
  return k == sdl3::SDLK_UP || k == sdl3::SDLK_DOWN || k == sdl3::SDLK_LEFT || k == sdl3::SDLK_RIGHT;
}

void typed_text(const char* text) {
  if (!text) return;
  // The text of a key the bindings took: only that one, so letters typed
  // right after (the chat key, then a word) reach the line in the same pass.
  if (input.swallow_text) {
    input.swallow_text = false;
    return;
  }
  for (;;) {
    uint32_t c = next_code_point(text);
    if (c == 0) return;
    if (c < 0x20) continue;
    if (c == 0x20 && walking_free() && !interface_has_keys()) continue;
    sink->push_char(c);
  }
}

void paste() {
  input.swallow_text = true;
  if (!sink->editing_any()) return;
  std::string text = sink->clipboard_text();
  const char* p = text.c_str();
  for (;;) {
    uint32_t c = next_code_point(p);
    if (c == 0 || c == '\n' || c == '\r') return;
    sink->push_char(c);
  }
}

void key_down(const sdl3::SDL_Event& e) {
  give_keys_back();
  std::string name = key_name(e.key.key, e.key.scancode);
  hold_key(name);
  if (!name.empty() && !pressed_in(input.pressed, name)) input.pressed.push_back(name);
  // A key without text of its own (Enter, F9) leaves nothing to swallow.
  input.swallow_text = false;
  if (!e.key.repeat && !name.empty() && sink->handle_bound_key(name.c_str())) {
    input.swallow_text = true;
    return;
  }
  sdl3::SDL_Keycode k = e.key.key;
  if (is_arrow(k) && in_world() && (arrows_walk() || map_pans())) return;
  bool enter = k == sdl3::SDLK_RETURN || k == sdl3::SDLK_KP_ENTER;
  if (enter && frame.game_mode && !keys_press_focus() && sink->focus_chat_line()) return;
  bool shift = (e.key.mod & sdl3::SDL_KMOD_SHIFT) != 0;
  bool control = (e.key.mod & sdl3::SDL_KMOD_CTRL) != 0;
  if (k == sdl3::SDLK_UP) sink->push_key(UI_UP);
  else if (k == sdl3::SDLK_DOWN) sink->push_key(UI_DOWN);
  else if (k == sdl3::SDLK_LEFT) sink->push_key(UI_LEFT);
  else if (k == sdl3::SDLK_RIGHT) sink->push_key(UI_RIGHT);
  else if (enter) sink->push_key(UI_ENTER);
  else if (k == sdl3::SDLK_ESCAPE) {
    if (frame.ui_screen || frame.game_mode)
      sink->push_key(UI_ESCAPE);
    else
      frame.quit = true;
  } else if (k == sdl3::SDLK_TAB) sink->push_key(shift ? UI_BACK_TAB : UI_TAB);
  else if (k == sdl3::SDLK_BACKSPACE) sink->push_key(UI_BACKSPACE);
  else if (k == sdl3::SDLK_DELETE) sink->push_key(UI_DELETE);
  else if (k == sdl3::SDLK_HOME) sink->push_key(UI_HOME);
  else if (k == sdl3::SDLK_END) sink->push_key(UI_END);
  else if (k == sdl3::SDLK_V && control) paste();
}

// ---- Keys in their order ----
// Each key is taken against the state the one before it left. A key the
// interface has not answered yet (Enter on a button, Escape, a Tab onto a
// box it starts to edit) leaves that state a frame or two later, and a
// screen asked for (the game menu, the window a menu line opens) comes a
// frame or more later still, so the keys that come behind such a key wait
// here in the order they came and are taken as the interface answers each.
// Keys that only move the focus among the controls on screen need no frame
// of their own: a run of them is applied in one frame, each from where the
// one before left the focus. A key let go does not wait: it changes no
// screen, and a held arrow would walk on for as long as the presses before
// it took.
struct HELD_KEY {
  sdl3::SDL_Event event;
  std::string text;  // a typed text's own copy: SDL's is gone by then
};
std::vector<HELD_KEY>& held_keys() {
  static auto* held = new std::vector<HELD_KEY>();
  return *held;
}
// A bound on memory, well past a long run typed ahead (Escape, a hundred
// Downs and Escape, with their releases): a press past it is dropped whole,
// its text and its release with it.
constexpr size_t MOST_HELD_KEYS = 512;
// Keys kept while the game menu, or the window a menu line asked for, was
// on its way: if it never comes (the line closed first, the world did not
// answer), they were pressed for a screen that is not there.
bool kept_for_menu = false;
bool kept_for_window = false;
// Keys whose press was dropped, whose release goes the same way.
std::vector<sdl3::SDL_Keycode>& dropped_presses() {
  static auto* dropped = new std::vector<sdl3::SDL_Keycode>();
  return *dropped;
}
bool taking_held = false;
bool dropped_press = false;  // the last key down was not kept, nor is its text

bool is_key_event(const sdl3::SDL_Event& e) {
  return e.type == sdl3::SDL_EVENT_KEY_DOWN || e.type == sdl3::SDL_EVENT_KEY_UP ||
         e.type == sdl3::SDL_EVENT_TEXT_INPUT;
}

// A map on screen pans by the arrows while it has the focus, which is
// judged as each arrow comes: behind focus moves not yet applied they wait.
bool keys_wait() {
  return ui_keys_unanswered() || screen_on_its_way() || (ui_focus_moves_queued() && map_can_take_keys());
}

void note_screen_awaited() {
  kept_for_menu = kept_for_menu || menu_on_its_way();
  kept_for_window = kept_for_window || asked_window_on_its_way();
}

bool forget_dropped_press(sdl3::SDL_Keycode key) {
  std::vector<sdl3::SDL_Keycode>& dropped = dropped_presses();
  const auto was_dropped = std::find(dropped.begin(), dropped.end(), key);
  if (was_dropped == dropped.end()) return false;
  dropped.erase(was_dropped);
  return true;
}

sdl3::SDL_Keymod modifier_of(sdl3::SDL_Keycode key) {
  if (key == sdl3::SDLK_LSHIFT || key == sdl3::SDLK_RSHIFT) return sdl3::SDL_KMOD_SHIFT;
  if (key == sdl3::SDLK_LCTRL || key == sdl3::SDLK_RCTRL) return sdl3::SDL_KMOD_CTRL;
  return 0;
}

// A release waits only behind a press of its own key, which would be left
// held if it came after, or one made with it as a modifier (Shift+1 taken
// once Shift is let go would be 1).
bool release_waits(const sdl3::SDL_Event& e) {
  const sdl3::SDL_Keymod modifier = modifier_of(e.key.key);
  for (const HELD_KEY& h : held_keys())
    if (h.event.type == sdl3::SDL_EVENT_KEY_DOWN && (h.event.key.key == e.key.key || (h.event.key.mod & modifier) != 0))
      return true;
  return false;
}

void hold_key_event(const sdl3::SDL_Event& e) {
  std::vector<HELD_KEY>& held = held_keys();
  // A held key's repeats are not kept (nor the text they type): taken a
  // frame apart, they would run on long after it was let go.
  if (e.type == sdl3::SDL_EVENT_KEY_DOWN) {
    // No text of a key before it is still to come.
    input.swallow_text = false;
    dropped_press = e.key.repeat || held.size() >= MOST_HELD_KEYS;
    if (dropped_press && !e.key.repeat) dropped_presses().push_back(e.key.key);
    if (dropped_press) return;
  } else if (e.type == sdl3::SDL_EVENT_TEXT_INPUT) {
    // The text of a kept press goes with it; one of no press counts as one.
    const bool with_press = !held.empty() && held.back().event.type == sdl3::SDL_EVENT_KEY_DOWN;
    const bool drop = dropped_press || input.swallow_text || (!with_press && held.size() >= MOST_HELD_KEYS);
    dropped_press = input.swallow_text = false;
    if (drop) return;
  }
  note_screen_awaited();
  held.push_back({e, e.type == sdl3::SDL_EVENT_TEXT_INPUT && e.text.text ? e.text.text : ""});
}

// Drops the press kept at k (or a text of no press) with its text and its
// release, whether that is kept too or still to come.
void drop_held_press(std::vector<HELD_KEY>& held, size_t k) {
  const sdl3::SDL_Event e = held[k].event;
  held.erase(held.begin() + (std::ptrdiff_t)k);
  if (e.type != sdl3::SDL_EVENT_KEY_DOWN) return;
  if (k < held.size() && held[k].event.type == sdl3::SDL_EVENT_TEXT_INPUT) held.erase(held.begin() + (std::ptrdiff_t)k);
  for (size_t j = k; j < held.size(); j++)
    if (held[j].event.type == sdl3::SDL_EVENT_KEY_UP && held[j].event.key.key == e.key.key) {
      held.erase(held.begin() + (std::ptrdiff_t)j);
      return;
    }
  dropped_presses().push_back(e.key.key);
}

void forget_pad() {
  input.gamepad = nullptr;
  sink->push_gamepad(0, 0, 0, 0);
  input.stick_x = input.stick_y = 0;
  input.pad_jump = input.pad_run = false;
  input.pad_buttons = input.pad_consumed = 0;
}

float stick(int16_t raw) {
  float v = (float)raw / 32767.0f;
  if (std::fabs(v) < 0.24f) return 0;
  return v < -1 ? -1 : v;
}
}  // namespace

FRAME_STATE& frame_state() { return frame; }
INPUT_STATE& input_state() { return input; }
void set_input_sink(const INPUT_SINK* s) { sink = s ? s : &flat_interface; }

uint32_t next_code_point(const char*& text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  unsigned lead = p[0];
  if (lead == 0) return 0;
  int more = lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  uint32_t c = more == 0 ? lead : more == 1 ? (lead & 0x1Fu) : more == 2 ? (lead & 0x0Fu) : (lead & 0x07u);
  for (int i = 1; i <= more; i++) {
    if ((p[i] & 0xC0) != 0x80) {
      text += i;
      return 0xFFFD;
    }
    c = (c << 6) | (p[i] & 0x3Fu);
  }
  text += more + 1;
  return c;
}

void handle_event(const sdl3::SDL_Event& e) {
  if (is_key_event(e) && !taking_held) {
    if (e.type == sdl3::SDL_EVENT_KEY_UP && forget_dropped_press(e.key.key)) return;
    const bool waits =
        e.type == sdl3::SDL_EVENT_KEY_UP ? release_waits(e) : !held_keys().empty() || keys_wait();
    if (waits) {
      hold_key_event(e);
      return;
    }
  }
  // The fight bar's start of a command, still being typed for the player,
  // is written whole at once when they press a key: the key goes on from
  // its end, and no key waits on the typing, however long the start.
  if ((e.type == sdl3::SDL_EVENT_KEY_DOWN || e.type == sdl3::SDL_EVENT_TEXT_INPUT) && chat_line_typed_for_player())
    finish_typing_for_player();
  float density = frame.window ? sdl3::SDL_GetWindowPixelDensity(frame.window) : 1.0f;
  if (!(density > 0)) density = 1;
  switch (e.type) {
    case sdl3::SDL_EVENT_QUIT:
    case sdl3::SDL_EVENT_WINDOW_CLOSE_REQUESTED: frame.quit = true; break;
    case sdl3::SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
      frame.pixel_width = e.window.data1;
      frame.pixel_height = e.window.data2;
      frame.view_size_current = false;
      break;
    case sdl3::SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED: frame.view_size_current = false; break;
    case sdl3::SDL_EVENT_WINDOW_FOCUS_LOST:
      release_all_keys();
      input.pressed.clear();
      held_keys().clear();
      dropped_presses().clear();
      kept_for_menu = kept_for_window = false;
      break;
    case sdl3::SDL_EVENT_WINDOW_MOUSE_LEAVE: sink->push_leave(); break;
    case sdl3::SDL_EVENT_KEY_DOWN: {
      // A screen reader's own command (or its modifier) is not the game's;
      // the character such a key types goes with it.
      const A11Y_KEY told = a11y_key_of(e.key.key, e.key.scancode, e.key.mod, true);
      if (a11y_key_consumed(told))
        input.swallow_text = told.is_text;
      else
        key_down(e);
      break;
    }
    case sdl3::SDL_EVENT_KEY_UP:
      // Released in the game whatever the reader says, so no key stays held.
      a11y_key_consumed(a11y_key_of(e.key.key, e.key.scancode, e.key.mod, false));
      release_key(key_name(e.key.key, e.key.scancode));
      break;
    case sdl3::SDL_EVENT_TEXT_INPUT: typed_text(e.text.text); break;
    case sdl3::SDL_EVENT_MOUSE_BUTTON_DOWN: {
      float x = e.button.x * density, y = e.button.y * density;
      if (e.button.button == sdl3::SDL_BUTTON_RIGHT) {
        if (frame.game_mode && !sink->hit_at(x, y)) {
          sdl3::SDL_CaptureMouse(true);
          input.right_drag = true;
          input.drag_x = x;
          input.drag_y = y;
        } else if (sink->hit_at(x, y)) {
          // The hints offer "right-click to empty": over the interface the
          // right button is the long press that empties a slot.
          sink->note_long_press(x, y);
        }
      } else if (e.button.button == sdl3::SDL_BUTTON_LEFT) {
        sdl3::SDL_CaptureMouse(true);
        sink->push_button_down(0, x, y);
      }
      break;
    }
    case sdl3::SDL_EVENT_MOUSE_BUTTON_UP: {
      float x = e.button.x * density, y = e.button.y * density;
      if (e.button.button == sdl3::SDL_BUTTON_RIGHT) {
        if (input.right_drag) {
          sdl3::SDL_CaptureMouse(false);
          input.right_drag = false;
        }
      } else if (e.button.button == sdl3::SDL_BUTTON_LEFT) {
        sdl3::SDL_CaptureMouse(input.right_drag);
        sink->push_button_up(0, x, y);
      }
      break;
    }
    case sdl3::SDL_EVENT_MOUSE_MOTION: {
      float x = e.motion.x * density, y = e.motion.y * density;
      if (input.right_drag) {
        sink->orbit_camera((x - input.drag_x) * 0.006f, (y - input.drag_y) * 0.005f, 0);
        input.drag_x = x;
        input.drag_y = y;
      } else {
        sink->push_pointer(0, x, y);
      }
      break;
    }
    case sdl3::SDL_EVENT_MOUSE_WHEEL: {
      float w = e.wheel.direction == sdl3::SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (frame.game_mode && !sink->hit_at(e.wheel.mouse_x * density, e.wheel.mouse_y * density))
        sink->orbit_camera(0, 0, -1.5f * w);
      else
        sink->push_wheel(w);
      break;
    }
    case sdl3::SDL_EVENT_GAMEPAD_ADDED:
      if (!input.gamepad) input.gamepad = sdl3::SDL_OpenGamepad(e.gdevice.which);
      break;
    case sdl3::SDL_EVENT_GAMEPAD_REMOVED:
      if (input.gamepad && sdl3::SDL_GetGamepadID(input.gamepad) == e.gdevice.which) {
        sdl3::SDL_CloseGamepad(input.gamepad);
        forget_pad();
        int count = 0;
        sdl3::SDL_JoystickID* pads = sdl3::SDL_GetGamepads(&count);
        if (pads && count > 0) input.gamepad = sdl3::SDL_OpenGamepad(pads[0]);
        sdl3::SDL_free(pads);
      }
      break;
    default: break;
  }
}

void release_held_keys() {
  std::vector<HELD_KEY>& held = held_keys();
  taking_held = true;
  auto take = [&held](size_t k) {
    sdl3::SDL_Event& e = held[k].event;
    if (e.type == sdl3::SDL_EVENT_TEXT_INPUT) e.text.text = held[k].text.c_str();
    handle_event(e);
  };
  if (screen_on_its_way()) {
    if (!held.empty()) note_screen_awaited();
  } else if (kept_for_menu || kept_for_window) {
    const bool came = (!kept_for_menu || sink->menu_is_open()) && (!kept_for_window || !asked_window_missed());
    kept_for_menu = kept_for_window = false;
    // It did not come: only the releases of keys taken before go on.
    if (!came)
      while (!held.empty()) {
        if (held[0].event.type == sdl3::SDL_EVENT_KEY_UP) {
          take(0);
          held.erase(held.begin());
        } else {
          drop_held_press(held, 0);
        }
      }
  }
  size_t k = 0;
  while (k < held.size()) {
    const sdl3::SDL_EventType type = held[k].event.type;
    // A typed text goes with the key that typed it; a release waits for
    // nothing once the presses before it are taken.
    const bool with_key =
        type == sdl3::SDL_EVENT_TEXT_INPUT && k > 0 && held[k - 1].event.type == sdl3::SDL_EVENT_KEY_DOWN;
    if (!with_key && type != sdl3::SDL_EVENT_KEY_UP && keys_wait()) break;
    take(k++);
  }
  taking_held = false;
  held.erase(held.begin(), held.begin() + (std::ptrdiff_t)k);
}

void event_step() {
  release_held_keys();
  pump_a11y_keys();
  sdl3::SDL_Event e;
  while (sdl3::SDL_PollEvent(&e)) handle_event(e);
}

PAD_READING read_gamepad(sdl3::SDL_Gamepad* pad) {
  static const int slots[16] = {
      sdl3::SDL_GAMEPAD_BUTTON_SOUTH,       sdl3::SDL_GAMEPAD_BUTTON_EAST,
      sdl3::SDL_GAMEPAD_BUTTON_WEST,        sdl3::SDL_GAMEPAD_BUTTON_NORTH,
      sdl3::SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, sdl3::SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER,
      -1,                                   -1,
      sdl3::SDL_GAMEPAD_BUTTON_BACK,        sdl3::SDL_GAMEPAD_BUTTON_START,
      sdl3::SDL_GAMEPAD_BUTTON_LEFT_STICK,  sdl3::SDL_GAMEPAD_BUTTON_RIGHT_STICK,
      sdl3::SDL_GAMEPAD_BUTTON_DPAD_UP,     sdl3::SDL_GAMEPAD_BUTTON_DPAD_DOWN,
      sdl3::SDL_GAMEPAD_BUTTON_DPAD_LEFT,   sdl3::SDL_GAMEPAD_BUTTON_DPAD_RIGHT,
  };
  PAD_READING r{0, 0, 0, 0};
  for (int i = 0; i < 16; i++)
    if (slots[i] >= 0 && sdl3::SDL_GetGamepadButton(pad, (sdl3::SDL_GamepadButton)slots[i])) r.mask |= 1u << i;
  if (sdl3::SDL_GetGamepadAxis(pad, sdl3::SDL_GAMEPAD_AXIS_LEFT_TRIGGER) >= 16385) r.mask |= 1u << 6;
  if (sdl3::SDL_GetGamepadAxis(pad, sdl3::SDL_GAMEPAD_AXIS_RIGHT_TRIGGER) >= 16385) r.mask |= 1u << 7;
  r.left_x = sdl3::SDL_GetGamepadAxis(pad, sdl3::SDL_GAMEPAD_AXIS_LEFTX);
  r.left_y = sdl3::SDL_GetGamepadAxis(pad, sdl3::SDL_GAMEPAD_AXIS_LEFTY);
  r.right_y = sdl3::SDL_GetGamepadAxis(pad, sdl3::SDL_GAMEPAD_AXIS_RIGHTY);
  return r;
}

void apply_gamepad(const PAD_READING& r) {
  uint16_t fresh = r.mask & (uint16_t)~input.pad_buttons;
  input.pad_buttons = r.mask;
  for (int i = 0; i < 16; i++)
    if ((fresh & (1u << i)) && sink->handle_pad_button(i)) input.pad_consumed |= (uint16_t)(1u << i);
  input.pad_consumed &= input.pad_buttons;
  uint16_t effective = input.pad_buttons & (uint16_t)~input.pad_consumed;
  uint32_t logical = 0;
  for (int i = 0; i < 16; i++) {
    if (!(effective & (1u << i))) continue;
    int l = sink->logical_pad_button(i);
    if (l >= 0 && l < 16) logical |= 1u << l;
  }
  auto held = [&](int button) { return (logical & (1u << button)) != 0; };
  float lx = stick(r.left_x), ly = stick(r.left_y), ry = stick(r.right_y);
  bool walking = walking_free();
  if (walking) {
    input.stick_x = lx;
    input.stick_y = -ly;
    input.pad_jump = held(0);
    input.pad_run = held(10);
  } else {
    input.stick_x = input.stick_y = 0;
    input.pad_jump = input.pad_run = false;
  }
  uint32_t bits = 0;
  for (int d = 0; d < 4; d++)
    if (held(12 + d)) bits |= 1u << d;
  if (held(0) && !walking) bits |= 1u << 4;
  if (held(1)) bits |= 1u << 5;
  if (held(5)) bits |= 1u << 6;
  if (held(4)) bits |= 1u << 7;
  if (held(2)) bits |= 1u << 8;
  if (held(9)) bits |= 1u << 9;
  if (held(8)) bits |= 1u << 10;
  if (held(3) && !held(6) && !held(7)) bits |= 1u << 11;
  sink->push_gamepad(bits, walking ? 0 : lx, walking ? 0 : ly, ry);
}

void gamepad_step() {
  if (input.gamepad) apply_gamepad(read_gamepad(input.gamepad));
}

void close_gamepad() {
  if (input.gamepad) sdl3::SDL_CloseGamepad(input.gamepad);
  forget_pad();
}

void movement_step(double t) {
  give_keys_back();
  // Each step sees the keys pressed since the one before, once.
  std::vector<std::string> pressed;
  pressed.swap(input.pressed);
  if (sink->editing_any()) {
    sink->set_key_direction(0, 0);
    sink->set_stick_axes(0, 0);
    sink->set_move_flags(0, 0);
    return;
  }
  // The arrows, bound to a way or not, walk only while they do not move
  // the interface's focus.
  const bool map = map_pans();
  const bool arrows = !in_world() || map || arrows_walk();
  auto held = [arrows, &pressed](const std::string& name) {
    const bool down = key_held(name.c_str()) || (!name.empty() && pressed_in(pressed, name));
    return down && (arrows || name.compare(0, 5, "Arrow") != 0);
  };
  auto action_held = [&held](const char* action) { return held(sink->key_for_action(action)); };
  float x = (float)(action_held("east") || held("ArrowRight")) - (float)(action_held("west") || held("ArrowLeft"));
  float y = (float)(action_held("north") || held("ArrowUp")) - (float)(action_held("south") || held("ArrowDown"));
  if (map) {
    pan_map_by_keys(x, y, (float)(t - frame.previous_frame_t));
    x = y = 0;
  }
  // Walking away from a fight that has ended closes the banner of its end.
  if ((x != 0 || y != 0 || input.stick_x != 0 || input.stick_y != 0) && in_world() && !in_battle()) leave_fight_view();
  sink->set_key_direction(x, y);
  sink->set_stick_axes(input.stick_x, input.stick_y);
  bool run = held("Shift") || input.pad_run;
  // Space presses the focused control instead while the interface has the keys.
  const std::string jump_key = sink->key_for_action("jump");
  bool jump = (held(jump_key) && !(jump_key == " " && keys_press_focus())) || input.pad_jump;
  sink->set_move_flags(run, jump);
  float turn = (float)((action_held("turn_right") ? 1 : 0) - (action_held("turn_left") ? 1 : 0)) * 1.8f *
               (float)(t - frame.previous_frame_t);
  if (turn != 0) sink->orbit_camera(turn, 0, 0);
}

}  // namespace y3d
