// Tests each mesh's box against the view's six planes and writes one
// indirect draw per mesh: one instance when it is seen, none when not.
// The test is that of box_visible on the CPU, so both paths agree.
#version 450
layout(local_size_x = 64) in;

layout(std140, set = 0, binding = 0) uniform cull_constants {
  vec4 planes[6];
  uint piece_count;
  uint spare;
};

struct PIECE {
  float low[3];
  float high[3];
  uint address_low;
  uint address_high;
  uint size_bytes;
  uint stride;
  uint corner_count;
  uint first_corner;
};
layout(std430, set = 0, binding = 1) readonly buffer piece_list { PIECE pieces[]; };

struct DRAW {
  uint corner_count;
  uint instance_count;
  uint first_corner;
  uint first_instance;
};
layout(std430, set = 0, binding = 2) writeonly buffer draw_list { DRAW draws[]; };

void main() {
  uint i = gl_GlobalInvocationID.x;
  if (i >= piece_count) return;
  PIECE p = pieces[i];
  uint seen = 1u;
  for (int k = 0; k < 6; k++) {
    vec4 plane = planes[k];
    vec3 corner = vec3(plane.x <= 0.0 ? p.low[0] : p.high[0], plane.y <= 0.0 ? p.low[1] : p.high[1],
                       plane.z <= 0.0 ? p.low[2] : p.high[2]);
    if (dot(plane.xyz, corner) + plane.w < 0.0) {
      seen = 0u;
      break;
    }
  }
  draws[i] = DRAW(p.corner_count, seen, p.first_corner, 0u);
}
