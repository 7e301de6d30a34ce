// The player's saved password in the desktop's secret store.
#pragma once
#include <string>

namespace y3d {

bool password_store_ready();
std::string lookup_password(const std::string& name);
void store_password(const std::string& name, const std::string& password);
void clear_password();

}  // namespace y3d
