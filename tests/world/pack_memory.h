// A picture pack held in memory, opened through the recording back end.
#pragma once
#include <cstring>
#include <vector>

#include "picture_pack_maker.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "world/picture_pack.h"
#include "world/scene_state.h"

namespace y3d {

struct PACK_MEMORY {
  std::vector<uint8_t> bytes;
};

inline bool read_pack_memory(void* argument, uint64_t offset, uint8_t* to, uint32_t length) {
  PACK_MEMORY* m = static_cast<PACK_MEMORY*>(argument);
  if (offset > m->bytes.size() || length > m->bytes.size() - offset) return false;
  std::memcpy(to, m->bytes.data() + offset, length);
  return true;
}

// Starts the recording back end and opens the pictures as a pack.
inline bool open_memory_pack(PACK_MEMORY& memory, const std::vector<NAMED_PICTURE>& pictures) {
  use_renderer_tables(&recording_renderer_ops, nullptr);
  if (!open_renderer(nullptr)) return false;
  memory.bytes = write_picture_pack(lay_out_pictures(pictures, 512, 1, 512)).bytes;
  return open_picture_pack(read_pack_memory, &memory);
}

inline void close_memory_pack() {
  close_picture_pack();
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
}

}  // namespace y3d
