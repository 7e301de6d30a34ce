layout(location = 0) in vec3 place;
layout(location = 1) in vec2 texture_place;
layout(location = 2) in float see_through;
layout(location = 3) in vec3 tint;

out vec2 v_texture;
out float v_kind;
out float v_see_through;
out vec3 v_tint;

void main() {
  v_texture = texture_place;
  v_kind = place.z;
  v_see_through = see_through;
  v_tint = tint;
  gl_Position = vec4(place.xy, 0.0, 1.0);
}
