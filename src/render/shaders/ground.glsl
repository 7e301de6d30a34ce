// The ground rules of the world pass. Top faces of ground squares are
// coloured from a map of the squares around them, read from the material
// picture (ground_numbers, whole texels): natural kinds blend along
// wandering borders, water gets depth, ripples and foam, paving gets
// rounded corners and kerbs, built ground a dark rim. flat_material lays a
// block's material the way the 2D and isometric views want it.

#ifndef VULKAN
uniform sampler2DArray textures;
uniform sampler2D ground_numbers;  // the material picture
#endif

const float GROUND_PIXELS = 64.0;
const float WIDE_TILES = 4.0;
const float SPREAD_BLOCKS = 3.0;
const float STEEP_SHARE = 0.75;

// The pixel's texture place and slopes, taken once before any branch.
vec2 g_texture;
vec2 g_texture_dx;
vec2 g_texture_dy;

vec4 ground_data(int x, int y) { return floor(texelFetch(ground_numbers, ivec2(x, y), 0) * 255.0 + 0.5); }

float two_bytes(float high, float low) {
  return (high * 256.0 + low) / 65535.0 * float(TWO_BYTES_SPAN) - float(TWO_BYTES_SPAN) * 0.5;
}

// A material picture of the full size; without one no rule applies.
bool have_ground_numbers() {
  ivec2 size = textureSize(ground_numbers, 0);
  return size.x >= MATERIAL_PICTURE_WIDTH && size.y >= MATERIAL_PICTURE_HEIGHT;
}

vec3 ground_layer(vec2 at, float layer, vec2 across, vec2 down) {
  float size = float(textureSize(textures, 0).x);
  vec2 a = across * size;
  vec2 d = down * size;
  float level = max(0.0, 0.5 * log2(max(max(dot(a, a), dot(d, d)), 0.000001)));
  return textureLod(textures, vec3(at, layer), level).rgb;
}

float ground_hash(float x, float y, float seed) {
  uint m = uint(int(x)) * 374761393u + uint(int(y)) * 668265263u + uint(int(seed)) * 982451653u;
  m = (m ^ (m >> 13)) * 1274126177u;
  return float(m ^ (m >> 16)) / 4294967296.0;
}

float ground_noise(float x, float y, float seed) {
  float x0 = floor(x);
  float y0 = floor(y);
  float fx = x - x0;
  float fy = y - y0;
  float ex = fx * fx * (3.0 - 2.0 * fx);
  float ey = fy * fy * (3.0 - 2.0 * fy);
  float a = ground_hash(x0, y0, seed);
  float b = ground_hash(x0 + 1.0, y0, seed);
  float c = ground_hash(x0, y0 + 1.0, seed);
  float d = ground_hash(x0 + 1.0, y0 + 1.0, seed);
  return a + (b - a) * ex + (c - a) * ey + (a - b - c + d) * ex * ey;
}

float ground_wander(float x, float y, float seed) {
  return 0.55 * ground_noise(x, y, seed) + 0.3 * ground_noise(2.1 * x, 2.1 * y, seed + 7.0) +
         0.15 * ground_noise(4.3 * x, 4.3 * y, seed + 13.0);
}

float eased_between(float low, float high, float v) { return smoothstep(low, high, v); }
float left_over(float v, float m) { return v - m * floor(v / m); }

// water, woods, beach, sand, lane, road; -1 where the land has none.
int named_kind(int which) {
  vec4 a = ground_data(which / 4, ROW_SPECIAL);
  float v = which % 4 == 0 ? a.r : which % 4 == 1 ? a.g : which % 4 == 2 ? a.b : a.a;
  return int(v) - 1;
}

vec3 kind_colour(int kind) {
  if (kind < 0) return vec3(0.47, 0.47, 0.43);
  return ground_layer(g_texture, ground_data(kind, ROW_KIND_LOOKS).r, g_texture_dx, g_texture_dy);
}

