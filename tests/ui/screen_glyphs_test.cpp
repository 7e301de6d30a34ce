// Every character the screens write can be drawn: each one outside ASCII
// in a string literal of the program's sources (the weather symbols of the
// top bar and the map's labels among them) is either an emoji of the set,
// drawn from its sheet, or has a glyph in every font and strike of the
// pack the build makes, which draws no fallback of its own ("?").
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "ui/emoji.h"
#include "ui/font_pack.h"
#include "ui_harness.h"

namespace {

using namespace y3d;

// The bytes of every string literal of a C++ source, comments left out;
// escapes are read as the sources write them (\xNN one byte each).
std::vector<std::string> string_literals(const std::string& code) {
  std::vector<std::string> out;
  size_t i = 0;
  const size_t n = code.size();
  while (i < n) {
    if (code.compare(i, 2, "//") == 0) {
      i = code.find('\n', i);
      if (i == std::string::npos) break;
    } else if (code.compare(i, 2, "/*") == 0) {
      i = code.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (code[i] == '\'') {
      // A character literal, maybe '"' or '\''.
      i++;
      while (i < n && code[i] != '\'') i += code[i] == '\\' ? 2 : 1;
      i++;
    } else if (code[i] == '"') {
      std::string bytes;
      i++;
      while (i < n && code[i] != '"') {
        if (code[i] != '\\' || i + 1 >= n) {
          bytes += code[i++];
          continue;
        }
        const char e = code[i + 1];
        i += 2;
        if (e == 'x') {
          int v = 0, digits = 0;
          while (digits < 2 && i < n && std::isxdigit((unsigned char)code[i])) {
            v = v * 16 + (std::isdigit((unsigned char)code[i]) ? code[i] - '0' : (std::tolower(code[i]) - 'a' + 10));
            i++, digits++;
          }
          bytes += (char)v;
        } else {
          bytes += e == 'n' ? '\n' : e == 't' ? '\t' : e == '0' ? '\0' : e;
        }
      }
      i++;
      out.push_back(bytes);
    } else {
      i++;
    }
  }
  return out;
}

// The code points of well-formed UTF-8 text outside ASCII, with the bytes of each.
std::vector<std::pair<uint32_t, std::string>> wide_characters(const std::string& s) {
  std::vector<std::pair<uint32_t, std::string>> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = (unsigned char)s[i];
    const int follow = b < 0xC0 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    if (follow == 0 || i + (size_t)follow >= s.size()) {  // ASCII, a stray byte or a cut end
      i++;
      continue;
    }
    uint32_t cp = b & (0x3F >> follow);
    bool ok = true;
    for (int k = 1; k <= follow; k++) {
      const unsigned char c = (unsigned char)s[i + (size_t)k];
      ok = ok && (c & 0xC0) == 0x80;
      cp = cp << 6 | (c & 0x3F);
    }
    if (ok) out.push_back({cp, s.substr(i, (size_t)follow + 1)});
    i += ok ? (size_t)follow + 1 : 1;
  }
  return out;
}

TEST(ScreenGlyphs, EveryCharacterTheScreensWriteIsInThePackOrTheEmojiSet) {
  ASSERT_TRUE(harness::UI_HARNESS::use_built_fonts());
  // Code point -> a file that writes it, and its bytes.
  std::map<uint32_t, std::pair<std::string, std::string>> used;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Y3D_SOURCE_DIR "/src")) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")) continue;
    std::ifstream in(path);
    std::stringstream code;
    code << in.rdbuf();
    for (const std::string& literal : string_literals(code.str()))
      for (const auto& [cp, bytes] : wide_characters(literal))
        used.emplace(cp, std::make_pair(path.substr(std::string(Y3D_SOURCE_DIR).size() + 1), bytes));
  }
  // The weather of the top bar and of the map's labels must be among them.
  for (uint32_t weather : {0x2600u, 0x2601u, 0x1F327u, 0x1F328u, 0x1F32Bu, 0x26C8u, 0x2744u})
    EXPECT_TRUE(used.count(weather)) << std::hex << weather << " is no longer written; the list is stale";

  int checked = 0;
  for (const auto& [cp, where] : used) {
    if (cp == 0xFE0F || cp == 0x200D) continue;  // joiners drawn as part of an emoji, never alone
    uint64_t length = 0;
    if (emoji_match(where.second.c_str(), where.second.size(), &length) >= 0) continue;
    checked++;
    for (int f = 0; f < font_count(); f++)
      for (const STRIKE& s : font_at(f)->strikes)
        EXPECT_TRUE(s.glyphs.count(cp)) << "U+" << std::hex << std::uppercase << cp << " (" << where.second
                                        << ", written in " << where.first << ") is missing from the font '"
                                        << font_at(f)->name << "' at " << std::dec << s.size;
  }
  EXPECT_GT(checked, 20) << "the sources were not read";
}

}  // namespace
