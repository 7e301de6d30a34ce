/*
 * Offers an SDL3-shaped interface that runs on SDL2: window, pad and file handles are SDL2
 * pointers cast to other types, and flags, ids, events and results are translated on the way
 * through. What SDL2 has no place for is kept here: the fullscreen choice of a window, the hit
 * test and the audio streams. Sound goes from a stream's queue through an SDL2 converter into the
 * one device's callback, which sums the bound streams. That callback takes a stream's lock while
 * under the device lock, so code holding a stream's lock must not ask for the device's.
 */
#include "base/sdl_layer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace sdl3 {
namespace {
// Keeps the last name given, so a later call without one sets the hints to the same name again.
std::string app_name = "SDL Application";
std::string base_path;
bool base_path_read = false;
}  // namespace

// Passes the name and identifier on as hints, which SDL2 reads when it starts video and audio, so
// this belongs before SDL_Init. A null or empty name keeps the former one.
bool SDL_SetAppMetadata(const char* name, const char* version, const char* identifier) {
  (void)version;
  if (name && *name) app_name = name;
  // SDL2 has no metadata; the hints below are where it reads the same facts.
  if (identifier && *identifier) ::SDL_SetHint("SDL_VIDEO_X11_WMCLASS", identifier);
  ::SDL_SetHint(SDL_HINT_APP_NAME, app_name.c_str());
  ::SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, app_name.c_str());
  return true;
}

bool SDL_Init(SDL_InitFlags flags) {
  // The SDL3 bits equal SDL2's (gamepad is SDL2's game controller bit).
  if (::SDL_Init(flags) != 0) return false;
  // The driver is checked just when video was asked for; without it there may be no driver to
  // name.
  if (flags & 0x20u) {
    // SDL2 quietly falls back to a windowless driver when no display opens;
    // the program must fail instead, as SDL3 does.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* driver = ::SDL_GetCurrentVideoDriver();
    bool fake = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                           std::strcmp(driver, "evdev") == 0);
    // The variable may list several drivers, so the driver's name is searched for within it:
    // "x11,dummy" accepts dummy, while an unset variable turns it into a failure. The error is set
    // after SDL_Quit so that the shutdown cannot replace it.
    if (fake && !(asked && std::strstr(asked, driver))) {
      ::SDL_Quit();
      ::SDL_SetError("No available video device");
      return false;
    }
  }
  return true;
}

void SDL_Quit() { ::SDL_Quit(); }

const char* SDL_GetError() { return ::SDL_GetError(); }

// Nanoseconds since the first call to this function, not since SDL_Init, so its values cannot be
// compared with those of SDL_GetTicks.
uint64_t SDL_GetTicksNS() {
  static const Uint64 freq = ::SDL_GetPerformanceFrequency();
  static const Uint64 start = ::SDL_GetPerformanceCounter();
  Uint64 ticks = ::SDL_GetPerformanceCounter() - start;
  // Whole seconds and the rest are scaled apart, as ticks * 1000000000 would overflow 64 bits
  // after a short run. With freq 10000000 and ticks 25000000 this gives 2000000000 + 500000000.
  return (uint64_t)((ticks / freq) * 1000000000ull + (ticks % freq) * 1000000000ull / freq);
}

uint64_t SDL_GetTicks() { return ::SDL_GetTicks64(); }

// SDL2 hands out a new copy at each call; here one copy is kept, so the caller must not free the
// result. A failed lookup is remembered too and stays null.
const char* SDL_GetBasePath() {
  if (!base_path_read) {
    base_path_read = true;
    if (char* p = ::SDL_GetBasePath()) {
      base_path = p;
      ::SDL_free(p);
    }
  }
  return base_path.empty() ? nullptr : base_path.c_str();
}

void SDL_Delay(uint32_t ms) { ::SDL_Delay(ms); }

// Frees what SDL2 allocated for the caller, such as clipboard text, the pad list and WAV samples;
// these must not go to free or delete.
void SDL_free(void* memory) { ::SDL_free(memory); }

// ---- Windows ----

namespace {
::SDL_Window* raw(SDL_Window* w) { return reinterpret_cast<::SDL_Window*>(w); }

// SDL3 keeps a window's chosen fullscreen mode apart from the switch;
// SDL2 takes the mode with the switch, so the choice waits here.
struct FULLSCREEN_CHOICE {
  ::SDL_Window* window;
  // False means desktop fullscreen, in which mode is not used.
  bool exclusive;
  ::SDL_DisplayMode mode;
};
// One entry per window that had a fullscreen call; SDL_DestroyWindow removes it.
std::vector<FULLSCREEN_CHOICE> fullscreen_choices;

// Finds the window's entry or adds one set to desktop fullscreen. The reference holds until the
// next entry is added or removed, as either may move the elements.
FULLSCREEN_CHOICE& choice_for(::SDL_Window* w) {
  for (FULLSCREEN_CHOICE& c : fullscreen_choices)
    if (c.window == w) return c;
  fullscreen_choices.push_back({w, false, {}});
  return fullscreen_choices.back();
}

struct FLAG_PAIR {
  SDL_WindowFlags ours;
  Uint32 theirs;
};
// Read in both directions, for creating a window and for reporting its flags. A flag without a row
// here is dropped silently both ways.
const FLAG_PAIR flag_pairs[] = {
    {SDL_WINDOW_FULLSCREEN, ::SDL_WINDOW_FULLSCREEN}, {SDL_WINDOW_OPENGL, ::SDL_WINDOW_OPENGL},
    {SDL_WINDOW_HIDDEN, ::SDL_WINDOW_HIDDEN},         {SDL_WINDOW_BORDERLESS, ::SDL_WINDOW_BORDERLESS},
    {SDL_WINDOW_RESIZABLE, ::SDL_WINDOW_RESIZABLE},   {SDL_WINDOW_MINIMIZED, ::SDL_WINDOW_MINIMIZED},
    {SDL_WINDOW_INPUT_FOCUS, ::SDL_WINDOW_INPUT_FOCUS},
    {SDL_WINDOW_HIGH_PIXEL_DENSITY, ::SDL_WINDOW_ALLOW_HIGHDPI}, {SDL_WINDOW_VULKAN, ::SDL_WINDOW_VULKAN},
};
}  // namespace

// SDL2 picks the position. A failure comes back as null, since the cast keeps a null pointer null.
SDL_Window* SDL_CreateWindow(const char* title, int w, int h, SDL_WindowFlags flags) {
  Uint32 theirs = 0;
  for (const FLAG_PAIR& p : flag_pairs)
    if (flags & p.ours) theirs |= p.theirs;
  ::SDL_Window* win = ::SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, theirs);
  return reinterpret_cast<SDL_Window*>(win);
}

void SDL_DestroyWindow(SDL_Window* window) {
  if (!window) return;
  // The choice goes with the window: SDL2 may give a later window the same address, which would
  // then inherit this one's fullscreen mode.
  for (size_t i = 0; i < fullscreen_choices.size(); i++)
    if (fullscreen_choices[i].window == raw(window)) {
      fullscreen_choices.erase(fullscreen_choices.begin() + (long)i);
      break;
    }
  ::SDL_DestroyWindow(raw(window));
}

bool SDL_ShowWindow(SDL_Window* window) {
  if (!window) return false;
  ::SDL_ShowWindow(raw(window));
  return true;
}