vec3 broad_tint(vec3 ground, vec2 on_map) {
  float tint = 1.0 + 0.2 * (ground_noise(0.011 * on_map.x, 0.011 * on_map.y, 41.0) - 0.5);
  float warm = 0.063 * (ground_noise(0.008 * on_map.x, 0.008 * on_map.y, 43.0) - 0.5);
  return clamp(vec3(ground.r * tint + warm, ground.g * tint + 0.6 * warm, ground.b * tint - 0.4 * warm), 0.0, 1.0);
}

vec3 kerb_colour(float depth, float along) {
  bool joint = left_over(along, 16.0) < 1.0;
  float shade = 0.94 + 0.12 * ground_hash(floor(left_over(along, 128.0) / 16.0), floor(depth), 43.0);
  float stone = depth < 2.0 ? 70.0 : joint ? 120.0 : depth >= 5.0 ? 226.0 : 206.0;
  return min(vec3(1.0), vec3(stone, stone - 4.0, stone - 12.0) / 255.0 * shade);
}

// One of the nine squares around the pixel's own (own = 4).
struct SQUARE {
  float letter;
  int natural;  // -1 none
  int paved;    // -1 none
  int flags;    // 1 known, 2 same, 4 woods near, 8 alone
};

SQUARE square_at(int x, int y) {
  vec4 d = ground_data(x & 255, y & 255);
  return SQUARE(d.r, int(d.g) - 1, int(d.b) - 1, int(d.a));
}

bool is_built(SQUARE s) { return s.letter == float(BUILT_LETTER) || (s.paved < 0 && s.natural < 0); }
float kerb_rank(SQUARE s) { return ground_data(int(s.letter), ROW_LETTERS).b; }

bool owns_kerb(SQUARE first, SQUARE second) {
  if (first.paved < 0 || is_built(first)) return false;
  if (second.paved < 0) return true;
  float a = kerb_rank(first);
  float b = kerb_rank(second);
  return a > b || (a == b && first.letter > second.letter);
}

// share and the signed pixels inside its rounded edge; m[i] is 1 where square
// i (north-west first) has the ground in question.
vec2 rounded_share(float m[9], vec2 within) {
  float nw = (m[4] + m[3] + m[1] + m[0]) * 0.25;
  float ne = (m[4] + m[5] + m[1] + m[2]) * 0.25;
  float sw = (m[4] + m[3] + m[7] + m[6]) * 0.25;
  float se = (m[4] + m[5] + m[7] + m[8]) * 0.25;
  float share = mix(mix(nw, ne, within.x), mix(sw, se, within.x), within.y);
  float dx = mix(ne - nw, se - sw, within.y) / GROUND_PIXELS;
  float dy = mix(sw - nw, se - ne, within.x) / GROUND_PIXELS;
  float slope = length(vec2(dx, dy));
  return vec2(share, slope > 1e-9 ? (share - 0.5) / slope : 99.0);
}

vec3 square_colour(SQUARE s) { return kind_colour(s.paved >= 0 ? s.paved : s.natural); }

