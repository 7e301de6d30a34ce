/*
 * Formats fight numbers as short texts and searches fight lines for words; each function works
 * from its arguments alone.
 */
#include "fight/fight_text.h"

#include <cstdio>
#include <cstring>

namespace y3d {

bool text_matches_any(const std::string& text, const char* patterns) {
  if (!patterns) return false;
  std::string lowered = text;
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  const char* piece = patterns;
  for (;;) {
    const char* bar = std::strchr(piece, '|');
    size_t length = bar ? (size_t)(bar - piece) : std::strlen(piece);
    // Empty pieces are skipped, since an empty string is found in every text and "a||b" would
    // always match.
    if (length > 0 && lowered.find(piece, 0, length) != std::string::npos) return true;
    if (!bar) return false;
    piece = bar + 1;
  }
}

std::string group_thousands(int32_t n) {
  // The magnitude as unsigned, so the smallest int has one too.
  uint32_t magnitude = n < 0 ? 0u - (uint32_t)n : (uint32_t)n;
  char digits[16];
  int count = std::snprintf(digits, sizeof digits, "%u", magnitude);
  std::string out;
  if (n < 0) out += '-';
  for (int i = 0; i < count; i++) {
    // A comma goes where a multiple of three digits is left: for 1234567 before the 2 and the 5.
    if (i > 0 && (count - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string short_number(int32_t n) {
  char buffer[24];
  if (n > -10000 && n < 10000) {
    std::snprintf(buffer, sizeof buffer, "%d", n);
  } else {
    // Round values keep their decimal too: 10000 gives "10.0k" and -12345 gives "-12.3k".
    std::snprintf(buffer, sizeof buffer, "%.1fk", n / 1000.0);
  }
  return buffer;
}

std::string range_text(int32_t low, int32_t high) {
  char buffer[48];
  if (low == high) {
    std::snprintf(buffer, sizeof buffer, "%d", low);
  } else {
    std::snprintf(buffer, sizeof buffer, "%d\xe2\x80\x93%d", low, high);
  }
  return buffer;
}

}  // namespace y3d