bool SDL_SetWindowTitle(SDL_Window* window, const char* title) {
  if (!window) return false;
  ::SDL_SetWindowTitle(raw(window), title ? title : "");
  return true;
}

const char* SDL_GetWindowTitle(SDL_Window* window) { return window ? ::SDL_GetWindowTitle(raw(window)) : ""; }

SDL_WindowFlags SDL_GetWindowFlags(SDL_Window* window) {
  if (!window) return 0;
  Uint32 theirs = ::SDL_GetWindowFlags(raw(window));
  SDL_WindowFlags ours = 0;
  // SDL2's desktop fullscreen value contains the plain fullscreen bit, so both kinds are reported
  // as fullscreen.
  for (const FLAG_PAIR& p : flag_pairs)
    if (theirs & p.theirs) ours |= p.ours;
  return ours;
}

bool SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
  if (!window) return false;
  ::SDL_GetWindowSize(raw(window), w, h);
  return true;
}

bool SDL_GetWindowSizeInPixels(SDL_Window* window, int* w, int* h) {
  if (!window) return false;
  ::SDL_GetWindowSizeInPixels(raw(window), w, h);
  return true;
}

// Sizes of zero or less are refused here, since SDL2's call returns nothing by which the caller
// could learn of it.
bool SDL_SetWindowSize(SDL_Window* window, int w, int h) {
  if (!window || w <= 0 || h <= 0) return false;
  ::SDL_SetWindowSize(raw(window), w, h);
  return true;
}

// The two axes are translated apart, so a window may be centred on one and placed on the other.
bool SDL_SetWindowPosition(SDL_Window* window, int x, int y) {
  if (!window) return false;
  if (x == SDL_WINDOWPOS_CENTERED) x = (int)SDL_WINDOWPOS_CENTERED_MASK;
  if (y == SDL_WINDOWPOS_CENTERED) y = (int)SDL_WINDOWPOS_CENTERED_MASK;
  ::SDL_SetWindowPosition(raw(window), x, y);
  return true;
}

bool SDL_GetWindowPosition(SDL_Window* window, int* x, int* y) {
  if (!window) return false;
  ::SDL_GetWindowPosition(raw(window), x, y);
  return true;
}

bool SDL_MinimizeWindow(SDL_Window* window) {
  if (!window) return false;
  ::SDL_MinimizeWindow(raw(window));
  return true;
}

namespace {
// SDL2 calls back with its own types; the caller's SDL3-style callback and
// data are kept for the translation. Only the launcher's window has one.
struct HIT_TEST {
  // One record serves the whole program: setting a test for a second window replaces the callback
  // and data of the first.
  SDL_HitTest callback;
  void* data;
} hit_test;

::SDL_HitTestResult SDLCALL translate_hit_test(::SDL_Window* window, const ::SDL_Point* area, void*) {
  // A null callback makes the whole window ordinary client area.
  if (!hit_test.callback || !area) return ::SDL_HITTEST_NORMAL;
  SDL_Point point{area->x, area->y};
  SDL_HitTestResult r = hit_test.callback(reinterpret_cast<SDL_Window*>(window), &point, hit_test.data);
  // Of the answers a callback may give, just the draggable one is carried over; the others, resize
  // borders among them, become normal.
  return r == SDL_HITTEST_DRAGGABLE ? ::SDL_HITTEST_DRAGGABLE : ::SDL_HITTEST_NORMAL;
}
}  // namespace

bool SDL_SetWindowHitTest(SDL_Window* window, SDL_HitTest callback, void* data) {
  if (!window) return false;
  // Stored before SDL2 is told, so the first call SDL2 makes already finds the new callback and
  // data. A null callback takes the test off again.
  hit_test = HIT_TEST{callback, data};
  return ::SDL_SetWindowHitTest(raw(window), callback ? translate_hit_test : nullptr, nullptr) == 0;
}

// Pixels per window unit, measured on the width: 1600 pixels across a window 800 wide give 2. A
// null window gives 0, and a width that is not positive gives 1, so a caller may still scale by
// it.
float SDL_GetWindowPixelDensity(SDL_Window* window) {
  if (!window) return 0;
  int w = 0, h = 0, pw = 0, ph = 0;
  ::SDL_GetWindowSize(raw(window), &w, &h);
  ::SDL_GetWindowSizeInPixels(raw(window), &pw, &ph);
  if (w <= 0 || pw <= 0) return 1;
  return (float)pw / (float)w;
}

// The same figure as the pixel density; a desktop scale that SDL2 does not express in the window's
// pixel size does not show here.
float SDL_GetWindowDisplayScale(SDL_Window* window) { return SDL_GetWindowPixelDensity(window); }

bool SDL_SetWindowIcon(SDL_Window* window, SDL_Surface* icon) {
  if (!window || !icon) return false;
  ::SDL_SetWindowIcon(raw(window), reinterpret_cast<::SDL_Surface*>(icon));
  return true;
}

// With closeio set, SDL2 closes src whether or not the load succeeds, so the caller must not use
// it again. The surface is released with SDL_DestroySurface.
SDL_Surface* SDL_LoadBMP_IO(SDL_IOStream* src, bool closeio) {
  return reinterpret_cast<SDL_Surface*>(::SDL_LoadBMP_RW(reinterpret_cast<SDL_RWops*>(src), closeio ? 1 : 0));
}

void SDL_DestroySurface(SDL_Surface* surface) { ::SDL_FreeSurface(reinterpret_cast<::SDL_Surface*>(surface)); }

// SDL3 numbers displays from 1; SDL2 counts them from 0.
SDL_DisplayID SDL_GetDisplayForWindow(SDL_Window* window) {
  // Id 0 means no display, which serves a null window and SDL2's -1 alike; index 0 becomes id 1.
  if (!window) return 0;
  int index = ::SDL_GetWindowDisplayIndex(raw(window));
  return index < 0 ? 0 : (SDL_DisplayID)index + 1;
}

bool SDL_GetDisplayUsableBounds(SDL_DisplayID display, SDL_Rect* rect) {
  // Id 0 must stop here, or it would reach SDL2 as index -1. The rectangle is written on success
  // alone.
  if (display == 0 || !rect) return false;
  ::SDL_Rect r;
  if (::SDL_GetDisplayUsableBounds((int)display - 1, &r) != 0) return false;
  *rect = {r.x, r.y, r.w, r.h};
  return true;
}

bool SDL_GetClosestFullscreenDisplayMode(SDL_DisplayID display, int w, int h, float refresh_rate,
                                         bool include_high_density_modes, SDL_DisplayMode* closest) {
  (void)include_high_density_modes;  // SDL2 lists no high-density modes apart
  if (display == 0 || !closest) return false;
  ::SDL_DisplayMode want{}, got{};
  // The pixel format stays zero, which SDL2 takes as the desktop's own format.
  want.w = w;
  want.h = h;
  // SDL2 counts whole hertz, so the fraction is cut: 59.94 asks for 59, and the closest mode SDL2
  // has is what comes back.
  want.refresh_rate = (int)refresh_rate;
  if (!::SDL_GetClosestDisplayMode((int)display - 1, &want, &got)) return false;
  *closest = {display, got.w, got.h, 1.0f, (float)got.refresh_rate};
  return true;
}

