#include "world/camera.h"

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
constexpr float ground_slack = 0.02f;
constexpr int shape_half = 1;
constexpr int shape_stairs = 26;
constexpr int block_liquid = 2;
constexpr int block_thin = 8;

CAMERA cam = {
    {0, 0, 0}, 0.0f, 0.35f, 6.0f, 55.0f, 0.0f, 0.0f, {0, 0, 0}, 0.0f, {}, {}, 0.0,
};

const GROUND_READER terrain_reader = {cell_height, surface_height, block_kind_at, block_kind_row, solid_block_at};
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
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return (double)ns.count() / 1000000.0;
}

// out = a x b, all column-major.
void multiply(const float a[16], const float b[16], float out[16]) {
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
  float aspect = (float)view_width() / (float)(h > 1 ? h : 1);
  float far_plane = frame_scene().fog_far + 30.0f;
  for (int i = 0; i < 16; i++) p[i] = 0;
  if (cam.ortho_size > 0) {
    p[0] = 2.0f / (cam.ortho_size * aspect);
    p[5] = 2.0f / cam.ortho_size;
    p[10] = -2.0f / (far_plane - near_ortho);
    p[14] = -(far_plane + near_ortho) / (far_plane - near_ortho);
    p[15] = 1;
  } else {
    float f = 1.0f / std::tan(cam.fov * (float)M_PI / 360.0f);
    p[0] = f / aspect;
    p[5] = f;
    p[10] = (far_plane + near_perspective) / (near_perspective - far_plane);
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
  f = l > 0 ? f * (1.0f / l) : V3{0, 0, -1};
  V3 r = unit_cross(f, {0, 1, 0});
  V3 u = unit_cross(r, f);
  float m[16] = {r.x, u.x, -f.x, 0, r.y, u.y, -f.y, 0, r.z, u.z, -f.z, 0, -dot(r, eye), -dot(u, eye), dot(f, eye), 1};
  for (int i = 0; i < 16; i++) v[i] = m[i];
}

// The ground blocks the segment point p when it lies more than the slack
// under the drawn surface of a known column.
bool under_ground(int32_t column, int32_t row, V3 p) {
  if (ground->cell_height(column, row) == HEIGHT_UNKNOWN) return false;
  return p.y < ground->surface_height(p.x, p.z) - ground_slack;
}

// Saturated: places from the world may lie beyond the int range.
int32_t cell_of(float v) {
  float f = std::floor(v);
  if (!(f == f)) return 0;
  if (f >= 2147483647.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return (int32_t)f;
}

}  // namespace

const CAMERA& camera() { return cam; }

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
  cam.ortho_size = size > 0 ? size : 0;
  update_camera();
}

void set_view_offset(float offset) {
  cam.view_offset = offset;
  update_camera();
}

void update_camera() { update_camera_at(monotonic_ms()); }

