#include "a11y/dbus_calls.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace y3d {

namespace {

struct DBUS_SYMBOL {
  const char* name;
  size_t offset;
};

#define Y3D_DBUS_SYMBOL(name) {#name, offsetof(DBUS_FUNCTIONS, name)},
const DBUS_SYMBOL dbus_symbols[] = {Y3D_DBUS_FUNCTIONS(Y3D_DBUS_SYMBOL)
                                        Y3D_DBUS_THREAD_FUNCTIONS(Y3D_DBUS_SYMBOL)};
static_assert(sizeof dbus_symbols / sizeof dbus_symbols[0] == 38);
#undef Y3D_DBUS_SYMBOL

DBUS_FUNCTIONS table;
bool tried = false, usable = false;

}  // namespace

bool load_dbus_functions() {
  if (tried) return usable;
  tried = true;
  // Never closed: the table stays in use for the rest of the process.
  void* handle = dlopen("libdbus-1.so.3", RTLD_NOW);
  if (!handle) return false;
  // Every name is looked up even after one failed, as the library is
  // usable only whole.
  int missing = 0;
  for (const DBUS_SYMBOL& symbol : dbus_symbols) {
    void* address = dlsym(handle, symbol.name);
    if (!address) missing++;
    *reinterpret_cast<void**>(reinterpret_cast<char*>(&table) + symbol.offset) = address;
  }
  usable = missing == 0;
  return usable;
}

const DBUS_FUNCTIONS& dbus_calls() { return table; }

// The session bus's address as libdbus would find it, without autolaunch.
std::string session_bus_address() {
  const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (given && *given) return given;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return {};
  const std::string path = std::string(runtime) + "/bus";
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
  // Address values escape every byte but a few safe ones.
  std::string address = "unix:path=";
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("-_/.\\*", c)) {
      address += (char)c;
    } else {
      static const char hex[] = "0123456789abcdef";
      address += '%';
      address += hex[c >> 4];
      address += hex[c & 15];
    }
  }
  return address;
}

}  // namespace y3d