// Records the choice and changes nothing on screen; it takes effect at the next
// SDL_SetWindowFullscreen(window, true). A null mode chooses desktop fullscreen.
bool SDL_SetWindowFullscreenMode(SDL_Window* window, const SDL_DisplayMode* mode) {
  if (!window) return false;
  FULLSCREEN_CHOICE& c = choice_for(raw(window));
  c.exclusive = mode != nullptr;
  if (mode) {
    // Clears what an earlier choice left in the fields not set below.
    c.mode = {};
    c.mode.w = mode->w;
    c.mode.h = mode->h;
    c.mode.refresh_rate = (int)mode->refresh_rate;
  }
  return true;
}

// Leaving fullscreen keeps the recorded choice, so the next switch uses the same mode without its
// being set again.
bool SDL_SetWindowFullscreen(SDL_Window* window, bool fullscreen) {
  if (!window) return false;
  if (!fullscreen) return ::SDL_SetWindowFullscreen(raw(window), 0) == 0;
  FULLSCREEN_CHOICE& c = choice_for(raw(window));
  if (c.exclusive) {
    // The mode comes first because SDL2 uses the window's stored mode at the moment of the switch.
    // If it is refused, the window stays as it was.
    if (::SDL_SetWindowDisplayMode(raw(window), &c.mode) != 0) return false;
    return ::SDL_SetWindowFullscreen(raw(window), ::SDL_WINDOW_FULLSCREEN) == 0;
  }
  // Reached without an exclusive mode: the window covers the desktop at its present resolution.
  return ::SDL_SetWindowFullscreen(raw(window), ::SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

// SDL2 keeps text input as one state for the program, so the window is not used, here or in
// SDL_StopTextInput.
bool SDL_StartTextInput(SDL_Window*) {
  ::SDL_StartTextInput();
  return true;
}

bool SDL_StopTextInput(SDL_Window*) {
  ::SDL_StopTextInput();
  return true;
}

bool SDL_CaptureMouse(bool enabled) { return ::SDL_CaptureMouse(enabled ? SDL_TRUE : SDL_FALSE) == 0; }
bool SDL_HasClipboardText() { return ::SDL_HasClipboardText() == SDL_TRUE; }
// The text belongs to the caller, who releases it with SDL_free.
char* SDL_GetClipboardText() { return ::SDL_GetClipboardText(); }

bool SDL_ShowSimpleMessageBox(SDL_MessageBoxFlags flags, const char* title, const char* message,
                              SDL_Window* window) {
  return ::SDL_ShowSimpleMessageBox(flags, title, message, raw(window)) == 0;
}

// Blocks until the user answers. False means the box could not be shown, which differs from one
// closed without a choice.
bool SDL_ShowMessageBox(const SDL_MessageBoxData* messageboxdata, int* buttonid) {
  if (!messageboxdata || messageboxdata->numbuttons < 0) return false;
  // SDL2 reads this array during the call below, so it must live until that returns. The order is
  // kept, as it decides the placing.
  std::vector<::SDL_MessageBoxButtonData> buttons;
  for (int i = 0; i < messageboxdata->numbuttons; ++i) {
    const SDL_MessageBoxButtonData& b = messageboxdata->buttons[i];
    buttons.push_back({b.flags, b.buttonID, b.text});
  }
  // SDL3 places buttons left to right unless told otherwise; SDL2 must be told.
  ::SDL_MessageBoxData theirs{};
  theirs.flags = messageboxdata->flags | ::SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  theirs.window = raw(messageboxdata->window);
  theirs.title = messageboxdata->title;
  theirs.message = messageboxdata->message;
  theirs.numbuttons = messageboxdata->numbuttons;
  theirs.buttons = buttons.data();
  theirs.colorScheme = nullptr;
  // Stays -1 when the box is closed without a button being pressed.
  int chosen = -1;
  if (::SDL_ShowMessageBox(&theirs, &chosen) != 0) return false;
  // The caller may pass null when the choice does not matter.
  if (buttonid) *buttonid = chosen;
  return true;
}

// ---- OpenGL ES ----

void SDL_GL_ResetAttributes() { ::SDL_GL_ResetAttributes(); }

bool SDL_GL_SetAttribute(SDL_GLAttr attr, int value) {
  ::SDL_GLattr theirs = ::SDL_GL_DEPTH_SIZE;
  // The two enums are matched by name and not by number, so an attribute added to the SDL3 side
  // needs its own case here.
  switch (attr) {
    case SDL_GL_DEPTH_SIZE: theirs = ::SDL_GL_DEPTH_SIZE; break;
    case SDL_GL_MULTISAMPLEBUFFERS: theirs = ::SDL_GL_MULTISAMPLEBUFFERS; break;
    case SDL_GL_MULTISAMPLESAMPLES: theirs = ::SDL_GL_MULTISAMPLESAMPLES; break;
    case SDL_GL_CONTEXT_MAJOR_VERSION: theirs = ::SDL_GL_CONTEXT_MAJOR_VERSION; break;
    case SDL_GL_CONTEXT_MINOR_VERSION: theirs = ::SDL_GL_CONTEXT_MINOR_VERSION; break;
    case SDL_GL_CONTEXT_PROFILE_MASK: theirs = ::SDL_GL_CONTEXT_PROFILE_MASK; break;
  }
  return ::SDL_GL_SetAttribute(theirs, value) == 0;
}

SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
  if (!window) return nullptr;
  return reinterpret_cast<SDL_GLContext>(::SDL_GL_CreateContext(raw(window)));
}

// Null for both reaches SDL2 as null, which is how a thread lets go of its current context.
bool SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
  return ::SDL_GL_MakeCurrent(raw(window), reinterpret_cast<::SDL_GLContext>(context)) == 0;
}

bool SDL_GL_DestroyContext(SDL_GLContext context) {
  if (!context) return false;
  ::SDL_GL_DeleteContext(reinterpret_cast<::SDL_GLContext>(context));
  return true;
}

void* SDL_GL_GetProcAddress(const char* name) { return ::SDL_GL_GetProcAddress(name); }
bool SDL_GL_SetSwapInterval(int interval) { return ::SDL_GL_SetSwapInterval(interval) == 0; }

bool SDL_GL_SwapWindow(SDL_Window* window) {
  if (!window) return false;
  ::SDL_GL_SwapWindow(raw(window));
  return true;
}

// ---- Vulkan ----

const char* const* SDL_Vulkan_GetInstanceExtensions(uint32_t* count) {
  // Static because the returned array is this vector's storage: it holds until the next call, and
  // the caller must not free it.
  static std::vector<const char*> names;
  unsigned n = 0;
  // The first call asks for the count alone; the second, below, fills an array of that size.
  if (!::SDL_Vulkan_GetInstanceExtensions(nullptr, &n, nullptr)) {
    if (count) *count = 0;
    return nullptr;
  }
  names.assign(n, nullptr);
  // A failed second call leaves the array unreliable, so it is emptied and the result becomes null
  // with a count of 0.
  if (!::SDL_Vulkan_GetInstanceExtensions(nullptr, &n, names.data())) n = 0;
  names.resize(n);
  if (count) *count = n;
  return n ? names.data() : nullptr;
}

void* SDL_Vulkan_GetVkGetInstanceProcAddr() { return ::SDL_Vulkan_GetVkGetInstanceProcAddr(); }

bool SDL_Vulkan_CreateSurface(SDL_Window* window, void* instance, const void* allocator, uint64_t* surface) {
  (void)allocator;  // SDL2 always uses the default allocator
  if (!window || !instance || !surface) return false;
  // A local of Vulkan's own type: the handle is a pointer on 64-bit targets and may be an integer
  // elsewhere, so its bytes are copied into the caller's integer instead of being cast.
  VkSurfaceKHR made{};
  if (!::SDL_Vulkan_CreateSurface(raw(window), static_cast<VkInstance>(instance), &made)) return false;
  static_assert(sizeof made == sizeof *surface);
  std::memcpy(surface, &made, sizeof made);
  return true;
}

