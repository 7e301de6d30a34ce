// The program's one door to SDL. SDL3 is what the program is written
// against; Debian 12 packages SDL2, so this layer offers the SDL3-style
// operations the program uses, under their SDL3 names in namespace sdl3,
// and implements them on SDL2. Nothing outside sdl_layer.cpp includes SDL.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sdl3 {

using SDL_InitFlags = uint32_t;
// Same bits as SDL2 and SDL3 use.
constexpr SDL_InitFlags SDL_INIT_AUDIO = 0x00000010u;
constexpr SDL_InitFlags SDL_INIT_VIDEO = 0x00000020u;
constexpr SDL_InitFlags SDL_INIT_GAMEPAD = 0x00002000u;

// Remembered for the window class and the audio client name.
bool SDL_SetAppMetadata(const char* name, const char* version, const char* identifier);
// Unlike SDL2, never settles on the offscreen or dummy video driver unless
// SDL_VIDEODRIVER asks for it: a missing display is a failure.
bool SDL_Init(SDL_InitFlags flags);
void SDL_Quit();
const char* SDL_GetError();
uint64_t SDL_GetTicksNS();
// Milliseconds since SDL started.
uint64_t SDL_GetTicks();
// The executable's folder with its trailing "/", or null; owned by the layer.
const char* SDL_GetBasePath();
void SDL_Delay(uint32_t ms);
void SDL_free(void* memory);

// ---- Windows ----

struct SDL_Window;   // opaque
struct SDL_Surface;  // opaque
using SDL_DisplayID = uint32_t;  // 0 for none
using SDL_WindowFlags = uint64_t;
// SDL3's bits.
constexpr SDL_WindowFlags SDL_WINDOW_FULLSCREEN = 0x1ull;
constexpr SDL_WindowFlags SDL_WINDOW_OPENGL = 0x2ull;
constexpr SDL_WindowFlags SDL_WINDOW_HIDDEN = 0x8ull;
constexpr SDL_WindowFlags SDL_WINDOW_BORDERLESS = 0x10ull;
constexpr SDL_WindowFlags SDL_WINDOW_RESIZABLE = 0x20ull;
constexpr SDL_WindowFlags SDL_WINDOW_MINIMIZED = 0x40ull;
constexpr SDL_WindowFlags SDL_WINDOW_INPUT_FOCUS = 0x200ull;
constexpr SDL_WindowFlags SDL_WINDOW_HIGH_PIXEL_DENSITY = 0x2000ull;
constexpr SDL_WindowFlags SDL_WINDOW_VULKAN = 0x10000000ull;
constexpr int SDL_WINDOWPOS_CENTERED = 0x2FFF0000;

struct SDL_Rect {
  int x, y, w, h;
};
struct SDL_DisplayMode {
  SDL_DisplayID displayID;
  int w, h;
  float pixel_density;
  float refresh_rate;
};

SDL_Window* SDL_CreateWindow(const char* title, int w, int h, SDL_WindowFlags flags);
void SDL_DestroyWindow(SDL_Window* window);
bool SDL_ShowWindow(SDL_Window* window);
bool SDL_SetWindowTitle(SDL_Window* window, const char* title);
const char* SDL_GetWindowTitle(SDL_Window* window);
SDL_WindowFlags SDL_GetWindowFlags(SDL_Window* window);
bool SDL_GetWindowSize(SDL_Window* window, int* w, int* h);
bool SDL_GetWindowSizeInPixels(SDL_Window* window, int* w, int* h);
bool SDL_SetWindowSize(SDL_Window* window, int w, int h);
bool SDL_SetWindowPosition(SDL_Window* window, int x, int y);
// The window's top-left corner on the desktop, in screen points.
bool SDL_GetWindowPosition(SDL_Window* window, int* x, int* y);
bool SDL_MinimizeWindow(SDL_Window* window);

