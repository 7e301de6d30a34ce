// Any byte string must parse or fail cleanly, and a success must hold up to
// walking every member by the readers.
#include "base/json.h"

#include <cstddef>
#include <cstdint>

namespace {
double walk(const y3d::json::VALUE& v, int depth) {
  double sum = v.truthy() ? 1 : 0;
  for (size_t i = 0; i < v.items.size(); i++) sum += walk(v.items[i], depth + 1);
  for (const std::string& name : v.names) sum += v.number(name.c_str(), 0) + (v.text(name.c_str(), "")[0] != 0);
  return depth > 70 ? __builtin_trap(), sum : sum;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  y3d::json::VALUE v;
  if (y3d::json::parse(reinterpret_cast<const char*>(data), size, v)) walk(v, 0);
  else if (v.kind != 0 || !v.items.empty()) __builtin_trap();
  return 0;
}
