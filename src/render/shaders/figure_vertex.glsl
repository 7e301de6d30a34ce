layout(location = 0) in vec3 feet;
layout(location = 1) in vec2 size;
layout(location = 2) in vec4 part;
layout(location = 3) in float see_through;
layout(location = 4) in vec3 tint;

#ifndef VULKAN
uniform mat4 view_and_lens;
#endif

out vec3 v_place;
out vec2 v_texture;
out float v_see_through;
out vec3 v_tint;

const float corner_across[6] = float[6](-0.5, 0.5, 0.5, -0.5, 0.5, -0.5);
const float corner_up[6] = float[6](0.0, 0.0, 1.0, 0.0, 1.0, 1.0);

void main() {
  int k = gl_VertexID % 6;
  float across = corner_across[k];
  float up = corner_up[k];
  vec3 right = vec3(view_and_lens[0][0], 0.0, view_and_lens[2][0]);
  right /= max(length(right), 0.0001);
  vec3 place = feet + right * across * size.x + vec3(0.0, up * size.y, 0.0);
  v_place = place;
  v_texture = vec2(across < 0.0 ? part.x : part.z, up > 0.5 ? part.y : part.w);
  v_see_through = see_through;
  v_tint = tint;
  gl_Position = view_and_lens * vec4(place, 1.0);
}