vec3 paved_colour(SQUARE near[9], vec2 within, vec2 on_map) {
  SQUARE own = near[4];
  vec2 p = within * GROUND_PIXELS;
  vec3 stones = kind_colour(own.paved);
  bool built_own = own.letter == float(BUILT_LETTER);
  float alike[9];
  bool all_alike = true;
  for (int i = 0; i < 9; i++) {
    bool a = near[i].letter == own.letter || is_built(near[i]);
    alike[i] = a ? 1.0 : 0.0;
    if (!a) all_alike = false;
  }
  if (!built_own && !all_alike) {
    vec2 share = rounded_share(alike, within);
    int nearest = 4;
    float best = 1e9;
    for (int north = -1; north <= 1; north++) {
      for (int east = -1; east <= 1; east++) {
        int i = (1 - north) * 3 + east + 1;
        if (alike[i] > 0.5) continue;
        vec2 middle = vec2((float(east) + 0.5) * GROUND_PIXELS, (float(-north) + 0.5) * GROUND_PIXELS);
        float d = distance(middle, p);
        if (d < best) {
          best = d;
          nearest = i;
        }
      }
    }
    SQUARE other = near[nearest];
    float depth = abs(share.y);
    float along = on_map.x + on_map.y;
    if (share.x >= 0.5) {
      bool mine = owns_kerb(own, other);
      if (mine && depth < 6.0) return kerb_colour(depth, along);
      return stones * (mine && depth < 7.0 ? 0.8 : 1.0);
    }
    if (owns_kerb(other, own) && depth < 6.0) return kerb_colour(depth, along);
    return square_colour(other);
  }
  // The sides north, south, east and west.
  int sides[4] = int[4](1, 7, 5, 3);
  // From the pixel's centre to each side, so all four rims are equally wide.
  float distances[4] = float[4](p.y, GROUND_PIXELS - p.y, GROUND_PIXELS - p.x, p.x);
  float alongs[4] = float[4](on_map.x, on_map.x, on_map.y, on_map.y);
  float depth = 99.0;
  float along = on_map.x;
  for (int k = 0; k < 4; k++) {
    SQUARE side = near[sides[k]];
    bool edge;
    if (built_own)
      edge = side.letter != float(BUILT_LETTER);
    else
      // Paving runs under built ground without a kerb.
      edge = !is_built(side) &&
             (side.paved < 0 ||
              (side.letter != own.letter &&
               (kerb_rank(own) > kerb_rank(side) || (kerb_rank(own) == kerb_rank(side) && own.letter > side.letter))));
    if (edge && distances[k] < depth) {
      depth = distances[k];
      along = alongs[k];
    }
  }
  if (built_own) {
    float k = depth < 1.0 ? 0.45 : depth < 2.0 ? 0.62 : depth < 3.0 ? 1.12 : 1.0;
    return min(stones * k, vec3(1.0));
  }
  if (depth < 6.0) return kerb_colour(depth, along);
  if (depth < 7.0) return stones * 0.8;
  return stones;
}