// ---- Gamepads ----

namespace {
::SDL_GameController* raw(SDL_Gamepad* g) { return reinterpret_cast<::SDL_GameController*>(g); }
// SDL3's pad ids start at 1, 0 meaning none; SDL2's instance ids start at 0.
SDL_JoystickID ours(SDL_JoystickID id) { return id + 1; }
::SDL_JoystickID theirs(SDL_JoystickID id) { return (::SDL_JoystickID)(id - 1); }
}  // namespace

// SDL2 opens a pad by its place in the device list, so the list is searched for the id: id 3 looks
// for instance 2. Id 0 is shut out because it would become -1, which SDL2 also answers for a
// failed lookup.
SDL_Gamepad* SDL_OpenGamepad(SDL_JoystickID id) {
  int n = ::SDL_NumJoysticks();
  for (int i = 0; i < n; i++)
    if (::SDL_IsGameController(i) && id != 0 && ::SDL_JoystickGetDeviceInstanceID(i) == theirs(id))
      return reinterpret_cast<SDL_Gamepad*>(::SDL_GameControllerOpen(i));
  ::SDL_SetError("There is no gamepad %u", (unsigned)id);
  return nullptr;
}

void SDL_CloseGamepad(SDL_Gamepad* gamepad) {
  if (gamepad) ::SDL_GameControllerClose(raw(gamepad));
}

// SDL2's -1 for a failed lookup becomes 0 when one is added, which is the value for no pad.
SDL_JoystickID SDL_GetGamepadID(SDL_Gamepad* gamepad) {
  if (!gamepad) return 0;
  return ours((SDL_JoystickID)::SDL_JoystickInstanceID(::SDL_GameControllerGetJoystick(raw(gamepad))));
}

// Returns a list ended by 0 that the caller releases with SDL_free. Joysticks without a gamepad
// mapping are left out, so count may be below the number of devices.
SDL_JoystickID* SDL_GetGamepads(int* count) {
  int n = ::SDL_NumJoysticks();
  // One slot more than there are devices, for the closing 0. With no devices, or an error from
  // SDL2, the list still has that one slot.
  auto* ids = static_cast<SDL_JoystickID*>(::SDL_malloc(sizeof(SDL_JoystickID) * (size_t)(n > 0 ? n + 1 : 1)));
  int k = 0;
  if (ids) {
    for (int i = 0; i < n; i++)
      if (::SDL_IsGameController(i)) ids[k++] = ours((SDL_JoystickID)::SDL_JoystickGetDeviceInstanceID(i));
    ids[k] = 0;
  }
  if (count) *count = k;
  return ids;
}

// SDL3's button and axis numbers equal SDL2's.
bool SDL_GetGamepadButton(SDL_Gamepad* gamepad, SDL_GamepadButton button) {
  return gamepad && ::SDL_GameControllerGetButton(raw(gamepad), (::SDL_GameControllerButton)button) != 0;
}

int16_t SDL_GetGamepadAxis(SDL_Gamepad* gamepad, SDL_GamepadAxis axis) {
  return gamepad ? ::SDL_GameControllerGetAxis(raw(gamepad), (::SDL_GameControllerAxis)axis) : 0;
}

namespace {
// Looked up afresh for each use, since indices shift when devices come and go while ids stay.
int device_index_of(SDL_JoystickID id) {
  int n = ::SDL_NumJoysticks();
  for (int i = 0; i < n; i++)
    if (id != 0 && ::SDL_JoystickGetDeviceInstanceID(i) == theirs(id)) return i;
  return -1;
}
}  // namespace

SDL_JoystickID SDL_AttachVirtualJoystick(const SDL_VirtualJoystickDesc* desc) {
  if (!desc) return 0;
  // The virtual pad gets no hats, hence the last 0; a failure comes back as a negative index.
  int index = ::SDL_JoystickAttachVirtual(::SDL_JOYSTICK_TYPE_GAMECONTROLLER, desc->naxes, desc->nbuttons, 0);
  if (index < 0) return 0;
  return ours((SDL_JoystickID)::SDL_JoystickGetDeviceInstanceID(index));
}

// An id that is gone, or 0, gives index -1 and so false, without a call to SDL2.
bool SDL_DetachVirtualJoystick(SDL_JoystickID id) {
  int index = device_index_of(id);
  return index >= 0 && ::SDL_JoystickDetachVirtual(index) == 0;
}

// SDL3 numbers a virtual pad's buttons and axes as its gamepad buttons and
// axes; SDL2's default mapping for a virtual game controller does the same,
// but reads a trigger (0..32767) from the whole range of its axis.
bool SDL_SetGamepadVirtualAxis(SDL_Gamepad* gamepad, SDL_GamepadAxis axis, int16_t value) {
  int v = value;
  if (axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER || axis == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER) {
    // Stretches 0..32767 over -32768..32767: 0 gives -32768, 16384 gives 1 and 32767 gives 32767.
    // Negative input counts as a released trigger. Stick axes skip this and pass unchanged.
    v = (int)std::ceil((double)(v < 0 ? 0 : v) * 65535.0 / 32767.0) - 32768;
    // Keeps the result within what the cast to Sint16 below can hold.
    if (v > 32767) v = 32767;
  }
  return gamepad &&
         ::SDL_JoystickSetVirtualAxis(::SDL_GameControllerGetJoystick(raw(gamepad)), (int)axis, (Sint16)v) == 0;
}

bool SDL_SetGamepadVirtualButton(SDL_Gamepad* gamepad, SDL_GamepadButton button, bool down) {
  return gamepad &&
         ::SDL_JoystickSetVirtualButton(::SDL_GameControllerGetJoystick(raw(gamepad)), (int)button, down ? 1 : 0) == 0;
}

// ---- Events ----

