/*
 * Keeps one orbiting camera in a single static record and answers geometric questions about the
 * ground through a replaceable table of functions. Each setter stores its values and then runs the
 * update, which shortens the eye distance in front of obstacles and rebuilds the combined matrix
 * and its inverse. Both screen conversions use those stored matrices, so they show the state of
 * the last update and mean nothing before the first. The segment walk serves the eye's pull-in as
 * well as plain sight tests.
 */
#include "world/camera.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "world/mesher.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

constexpr float near_perspective = 0.08f;
constexpr float near_ortho = 0.5f;
constexpr float closest_eye = 0.4f;
constexpr float pull_margin = 0.25f;
// Tolerance below the drawn surface, so that a point resting on the ground does not count as
// buried through rounding.
constexpr float ground_slack = 0.02f;
constexpr int shape_half = 1;
constexpr int shape_stairs = 26;
constexpr int block_liquid = 2;
constexpr int block_thin = 8;

// Positional, so the values must follow the field order of CAMERA. The zeros in eased_distance and
// last_update mean that no update has run yet; the matrices are all zero until then.
CAMERA cam = {
    {0, 0, 0}, 0.0f, 0.35f, 6.0f, 55.0f, 0.0f, 0.0f, {0, 0, 0}, 0.0f, {}, {}, 0.0,
};

const GROUND_READER terrain_reader = {cell_height,    surface_height, block_kind_at,
                                      block_kind_row, solid_block_at, terrain_held_cells};
// Never null: use_ground_reader puts the terrain's table back instead, so callers use it
// unchecked.
const GROUND_READER* ground = &terrain_reader;

struct V3 {
  float x, y, z;
};

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(V3 a) { return std::sqrt(dot(a, a)); }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 load(const float p[3]) { return {p[0], p[1], p[2]}; }

// A cross product too short to give a direction falls back to straight up.
V3 unit_cross(V3 a, V3 b) {
  V3 c = cross(a, b);
  float l = length(c);
  if (l < 1e-8f) return {0, 1, 0};
  return c * (1.0f / l);
}

double monotonic_ms() {
  // A steady clock keeps the easing step independent of changes to the system time.
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return (double)ns.count() / 1000000.0;
}

// out = a x b, all column-major.
void multiply(const float a[16], const float b[16], float out[16]) {
  // Element (row r, column c) lies at c * 4 + r. The result must be a separate array, because it
  // is written while the inputs are still being read.
  for (int c = 0; c < 4; c++)
    for (int r = 0; r < 4; r++) {
      float s = 0;
      for (int k = 0; k < 4; k++) s += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = s;
    }
}

void transform(const float m[16], const float v[4], float out[4]) {
  for (int r = 0; r < 4; r++) out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
}

void projection(float p[16]) {
  int h = view_height();
  // The height is held to at least 1, so a collapsed view does not divide by zero.
  float aspect = (float)view_width() / (float)(h > 1 ? h : 1);
  float far_plane = view_reach();
  for (int i = 0; i < 16; i++) p[i] = 0;
  if (cam.ortho_size > 0) {
    p[0] = 2.0f / (cam.ortho_size * aspect);
    // The visible height maps to clip -1..1: with size 10 this is 0.2, and a point 5 above the
    // axis lands at 1.
    p[5] = 2.0f / cam.ortho_size;
    p[10] = -2.0f / (far_plane - near_ortho);
    p[14] = -(far_plane + near_ortho) / (far_plane - near_ortho);
    p[15] = 1;
  } else {
    // fov is the full angle in degrees, so pi / 360 gives half of it in radians. For 55 degrees, f
    // is 1 / tan(27.5 degrees), about 1.92.
    float f = 1.0f / std::tan(cam.fov * (float)M_PI / 360.0f);
    p[0] = f / aspect;
    p[5] = f;
    p[10] = (far_plane + near_perspective) / (near_perspective - far_plane);
    // Clip w becomes the distance ahead of the eye, which is why project_to_screen can tell front
    // from back by its sign.
    p[11] = -1;
    p[14] = 2.0f * far_plane * near_perspective / (near_perspective - far_plane);
  }
  // Shifting clip x by a share of w moves the whole picture sideways.
  if (cam.view_offset != 0)
    for (int c = 0; c < 4; c++) p[c * 4] += 2.0f * cam.view_offset * p[c * 4 + 3];
}

