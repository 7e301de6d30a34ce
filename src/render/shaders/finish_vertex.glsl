out vec2 v_place;

void main() {
  int i = gl_VertexID;
  vec2 corner = vec2(float((2 * i) & 2), float(i & 2));
  v_place = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
