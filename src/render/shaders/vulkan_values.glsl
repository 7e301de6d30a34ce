// What the Vulkan modules read in place of the plain uniforms: the frame's
// scene and the post pass's settings as uniform blocks, and textures with
// separate samplers. The names the stage texts use are mapped onto them.
layout(std140, set = 0, binding = 0) uniform frame_constants {
  mat4 view_and_lens;
  mat4 undo;
  vec3 eye;
  float time;
  vec3 sky;
  float daylight;
  vec3 sun_way;
  float fog_near;
  vec3 lantern;
  float fog_far;
  float lantern_strength;
  int shadow_count;
  float clear_pass;
  int mark_count;
  vec4 shadows[24];
  vec4 marks[64];
  vec4 board_area;
  vec4 board_fade;  // board_top, then fade_target (a vec3 may not start there)
};
#define board_top board_fade.x
#define fade_target board_fade.yzw
#define gl_VertexID gl_VertexIndex

#ifdef PIXEL_STAGE
layout(set = 1, binding = 0) uniform texture2DArray layer_textures;
layout(set = 1, binding = 1) uniform sampler layer_sampler;
layout(set = 2, binding = 0) uniform texture2D picture_texture;
layout(set = 2, binding = 1) uniform sampler picture_sampler;
#endif
#ifdef FINISH_STAGE
layout(std140, set = 3, binding = 0) uniform finish_constants {
  vec4 finish_adjust;
  vec4 finish_sizes;      // source width, height, target width, height
  vec4 finish_matrix[3];  // rows; the first row's w is colour_filtered
  vec4 finish_blur_boxes[8];
  vec4 finish_blur;  // count, reach
};
#endif
#ifdef PIXEL_STAGE
#define textures sampler2DArray(layer_textures, layer_sampler)
#define picture sampler2D(picture_texture, picture_sampler)
#define ground_numbers sampler2D(picture_texture, picture_sampler)
#define world_picture sampler2D(picture_texture, picture_sampler)
#define adjust finish_adjust
#define source_size finish_sizes.xy
#define target_size finish_sizes.zw
#define colour_matrix transpose(mat3(finish_matrix[0].xyz, finish_matrix[1].xyz, finish_matrix[2].xyz))
#define colour_filtered finish_matrix[0].w
#define blur_boxes finish_blur_boxes
#define blur_count int(finish_blur.x)
#define blur_reach finish_blur.y
#endif
