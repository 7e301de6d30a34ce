/*
 * Turns placed props into one triangle list. Each instance names a kind, each kind is a list of
 * tapered boxes, and build_shape_triangles turns and moves the boxes of every known kind and
 * writes their faces as vertices. Boxes and instances are kept apart, so instances can be cleared
 * and added again while the kinds stay. A box edit clears the built flag, whereas instance edits
 * are found by comparing with the list of the last build; shapes_changed joins both tests.
 */
#include "world/prop_shapes.h"

#include <cmath>
#include <unordered_map>

namespace y3d {
namespace {

std::unordered_map<int32_t, std::vector<SHAPE_BOX>> kinds;
std::vector<float> instances;  // five floats each: kind, x, y, z, angle
std::vector<float> last_built;
bool built = false;
std::vector<WORLD_VERTEX> vertices;

struct V3 {
  double x, y, z;
};
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(V3 a) { return std::sqrt(dot(a, a)); }

void put_vertex(V3 p, float u, float v, const SHAPE_BOX& box, float openness, V3 n) {
  WORLD_VERTEX w{};
  w.place[0] = (float)p.x;
  w.place[1] = (float)p.y;
  w.place[2] = (float)p.z;
  w.texture[0] = u;
  w.texture[1] = v;
  w.layer = box.layer;
  w.openness = openness;
  w.flags = box.glow;
  w.facing[0] = (float)n.x;
  w.facing[1] = (float)n.y;
  w.facing[2] = (float)n.z;
  vertices.push_back(w);
}

// Winds the face so that it is counter-clockwise seen from outside the box,
// whatever order its corners came in.
void emit_face(V3 a, V3 c, V3 e, V3 g, float m, float l, const SHAPE_BOX& box, V3 centre) {
  // On a side wall a-c is the bottom edge and e-g the top edge running back. When a meets c or g,
  // this product is zero and the normal is taken at c instead; a face without area at both corners
  // is dropped.
  V3 n = cross(sub(c, a), sub(g, a));
  double len = length(n);
  if (len < 1e-9) {
    n = cross(sub(e, c), sub(g, c));
    len = length(n);
    if (len < 1e-9) return;
  }
  n = {n.x / len, n.y / len, n.z / len};
  V3 mid = {(a.x + c.x + e.x + g.x) / 4, (a.y + c.y + e.y + g.y) / 4, (a.z + c.z + e.z + g.z) / 4};
  // The box's centre decides which side is outside. The normal and the vertex order must flip
  // together, or facing and winding would disagree.
  bool flip = dot(sub(mid, centre), n) < 0;
  if (flip) n = {-n.x, -n.y, -n.z};
  // Texture coordinates are face sizes in world units: a wall 2 wide gets u from 0 to 2, while
  // glass gets 0 to 1 at any size.
  if (box.glass) m = l = 1;
  // A normal within 60 degrees of straight down gets the lower openness, so leaning walls keep 1.
  float open = n.y < -0.5 ? 0.6f : 1.0f;
  struct CORNER {
    V3 p;
    float u, v;
  } ca{a, 0, l}, cc{c, m, l}, ce{e, m, 0}, cg{g, 0, 0};
  const CORNER* order[6];
  if (flip) {
    const CORNER* o[6] = {&ca, &ce, &cc, &ca, &cg, &ce};
    for (int i = 0; i < 6; i++) order[i] = o[i];
  } else {
    const CORNER* o[6] = {&ca, &cc, &ce, &ca, &ce, &cg};
    for (int i = 0; i < 6; i++) order[i] = o[i];
  }
  for (const CORNER* k : order) put_vertex(k->p, k->u, k->v, box, open, n);
}

void emit_box(const SHAPE_BOX& b, const float* inst) {
  double X = inst[1], Y = inst[2], Z = inst[3];
  double s = std::sin((double)inst[4]), c = std::cos((double)inst[4]);
  // Offsets turn about the instance's vertical axis before it is moved: at a quarter turn s is 1
  // and c is 0, so an offset of 1 along x lands at Z - 1.
  auto turn = [&](double lx, double lz, double y) { return V3{X + lx * c + lz * s, y, Z - lx * s + lz * c}; };
  const double sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
  V3 bottom[4], top[4];
  double y0 = Y + b.bottom, y1 = Y + b.bottom + b.height;
  for (int i = 0; i < 4; i++) {
    bottom[i] = turn(b.offset_x + sx[i] * b.bottom_width / 2, b.offset_z + sz[i] * b.bottom_depth / 2, y0);
    top[i] = turn(b.offset_x + sx[i] * b.top_width / 2, b.offset_z + sz[i] * b.top_depth / 2, y1);
  }
  V3 centre = turn(b.offset_x, b.offset_z, Y + b.bottom + b.height / 2);
  for (int j = 0; j < 4; j++) {
    int k = (j + 1) % 4;
    // Even sides run along x and odd ones along z, which decides whether width or depth sets u.
    // The bottom size counts even when the top is narrower.
    emit_face(bottom[j], bottom[k], top[k], top[j], j % 2 == 0 ? b.bottom_width : b.bottom_depth, b.height, b,
              centre);
  }
  // A top of zero width or depth ends in an edge or a point, which has no face.
  if (b.top_width > 0 && b.top_depth > 0) emit_face(top[0], top[1], top[2], top[3], b.top_width, b.top_depth, b, centre);
  if (b.bottom_width > 0 && b.bottom_depth > 0)
    emit_face(bottom[0], bottom[1], bottom[2], bottom[3], b.bottom_width, b.bottom_depth, b, centre);
}

}  // namespace

void clear_shape_kind(int32_t kind) {
  kinds[kind].clear();
  built = false;
}

size_t shape_box_count(int32_t kind) {
  auto found = kinds.find(kind);
  return found == kinds.end() ? 0 : found->second.size();
}

void add_shape_box(int32_t kind, const SHAPE_BOX& box) {
  kinds[kind].push_back(box);
  built = false;
}

void clear_shape_instances() { instances.clear(); }

void add_shape_instance(int32_t kind, float x, float y, float z, float angle) {
  instances.insert(instances.end(), {(float)kind, x, y, z, angle});
}

bool shapes_changed() {
  if (!built || instances.size() != last_built.size()) return true;
  // A float that is not a number never compares equal, so it counts as a change.
  for (size_t i = 0; i < instances.size(); i++)
    if (!(instances[i] == last_built[i])) return true;
  return false;
}

const std::vector<WORLD_VERTEX>& build_shape_triangles() {
  vertices.clear();
  for (size_t i = 0; i + 5 <= instances.size(); i += 5) {
    float k = instances[i];
    // The kind went in as an integer; anything else names no kind.
    if (!(k >= -2147483648.0f && k < 2147483648.0f)) continue;
    // Unlike a subscript, find adds no empty kind for an instance whose boxes were not given.
    auto found = kinds.find((int32_t)k);
    if (found == kinds.end()) continue;
    for (const SHAPE_BOX& b : found->second) emit_box(b, &instances[i]);
  }
  last_built = instances;
  built = true;
  return vertices;
}

void clear_shapes() {
  kinds.clear();
  instances.clear();
  last_built.clear();
  vertices.clear();
  built = false;
}

}  // namespace y3d
