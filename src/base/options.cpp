/*
 * Joins the arguments after the program's name with spaces and cuts option values out of the
 * result.
 */
#include "base/options.h"

#include <cstdlib>

namespace y3d {

std::string join_arguments(int argc, char** argv) {
  std::string joined;
  for (int i = 1; i < argc; i++) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return joined;
}

std::string option_text(const std::string& joined, const char* key) {
  size_t at = joined.find(key);
  if (at == std::string::npos) return {};
  size_t from = at + std::char_traits<char>::length(key);
  // For key "w=" in "w=800 full", from is 2 and to is 5, giving "800".
  size_t to = joined.find(' ', from);
  return joined.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// Text that is no number gives 0; the fallback is for an absent key.
double option_number(const std::string& joined, const char* key, double fallback) {
  if (!option_given(joined, key)) return fallback;
  return std::strtod(option_text(joined, key).c_str(), nullptr);
}

bool option_given(const std::string& joined, const char* key) { return joined.find(key) != std::string::npos; }

}  // namespace y3d
