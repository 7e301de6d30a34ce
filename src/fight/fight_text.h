// Small pure helpers that turn fight numbers into short texts and find
// words in the world's fight lines.
#pragma once
#include <cstdint>
#include <string>

namespace y3d {

// True when the text, ASCII letters lowered, holds any non-empty piece of
// the "|"-separated pattern list. The patterns are taken as written.
bool text_matches_any(const std::string& text, const char* patterns);
// 1234567 -> "1,234,567".
std::string group_thousands(int32_t n);
// Below 10000 in magnitude as it is; else thousands with one decimal, "12.3k".
std::string short_number(int32_t n);
// "5" for equal bounds, else "3–7" in the given order.
std::string range_text(int32_t low, int32_t high);

}  // namespace y3d