bool SDL_PollEvent(SDL_Event* event) {
  // Holds the text a text event points to, so the pointer stays valid until a later poll brings
  // new text; a caller who keeps the text must copy it. The extra byte leaves room for a closing
  // NUL.
  static char text[SDL_TEXTINPUTEVENT_TEXT_SIZE + 1];
  ::SDL_Event e;
  // False means the queue is empty. An event without a translation gives true with type
  // SDL_EVENT_NONE, so a loop that polls until false does not stop early at one.
  if (!::SDL_PollEvent(&e)) return false;
  if (!event) return true;
  *event = SDL_Event{};
  event->type = SDL_EVENT_NONE;
  switch (e.type) {
    case ::SDL_QUIT: event->type = SDL_EVENT_QUIT; break;
    case ::SDL_WINDOWEVENT:
      switch (e.window.event) {
        case ::SDL_WINDOWEVENT_SIZE_CHANGED: {
          // SDL2 reports the size in window units; SDL3's event carries pixels.
          ::SDL_Window* w = ::SDL_GetWindowFromID(e.window.windowID);
          // Remains 0 by 0 when the window of the event is already gone.
          int pw = 0, ph = 0;
          if (w) ::SDL_GetWindowSizeInPixels(w, &pw, &ph);
          event->type = SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED;
          event->window.data1 = pw;
          event->window.data2 = ph;
          break;
        }
        // A request and no more: the window stays open until the program destroys it.
        case ::SDL_WINDOWEVENT_CLOSE: event->type = SDL_EVENT_WINDOW_CLOSE_REQUESTED; break;
        case ::SDL_WINDOWEVENT_FOCUS_LOST: event->type = SDL_EVENT_WINDOW_FOCUS_LOST; break;
        case ::SDL_WINDOWEVENT_LEAVE: event->type = SDL_EVENT_WINDOW_MOUSE_LEAVE; break;
        // A move to another display is where SDL2 may change the scale.
        case ::SDL_WINDOWEVENT_DISPLAY_CHANGED: event->type = SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED; break;
        default: break;
      }
      break;
    case ::SDL_KEYDOWN:
    case ::SDL_KEYUP:
      event->type = e.type == ::SDL_KEYDOWN ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
      event->key.key = (SDL_Keycode)e.key.keysym.sym;
      // Key codes, scancodes and modifiers pass as plain numbers, so the SDL3-side constants must
      // have SDL2's values.
      event->key.scancode = (SDL_Scancode)e.key.keysym.scancode;
      event->key.mod = (SDL_Keymod)e.key.keysym.mod;
      event->key.down = e.key.state == SDL_PRESSED;
      event->key.repeat = e.key.repeat != 0;
      break;
    case ::SDL_TEXTINPUT:
      std::memcpy(text, e.text.text, sizeof e.text.text);
      text[sizeof e.text.text] = 0;
      event->type = SDL_EVENT_TEXT_INPUT;
      event->text.text = text;
      break;
    case ::SDL_MOUSEBUTTONDOWN:
    case ::SDL_MOUSEBUTTONUP:
      event->type = e.type == ::SDL_MOUSEBUTTONDOWN ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
      event->button.button = e.button.button;
      event->button.x = (float)e.button.x;
      event->button.y = (float)e.button.y;
      break;
    case ::SDL_MOUSEMOTION:
      event->type = SDL_EVENT_MOUSE_MOTION;
      event->motion.x = (float)e.motion.x;
      event->motion.y = (float)e.motion.y;
      break;
    case ::SDL_MOUSEWHEEL:
      event->type = SDL_EVENT_MOUSE_WHEEL;
      // The fractional amount, so the small steps of a touchpad or fine wheel are not rounded to
      // 0.
      event->wheel.y = e.wheel.preciseY;
      event->wheel.direction = e.wheel.direction == ::SDL_MOUSEWHEEL_FLIPPED ? SDL_MOUSEWHEEL_FLIPPED
                                                                             : SDL_MOUSEWHEEL_NORMAL;
      event->wheel.mouse_x = (float)e.wheel.mouseX;
      event->wheel.mouse_y = (float)e.wheel.mouseY;
      break;
    case ::SDL_CONTROLLERDEVICEADDED:
      // SDL2 names the added pad by device index, SDL3 by its id.
      event->type = SDL_EVENT_GAMEPAD_ADDED;
      // A device index is good for this moment only, so it is turned into the lasting id at once.
      // If the pad is already gone, SDL2's -1 becomes 0, meaning none.
      event->gdevice.which = ours((SDL_JoystickID)::SDL_JoystickGetDeviceInstanceID(e.cdevice.which));
      break;
    case ::SDL_CONTROLLERDEVICEREMOVED:
      event->type = SDL_EVENT_GAMEPAD_REMOVED;
      // Here SDL2 gives the instance id itself, so adding one is enough; the device is no longer
      // in the list to be looked up.
      event->gdevice.which = ours((SDL_JoystickID)e.cdevice.which);
      break;
    default: break;
  }
  return true;
}


}  // namespace sdl3

// ---- Audio ----

