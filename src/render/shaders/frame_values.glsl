// The frame's scene as the pixel stages of the scene programs read it.
uniform mat4 view_and_lens;
uniform mat4 undo;
uniform vec3 eye;
uniform vec3 sun_way;  // unit length, set so by the back end
uniform vec3 lantern;
uniform float lantern_strength;
uniform vec4 shadows[24];
uniform int shadow_count;
uniform vec4 marks[64];
uniform int mark_count;
uniform vec4 board_area;
uniform float board_top;
uniform vec3 fade_target;
uniform vec3 sky;
uniform float daylight;
uniform float fog_near;
uniform float fog_far;
uniform float time;
uniform float clear_pass;