vec3 natural_colour(SQUARE near[9], int square_x, int square_y, vec2 within, vec2 on_map) {
  SQUARE own = near[4];
  float x = on_map.x;
  float y = on_map.y;
  float turn = 1.5 * time;
  int water = named_kind(0);
  int woods = named_kind(1);
  bool same = (own.flags & SQUARE_SAME) != 0;
  int winner = own.natural;
  float margin = 1.0;
  float water_share = own.natural == water ? 1.0 : 0.0;
  float woods_share = own.natural == woods ? 1.0 : 0.0;
  if (!same) {
    int kinds[25];
    float holds[25];
    int count = 0;
    float all = 0.0;
    // The 25 squares in one loop, north then east, that only pixels of
    // blended squares go round: a software rasteriser leaves it after one
    // round for a group of pixels that all lie on squares of one ground.
    int rounds = same ? 0 : 25;
    for (int k = 0; k < rounds; k++) {
      int north = k / 5 - 2;
      int east = k - (k / 5) * 5 - 2;
      {
        SQUARE s = square_at(square_x + east, square_y + north);
        int kind = s.natural;
        if ((s.flags & SQUARE_KNOWN) == 0 || kind < 0 || kind >= KINDS_MOST) kind = own.natural;
        float dx = within.x - float(east) - 0.5;
        float dy = within.y + float(north) - 0.5;
        float hold = exp(-(dx * dx + dy * dy) / (2.0 * 0.72 * 0.72));
        all += hold;
        int at = -1;
        // Up to count only: a software rasteriser runs a loop for as long
        // as its longest lane does.
        for (int i = 0; i < count; i++)
          if (kinds[i] == kind) at = i;
        if (at < 0) {
          at = count;
          kinds[count] = kind;
          holds[count] = 0.0;
          count++;
        }
        holds[at] += hold;
      }
    }
    float best = -1e9;
    float second = -1e9;
    water_share = 0.0;
    woods_share = 0.0;
    for (int i = 0; i < 25; i++) {
      if (i >= count) break;
      int kind = kinds[i];
      float s = holds[i] / all;
      if (kind == water) water_share = s;
      if (kind == woods) woods_share = s;
      float h = s;
      if (kind >= 0) {
        vec4 wander = ground_data(kind, ROW_KIND_WANDER);
        float reach = two_bytes(wander.r, wander.g);
        float lean = two_bytes(wander.b, wander.a);
        float name_length = ground_data(kind, ROW_KIND_LOOKS).g;
        h = s + reach * (ground_wander(0.03 * x, 0.03 * y, 11.0 + name_length) - 0.5) +
            0.35 * reach * (ground_noise(0.13 * x, 0.13 * y, 21.0 + name_length) - 0.5) + lean;
      }
      if (h > best || (h == best && kind < winner)) {
        second = best;
        best = h;
        winner = kind;
      } else if (h > second) {
        second = h;
      }
    }
    margin = best - second;
  }
  vec3 ground = kind_colour(winner);
  if (winner == water && water >= 0) {
    float deep = same ? 1.0 : eased_between(0.55, 0.95, water_share);
    ground = vec3(ground.r * (1.0 - 0.5 * deep) + 0.024 * deep, ground.g * (1.0 - 0.38 * deep) + 0.118 * deep,
                  ground.b * (1.0 - 0.2 * deep) + 0.235 * deep);
    float ridge = abs(ground_noise(0.045 * x + 1.4 * cos(turn), 0.07 * y + 1.4 * sin(turn), 91.0) - 0.5);
    if (ridge < 0.022)
      ground += vec3(0.196, 0.216, 0.157);
    else if (ridge < 0.05)
      ground += vec3(0.063, 0.071, 0.055);
    if (!same) {
      if (margin < 0.12) ground += vec3(0.157, 0.196, 0.118) * (1.0 - margin / 0.12);
      float foam = sin(60.0 * margin - turn) + 1.2 * (ground_noise(0.12 * x, 0.12 * y + 0.2 * time, 71.0) - 0.5);
      if (margin < 0.025 || (margin < 0.07 && foam > 0.8)) ground = vec3(0.922, 0.961, 0.941);
    }
  } else if (!same) {
    bool sandy = winner >= 0 && (winner == named_kind(2) || winner == named_kind(3));
    if (sandy && water_share > 0.12) {
      float w = eased_between(0.12, 0.42, water_share);
      ground *= vec3(1.0 - 0.3 * w, 1.0 - 0.32 * w, 1.0 - 0.36 * w);
    } else if (!sandy && water_share > 0.2) {
      ground = 0.8 * ground + vec3(0.055, 0.039, 0.024);
    }
    bool way = winner >= 0 && (winner == named_kind(4) || winner == named_kind(5));
    if (way && margin < 0.05) ground *= vec3(0.82, 0.82, 0.8);
    if (water_share <= 0.2) {
      vec4 lines = ground_data(2, ROW_SPECIAL);
      vec4 shades = ground_data(3, ROW_SPECIAL);
      float line = two_bytes(lines.r, lines.g);
      float soft = two_bytes(lines.b, lines.a);
      if (margin < soft) ground *= margin < line ? two_bytes(shades.r, shades.g) : two_bytes(shades.b, shades.a);
    }
  }
  if ((own.flags & SQUARE_WOODS_NEAR) != 0 && winner != woods && winner != water)
    ground *= 1.0 - 0.3 * eased_between(0.12, 0.6, woods_share);
  ground = broad_tint(ground, on_map);

  // Paving reaching round a corner, the eight neighbours scanned north
  // then east in a loop that only pixels with paving beside them go round.
  bool paved_near = false;
  for (int i = 0; i < 9; i++)
    if (i != 4 && near[i].paved >= 0 && near[i].letter != float(BUILT_LETTER)) paved_near = true;
  float done[4] = float[4](-1.0, -1.0, -1.0, -1.0);
  int letters = 0;
  int rounds = paved_near ? 9 : 0;
  for (int k = 0; k < rounds; k++) {
    int north = k / 3 - 1;
    int east = k - (k / 3) * 3 - 1;
    {
      int i = (1 - north) * 3 + east + 1;
      SQUARE s = near[i];
      if (i == 4 || s.paved < 0 || s.letter == float(BUILT_LETTER) || letters >= 4) continue;
      bool seen_before = false;
      for (int k = 0; k < 4; k++)
        if (done[k] == s.letter) seen_before = true;
      if (seen_before) continue;
      done[letters] = s.letter;
      letters++;
      float m[9];
      for (int k = 0; k < 9; k++) m[k] = (k != 4 && near[k].letter == s.letter) ? 1.0 : 0.0;
      vec2 share = rounded_share(m, within);
      if (share.x >= 0.5) ground = share.y < 6.0 ? kerb_colour(share.y, x + y) : kind_colour(s.paved);
    }
  }
  return ground;
}