void look_at(V3 eye, V3 target, float v[16]) {
  V3 f = target - eye;
  float l = length(f);
  // With the eye exactly on the target there is no direction to normalise, so the view falls back
  // to -z.
  f = l > 0 ? f * (1.0f / l) : V3{0, 0, -1};
  V3 r = unit_cross(f, {0, 1, 0});
  V3 u = unit_cross(r, f);
  // The third row is -f, so things ahead get negative view z, as the projection expects. The last
  // column moves the eye to the origin.
  float m[16] = {r.x, u.x, -f.x, 0, r.y, u.y, -f.y, 0, r.z, u.z, -f.z, 0, -dot(r, eye), -dot(u, eye), dot(f, eye), 1};
  for (int i = 0; i < 16; i++) v[i] = m[i];
}

// The ground blocks the segment point p when it lies more than the slack
// under the drawn surface of a known column.
bool under_ground(int32_t column, int32_t row, V3 p) {
  if (ground->cell_height(column, row) == HEIGHT_UNKNOWN) return false;
  // With a surface at 5, a point at 4.99 still counts as free and one at 4.97 as under ground.
  return p.y < ground->surface_height(p.x, p.z) - ground_slack;
}

// Saturated: places from the world may lie beyond the int range.
int32_t cell_of(float v) {
  float f = std::floor(v);
  // NaN fails this comparison with itself and goes to cell 0.
  if (!(f == f)) return 0;
  // The float literal rounds to 2^31, so whatever passes both limits fits the cast, which would be
  // undefined outside the range.
  if (f >= 2147483647.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return (int32_t)f;
}

}  // namespace

const CAMERA& camera() { return cam; }

// Only the pointer is kept, so the table must outlive its use. The eye does not react until the
// next update.
void use_ground_reader(const GROUND_READER* reader) { ground = reader ? reader : &terrain_reader; }

void set_camera(float x, float y, float z, float yaw, float pitch, float distance, float fov) {
  cam.target[0] = x;
  cam.target[1] = y;
  cam.target[2] = z;
  cam.yaw = yaw;
  cam.pitch = pitch;
  cam.distance = distance;
  cam.fov = fov;
  update_camera();
}

void set_camera_ortho(float size) {
  // A negative or NaN size fails the comparison and selects perspective.
  cam.ortho_size = size > 0 ? size : 0;
  update_camera();
}

void set_view_offset(float offset) {
  // Clip x spans 2 across the view, hence the factor 2 in projection: 0.1 on a view 1000 pixels
  // wide moves the picture 100 pixels to the right.
  cam.view_offset = offset;
  update_camera();
}

void update_camera() { update_camera_at(monotonic_ms()); }

