// Reads the world messages kept as fixtures beside the tests.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "base/json.h"

// A file that cannot be opened gives an empty string, with no error raised here.
inline std::string fixture_text(const char* name) {
  std::ifstream in(std::string(Y3D_SOURCE_DIR) + "/tests/session/fixtures/" + name + ".json", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  // Line ends are cut from the end only: "{}\r\n" becomes "{}".
  std::string text = s.str();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The caller gets no sign of whether the parse succeeded, only the value.
inline y3d::json::VALUE parsed_text(const std::string& text) {
  y3d::json::VALUE v;
  y3d::json::parse(text.data(), text.size(), v);
  return v;
}

inline y3d::json::VALUE fixture(const char* name) { return parsed_text(fixture_text(name)); }
