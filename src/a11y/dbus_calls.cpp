#include "a11y/dbus_calls.h"

#include <dlfcn.h>

#include <cstddef>

namespace y3d {

namespace {

struct DBUS_SYMBOL {
  const char* name;
  size_t offset;
};

#define Y3D_DBUS_SYMBOL(name) {#name, offsetof(DBUS_FUNCTIONS, name)},
const DBUS_SYMBOL dbus_symbols[] = {Y3D_DBUS_FUNCTIONS(Y3D_DBUS_SYMBOL)};
static_assert(sizeof dbus_symbols / sizeof dbus_symbols[0] == 34);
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

}  // namespace y3d
