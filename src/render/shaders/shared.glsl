// Functions every pixel stage of the scene programs shares. Colours are
// worked in a light space: a stored colour c is light c * c.

vec3 to_light(vec3 c) { return c * c; }
vec3 to_screen(vec3 c) { return sqrt(max(c, 0.0)); }

float grain(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

vec3 sky_colour(vec3 way) {
  float h = clamp(way.y, -0.25, 1.0);
  vec3 horizon = min(sky * 1.16 + 0.05, vec3(1.0));
  vec3 zenith = sky * vec3(0.6, 0.72, 0.96);
  vec3 colour = mix(horizon, zenith, pow(max(h, 0.0), 0.55));
  colour = mix(colour, horizon * 0.8, clamp(-4.0 * h, 0.0, 1.0));
  float s = max(dot(normalize(way), sun_way), 0.0);
  colour += vec3(1.0, 0.86, 0.62) * (0.22 * pow(s, 6.0) + 1.4 * pow(s, 900.0)) * daylight;
  colour += vec3(0.75, 0.82, 1.0) * pow(s, 1400.0) * (1.0 - daylight) * 0.9;
  return colour;
}

vec3 sun_colour() { return mix(vec3(0.16, 0.2, 0.34), vec3(1.0, 0.93, 0.8), daylight); }

float shadow_at(vec3 place) {
  float shade = 1.0;
  for (int i = 0; i < 24; i++) {
    if (i >= shadow_count) break;
    vec4 s = shadows[i];
    float dy = place.y - s.y;
    if (dy < -0.35 || dy > 0.45) continue;
    float d = length(place.xz - s.xz);
    shade *= 1.0 - 0.5 * (1.0 - smoothstep(0.3 * s.w, s.w, d));
  }
  return shade;
}

vec3 cut_side(vec3 place) {
  return mix(vec3(0.30, 0.23, 0.17), vec3(0.12, 0.09, 0.07), clamp((board_top - place.y) / 6.0, 0.0, 1.0));
}

vec3 marked(vec3 lit, vec3 place, vec3 facing) {
  if (facing.y < 0.5) return lit;
  for (int i = 0; i < 64; i++) {
    if (i >= mark_count) break;
    vec4 mark = marks[i];
    float m = max(abs(place.x - mark.x), abs(place.z - mark.z));
    float dy = place.y - mark.y;
    if (m > 0.5 || dy < -0.35 || dy > 0.45) continue;
    vec3 colour = vec3(1.0, 0.78, 0.25);
    if (mark.w > 3.5) colour = vec3(1.0);
    else if (mark.w > 2.5) colour = vec3(0.3, 0.6, 1.0);
    else if (mark.w > 1.5) colour = vec3(1.0, 0.25, 0.2);
    float breath = 0.5 + 0.5 * sin(3.0 * time);
    float strength = 0.3 + 0.12 * breath + 0.5 * smoothstep(0.4, 0.47, m);
    lit = mix(lit, colour * colour, strength);
  }
  return lit;
}

// land: sky share, then red, green and blue of coloured light.
vec3 light_on_land(vec3 place, vec3 facing, float openness, vec4 land) {
  vec3 l = sky * sky;
  vec3 tint = mix(vec3(1.0), l / max(max(l.r, l.g), 0.05), 0.3);
  vec3 ambient = mix(vec3(0.42, 0.37, 0.3), tint, 0.5 * facing.y + 0.5) * mix(0.1, 0.5, daylight);
  float sky_share = mix(0.06, 1.0, land.x * land.x);
  float sun_reaches = smoothstep(0.75, 1.0, land.x);
  float sun = max(dot(facing, sun_way), 0.0) * mix(0.25, 0.68, daylight) * sun_reaches;
  vec3 light = ambient * openness * sky_share + sun_colour() * sun * mix(0.6, 1.0, openness);
  vec3 v = lantern - place;
  float d = length(v);
  light += vec3(1.0, 0.7, 0.4) * lantern_strength * (0.35 + 0.65 * max(dot(facing, v) / max(d, 0.001), 0.0)) /
           (1.0 + 0.3 * d * d);
  light += land.yzw * land.yzw * 1.3 * mix(0.6, 1.0, openness);
  return light;
}

vec3 light_on(vec3 place, vec3 facing, float openness) {
  return light_on_land(place, facing, openness, vec4(1.0, 0.0, 0.0, 0.0));
}

// 1 where the pixel stands between the camera and the player, in a 4x4
// ordered dither that thins away from the line of sight.
float faded_between(vec3 place, vec2 pixel) {
  if (fade_target.y < -9999.0) return 0.0;
  vec3 a = fade_target - eye;
  float aa = dot(a, a);
  if (aa < 0.01) return 0.0;
  float k = dot(place - eye, a) / aa;
  if (!(k > 0.02 && k < 0.9)) return 0.0;
  float e = distance(place, eye + a * k);
  float strength = (1.0 - smoothstep(0.45, 0.9, e)) * 0.85;
  int c = int(pixel.x) & 3;
  int r = int(pixel.y) & 3;
  int spread = ((c ^ r) & 1) * 8 + (r & 1) * 4 + (((c >> 1) ^ (r >> 1)) & 1) * 2 + ((r >> 1) & 1);
  return (float(spread) + 0.5) / 16.0 < strength ? 1.0 : 0.0;
}

vec3 finish(vec3 light, vec3 place) {
  vec3 c = light;
  vec3 toned = c * (2.51 * c + 0.03) / (c * (2.43 * c + 0.59) + 0.14);
  vec3 shown = to_screen(clamp(1.12 * toned, 0.0, 1.0));
  float grey = dot(shown, vec3(0.299, 0.587, 0.114));
  shown = mix(vec3(grey), shown, 1.08);
  float e = distance(place, eye);
  float fog = max(smoothstep(fog_near, fog_far, e), 0.3 * (1.0 - exp(-0.012 * e)));
  shown = mix(shown, sky_colour(normalize(place - eye)), fog);
  return shown + (grain(gl_FragCoord.xy + time) - 0.5) / 255.0;
}
