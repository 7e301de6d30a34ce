// One letter an instance: its corners are picked in the order of the two
// triangles a letter's six flat vertices make, so both draw the same.
layout(location = 0) in vec4 place;
layout(location = 1) in vec4 texture_box;
layout(location = 2) in float see_through;
layout(location = 3) in vec3 tint;

out vec2 v_texture;
out float v_kind;
out float v_see_through;
out vec3 v_tint;

void main() {
  int k = gl_VertexID % 6;
  bool right = k == 1 || k == 2 || k == 4;
  bool bottom = k == 2 || k == 4 || k == 5;
  v_texture = vec2(right ? texture_box.z : texture_box.x, bottom ? texture_box.w : texture_box.y);
  v_kind = 1.0;
  v_see_through = see_through;
  v_tint = tint;
  gl_Position = vec4(right ? place.z : place.x, bottom ? place.w : place.y, 0.0, 1.0);
}