namespace sdl3 {

// One sound on its way to the device: raw bytes wait in queue, the converter takes them piece by
// piece, and mix_stream scales and adds the result. The lock covers the fields below it, as the
// program's threads and the audio thread both use them.
struct SDL_AudioStream {
  // Recursive: SDL3's stream lock may be taken again by the same thread,
  // and the get-callback runs under it and puts.
  std::recursive_mutex lock;
  SDL_AudioLayout src{SDL_AUDIO_F32LE, 2, 48000};
  SDL_AudioLayout dst{SDL_AUDIO_F32LE, 2, 48000};
  // Converts from src to dst as the device pulls; null when SDL2 refused.
  ::SDL_AudioStream* convert = nullptr;
  // What was put, in src's format, from head on: converted only when pulled.
  std::vector<uint8_t> queue;
  // Not beyond queue.size(); bytes before it are used up and are removed at the next put.
  size_t head = 0;
  // Applied while mixing, so a change also affects sound that is queued already.
  float gain = 1.0f;
  SDL_AudioStreamCallback callback = nullptr;
  void* userdata = nullptr;
  // One device period of converted samples; sized when bound.
  std::vector<float> scratch;
};

namespace {

// The one format the mixer works in: frames of two 4-byte floats, 8 bytes each. A period of 1024
// frames is 8192 bytes, about 21 ms at 48000 frames a second.
constexpr int device_rate = 48000;
constexpr int device_channels = 2;
constexpr int device_frames = 1024;
constexpr int device_frame_bytes = device_channels * 4;
// Both the room reserved for the device's list and the limit that SDL_BindAudioStream checks. The
// two must agree, or a push could move the list.
constexpr size_t max_bound_streams = 32;

struct AUDIO_DEVICE {
  ::SDL_AudioDeviceID id = 0;
  // Filled before the device starts, or under SDL's device lock, which the
  // callback runs under; the reserve keeps the callback from seeing a move.
  std::vector<SDL_AudioStream*> streams;
};

// Not destroyed at exit, so the audio thread can still reach it while other statics are being torn
// down.
AUDIO_DEVICE& audio_device() {
  static AUDIO_DEVICE* device = new AUDIO_DEVICE();
  return *device;
}

// Bytes of one sample for each channel: 16-bit stereo gives 16 / 8 * 2 = 4. Not zero for a layout
// that valid_layout accepts, which the divisions by it rely on.
int frame_bytes(const SDL_AudioLayout& layout) { return SDL_AUDIO_BITSIZE(layout.format) / 8 * layout.channels; }

// Bounds what reaches the arithmetic and the casts: up to 8 channels fit a Uint8, and a positive
// rate and a sample size in whole bytes keep frame_bytes above zero.
bool valid_layout(const SDL_AudioLayout& layout) {
  return layout.channels >= 1 && layout.channels <= 8 && layout.freq > 0 && layout.freq <= 768000 &&
         (SDL_AUDIO_BITSIZE(layout.format) == 8 || SDL_AUDIO_BITSIZE(layout.format) == 16 ||
          SDL_AUDIO_BITSIZE(layout.format) == 32);
}

// Also discards what the old converter still held. It leaves convert null on failure, which
// callers must test. The stream's lock must be held, unless no one else has the stream yet.
void remake_converter(SDL_AudioStream* s) {
  if (s->convert) ::SDL_FreeAudioStream(s->convert);
  s->convert = ::SDL_NewAudioStream((::SDL_AudioFormat)s->src.format, (Uint8)s->src.channels, s->src.freq,
                                    (::SDL_AudioFormat)s->dst.format, (Uint8)s->dst.channels, s->dst.freq);
}

size_t queued_bytes(const SDL_AudioStream* s) { return s->queue.size() - s->head; }

// Converts queued source bytes until len bytes are ready or the queue is
// empty; the bytes ready.
int feed_converter(SDL_AudioStream* s, int len) {
  // At most 4096 source frames are converted at a time, so a long queued sound is not converted in
  // one go on the audio thread. Puts are whole frames, so each piece is too.
  int step = 4096 * frame_bytes(s->src);
  int ready;
  while ((ready = ::SDL_AudioStreamAvailable(s->convert)) < len && queued_bytes(s) > 0) {
    size_t piece = std::min(queued_bytes(s), (size_t)step);
    if (::SDL_AudioStreamPut(s->convert, s->queue.data() + s->head, (int)piece) != 0) {
      // Drops the rest of the queue on failure, or each later pull would try the same refused
      // bytes again.
      s->head = s->queue.size();
      break;
    }
    s->head += piece;
  }
  return ready;
}

// Adds one device period of the stream to out, converting only what it takes.
void mix_stream(SDL_AudioStream* s, float* out, int len) {
  std::lock_guard<std::recursive_mutex> guard(s->lock);
  // A stream whose converter could not be made stays silent; its queue is left alone.
  if (!s->convert) return;
  int ready = feed_converter(s, len);
  // Asked again while it adds data and the period is still short, so a
  // sound shorter than a period loops without a gap.
  for (int round = 0; round < 16 && ready < len && s->callback; round++) {
    // What the missing output frames take of the source, in source bytes.
    int64_t frames = (int64_t)(len - ready) / device_frame_bytes;
    // Rounded up, so the callback is not asked for too little. For 1024 missing frames and a 44100
    // source, 940.8 becomes 941 frames, or 3764 bytes in 16-bit stereo.
    int64_t source_frames = (frames * s->src.freq + device_rate - 1) / device_rate;
    int64_t total = source_frames * frame_bytes(s->src);
    int64_t additional = total - (int64_t)queued_bytes(s);
    // What is queued already covers the gap, so the callback is not needed.
    if (additional <= 0) break;
    size_t before = queued_bytes(s);
    // Runs under the stream's lock, on the thread that mixes. It is expected to add sound with
    // SDL_PutAudioStreamData, which takes the same lock again.
    s->callback(s->userdata, s, (int)additional, (int)total);
    // A callback that added nothing has no more sound; asking again would just use up the rounds.
    if (queued_bytes(s) <= before) break;
    ready = feed_converter(s, len);
  }
  // The resampler keeps a tail back until told the sound has ended.
  if (ready < len && queued_bytes(s) == 0) ::SDL_AudioStreamFlush(s->convert);
  // Scratch is empty until the stream is bound and then holds 16384 bytes; a longer request must
  // not write past it.
  if (s->scratch.size() * 4 < (size_t)len) return;
  // May be less than len, which leaves the rest of out as it was, or -1 on error, for which the
  // loop below runs no times.
  int got = ::SDL_AudioStreamGet(s->convert, s->scratch.data(), len);
  float gain = s->gain;
  // Adds to what other streams put there, without clamping, so loud sounds together may pass 1.0.
  for (int i = 0; i < got / 4; ++i) out[i] += s->scratch[i] * gain;
}

void SDLCALL device_callback(void*, Uint8* stream, int len) {
  // Silence comes first, because mix_stream adds to the buffer and SDL2 does not promise it
  // cleared.
  std::memset(stream, 0, (size_t)len);
  for (SDL_AudioStream* s : audio_device().streams) mix_stream(s, reinterpret_cast<float*>(stream), len);
}

}  // namespace

bool SDL_InitSubSystem(SDL_InitFlags flags) { return ::SDL_InitSubSystem(flags) == 0; }

// Opens the default playback device, once: a second call, or another device id, gives 0. The
// layout asked for is not used, as the mixer has one fixed format.
SDL_AudioDeviceID SDL_OpenAudioDevice(SDL_AudioDeviceID devid, const SDL_AudioLayout*) {
  AUDIO_DEVICE& device = audio_device();
  if (devid != SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK || device.id != 0) return 0;
  ::SDL_AudioSpec want{};
  want.freq = device_rate;
  want.format = AUDIO_F32LSB;
  want.channels = device_channels;
  want.samples = device_frames;
  want.callback = device_callback;
  ::SDL_AudioSpec have{};
  // The last 0 allows no changes to the format, so SDL2 converts for the hardware and the callback
  // can count on float stereo at 48000.
  device.id = ::SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device.id == 0) return 0;
  // Done while the device is still paused, as SDL2 opens it, so the callback cannot be reading the
  // list as it is allocated.
  device.streams.reserve(max_bound_streams);
  ::SDL_PauseAudioDevice(device.id, 0);
  return device.id;
}

// Answers from the constants, since the opened format cannot differ from them. Either output
// pointer may be null.
bool SDL_GetAudioDeviceFormat(SDL_AudioDeviceID devid, SDL_AudioLayout* layout, int* sample_frames) {
  if (devid == 0 || devid != audio_device().id) return false;
  if (layout) *layout = SDL_AudioLayout{SDL_AUDIO_F32LE, device_channels, device_rate};
  if (sample_frames) *sample_frames = device_frames;
  return true;
}

// The stream starts unbound and makes no sound until SDL_BindAudioStream. Null comes back for a
// layout outside valid_layout's limits or a conversion SDL2 refuses.
SDL_AudioStream* SDL_CreateAudioStream(const SDL_AudioLayout* src_layout, const SDL_AudioLayout* dst_layout) {
  if (!src_layout || !dst_layout || !valid_layout(*src_layout) || !valid_layout(*dst_layout)) return nullptr;
  auto* s = new SDL_AudioStream();
  s->src = *src_layout;
  s->dst = *dst_layout;
  remake_converter(s);
  if (!s->convert) {
    delete s;
    return nullptr;
  }
  return s;
}

bool SDL_SetAudioStreamGetCallback(SDL_AudioStream* stream, SDL_AudioStreamCallback callback, void* userdata) {
  if (!stream) return false;
  // Under the lock the callback and its userdata change together, so the mixer cannot pair a new
  // function with old data.
  std::lock_guard<std::recursive_mutex> guard(stream->lock);
  stream->callback = callback;
  stream->userdata = userdata;
  return true;
}

// Runs one mixing step on the calling thread and overwrites out with it. It takes sound from the
// same streams as the device, so what is mixed here is not heard there. The size must be whole
// frames of 8 bytes.
bool mix_audio_device_period(float* out, int bytes) {
  AUDIO_DEVICE& device = audio_device();
  if (device.id == 0 || !out || bytes <= 0 || bytes % device_frame_bytes != 0) return false;
  ::SDL_LockAudioDevice(device.id);
  device_callback(nullptr, reinterpret_cast<Uint8*>(out), bytes);
  ::SDL_UnlockAudioDevice(device.id);
  return true;
}

