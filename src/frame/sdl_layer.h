// The program's one door to SDL. SDL3 is what the program is written
// against; Debian 12 packages SDL2, so this layer offers the SDL3-style
// operations the program uses, under their SDL3 names in namespace sdl3,
// and implements them on SDL2. Nothing outside sdl_layer.cpp includes SDL.
#pragma once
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
// The executable's folder with its trailing "/", or null; owned by the layer.
const char* SDL_GetBasePath();
void SDL_Delay(uint32_t ms);

}  // namespace sdl3
