// The one world camera: it orbits a target at a yaw, pitch and distance,
// pulls in in front of terrain and blocks, eases back out, and makes the
// frame's matrices. Also the geometric questions about the ground: where a
// figure stands, whether a segment is free, where a point lands on screen.
// Main thread only.
#pragma once
#include <cstdint>

#include "world/terrain_grid.h"

namespace y3d {

// World units: x is the cell column, y the height, z minus the cell row.
struct CAMERA {
  float target[3];
  float yaw;       // radians; 0 looks along -z
  float pitch;     // radians above the horizon
  float distance;  // wanted distance from target to eye
  float fov;       // vertical, degrees
  float view_offset;  // horizontal shift, fraction of the view width
  float ortho_size;   // visible height; 0 for perspective
  float eye[3];
  float eased_distance;
  float view_and_lens[16];  // projection x view, column-major
  float undo[16];
  double last_update;  // ms, 0 before the first
};

const CAMERA& camera();

void set_camera(float x, float y, float z, float yaw, float pitch, float distance, float fov);
void set_camera_ortho(float size);
void set_view_offset(float offset);
// Reads the monotonic clock and updates at that time.
void update_camera();
// The update at a given time in ms of the monotonic clock.
void update_camera_at(double now_ms);
void camera_eye(float* x, float* y, float* z);

// out: screen x, y in pixels and depth 0..1. False when the point lies
// behind the eye; out is written either way.
bool project_to_screen(float out[3], float x, float y, float z);
// The first terrain or block point under a screen position.
bool screen_to_ground(float out[3], float screen_x, float screen_y);
// The height to stand on at (x, z) for a figure near height y.
float ground_height(float x, float z, float y);
// The free share 0..1 of the segment from -> to.
float line_of_sight_fraction(const float from[3], const float to[3]);
bool line_of_sight_clear(const float from[3], const float to[3]);
// How far from the eye anything is drawn: the far plane.
float view_reach();
// False, out untouched, when |determinant| < 1e-12.
bool invert_matrix(const float m[16], float out[16]);

// What the camera reads of the ground; the terrain's own queries unless
// replaced. Null puts them back. For tests.
struct GROUND_READER {
  int16_t (*cell_height)(int32_t x, int32_t y);
  float (*surface_height)(float px, float pz);
  int (*block_kind_at)(int32_t x, int32_t y, int32_t z);
  const TERRAIN_BLOCK_KIND* (*block_kind_row)(int index);
  bool (*solid_block_at)(int32_t x, int32_t y, int32_t z);
  // The cells anything is known of, as inclusive ranges of x, y and level;
  // false when none. Null: any cell may be known.
  bool (*held_cells)(int64_t low[3], int64_t high[3]);
};
void use_ground_reader(const GROUND_READER* reader);

}  // namespace y3d
