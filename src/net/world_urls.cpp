#include "net/world_urls.h"

#include <cstdio>
#include <cstring>

#include "net/websocket.h"

namespace y3d::net {
namespace {

// Main thread only.
EFFECT_HOOK effect_hook = nullptr;

bool starts_with(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

void append_without_leading_slashes(std::string& out, const char* path) {
  if (!path) return;
  while (*path == '/') ++path;
  out += path;
}

}  // namespace

bool make_world_url(const char* world_address, const char* path, char* buffer, size_t size) {
  if (size == 0 || !buffer || !path) return false;
  int written;
  if (std::strncmp(path, "http://", 7) == 0 || std::strncmp(path, "https://", 8) == 0 ||
      !world_address || !*world_address) {
    written = std::snprintf(buffer, size, "%s", path);
  } else {
    WS_ADDRESS address;
    std::memset(&address, 0, sizeof address);
    if (!parse_ws_address(world_address, address)) return false;
    written = std::snprintf(buffer, size, "%s://%s:%d%s%s", address.tls ? "https" : "http", address.host,
                            address.port, path[0] == '/' ? "" : "/", path);
  }
  return written >= 0 && static_cast<size_t>(written) < size;
}

std::string convert_world_address(const char* world_address, const char* path) {
  std::string text = world_address ? world_address : "";
  if (starts_with(text, "wss://"))
    text.replace(0, 6, "https://");
  else if (starts_with(text, "ws://"))
    text.replace(0, 5, "http://");
  size_t query = text.find('?');
  if (query != std::string::npos) text.erase(query);
  size_t scheme = text.find("://");
  if (scheme == std::string::npos || text.find('/', scheme + 3) == std::string::npos)
    text += '/';
  else
    text.erase(text.rfind('/') + 1);
  append_without_leading_slashes(text, path);
  return text;
}

std::string world_page_url(const char* world_address, const char* page) {
  std::string text = convert_world_address(world_address, "");
  size_t scheme = text.find("://");
  if (scheme != std::string::npos) {
    size_t slash = text.find('/', scheme + 3);
    if (slash != std::string::npos) text.erase(slash + 1);
  }
  append_without_leading_slashes(text, page);
  return text;
}

void set_effect_hook(EFFECT_HOOK hook) { effect_hook = hook; }

void run_effect_hook(int effect, float seconds) {
  if (effect_hook) effect_hook(effect, seconds);
}

}  // namespace y3d::net