// What a point of a borderless window does; same values as SDL2 and SDL3.
enum SDL_HitTestResult {
  SDL_HITTEST_NORMAL,
  SDL_HITTEST_DRAGGABLE,
};
struct SDL_Point {
  int x, y;
};
using SDL_HitTest = SDL_HitTestResult (*)(SDL_Window* window, const SDL_Point* area, void* data);
// One callback in the process (the launcher's window); null removes it.
bool SDL_SetWindowHitTest(SDL_Window* window, SDL_HitTest callback, void* data);
// Drawable pixels per window unit.
float SDL_GetWindowPixelDensity(SDL_Window* window);
// SDL3's display scale has no SDL2 twin; it is derived here from the
// drawable-to-window size ratio, which is what SDL2 exposes of scaling.
float SDL_GetWindowDisplayScale(SDL_Window* window);
bool SDL_SetWindowIcon(SDL_Window* window, SDL_Surface* icon);
void SDL_DestroySurface(SDL_Surface* surface);
SDL_DisplayID SDL_GetDisplayForWindow(SDL_Window* window);
bool SDL_GetDisplayUsableBounds(SDL_DisplayID display, SDL_Rect* rect);
bool SDL_GetClosestFullscreenDisplayMode(SDL_DisplayID display, int w, int h, float refresh_rate,
                                         bool include_high_density_modes, SDL_DisplayMode* closest);
// Null: fullscreen at the desktop's mode.
bool SDL_SetWindowFullscreenMode(SDL_Window* window, const SDL_DisplayMode* mode);
bool SDL_SetWindowFullscreen(SDL_Window* window, bool fullscreen);
bool SDL_StartTextInput(SDL_Window* window);
bool SDL_StopTextInput(SDL_Window* window);
bool SDL_CaptureMouse(bool enabled);
bool SDL_HasClipboardText();
// Free with SDL_free.
char* SDL_GetClipboardText();

using SDL_MessageBoxFlags = uint32_t;
constexpr SDL_MessageBoxFlags SDL_MESSAGEBOX_ERROR = 0x10u;
constexpr SDL_MessageBoxFlags SDL_MESSAGEBOX_WARNING = 0x20u;
constexpr SDL_MessageBoxFlags SDL_MESSAGEBOX_INFORMATION = 0x40u;
bool SDL_ShowSimpleMessageBox(SDL_MessageBoxFlags flags, const char* title, const char* message,
                              SDL_Window* window);

using SDL_MessageBoxButtonFlags = uint32_t;
constexpr SDL_MessageBoxButtonFlags SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT = 0x1u;
constexpr SDL_MessageBoxButtonFlags SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT = 0x2u;
struct SDL_MessageBoxButtonData {
  SDL_MessageBoxButtonFlags flags;
  int buttonID;
  const char* text;
};
struct SDL_MessageBoxColorScheme;  // only null (the desktop's colours) is offered
struct SDL_MessageBoxData {
  SDL_MessageBoxFlags flags;
  SDL_Window* window;  // may be null: a box of its own
  const char* title;
  const char* message;
  int numbuttons;
  const SDL_MessageBoxButtonData* buttons;
  const SDL_MessageBoxColorScheme* colorScheme;
};
// Blocks until a button is chosen; buttonid gets its id, or -1 when the box
// was closed without one. Buttons stand left to right in the order given.
bool SDL_ShowMessageBox(const SDL_MessageBoxData* messageboxdata, int* buttonid);

// ---- OpenGL ES ----

struct SDL_GLContextState;
using SDL_GLContext = SDL_GLContextState*;
enum SDL_GLAttr {
  SDL_GL_DEPTH_SIZE,
  SDL_GL_MULTISAMPLEBUFFERS,
  SDL_GL_MULTISAMPLESAMPLES,
  SDL_GL_CONTEXT_MAJOR_VERSION,
  SDL_GL_CONTEXT_MINOR_VERSION,
  SDL_GL_CONTEXT_PROFILE_MASK,
};
constexpr int SDL_GL_CONTEXT_PROFILE_ES = 0x0004;
void SDL_GL_ResetAttributes();
bool SDL_GL_SetAttribute(SDL_GLAttr attr, int value);
SDL_GLContext SDL_GL_CreateContext(SDL_Window* window);
bool SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context);
bool SDL_GL_DestroyContext(SDL_GLContext context);
void* SDL_GL_GetProcAddress(const char* name);
bool SDL_GL_SetSwapInterval(int interval);
bool SDL_GL_SwapWindow(SDL_Window* window);

// ---- Vulkan ----

// The instance extensions a surface on this video driver needs; null with
// count 0 when Vulkan is not available. Owned by the layer.
const char* const* SDL_Vulkan_GetInstanceExtensions(uint32_t* count);
// vkGetInstanceProcAddr of the loader SDL opened, or null.
void* SDL_Vulkan_GetVkGetInstanceProcAddr();
// instance: a VkInstance; surface receives a VkSurfaceKHR.
bool SDL_Vulkan_CreateSurface(SDL_Window* window, void* instance, const void* allocator, uint64_t* surface);

// ---- Keys ----

