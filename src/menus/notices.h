// The third-party notices page's text.
#pragma once
#include <cstddef>
#include <cstdint>

namespace y3d {

void load_notices(const uint8_t* bytes, size_t length);

}  // namespace y3d
