// The GLSL sources of src/render/shaders, carried in the program.
#pragma once

namespace y3d {

// The text of the shader file of that name (without ".glsl"), or null.
const char* shader_text(const char* name);

}  // namespace y3d
