// Any byte string must parse or fail cleanly, and a success must hold up to
// walking every member by the readers. A text that parses reads the same
// again as the last item of a list too long for a parse's one pass, which
// measures it instead.
#include "base/json.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The readers' walk; also the deepest nesting of containers.
double walk(const y3d::json::VALUE& v, int depth, int& deepest) {
  if (depth > deepest) deepest = depth;
  double sum = v.truthy() ? 1 : 0;
  for (size_t i = 0; i < v.items.size(); i++) sum += walk(v.items[i], depth + 1, deepest);
  for (const std::string& name : v.names) sum += v.number(name.c_str(), 0) + (v.text(name.c_str(), "")[0] != 0);
  return depth > 70 ? __builtin_trap(), sum : sum;
}

bool same_tree(const y3d::json::VALUE& a, const y3d::json::VALUE& b) {
  if (a.kind != b.kind || a.boolean != b.boolean || a.text_value != b.text_value) return false;
  if (std::memcmp(&a.number_value, &b.number_value, sizeof(double)) != 0) return false;
  if (a.items.size() != b.items.size() || a.names.size() != b.names.size()) return false;
  for (size_t i = 0; i < a.names.size(); i++)
    if (a.names[i] != b.names[i]) return false;
  for (size_t i = 0; i < a.items.size(); i++)
    if (!same_tree(a.items[i], b.items[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  y3d::json::VALUE v;
  if (!y3d::json::parse(text, size, v)) {
    if (v.kind != 0 || !v.items.empty()) __builtin_trap();
    return 0;
  }
  int deepest = 0;
  walk(v, 0, deepest);
  if (deepest > 63) return 0;  // one level more would pass the nesting limit
  // In one pass each item of a list waits as a value of 48 bytes until the
  // list is placed beside it, in another 48: zeros, at 2 bytes of text each,
  // outgrow a one pass's block (four times the text and 1 KiB, or at most
  // 257 KiB), and the whole text is measured.
  const size_t zeros = std::max<size_t>(3000, (4 * size + 1100) / 88 + 1);
  std::string wrapped = "[\"\"";
  wrapped.reserve(zeros * 2 + size + 8);
  for (size_t i = 0; i < zeros; i++) wrapped += ",0";
  wrapped += ',';
  wrapped.append(text, size);
  wrapped += ']';
  y3d::json::VALUE w;
  if (!y3d::json::parse(wrapped.data(), wrapped.size(), w) || w.items.size() != zeros + 2 ||
      !same_tree(w.items.back(), v))
    __builtin_trap();
  return 0;
}
