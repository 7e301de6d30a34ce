#include "net/password_store.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstring>

namespace y3d {
namespace {

// The schema record as libsecret lays it out (SecretSchema): a name, flags,
// 32 attribute slots ended by a null name, and reserved fields.
struct SECRET_ATTRIBUTE {
  const char* name;
  int type;  // 0: string
};
struct SECRET_SCHEMA {
  const char* name;
  int flags;
  SECRET_ATTRIBUTE attributes[32];
  int reserved;
  void* reserved_pointers[7];
};

const SECRET_SCHEMA schema = {"com.yorvane.Yorvane.Password", 0, {{"program", 0}, {nullptr, 0}}, 0, {}};

// Variadic: the attribute name/value pairs end with a null pointer.
using STORE_FN = int (*)(const SECRET_SCHEMA*, const char* collection, const char* label,
                         const char* secret, void* cancellable, void** error, ...);
using LOOKUP_FN = char* (*)(const SECRET_SCHEMA*, void* cancellable, void** error, ...);
using CLEAR_FN = int (*)(const SECRET_SCHEMA*, void* cancellable, void** error, ...);
using FREE_FN = void (*)(char*);

struct SECRET_LIBRARY {
  bool tried = false;
  bool ready = false;
  STORE_FN store = nullptr;
  LOOKUP_FN lookup = nullptr;
  CLEAR_FN clear = nullptr;
  FREE_FN free_secret = nullptr;
};

// Main thread only, so no lock; trivially destructible, so it outlives any
// late caller at exit.
SECRET_LIBRARY library;

struct SYMBOL {
  const char* name;
  void** slot;
};

void wipe(std::string& secret) {
  volatile char* p = secret.data();
  for (size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  secret.clear();
}

}  // namespace

bool password_store_ready() {
  if (library.tried) return library.ready;
  library.tried = true;
  // Never closed: the functions stay in use for the rest of the process.
  void* handle = dlopen("libsecret-1.so.0", RTLD_NOW);
  if (!handle) return false;
  void* found[4] = {};
  const SYMBOL symbols[] = {
      {"secret_password_store_sync", &found[0]},
      {"secret_password_lookup_sync", &found[1]},
      {"secret_password_clear_sync", &found[2]},
      {"secret_password_free", &found[3]},
  };
  for (const SYMBOL& s : symbols) {
    *s.slot = dlsym(handle, s.name);
    if (!*s.slot) return false;
  }
  library.store = reinterpret_cast<STORE_FN>(found[0]);
  library.lookup = reinterpret_cast<LOOKUP_FN>(found[1]);
  library.clear = reinterpret_cast<CLEAR_FN>(found[2]);
  library.free_secret = reinterpret_cast<FREE_FN>(found[3]);
  library.ready = true;
  return true;
}

std::string lookup_password(const std::string& name) {
  if (!password_store_ready()) return {};
  char* found = library.lookup(&schema, nullptr, nullptr, "program", "yorvane", nullptr);
  if (!found) return {};
  std::string secret(found);
  library.free_secret(found);
  std::string answer;
  size_t feed = secret.find('\n');
  if (feed != std::string::npos) {
    secret[feed] = 0;
    if (strcasecmp(secret.c_str(), name.c_str()) == 0) answer = secret.substr(feed + 1);
  }
  wipe(secret);
  return answer;
}

bool store_password(const std::string& name, const std::string& password) {
  if (!password_store_ready()) return false;
  // Built in one buffer so no copy of the password is left behind unwiped.
  std::string secret;
  secret.reserve(name.size() + 1 + password.size());
  secret.append(name).append(1, '\n').append(password);
  int stored = library.store(&schema, "default", "Yorvane", secret.c_str(), nullptr, nullptr,
                             "program", "yorvane", nullptr);
  wipe(secret);
  return stored != 0;
}

void clear_password() {
  if (!password_store_ready()) return;
  library.clear(&schema, nullptr, nullptr, "program", "yorvane", nullptr);
}

}  // namespace y3d