vec3 ground_colour(vec3 place, vec2 texture_place, vec2 texture_dx, vec2 texture_dy, vec3 plain) {
  g_texture = texture_place;
  g_texture_dx = texture_dx;
  g_texture_dy = texture_dy;
  if (!have_ground_numbers()) return plain;
  int square_x = int(floor(place.x));
  int square_y = int(floor(-place.z));
  vec2 within = vec2(place.x - floor(place.x), place.z - floor(place.z));
  vec2 on_map = place.xz * GROUND_PIXELS;
  SQUARE own = square_at(square_x, square_y);
  if ((own.flags & SQUARE_ALONE) != 0) {
    if (own.paved >= 0) return kind_colour(own.paved);
    if (own.natural >= 0 && own.natural != named_kind(0)) return broad_tint(kind_colour(own.natural), on_map);
  }
  // Without a kind of its own the square keeps the plain colour; its
  // neighbours would not change that.
  if (own.paved < 0 && own.natural < 0) return plain;
  SQUARE near[9];
  for (int north = 1; north >= -1; north--) {
    for (int east = -1; east <= 1; east++) {
      SQUARE s = square_at(square_x + east, square_y + north);
      // A square not known yet never brings in a border.
      near[(1 - north) * 3 + east + 1] = (s.flags & SQUARE_KNOWN) != 0 ? s : own;
    }
  }
  if (own.paved >= 0) return paved_colour(near, within, on_map);
  return natural_colour(near, square_x, square_y, within, on_map);
}

bool flat_material(float layer, vec2 texture_place, vec2 texture_dx, vec2 texture_dy, vec2 at, vec2 at_dx,
                   vec2 at_dy, out vec4 painted) {
  painted = vec4(0.0);
  int l = int(floor(layer + 0.5));
  if (l < 0 || l >= FLAT_LAYERS_MOST || !have_ground_numbers()) return false;
  vec4 row = ground_data(l & 255, ROW_FLAT + (l >> 8));
  if (row.a < 128.0) return false;
  float small = row.r * 256.0 + row.g - 1.0;
  float wide = row.b - 1.0;
  vec3 third = vec3(view_and_lens[0][2], view_and_lens[1][2], view_and_lens[2][2]);
  bool steep = abs(third.y) > STEEP_SHARE * length(third);
  if (!steep) {
    if (small < 0.0) return false;
    painted = vec4(ground_layer(texture_place, small, texture_dx, texture_dy), 1.0);
    return true;
  }
  if (wide >= 0.0) {
    vec4 w = ground_data(int(wide), ROW_WIDE);
    float first = w.r * 256.0 + w.g;
    vec2 covers = max(vec2(w.b, w.a) / 16.0, vec2(0.5));
    vec2 in_tiles = at / covers * WIDE_TILES;
    vec2 tile = floor(in_tiles);
    vec2 tile_here = tile - WIDE_TILES * floor(tile / WIDE_TILES);
    float size = float(textureSize(textures, 0).x);
    vec2 inside = clamp(in_tiles - tile, vec2(0.5 / size), vec2(1.0 - 0.5 / size));
    vec2 scale = WIDE_TILES / covers;
    painted = vec4(ground_layer(inside, first + WIDE_TILES * tile_here.y + tile_here.x, at_dx * scale, at_dy * scale),
                   1.0);
    return true;
  }
  float chosen = small >= 0.0 ? small : float(l);
  painted = vec4(ground_layer(at / SPREAD_BLOCKS, chosen, at_dx / SPREAD_BLOCKS, at_dy / SPREAD_BLOCKS), 1.0);
  return true;
}
