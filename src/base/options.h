// Options are found by plain substring search in the joined arguments, so
// an option may stand anywhere, glued to other text, and a value ends at
// the next space.
#pragma once
#include <string>

namespace y3d {

// The version the program gives SDL and the launcher shows.
constexpr const char* PROGRAM_VERSION = "1.0.0-alpha.1+1692";

std::string join_arguments(int argc, char** argv);
std::string option_text(const std::string& joined, const char* key);
double option_number(const std::string& joined, const char* key, double fallback);
bool option_given(const std::string& joined, const char* key);

}  // namespace y3d
