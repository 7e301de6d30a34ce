layout(location = 0) in vec3 place;
layout(location = 1) in vec2 texture_place;
layout(location = 2) in float layer;
layout(location = 3) in float openness;
layout(location = 4) in float flags;
layout(location = 5) in vec3 facing;

#ifndef VULKAN
uniform mat4 view_and_lens;
uniform float time;
#endif

out vec3 v_place;
out vec3 v_facing;
out vec2 v_texture;
out float v_layer;
out float v_openness;
out float v_own;
out vec4 v_land;

void main() {
  int w = int(floor(flags + 0.5));
  int own = w & 7;
  int packed_light = w >> 3;
  vec4 land = vec4(1.0, 0.0, 0.0, 0.0);
  if (packed_light >= 65536) {
    int q = packed_light - 65536;
    land = vec4(float(q & 15), float((q >> 4) & 15), float((q >> 8) & 15), float((q >> 12) & 15)) / 15.0;
  }
  vec2 t = texture_place;
  if ((own & 1) != 0) t += vec2(0.035 * time, 0.021 * time);
  v_place = place;
  v_facing = facing;
  v_texture = t;
  v_layer = layer;
  v_openness = openness;
  v_own = float(own);
  v_land = land;
  gl_Position = view_and_lens * vec4(place, 1.0);
}
