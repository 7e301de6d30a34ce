#include "net/password_store.h"

// No secret store is reached yet: nothing is saved or found.
namespace y3d {

bool password_store_ready() { return false; }
std::string lookup_password(const std::string&) { return {}; }
void store_password(const std::string&, const std::string&) {}
void clear_password() {}

}  // namespace y3d
