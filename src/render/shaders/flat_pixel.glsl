in vec2 v_texture;
in float v_kind;
in float v_see_through;
in vec3 v_tint;

#ifndef VULKAN
uniform sampler2D picture;
#endif

out vec4 colour_out;

void main() {
  vec4 painted = texture(picture, v_texture);
  float u = length(v_texture);
  float rim = max(fwidth(u), 0.0001);
  float edge = max(fwidth(painted.a), 0.0001);
  if (v_kind > 3.75) {
    // A soft shade, solid up to k.
    float k = 2.0 * (v_kind - 4.0);
    float fallen = clamp((u - k) / max(1.0 - k, 0.001), 0.0, 1.0);
    colour_out = vec4(v_tint, (1.0 - fallen) * (1.0 - fallen) * v_see_through);
  } else if (v_kind > 2.5) {
    // A rounded corner, or a ring hollow inside h.
    float h = 2.0 * (v_kind - 3.0);
    float covered = clamp((1.0 - u) / rim + 0.5, 0.0, 1.0);
    if (h > 0.001) covered *= clamp((u - h) / rim + 0.5, 0.0, 1.0);
    colour_out = vec4(v_tint, covered * v_see_through);
  } else if (v_kind > 1.5) {
    colour_out = vec4(v_tint, v_see_through);
  } else if (v_kind > 0.5) {
    // A fifth of a pixel heavier all round, so thin strokes survive.
    float coverage = clamp((painted.a - 0.5) / edge + 0.7, 0.0, 1.0);
    colour_out = vec4(v_tint, coverage * v_see_through);
  } else {
    colour_out = vec4(painted.rgb / max(painted.a, 0.001) * v_tint, painted.a * v_see_through);
  }
}
