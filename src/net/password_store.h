// The player's saved password in the desktop's secret store. One item holds
// a character's name and password; a lookup answers only for that name.
#pragma once
#include <string>

namespace y3d {

// Whether libsecret opened and every function it needs resolved; the load
// is tried once, on the first call.
bool password_store_ready();
// The stored password when the stored name matches (letter case ignored),
// else the empty text.
std::string lookup_password(const std::string& name);
// Replaces the item; false when the store is off or refused it (locked or
// missing keyring, no secret service).
bool store_password(const std::string& name, const std::string& password);
void clear_password();

}  // namespace y3d