bool SDL_BindAudioStream(SDL_AudioDeviceID devid, SDL_AudioStream* stream) {
  AUDIO_DEVICE& device = audio_device();
  if (!stream || devid == 0 || devid != device.id || device.streams.size() >= max_bound_streams) return false;
  {
    // This lock is given back before the device lock is taken below. The callback takes them in
    // the other order, device first, so holding this one meanwhile could leave both threads
    // waiting for each other.
    std::lock_guard<std::recursive_mutex> guard(stream->lock);
    // The device side is the device's fixed format.
    SDL_AudioLayout device_layout{SDL_AUDIO_F32LE, device_channels, device_rate};
    if (std::memcmp(&stream->dst, &device_layout, sizeof device_layout) != 0) {
      stream->dst = device_layout;
      // Changing the output side throws away queued sound, so a stream made with another output
      // format should be filled after binding.
      stream->queue.clear();
      stream->head = 0;
      remake_converter(stream);
    }
    // Makes 1024 * 2 * 2 = 4096 floats, 16384 bytes, so the audio thread need not allocate.
    // Scratch being filled is also how SDL_SetAudioStreamFormat knows a bound stream.
    stream->scratch.assign((size_t)device_frames * device_channels * 2, 0.0f);
  }
  ::SDL_LockAudioDevice(device.id);
  // Under the device lock the callback is not walking the list, and the reserve made at opening
  // means this push does not move it.
  device.streams.push_back(stream);
  ::SDL_UnlockAudioDevice(device.id);
  return true;
}

// Holds off the mixer as well, so the audio thread waits while it is held. Each lock needs its own
// unlock from the same thread.
bool SDL_LockAudioStream(SDL_AudioStream* stream) {
  if (!stream) return false;
  stream->lock.lock();
  return true;
}

bool SDL_UnlockAudioStream(SDL_AudioStream* stream) {
  if (!stream) return false;
  stream->lock.unlock();
  return true;
}

bool SDL_ClearAudioStream(SDL_AudioStream* stream) {
  if (!stream) return false;
  std::lock_guard<std::recursive_mutex> guard(stream->lock);
  stream->queue.clear();
  stream->head = 0;
  // The converter may hold sound already taken from the queue, which would still be heard if just
  // the queue were emptied.
  if (stream->convert) ::SDL_AudioStreamClear(stream->convert);
  return true;
}

// A null layout keeps that side as it is. Both sides are checked before anything changes, so a
// refused call leaves the stream untouched.
bool SDL_SetAudioStreamFormat(SDL_AudioStream* stream, const SDL_AudioLayout* src_layout,
                              const SDL_AudioLayout* dst_layout) {
  if (!stream) return false;
  std::lock_guard<std::recursive_mutex> guard(stream->lock);
  SDL_AudioLayout src = src_layout ? *src_layout : stream->src;
  SDL_AudioLayout dst = dst_layout ? *dst_layout : stream->dst;
  if (!valid_layout(src) || !valid_layout(dst)) return false;
  // An unchanged format returns early, so the queued sound is kept and the converter is not
  // rebuilt.
  if (std::memcmp(&src, &stream->src, sizeof src) == 0 && std::memcmp(&dst, &stream->dst, sizeof dst) == 0)
    return stream->convert != nullptr;
  bool bound = !stream->scratch.empty();
  if (!bound) stream->dst = dst;  // a bound stream stays at the device's format
  stream->src = src;
  // Bytes queued in the old format would be misread in the new one.
  stream->queue.clear();
  stream->head = 0;
  remake_converter(stream);
  return stream->convert != nullptr;
}

bool SDL_SetAudioStreamGain(SDL_AudioStream* stream, float gain) {
  // Written as a negated test so that NaN is refused along with negative gains. Values above 1 are
  // allowed and amplify.
  if (!stream || !(gain >= 0.0f)) return false;
  std::lock_guard<std::recursive_mutex> guard(stream->lock);
  stream->gain = gain;
  return true;
}

float SDL_GetAudioStreamGain(SDL_AudioStream* stream) {
  // No stream can have a negative gain, so -1 is free to mean an error.
  if (!stream) return -1.0f;
  std::lock_guard<std::recursive_mutex> guard(stream->lock);
  return stream->gain;
}

// Copies the bytes, so the caller may reuse buf at once. Conversion waits until the mixer pulls,
// and the get-callback may call this from within a pull.
bool SDL_PutAudioStreamData(SDL_AudioStream* stream, const void* buf, int len) {
  if (!stream || !buf || len < 0) return false;
  std::lock_guard<std::recursive_mutex> guard(stream->lock);
  // Part of a frame would shift the channels of everything queued after it, so nothing is taken.
  if (len % frame_bytes(stream->src) != 0) return false;
  // Drop what was pulled before growing, so a re-queued loop reuses room.
  if (stream->head == stream->queue.size()) {
    stream->queue.clear();
  } else if (stream->head > 0) {
    // Moves the bytes not yet pulled to the front, so the queue does not grow with sound already
    // played.
    stream->queue.erase(stream->queue.begin(), stream->queue.begin() + (ptrdiff_t)stream->head);
  }
  stream->head = 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(buf);
  stream->queue.insert(stream->queue.end(), bytes, bytes + len);
  return true;
}

// Counts source bytes not yet given to the converter, in the source format, and caps them at what
// an int holds.
int SDL_GetAudioStreamQueued(SDL_AudioStream* stream) {
  if (!stream) return -1;
  std::lock_guard<std::recursive_mutex> guard(stream->lock);
  return (int)std::min(queued_bytes(stream), (size_t)INT32_MAX);
}

// Counts converted bytes ready to be pulled, in the output format; those still queued are in
// SDL_GetAudioStreamQueued.
int SDL_GetAudioStreamAvailable(SDL_AudioStream* stream) {
  if (!stream) return -1;
  std::lock_guard<std::recursive_mutex> guard(stream->lock);
  return stream->convert ? ::SDL_AudioStreamAvailable(stream->convert) : 0;
}

// The bytes are not copied, so mem must outlive the stream. SDL2 takes the size as an int, hence
// the upper limit.
SDL_IOStream* SDL_IOFromConstMem(const void* mem, size_t size) {
  if (!mem || size > (size_t)INT32_MAX) return nullptr;
  return reinterpret_cast<SDL_IOStream*>(::SDL_RWFromConstMem(mem, (int)size));
}

bool SDL_CloseIO(SDL_IOStream* stream) {
  return stream && SDL_RWclose(reinterpret_cast<SDL_RWops*>(stream)) == 0;
}