using SDL_Keycode = uint32_t;
using SDL_Scancode = int;
using SDL_Keymod = uint16_t;
constexpr SDL_Keycode SDLK_SCANCODE_MASK = 1u << 30;
constexpr SDL_Keycode SDLK_RETURN = 0x0du;
constexpr SDL_Keycode SDLK_ESCAPE = 0x1bu;
constexpr SDL_Keycode SDLK_BACKSPACE = 0x08u;
constexpr SDL_Keycode SDLK_TAB = 0x09u;
constexpr SDL_Keycode SDLK_SPACE = 0x20u;
constexpr SDL_Keycode SDLK_APOSTROPHE = 0x27u;
constexpr SDL_Keycode SDLK_COMMA = 0x2cu;
constexpr SDL_Keycode SDLK_MINUS = 0x2du;
constexpr SDL_Keycode SDLK_PERIOD = 0x2eu;
constexpr SDL_Keycode SDLK_SLASH = 0x2fu;
constexpr SDL_Keycode SDLK_SEMICOLON = 0x3bu;
constexpr SDL_Keycode SDLK_EQUALS = 0x3du;
constexpr SDL_Keycode SDLK_LEFTBRACKET = 0x5bu;
constexpr SDL_Keycode SDLK_BACKSLASH = 0x5cu;
constexpr SDL_Keycode SDLK_RIGHTBRACKET = 0x5du;
constexpr SDL_Keycode SDLK_GRAVE = 0x60u;
constexpr SDL_Keycode SDLK_A = 0x61u;
constexpr SDL_Keycode SDLK_V = 0x76u;
constexpr SDL_Keycode SDLK_Z = 0x7au;
constexpr SDL_Keycode SDLK_DELETE = 0x7fu;
constexpr SDL_Keycode SDLK_F1 = 0x4000003au;
constexpr SDL_Keycode SDLK_F12 = 0x40000045u;
constexpr SDL_Keycode SDLK_INSERT = 0x40000049u;
constexpr SDL_Keycode SDLK_HOME = 0x4000004au;
constexpr SDL_Keycode SDLK_PAGEUP = 0x4000004bu;
constexpr SDL_Keycode SDLK_END = 0x4000004du;
constexpr SDL_Keycode SDLK_PAGEDOWN = 0x4000004eu;
constexpr SDL_Keycode SDLK_RIGHT = 0x4000004fu;
constexpr SDL_Keycode SDLK_LEFT = 0x40000050u;
constexpr SDL_Keycode SDLK_DOWN = 0x40000051u;
constexpr SDL_Keycode SDLK_UP = 0x40000052u;
constexpr SDL_Keycode SDLK_KP_ENTER = 0x40000058u;
constexpr SDL_Keycode SDLK_LCTRL = 0x400000e0u;
constexpr SDL_Keycode SDLK_LSHIFT = 0x400000e1u;
constexpr SDL_Keycode SDLK_LALT = 0x400000e2u;
constexpr SDL_Keycode SDLK_LGUI = 0x400000e3u;
constexpr SDL_Keycode SDLK_RCTRL = 0x400000e4u;
constexpr SDL_Keycode SDLK_RSHIFT = 0x400000e5u;
constexpr SDL_Keycode SDLK_RALT = 0x400000e6u;
constexpr SDL_Keycode SDLK_RGUI = 0x400000e7u;
constexpr SDL_Scancode SDL_SCANCODE_1 = 30;
constexpr SDL_Scancode SDL_SCANCODE_0 = 39;
constexpr SDL_Scancode SDL_SCANCODE_KP_1 = 89;
constexpr SDL_Scancode SDL_SCANCODE_KP_0 = 98;
constexpr SDL_Keymod SDL_KMOD_SHIFT = 0x0003;
constexpr SDL_Keymod SDL_KMOD_CTRL = 0x00c0;

// ---- Gamepads ----

