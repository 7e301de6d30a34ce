in vec3 v_place;
in vec3 v_facing;
in vec2 v_texture;
in float v_layer;
in float v_openness;
in float v_own;
in vec4 v_land;

out vec4 colour_out;

vec2 world_place(vec3 place, vec3 f) {
  vec3 n = abs(normalize(f));
  if (n.y > 0.5) return place.xz;
  if (n.x > n.z) return vec2(-place.z, -place.y);
  return vec2(place.x, -place.y);
}

bool drawn_flat() {
  return abs(view_and_lens[0][3]) + abs(view_and_lens[1][3]) + abs(view_and_lens[2][3]) < 0.000001;
}

void main() {
  int own = int(floor(v_own + 0.5));
  bool liquid = (own & 1) != 0;
  bool glows = (own & 2) != 0;
  bool blended = own >= 4;

  vec3 surface = normalize(v_facing);
  vec3 f = cross(dFdx(v_place), dFdy(v_place));
  if (dot(f, surface) < 0.0) f = -f;
  // Slopes are taken for every pixel before any branch: inside the
  // branches they would not be reliable.
  vec2 texture_dx = dFdx(v_texture);
  vec2 texture_dy = dFdy(v_texture);
  vec2 at = world_place(v_place, f);
  vec2 at_dx = dFdx(at);
  vec2 at_dy = dFdy(at);
  bool from_behind = dot(f, eye - v_place) < 0.0;

  if (board_area.x <= board_area.z) {
    if (v_place.x < board_area.x || v_place.x > board_area.z || v_place.z < board_area.y ||
        v_place.z > board_area.w || v_place.y > board_top)
      discard;
    if (from_behind && !liquid && clear_pass < 0.5) {
      colour_out = vec4(cut_side(v_place), 1.0);
      return;
    }
  }
  if (faded_between(v_place, gl_FragCoord.xy) > 0.5) discard;

  vec2 t = v_texture;
  if (liquid) {
    float x = v_place.x;
    float z = v_place.z;
    float a = 0.07 * cos(2.1 * x + 1.6 * time);
    float b = 0.06 * cos(2.7 * z - 1.3 * time);
    float c = 0.035 * cos(4.3 * (x + z) + 2.4 * time);
    float d = 0.02 * cos(6.1 * (x - z) - 2.9 * time);
    surface = normalize(vec3(a + c + d, 1.0, b + c - d));
    t += 0.25 * surface.xz;
  }
  vec4 painted = textureGrad(textures, vec3(t, v_layer), texture_dx, texture_dy);
  if (!liquid && !blended && !glows && drawn_flat()) {
    vec4 laid;
    if (flat_material(v_layer, t, texture_dx, texture_dy, at, at_dx, at_dy, laid)) painted = laid;
  }
  if (blended) painted.rgb = ground_colour(v_place, t, texture_dx, texture_dy, painted.rgb);
  if (from_behind && !liquid) surface = -surface;

  vec3 albedo = painted.rgb * painted.rgb;
  vec3 lit;
  if (glows)
    lit = albedo * 1.6;
  else
    lit = albedo * light_on_land(v_place, surface, v_openness, v_land) * shadow_at(v_place);
  lit = marked(lit, v_place, surface);

  vec3 toward_eye = normalize(eye - v_place);
  vec3 halfway = normalize(sun_way + toward_eye);
  float seen = 1.0;
  if (liquid) {
    float e = max(dot(surface, toward_eye), 0.0);
    float mirror = 0.04 + 0.9 * pow(1.0 - e, 4.0);
    vec3 mirrored = sky_colour(reflect(-toward_eye, surface));
    lit = mix(lit, mirrored * mirrored, mirror) + sun_colour() * 2.5 * pow(max(dot(surface, halfway), 0.0), 120.0);
    seen = mix(0.72, 0.96, mirror);
  } else if (clear_pass > 0.5) {
    lit += sun_colour() * 0.6 * pow(max(dot(surface, halfway), 0.0), 60.0);
    seen = 0.5 * painted.a;
  }
  colour_out = vec4(finish(lit, v_place), clear_pass > 0.5 ? seen : 1.0);
}
