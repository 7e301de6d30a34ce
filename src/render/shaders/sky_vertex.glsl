out vec2 corner;

void main() {
  int i = gl_VertexID;
  corner = vec2(float((2 * i) & 2), float(i & 2)) * 2.0 - 1.0;
  gl_Position = vec4(corner, 1.0, 1.0);
}
