// Options are found by plain substring search in the joined arguments, so
// an option may stand anywhere, glued to other text, and a value ends at
// the next space.
#pragma once
#include <string>

namespace y3d {

std::string join_arguments(int argc, char** argv);
std::string option_text(const std::string& joined, const char* key);
double option_number(const std::string& joined, const char* key, double fallback);
bool option_given(const std::string& joined, const char* key);

}  // namespace y3d