void update_camera_at(double now_ms) {
  V3 target = load(cam.target);
  V3 forward = {std::sin(cam.yaw), 0, -std::cos(cam.yaw)};
  V3 desired = target - forward * (cam.distance * std::cos(cam.pitch)) + V3{0, cam.distance * std::sin(cam.pitch), 0};

  float free_share = 1.0f;
  if (cam.ortho_size <= 0) {
    float d[3] = {desired.x, desired.y, desired.z};
    free_share = line_of_sight_fraction(cam.target, d);
  }
  float wanted = cam.distance * free_share;
  if (free_share < 1) wanted -= pull_margin;
  if (!(wanted >= closest_eye)) wanted = closest_eye;

  float k = 1.0f - std::exp(-4.0f);
  if (cam.last_update > 0) {
    double dt = (now_ms - cam.last_update) / 1000.0;
    if (dt > 0.25) dt = 0.25;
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
  V3 u = l < 1e-8f ? V3{0, 1, 0} : way * (1.0f / l);
  V3 eye = target + u * cam.eased_distance;
  cam.eye[0] = eye.x;
  cam.eye[1] = eye.y;
  cam.eye[2] = eye.z;

  float p[16], v[16];
  projection(p);
  look_at(eye, target, v);
  multiply(p, v, cam.view_and_lens);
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
  float s = std::fabs(c[3]) > 1e-8f ? 1.0f / c[3] : 0.0f;
  out[0] = (c[0] * s * 0.5f + 0.5f) * (float)w;
  out[1] = (0.5f - c[1] * s * 0.5f) * (float)h;
  out[2] = c[2] * s * 0.5f + 0.5f;
  return c[3] > 0;
}

bool screen_to_ground(float out[3], float screen_x, float screen_y) {
  int w = view_width(), h = view_height();
  float a = screen_x / (float)w * 2.0f - 1.0f;
  float b = 1.0f - screen_y / (float)h * 2.0f;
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
  int steps = (int)std::ceil(reach / 0.04f);
  for (int i = 0; i < steps; i++) {
    float t = (float)i * 0.04f;
    if (!(t < reach)) break;
    V3 p = near_point + way * t;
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
  int64_t top_level = cell_of(y + 0.6f);
  for (int64_t level = top_level; level > top_level - 4 && level >= INT32_MIN; level--) {
    int kind = ground->block_kind_at(column, row, (int32_t)level);
    if (kind < 0) continue;
    const TERRAIN_BLOCK_KIND* block = ground->block_kind_row(kind);
    // A block without a kind row is not drawn, so nobody stands on it.
    if (!block || (block->flags & (block_liquid | block_thin))) continue;
    bool low = block->shape == shape_half || block->shape == shape_stairs;
    float top = (float)level + (low ? 0.5f : 1.0f);
    return std::isnan(base) ? top : std::fmax(base, top);
  }
  return base;
}

float line_of_sight_fraction(const float from[3], const float to[3]) {
  V3 start = load(from);
  V3 d = load(to) - start;
  float total = length(d);
  // Points beyond the float range cross no cell that could be known.
  if (!std::isfinite(total) || !std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(start.z))
    return 1.0f;
  if (total < 1e-4f) return 1.0f;
  V3 dir = d * (1.0f / total);

  // Walk x, level y and z cells; rows run against z (row = -1 - floor z).
  float comp[3] = {dir.x, dir.y, dir.z};
  float origin[3] = {start.x, start.y, start.z};
  int32_t cell[3], step[3];
  float next[3], spacing[3];
  for (int a = 0; a < 3; a++) {
    cell[a] = cell_of(origin[a]);
    if (std::fabs(comp[a]) < 1e-6f) {
      step[a] = 0;
      next[a] = 1e9f;
      spacing[a] = 1e9f;
      continue;
    }
    step[a] = comp[a] > 0 ? 1 : -1;
    float boundary = comp[a] > 0 ? (float)cell[a] + 1.0f : (float)cell[a];
    next[a] = (boundary - origin[a]) / comp[a];
    spacing[a] = 1.0f / std::fabs(comp[a]);
  }

  // Every crossing moves one cell, so the walk is bounded by the cells the
  // segment can touch.
  double most = std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z) + 8.0;
  float t = 0;
  for (double walked = 0; walked < most; walked++) {
    int32_t column = cell[0], level = cell[1], row = -1 - cell[2];
    float f = t / total;
    if (t > 0) {
      bool solid = ground->solid_block_at(column, row, level);
      if (solid) return f;
      if (ground->cell_height(column, row) != HEIGHT_UNKNOWN) {
        V3 p = start + dir * t;
        if (ground->surface_height(p.x, p.z) - p.y > ground_slack) return f;
      }
    }
    float crossing = next[0];
    int axis = 0;
    if (next[1] < crossing) {
      crossing = next[1];
      axis = 1;
    }
    if (next[2] < crossing) {
      crossing = next[2];
      axis = 2;
    }
    float mid = (t + std::fmin(total, crossing)) * 0.5f;
    if (mid > 0 && under_ground(column, row, start + dir * mid)) return f;
    if (crossing >= total) return 1.0f;
    t = crossing;
    next[axis] += spacing[axis];
    cell[axis] += step[axis];
  }
  return 1.0f;
}

bool line_of_sight_clear(const float from[3], const float to[3]) { return line_of_sight_fraction(from, to) >= 1.0f; }

bool invert_matrix(const float m[16], float out[16]) {
  double a[16], inv[16];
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
  double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  if (!(std::fabs(det) >= 1e-12)) return false;
  for (int i = 0; i < 16; i++) out[i] = (float)(inv[i] / det);
  return true;
}

}  // namespace y3d
