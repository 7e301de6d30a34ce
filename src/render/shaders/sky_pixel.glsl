in vec2 corner;
out vec4 colour_out;

float value_noise(vec2 at) {
  vec2 whole = floor(at);
  vec2 f = at - whole;
  vec2 e = f * f * (3.0 - 2.0 * f);
  float a = grain(whole);
  float b = grain(whole + vec2(1.0, 0.0));
  float c = grain(whole + vec2(0.0, 1.0));
  float d = grain(whole + vec2(1.0, 1.0));
  return mix(mix(a, b, e.x), mix(c, d, e.x), e.y);
}

// Five octaves above the horizon, none below: a software rasteriser leaves
// the loop after one round for a group of pixels that all look down.
float clouds(vec2 at, bool above) {
  float sum = 0.0;
  float weight = 0.5;
  int octaves = above ? 5 : 0;
  for (int i = 0; i < octaves; i++) {
    sum += weight * value_noise(at);
    weight *= 0.5;
    at = at * 2.03 + vec2(1.7, 9.2);
  }
  return sum;
}

void main() {
  vec4 p = undo * vec4(corner, 1.0, 1.0);
  vec3 way = normalize(p.xyz / p.w - eye);
  vec3 shown = sky_colour(way);
  if (way.y > 0.0) {
    vec2 across = way.xz / (way.y + 0.12);
    float cloud = smoothstep(0.5, 0.78, clouds(0.9 * across + vec2(0.008 * time, 0.003 * time), way.y > 0.0));
    vec3 cloud_colour = mix(vec3(0.16, 0.18, 0.24), vec3(1.0, 0.98, 0.95), daylight);
    shown = mix(shown, cloud_colour, 0.75 * cloud * smoothstep(0.0, 0.25, way.y));
    vec3 cell = floor(260.0 * way);
    if (grain(cell.xy + 7.31 * cell.z) >= 0.9975)
      shown += vec3((1.0 - daylight) * (1.0 - cloud) * smoothstep(0.05, 0.3, way.y));
  }
  shown += (grain(gl_FragCoord.xy + time) - 0.5) / 255.0;
  colour_out = vec4(shown, 1.0);
}