struct SDL_Gamepad;  // opaque
using SDL_JoystickID = uint32_t;
enum SDL_GamepadButton {
  SDL_GAMEPAD_BUTTON_SOUTH,
  SDL_GAMEPAD_BUTTON_EAST,
  SDL_GAMEPAD_BUTTON_WEST,
  SDL_GAMEPAD_BUTTON_NORTH,
  SDL_GAMEPAD_BUTTON_BACK,
  SDL_GAMEPAD_BUTTON_GUIDE,
  SDL_GAMEPAD_BUTTON_START,
  SDL_GAMEPAD_BUTTON_LEFT_STICK,
  SDL_GAMEPAD_BUTTON_RIGHT_STICK,
  SDL_GAMEPAD_BUTTON_LEFT_SHOULDER,
  SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER,
  SDL_GAMEPAD_BUTTON_DPAD_UP,
  SDL_GAMEPAD_BUTTON_DPAD_DOWN,
  SDL_GAMEPAD_BUTTON_DPAD_LEFT,
  SDL_GAMEPAD_BUTTON_DPAD_RIGHT,
};
enum SDL_GamepadAxis {
  SDL_GAMEPAD_AXIS_LEFTX,
  SDL_GAMEPAD_AXIS_LEFTY,
  SDL_GAMEPAD_AXIS_RIGHTX,
  SDL_GAMEPAD_AXIS_RIGHTY,
  SDL_GAMEPAD_AXIS_LEFT_TRIGGER,
  SDL_GAMEPAD_AXIS_RIGHT_TRIGGER,
};
SDL_Gamepad* SDL_OpenGamepad(SDL_JoystickID id);
void SDL_CloseGamepad(SDL_Gamepad* gamepad);
SDL_JoystickID SDL_GetGamepadID(SDL_Gamepad* gamepad);
// The connected gamepads' ids; free with SDL_free.
SDL_JoystickID* SDL_GetGamepads(int* count);
bool SDL_GetGamepadButton(SDL_Gamepad* gamepad, SDL_GamepadButton button);
int16_t SDL_GetGamepadAxis(SDL_Gamepad* gamepad, SDL_GamepadAxis axis);

// A gamepad made in software, as SDL3 offers them: how tests plug, press
// and unplug a pad.
enum SDL_JoystickType { SDL_JOYSTICK_TYPE_GAMEPAD = 1 };
struct SDL_VirtualJoystickDesc {
  SDL_JoystickType type;
  uint16_t naxes;
  uint16_t nbuttons;
};
// The new pad's id, 0 on failure.
SDL_JoystickID SDL_AttachVirtualJoystick(const SDL_VirtualJoystickDesc* desc);
bool SDL_DetachVirtualJoystick(SDL_JoystickID id);
// On an open virtual gamepad; seen from the next event poll on.
bool SDL_SetGamepadVirtualAxis(SDL_Gamepad* gamepad, SDL_GamepadAxis axis, int16_t value);
bool SDL_SetGamepadVirtualButton(SDL_Gamepad* gamepad, SDL_GamepadButton button, bool down);

// ---- Events ----

enum SDL_EventType : uint32_t {
  SDL_EVENT_NONE = 0,
  SDL_EVENT_QUIT = 0x100,
  SDL_EVENT_WINDOW_MOUSE_LEAVE = 0x20d,
  SDL_EVENT_WINDOW_FOCUS_LOST = 0x20f,
  SDL_EVENT_WINDOW_CLOSE_REQUESTED = 0x210,
  SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED = 0x207,
  SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED = 0x214,
  SDL_EVENT_KEY_DOWN = 0x300,
  SDL_EVENT_KEY_UP = 0x301,
  SDL_EVENT_TEXT_INPUT = 0x303,
  SDL_EVENT_MOUSE_MOTION = 0x400,
  SDL_EVENT_MOUSE_BUTTON_DOWN = 0x401,
  SDL_EVENT_MOUSE_BUTTON_UP = 0x402,
  SDL_EVENT_MOUSE_WHEEL = 0x403,
  SDL_EVENT_GAMEPAD_ADDED = 0x653,
  SDL_EVENT_GAMEPAD_REMOVED = 0x654,
};
constexpr uint8_t SDL_BUTTON_LEFT = 1;
constexpr uint8_t SDL_BUTTON_RIGHT = 3;
enum SDL_MouseWheelDirection { SDL_MOUSEWHEEL_NORMAL, SDL_MOUSEWHEEL_FLIPPED };

// One event, with the fields of the kinds the program handles. Events that
// SDL2 reports but the program has no use for come out as SDL_EVENT_NONE.
struct SDL_Event {
  SDL_EventType type;
  struct {
    int32_t data1, data2;
  } window;
  struct {
    SDL_Keycode key;
    SDL_Scancode scancode;
    SDL_Keymod mod;
    bool down;
    bool repeat;
  } key;
  struct {
    const char* text;  // valid until the next SDL_PollEvent
  } text;
  struct {
    uint8_t button;
    float x, y;
  } button;
  struct {
    float x, y;
  } motion;
  struct {
    float y;
    SDL_MouseWheelDirection direction;
    float mouse_x, mouse_y;
  } wheel;
  struct {
    SDL_JoystickID which;
  } gdevice;
};
bool SDL_PollEvent(SDL_Event* event);

}  // namespace sdl3

