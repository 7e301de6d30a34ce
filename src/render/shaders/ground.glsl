// The ground rules of blended ground and the flat views' materials, read
// from the material picture. Until the land's materials are drawn here the
// plain texture colour stands and no flat material is laid.
vec3 ground_colour(vec3 place, vec2 texture_place, vec2 texture_dx, vec2 texture_dy, vec3 plain) {
  return plain;
}

bool flat_material(float layer, vec2 texture_place, vec2 texture_dx, vec2 texture_dy, vec2 at, vec2 at_dx,
                   vec2 at_dy, out vec4 painted) {
  painted = vec4(0.0);
  return false;
}
