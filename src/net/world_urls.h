// The world's web resources live on the world line's host: these turn the
// line's "ws://" or "wss://" address and a path into the "http://" or
// "https://" address to fetch or to open in the browser. Each rule has its
// own callers; they differ in how they write the port and which directory a
// path is relative to.
#pragma once
#include <cstddef>
#include <string>

namespace y3d::net {

// Root-relative with the port always written ("https://host:443/path"); a
// path that is already an http(s) address, or no world address, is written
// unchanged. False when the world address does not parse, or the result with
// its terminating zero does not fit in size bytes.
bool make_world_url(const char* world_address, const char* path, char* buffer, size_t size);
// Relative to the world address's directory, scheme and port as written.
std::string convert_world_address(const char* world_address, const char* path);
// Relative to the host's root, scheme and port as written.
std::string world_page_url(const char* world_address, const char* page);

// A host program's screen effect: effect number and duration in seconds.
using EFFECT_HOOK = void (*)(int effect, float seconds);
// Null removes the hook.
void set_effect_hook(EFFECT_HOOK hook);
void run_effect_hook(int effect, float seconds);

}  // namespace y3d::net
