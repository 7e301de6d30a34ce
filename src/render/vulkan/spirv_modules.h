// The SPIR-V modules the Vulkan back end carries, compiled at build time
// from the GLSL texts in src/render/shaders.
#pragma once
#include <cstddef>

namespace y3d {

// The module whose entry point has that name, or null (size 0).
const unsigned char* spirv_module(const char* name, size_t* size);

}  // namespace y3d
