in vec3 v_place;
in vec2 v_texture;
in float v_see_through;
in vec3 v_tint;

#ifndef VULKAN
uniform sampler2D picture;
#endif

out vec4 colour_out;

void main() {
  // Colours are stored multiplied by alpha.
  vec4 painted = texture(picture, v_texture);
  float edge = max(fwidth(painted.a), 0.0001);
  float coverage = clamp((painted.a - 0.5) / edge + 0.5, 0.0, 1.0);
  if (coverage <= 0.0) discard;
  vec3 base = painted.rgb / max(painted.a, 0.001);
  float inked = 1.0 - smoothstep(0.5, 0.92, painted.a);
  base *= 1.0 - 0.5 * inked;

  vec3 e = vec3(eye.x - v_place.x, 0.0, eye.z - v_place.z);
  e = dot(e, e) > 1e-8 ? normalize(e) : vec3(0.0, 0.0, 1.0);
  vec3 right = cross(vec3(0.0, 1.0, 0.0), e);
  float across = 2.0 * (v_texture.x - 0.5);
  vec3 rounded = normalize(e + 1.5 * across * right + vec3(0.0, 0.8, 0.0));
  vec3 upright = normalize(e + vec3(0.0, 0.9, 0.0));
  float sun_side = dot(rounded, sun_way);
  float band = smoothstep(-0.08, 0.1, sun_side);
  vec3 light = light_on(v_place, upright, 1.0) * mix(0.82, 1.18, band) + 0.06;
  light += sun_colour() * inked * max(sun_side, 0.0) * daylight * 0.55;
  vec3 c = base * v_tint;
  colour_out = vec4(finish(c * c * light, v_place), clear_pass > 0.5 ? v_see_through * coverage : coverage);
}
