// Any bytes from the world, as a view frame or as a text view, must be read
// or refused without touching memory outside what arrived.
#include "session/world_store.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == '{') y3d::on_view_message(reinterpret_cast<const char*>(data), size);
  else y3d::read_view_frame(data, size);
  y3d::world_store_hash();
  return 0;
}