void update_camera_at(double now_ms) {
  V3 target = load(cam.target);
  V3 forward = {std::sin(cam.yaw), 0, -std::cos(cam.yaw)};
  // The eye sits behind and above the target. Distance 6 at pitch 0.35 gives about 5.64 back and
  // 2.06 up.
  V3 desired = target - forward * (cam.distance * std::cos(cam.pitch)) + V3{0, cam.distance * std::sin(cam.pitch), 0};

  float free_share = 1.0f;
  // An orthographic view skips the obstacle test and keeps its full distance.
  if (cam.ortho_size <= 0) {
    float d[3] = {desired.x, desired.y, desired.z};
    free_share = line_of_sight_fraction(cam.target, d);
  }
  float wanted = cam.distance * free_share;
  // The margin keeps the eye off the obstacle: distance 6 with a free share of 0.5 gives 3 - 0.25
  // = 2.75.
  if (free_share < 1) wanted -= pull_margin;
  // Written as a negation so that NaN also ends at the closest distance.
  if (!(wanted >= closest_eye)) wanted = closest_eye;

  float k = 1.0f - std::exp(-4.0f);
  if (cam.last_update > 0) {
    double dt = (now_ms - cam.last_update) / 1000.0;
    // Capping the gap limits one step after a pause to 1 - exp(-1), about 63% of the remaining
    // way; a 16 ms frame closes about 6%.
    if (dt > 0.25) dt = 0.25;
    // A time earlier than the last one gives k = 0, so the distance does not grow.
    if (dt < 0) dt = 0;
    k = 1.0f - (float)std::exp(-4.0 * dt);
  }
  cam.last_update = now_ms;

  // Snap in front of an obstacle at once; grow back out smoothly.
  if (cam.eased_distance > 0 && cam.eased_distance <= wanted)
    cam.eased_distance += (wanted - cam.eased_distance) * k;
  else
    cam.eased_distance = wanted;

  V3 way = desired - target;
  float l = length(way);
  // A wanted distance of 0 leaves no direction, so the eye is placed straight above the target.
  V3 u = l < 1e-8f ? V3{0, 1, 0} : way * (1.0f / l);
  V3 eye = target + u * cam.eased_distance;
  cam.eye[0] = eye.x;
  cam.eye[1] = eye.y;
  cam.eye[2] = eye.z;

  float p[16], v[16];
  projection(p);
  look_at(eye, target, v);
  multiply(p, v, cam.view_and_lens);
  // A failed inversion leaves undo untouched, which would pair the new matrix with an older
  // inverse; the identity replaces it. Indices divisible by 5 are the diagonal.
  if (!invert_matrix(cam.view_and_lens, cam.undo))
    for (int i = 0; i < 16; i++) cam.undo[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void camera_eye(float* x, float* y, float* z) {
  if (x) *x = cam.eye[0];
  if (y) *y = cam.eye[1];
  if (z) *z = cam.eye[2];
}

bool project_to_screen(float out[3], float x, float y, float z) {
  int w = view_width(), h = view_height();
  float in[4] = {x, y, z, 1}, c[4];
  transform(cam.view_and_lens, in, c);
  // A w near zero gives s = 0, which puts the point at the centre of the view with depth 0.5
  // instead of dividing by zero.
  float s = std::fabs(c[3]) > 1e-8f ? 1.0f / c[3] : 0.0f;
  out[0] = (c[0] * s * 0.5f + 0.5f) * (float)w;
  // Clip y grows upwards and pixel rows grow downwards, hence the subtraction.
  out[1] = (0.5f - c[1] * s * 0.5f) * (float)h;
  out[2] = c[2] * s * 0.5f + 0.5f;
  return c[3] > 0;
}

bool screen_to_ground(float out[3], float screen_x, float screen_y) {
  int w = view_width(), h = view_height();
  float a = screen_x / (float)w * 2.0f - 1.0f;
  float b = 1.0f - screen_y / (float)h * 2.0f;
  // Takes a clip depth, -1 for the near plane and 1 for the far one, back to the world. The two
  // points together define the ray under the pixel.
  auto unproject = [&](float depth) {
    float in[4] = {a, b, depth, 1}, p[4];
    transform(cam.undo, in, p);
    if (std::fabs(p[3]) <= 1e-8f) return V3{0, 0, 0};
    return V3{p[0] / p[3], p[1] / p[3], p[2] / p[3]};
  };
  V3 near_point = unproject(-1.0f);
  V3 way = unproject(1.0f) - near_point;
  float l = length(way);
  way = l < 1e-8f ? V3{0, 1, 0} : way * (1.0f / l);

  float reach = frame_scene().fog_far + 10.0f;
  // A reach that is not a finite positive number would never end the march.
  if (!(reach > 0) || !std::isfinite(reach)) return false;
  // Fixed steps of 0.04 units, so a hit is reported up to one step past the surface. A reach of 60
  // takes about 1500 steps.
  int steps = (int)std::ceil(reach / 0.04f);
  for (int i = 0; i < steps; i++) {
    float t = (float)i * 0.04f;
    if (!(t < reach)) break;
    V3 p = near_point + way * t;
    // Rows run against z: z = -3.5 lies in row 3.
    int32_t column = cell_of(p.x), row = cell_of(-p.z);
    if (under_ground(column, row, p) || ground->solid_block_at(column, row, cell_of(p.y))) {
      out[0] = p.x;
      out[1] = p.y;
      out[2] = p.z;
      return true;
    }
  }
  return false;
}

float ground_height(float x, float z, float y) {
  float base = ground->surface_height(x, z);
  int32_t column = cell_of(x), row = cell_of(-z);
  // A figure may step up by a little over half a block: y = 5.0 starts the search at level 5, y =
  // 5.4 at level 6. The 64-bit type keeps the subtraction below from overflowing at the lowest
  // level.
  int64_t top_level = cell_of(y + 0.6f);
  for (int64_t level = top_level; level > top_level - 4 && level >= INT32_MIN; level--) {
    int kind = ground->block_kind_at(column, row, (int32_t)level);
    if (kind < 0) continue;
    const TERRAIN_BLOCK_KIND* block = ground->block_kind_row(kind);
    // A block without a kind row is not drawn, so nobody stands on it.
    if (!block || (block->flags & (block_liquid | block_thin))) continue;
    // Half blocks and stairs are stood on at mid height: level 5 gives 5.5, where a full block
    // gives 6.
    bool low = block->shape == shape_half || block->shape == shape_stairs;
    float top = (float)level + (low ? 0.5f : 1.0f);
    // The first block from the top that can bear a figure decides, but higher terrain wins. A NaN
    // base means no surface height to compare with.
    return std::isnan(base) ? top : std::fmax(base, top);
  }
  return base;
}

// Walks from one cell boundary to the next and returns the distance at which the blocking cell was
// entered, divided by the length. Coincident points and segments that miss the held cells count as
// free.
float line_of_sight_fraction(const float from[3], const float to[3]) {
  // Doubles: at the far ends of the coordinate range a float step of one
  // cell would not move the walk at all.
  const double start[3] = {from[0], from[1], from[2]};
  const double d[3] = {(double)to[0] - start[0], (double)to[1] - start[1], (double)to[2] - start[2]};
  const double total = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Points beyond the float range cross no cell that could be known.
  if (!std::isfinite(total) || !std::isfinite(start[0]) || !std::isfinite(start[1]) || !std::isfinite(start[2]))
    return 1.0f;
  if (total < 1e-4) return 1.0f;
  const double dir[3] = {d[0] / total, d[1] / total, d[2] / total};

  // Only held cells can block, so the walk covers only the part of the
  // segment over held columns and not above the highest held level; it
  // never steps through more cells than the ground holds.
  int64_t low[3] = {INT32_MIN, INT32_MIN, INT32_MIN}, high[3] = {INT32_MAX, INT32_MAX, INT32_MAX};
  if (ground->held_cells && !ground->held_cells(low, high)) return 1.0f;
  double t0 = 0, t1 = total;
  auto clip = [&](int axis, double lo, double hi) {
    // A segment parallel to this axis cannot be divided by its direction: it lies within the range
    // throughout, or t1 = -1 empties the interval.
    if (dir[axis] == 0) {
      if (!(start[axis] >= lo && start[axis] <= hi)) t1 = -1;
      return;
    }
    double a = (lo - start[axis]) / dir[axis], b = (hi - start[axis]) / dir[axis];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  };
  // The ranges are inclusive, so the far face is one further: columns 0..15 cover x from 0 to 16.
  clip(0, (double)low[0], (double)high[0] + 1);
  clip(2, -1.0 - (double)high[1], -(double)low[1]);  // rows run against z: row = -1 - floor z
  // There is no lower limit, because a known column still blocks beneath its lowest held level.
  clip(1, -HUGE_VAL, (double)high[2] + 1);
  if (!(t0 < t1)) return 1.0f;

  // Levels below the held ones fold into one: there a known column is
  // under its surface at once and an unknown one holds nothing, so the
  // level crossings down there change nothing.
  const int64_t bottom = low[2] - 2, top = high[2] + 1;
  // One spare cell on each side in x and z leaves room for an entry point that rounds to just
  // outside the held range.
  const int64_t lo_cell[3] = {low[0] - 1, bottom, -2 - high[1]}, hi_cell[3] = {high[0] + 1, top, -low[1]};
  int64_t cell[3];
  int step[3];
  for (int a = 0; a < 3; a++) {
    const double v = std::floor(start[a] + dir[a] * t0);
    cell[a] = (int64_t)std::clamp(v, (double)lo_cell[a], (double)hi_cell[a]);
    step[a] = std::fabs(dir[a]) < 1e-6 ? 0 : dir[a] > 0 ? 1 : -1;
  }
  auto crossing = [&](int a) {
    // An infinite distance means this axis is never chosen for the next step.
    if (step[a] == 0 || (a == 1 && (step[a] > 0 ? cell[a] >= top : cell[a] <= bottom))) return HUGE_VAL;
    const double boundary = (double)(step[a] > 0 ? cell[a] + 1 : cell[a]);
    return (boundary - start[a]) / dir[a];
  };
  auto point = [&](double t) {
    return V3{(float)(start[0] + dir[0] * t), (float)(start[1] + dir[1] * t), (float)(start[2] + dir[2] * t)};
  };
  // The spare cells can lie one past the 32-bit range, so they are clamped before the ground is
  // asked.
  auto to32 = [](int64_t v) { return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); };

  const double span = (double)(high[0] - low[0]) + (double)(high[1] - low[1]) + (double)(top - bottom) + 8;
  // Crossings are bounded by the segment's extent along the axes and by the held range; the
  // smaller bound ends the loop even if rounding stalls the walk.
  const double most = std::min(std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) + 8, span);
  double t = t0;
  for (double walked = 0; walked < most; walked++) {
    const int32_t column = to32(cell[0]), level = to32(cell[1]), row = to32(-1 - cell[2]);
    const float f = (float)(t / total);
    // The starting point itself is not tested, so a segment may begin inside a solid block and
    // still leave it.
    if (t > 0) {
      if (ground->solid_block_at(column, row, level)) return f;
      if (ground->cell_height(column, row) != HEIGHT_UNKNOWN) {
        const V3 p = point(t);
        if (ground->surface_height(p.x, p.z) - p.y > ground_slack) return f;
      }
    }
    const double next[3] = {crossing(0), crossing(1), crossing(2)};
    double nearest = next[0];
    int axis = 0;
    if (next[1] < nearest) nearest = next[1], axis = 1;
    if (next[2] < nearest) nearest = next[2], axis = 2;
    // The surface can rise above the segment between two boundaries, so the middle of the stretch
    // is tested too. A hit there still reports the cell's entry, not the middle.
    const double mid = (t + std::min(total, nearest)) * 0.5;
    if (mid > 0 && under_ground(column, row, point(mid))) return f;
    if (nearest >= t1) return 1.0f;
    t = nearest;
    // On a tie x goes before y and y before z; the other axis then follows after a stretch of zero
    // length.
    cell[axis] += step[axis];
  }
  return 1.0f;
}

bool line_of_sight_clear(const float from[3], const float to[3]) { return line_of_sight_fraction(from, to) >= 1.0f; }

float view_reach() { return frame_scene().fog_far + 30.0f; }

bool invert_matrix(const float m[16], float out[16]) {
  double a[16], inv[16];
  // Working on a copy in doubles limits rounding and lets out be the same array as m.
  for (int i = 0; i < 16; i++) a[i] = m[i];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expands along the first four elements, reusing the cofactors computed above.
  double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // The negated test also rejects a NaN determinant, before anything is written to out.
  if (!(std::fabs(det) >= 1e-12)) return false;
  for (int i = 0; i < 16; i++) out[i] = (float)(inv[i] / det);
  return true;
}

}  // namespace y3d