namespace {

// Built from single bytes, so it works at any alignment and byte order: D0 07 00 00 reads as 2000.
uint32_t read_le32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
uint16_t read_le16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

// True when all n bytes were read; a short read counts as a failure. Moves the stream's position,
// which walk_wav puts back at its end.
bool read_at(SDL_RWops* rw, Sint64 at, void* out, size_t n) {
  return SDL_RWseek(rw, at, RW_SEEK_SET) == at && SDL_RWread(rw, out, 1, n) == n;
}

// What a WAV's chunk heads say, walked as SDL walks them.
struct WAV_HEADS {
  bool readable = false;  // a fmt chunk, then a data chunk
  uint8_t fmt[40] = {};   // the start of the fmt chunk
  // The chunk's length within the stream, which may be more or less than the 40 bytes kept above.
  Sint64 fmt_length = 0;
  Sint64 data_length = 0;  // the data chunk's bytes within the stream
  // The length field of a chunk that runs past the stream's end (-1: none),
  // and the length it has within the stream.
  Sint64 long_field = -1;
  // Set together with long_field and meaningless while that is -1.
  uint32_t long_length = 0;
};

// Reads chunk heads from the current position, stops at the first data chunk or one that runs past
// the end, and restores the position. A stream that cannot tell its size or position gives the
// empty result.
WAV_HEADS walk_wav(SDL_RWops* rw) {
  WAV_HEADS w;
  const Sint64 start = SDL_RWtell(rw), size = SDL_RWsize(rw);
  if (start < 0 || size < 0) return w;
  uint8_t head[12];
  Sint64 at = -1;
  if (read_at(rw, start, head, 12) && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
    at = start + 12;
  else if (read_at(rw, start, head, 4) && std::memcmp(head, "WAVE", 4) == 0)
    at = 4;  // SDL reads a bare form's chunks from the stream's start
  bool fmt = false;
  // SDL gives up after 10000 chunks.
  for (int count = 0; at >= 0 && count < 10000 && at + 8 <= size; count++) {
    uint8_t chunk[8];
    if (!read_at(rw, at, chunk, 8)) break;
    const Sint64 body = at + 8;
    Sint64 length = read_le32(chunk + 4);
    // In a stream of 1000 bytes, a chunk at 36 claiming 5000 has its body at 44, so its length
    // becomes 956 and long_field 40.
    const bool too_long = length > size - body;
    if (too_long) {
      length = size - body;
      w.long_field = at + 4;
      w.long_length = (uint32_t)length;
    }
    // The first fmt chunk counts; later ones are stepped over like unknown chunks.
    if (!fmt && std::memcmp(chunk, "fmt ", 4) == 0) {
      fmt = true;
      w.fmt_length = length;
      if (!read_at(rw, body, w.fmt, (size_t)std::min<Sint64>(length, sizeof w.fmt))) break;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // A data chunk that comes before a fmt chunk leaves the file marked unreadable, and the walk
      // ends there as well.
      w.readable = fmt;
      w.data_length = length;
      break;
    }
    if (too_long) break;
    // Chunks start at even distances, so an odd length is followed by one padding byte: 5 bytes of
    // body take 6.
    at = body + length + (length & 1);
  }
  SDL_RWseek(rw, start, RW_SEEK_SET);
  return w;
}

// A stream over another in which one 32-bit length field reads as a smaller
// value; the other stream is closed with it when asked.
struct SHORTENED {
  SDL_RWops* inner;
  // Offset of the length field in the inner stream, and below it the bytes to show there, lowest
  // first.
  Sint64 field;
  uint8_t value[4];
  bool close_inner;
};

// The view's state travels in the stream's free data pointer, set in SDL_LoadWAV_IO and deleted in
// shortened_close.
SHORTENED* shortened(SDL_RWops* rw) { return static_cast<SHORTENED*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL shortened_size(SDL_RWops* rw) { return SDL_RWsize(shortened(rw)->inner); }

Sint64 SDLCALL shortened_seek(SDL_RWops* rw, Sint64 offset, int whence) {
  return SDL_RWseek(shortened(rw)->inner, offset, whence);
}

// Reads from the inner stream, then overwrites whichever of the four field bytes fell into the
// range read. With the field at 40, a read of 8 bytes from 36 has out[4] to out[7] replaced; a
// read that ends inside the field gets just its part.
size_t SDLCALL shortened_read(SDL_RWops* rw, void* out, size_t size, size_t count) {
  SHORTENED* s = shortened(rw);
  const Sint64 from = SDL_RWtell(s->inner);
  const size_t got = SDL_RWread(s->inner, out, size, count);
  const Sint64 to = SDL_RWtell(s->inner);
  for (Sint64 i = 0; i < 4; i++)
    if (from >= 0 && s->field + i >= from && s->field + i < to) static_cast<uint8_t*>(out)[s->field + i - from] = s->value[i];
  return got;
}

// The view is for reading; 0 tells SDL that nothing was written.
size_t SDLCALL shortened_write(SDL_RWops*, const void*, size_t, size_t) { return 0; }

int SDLCALL shortened_close(SDL_RWops* rw) {
  SHORTENED* s = shortened(rw);
  // The inner stream goes first, while s still says whether to close it; then the state and the
  // view itself are freed.
  int result = s->close_inner ? SDL_RWclose(s->inner) : 0;
  delete s;
  SDL_FreeRW(rw);
  return result;
}

}  // namespace

// Decodes a whole WAV into a buffer that the caller releases with SDL_free. The outputs are
// written on success alone. With closeio set, src is closed on failure too.
bool SDL_LoadWAV_IO(SDL_IOStream* src, bool closeio, SDL_AudioLayout* layout, uint8_t** audio_buf,
                    uint32_t* audio_len) {
  auto* rw = reinterpret_cast<SDL_RWops*>(src);
  if (!rw || !layout || !audio_buf || !audio_len) {
    if (rw && closeio) SDL_RWclose(rw);
    return false;
  }
  // SDL allocates a chunk's claimed length before reading it: a chunk that
  // claims more than the stream holds is shown to SDL at the length it has.
  const WAV_HEADS w = walk_wav(rw);
  bool own = closeio;
  if (w.long_field >= 0) {
    SDL_RWops* view = SDL_AllocRW();
    if (!view) {
      if (closeio) SDL_RWclose(rw);
      return false;
    }
    auto* s = new SHORTENED{rw, w.long_field, {}, closeio};
    // Lowest byte first, as the file stores it: 956 becomes BC 03 00 00.
    for (int i = 0; i < 4; i++) s->value[i] = (uint8_t)(w.long_length >> (8 * i));
    view->size = shortened_size;
    view->seek = shortened_seek;
    view->read = shortened_read;
    view->write = shortened_write;
    view->close = shortened_close;
    view->type = SDL_RWOPS_UNKNOWN;
    // From here the view owns s, and closing the view deletes it.
    view->hidden.unknown.data1 = s;
    rw = view;
    own = true;  // the view is always closed; it closes src only when asked
  }
  ::SDL_AudioSpec got{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!::SDL_LoadWAV_RW(rw, own ? 1 : 0, &got, &buffer, &length)) return false;
  *layout = SDL_AudioLayout{got.format, got.channels, got.freq};
  *audio_buf = buffer;
  *audio_len = length;
  return true;
}

// Gives an upper limit for the decoded size from the chunk heads alone, so a caller can judge a
// file before SDL allocates for it. It leaves the position where it was, so the same stream can be
// loaded next. Returns -1 when there is nothing to decode.
int64_t wav_decoded_bound(SDL_IOStream* src) {
  auto* rw = reinterpret_cast<SDL_RWops*>(src);
  if (!rw) return -1;
  const WAV_HEADS w = walk_wav(rw);
  // Fewer than 14 bytes cannot hold the fields common to the fmt forms. The bit depth lies just
  // after them, so it is read when there are 16.
  if (!w.readable || w.fmt_length < 14) return -1;
  uint16_t tag = read_le16(w.fmt);
  const uint16_t bits = w.fmt_length >= 16 ? read_le16(w.fmt + 14) : 0;
  if (tag == 0xFFFE && w.fmt_length >= 40) tag = read_le16(w.fmt + 24);  // the extensible form's own tag
  const int64_t n = w.data_length;
  // What SDL makes of n bytes, within the checks it makes first.
  switch (tag) {
    // With 3000 bytes of 24-bit data there are 1000 samples, which become 4000 bytes; other depths
    // keep their size.
    case 1: return bits == 24 ? n / 3 * 4 : n;  // 24-bit samples widen to 32
    case 3: return n;
    case 6:
    case 7: return 2 * n;  // A-law and mu-law bytes to 16-bit samples
    // Each byte holds two samples of 2 bytes once decoded, so 1000 bytes give a limit of 4064.
    default: return 4 * n + 64;  // ADPCM's 4-bit samples to 16-bit; SDL refuses other codings
  }
}

}  // namespace sdl3