// ---- Audio ----
//
// SDL3's stream model on SDL2: one playback device at a fixed format (48 kHz
// stereo float, never changed, so what the disk driver writes is
// predictable) mixes the streams bound to it in its callback. Each stream
// keeps what was put in its source format and converts only as the device
// pulls, so re-queuing a long sound costs a copy, not a conversion. A
// stream's lock is recursive: the get-callback runs under it and may put.
namespace sdl3 {

using SDL_AudioFormat = uint32_t;
// Same values in SDL2 and SDL3.
constexpr SDL_AudioFormat SDL_AUDIO_S16LE = 0x8010u;
constexpr SDL_AudioFormat SDL_AUDIO_F32LE = 0x8120u;
using SDL_AudioDeviceID = uint32_t;  // 0 for none
constexpr SDL_AudioDeviceID SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK = 0xFFFFFFFFu;

struct SDL_AudioLayout {
  SDL_AudioFormat format;
  int channels;
  int freq;
};
struct SDL_AudioStream;  // opaque
struct SDL_IOStream;     // opaque
// SDL calls it on its audio thread with the stream locked when the device
// wants additional_amount bytes more than the stream has ready.
using SDL_AudioStreamCallback = void (*)(void* userdata, SDL_AudioStream* stream, int additional_amount,
                                         int total_amount);

bool SDL_InitSubSystem(SDL_InitFlags flags);
// layout is ignored: the device always runs at the layer's fixed format.
SDL_AudioDeviceID SDL_OpenAudioDevice(SDL_AudioDeviceID devid, const SDL_AudioLayout* layout);
bool SDL_GetAudioDeviceFormat(SDL_AudioDeviceID devid, SDL_AudioLayout* layout, int* sample_frames);
SDL_AudioStream* SDL_CreateAudioStream(const SDL_AudioLayout* src_layout, const SDL_AudioLayout* dst_layout);
bool SDL_SetAudioStreamGetCallback(SDL_AudioStream* stream, SDL_AudioStreamCallback callback, void* userdata);
bool SDL_BindAudioStream(SDL_AudioDeviceID devid, SDL_AudioStream* stream);
bool SDL_LockAudioStream(SDL_AudioStream* stream);
bool SDL_UnlockAudioStream(SDL_AudioStream* stream);
bool SDL_ClearAudioStream(SDL_AudioStream* stream);
// Null src_layout or dst_layout leaves that side as it is; the device side of a
// bound stream stays the device's format.
bool SDL_SetAudioStreamFormat(SDL_AudioStream* stream, const SDL_AudioLayout* src_layout,
                              const SDL_AudioLayout* dst_layout);
bool SDL_SetAudioStreamGain(SDL_AudioStream* stream, float gain);
float SDL_GetAudioStreamGain(SDL_AudioStream* stream);
bool SDL_PutAudioStreamData(SDL_AudioStream* stream, const void* buf, int len);
// Bytes put and not yet converted, in the source format.
int SDL_GetAudioStreamQueued(SDL_AudioStream* stream);
// Bytes converted and ready for the device, in the destination format.
int SDL_GetAudioStreamAvailable(SDL_AudioStream* stream);
// A read-only stream over memory that must outlive it.
SDL_IOStream* SDL_IOFromConstMem(const void* mem, size_t size);
bool SDL_CloseIO(SDL_IOStream* stream);
// A bitmap read from src (closed when closeio is set); null on failure.
SDL_Surface* SDL_LoadBMP_IO(SDL_IOStream* src, bool closeio);
// Closes src when closeio is set, whether it succeeds or not; free audio_buf
// with SDL_free. Unlike SDL's, a chunk that claims more bytes than src holds
// is read as the bytes it has: SDL would first allocate what it claims.
bool SDL_LoadWAV_IO(SDL_IOStream* src, bool closeio, SDL_AudioLayout* layout, uint8_t** audio_buf,
                    uint32_t* audio_len);
// Ours, not SDL's: the most bytes SDL_LoadWAV_IO can give for src, read from
// its chunk heads alone (its position is kept); -1 when src holds no fmt and
// data chunk to read.
int64_t wav_decoded_bound(SDL_IOStream* src);
// Ours, not SDL's: one period of the device's mixing into out (bytes of
// stereo float), on the caller's thread under the device's lock, as SDL's
// audio thread runs it; so the mixer can be measured.
bool mix_audio_device_period(float* out, int bytes);

}  // namespace sdl3
