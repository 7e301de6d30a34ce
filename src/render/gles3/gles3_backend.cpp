// The OpenGL ES 3.0 back end: the fallback where Vulkan cannot start. Every
// entry point is looked up by name through the window's context, so the
// program does not link a GL library; the GLSL sources are carried in the
// program (render/shaders).
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/sdl_layer.h"
#include "render/renderer.h"
#include "render/shader_texts.h"

namespace y3d {
namespace {

// ---- Entry points ----

#define Y3D_GL_FUNCTIONS(X)                                                                                 \
  X(glActiveTexture) X(glAttachShader) X(glBindBuffer) X(glBindFramebuffer) X(glBindRenderbuffer)           \
  X(glBindTexture) X(glBindVertexArray) X(glBlendFunc) X(glBlendFuncSeparate) X(glBlitFramebuffer)          \
  X(glBufferData) X(glBufferSubData) X(glCheckFramebufferStatus) X(glClear) X(glClearColor)                 \
  X(glCompileShader) X(glCompressedTexImage2D) X(glCompressedTexSubImage2D) X(glCreateProgram)              \
  X(glCreateShader) X(glDeleteBuffers)                                                                      \
  X(glDeleteFramebuffers) X(glDeleteProgram) X(glDeleteRenderbuffers) X(glDeleteShader)                     \
  X(glDeleteTextures) X(glDeleteVertexArrays) X(glDepthFunc) X(glDepthMask) X(glDisable) X(glDrawArrays)    \
  X(glDrawArraysInstanced) X(glEnable) X(glEnableVertexAttribArray) X(glFinish) X(glFramebufferRenderbuffer)            \
  X(glFramebufferTexture2D) X(glGenBuffers) X(glGenFramebuffers) X(glGenRenderbuffers) X(glGenTextures)     \
  X(glGenVertexArrays) X(glGenerateMipmap) X(glGetIntegerv) X(glGetProgramInfoLog) X(glGetProgramiv)        \
  X(glGetShaderInfoLog) X(glGetShaderiv) X(glGetString) X(glGetUniformLocation) X(glLinkProgram)            \
  X(glRenderbufferStorageMultisample) X(glShaderSource) X(glTexImage2D) X(glTexParameteri)                  \
  X(glTexStorage2D) X(glTexStorage3D) X(glTexSubImage2D) X(glTexSubImage3D) X(glUniform1f) X(glUniform1i)  \
  X(glUniform2f)                                                                                            \
  X(glUniform3f) X(glUniform4f) X(glUniform4fv) X(glUniformMatrix3fv) X(glUniformMatrix4fv)                 \
  X(glUseProgram) X(glVertexAttribDivisor) X(glVertexAttribPointer) X(glViewport)

// Holds one pointer for each name in the list, typed from the header's own prototype. decltype
// does not evaluate its operand, so nothing is linked. A name added to the list gains both its
// member here and its lookup in gl_start.
struct GL_FUNCTIONS {
#define Y3D_GL_MEMBER(name) decltype(&::name) name;
  Y3D_GL_FUNCTIONS(Y3D_GL_MEMBER)
#undef Y3D_GL_MEMBER
};
// The pointers are null until gl_start has filled them, so no gl call may come before it.
GL_FUNCTIONS gl;

// ---- State ----

// A scene program and its uniform locations (-1 absent).
struct GL_PROGRAM {
  GLuint name = 0;
  // A location stays -1 when the linked program has no such active uniform; frame_uniforms tests
  // each one, so one routine serves all the scene programs.
  GLint view_and_lens = -1, eye = -1, time = -1, sky = -1, daylight = -1, fog_near = -1, fog_far = -1,
        clear_pass = -1, sampler = -1, sun_way = -1, lantern = -1, lantern_strength = -1, shadows = -1,
        shadow_count = -1, marks = -1, mark_count = -1, board_area = -1, board_top = -1, fade_target = -1,
        undo = -1, ground_numbers = -1;
};

// A PICTURE_ID is an index into the table of these rows. Freed rows stay in place for reuse, so
// the other ids do not shift.
struct PICTURE_ROW {
  GLuint texture = 0;
  bool in_use = false;
  // Filled in bands of rows: its storage is fixed, and blocks when BC7.
  bool fixed = false, blocks = false;
  // Set only by gl_create_picture_for_rows, and read only for rows marked fixed.
  int width = 0, height = 0;
};

// count is what gets drawn and capacity what the buffer can hold, both in vertices. The members
// have no defaults, so rows are always written whole with braces.
struct MESH_ROW {
  GLuint vertex_array, buffer;
  int count, capacity;
  bool in_use;
};

// The scene is drawn into the multisampled framebuffer, with its colour and depth renderbuffers,
// then copied through the resolve framebuffer into the resolved texture, which a shader can
// sample.
struct POST_TARGET {
  GLuint multisampled = 0, colour = 0, depth = 0;
  GLuint resolve = 0, resolved = 0;
  int width = 0, height = 0;
  // True from gl_begin_frame until gl_run_post_pass, while drawing goes to this target instead of
  // the window.
  bool active = false;
};

sdl3::SDL_Window* window = nullptr;
sdl3::SDL_GLContext context = nullptr;
GL_PROGRAM world_program, figure_program, sky_program, flat_program, letter_program;
GLuint finish_program = 0;
GLuint layer_texture = 0;
int layer_size = 0, layer_count = 0;
// Set by a layer upload and cleared when gl_begin_frame rebuilds the mipmaps, so many uploads
// between two frames cost one rebuild.
bool mipmaps_stale = false;
std::vector<PICTURE_ROW> pictures;
std::vector<MESH_ROW> meshes;
// Has no attributes enabled; it is bound for the three-vertex draws of the sky and the post pass,
// which read no buffer.
GLuint empty_vertex_array = 0;
GLuint flat_vertex_array = 0, flat_buffer = 0;
// This and the other two capacities count vertices or instances, not bytes.
int flat_capacity = 0;
GLuint letter_vertex_array = 0, letter_buffer = 0;
int letter_capacity = 0;
GLuint sprite_vertex_array = 0, sprite_buffer = 0;
int sprite_capacity = 0;
// A copy of the frame's record, because frame_uniforms sends it again whenever a later draw
// changes the program.
FRAME_SCENE scene = neutral_scene();
int drawable_width = 1, drawable_height = 1;
POST_TARGET post;
PICTURE_ID material_picture = -1;

// Pass timing: each pass is waited for on the CPU. The frame's times so
// far, and those of the latest frame timed to its end.
struct PASS_CLOCK {
  bool on = false;
  // The moment the last pass ended, or the frame began; the next pass is measured from here.
  double last_ms = 0;
  double running[PASS_COUNT] = {};
  double done[PASS_COUNT] = {};
  bool known = false;
};
PASS_CLOCK pass_clock;

// The version line has to be the first thing in a GLSL ES 3.00 shader, so this goes before all
// other text. Float in the pixel stage and sampler2DArray have no default precision and would not
// compile without these lines.
const char* const shader_header =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DArray;\n"
    "precision highp sampler2D;\n";

bool picture_in_use(PICTURE_ID id) { return id >= 0 && id < (int)pictures.size() && pictures[id].in_use; }
bool mesh_in_use(MESH_ID id) { return id >= 0 && id < (int)meshes.size() && meshes[id].in_use; }

// ---- Programs ----

GLuint compile_shader(GLenum stage, const std::string& shared, const std::string& own) {
  GLuint shader = gl.glCreateShader(stage);
  const GLchar* parts[3] = {shader_header, shared.c_str(), own.c_str()};
  // The three texts are compiled as one, in this order; null lengths mean that each ends at its
  // zero byte.
  gl.glShaderSource(shader, 3, parts, nullptr);
  gl.glCompileShader(shader);
  GLint ok = 0;
  gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  // A shader that failed is reported but still returned. The link then fails too, and link_program
  // turns that into 0.
  if (!ok) {
    char log[1024] = {0};
    gl.glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::printf("yorvane3d: a shader did not compile: %s\n", log);
    std::fflush(stdout);
  }
  return shader;
}

std::string text_of(const char* name) {
  const char* t = shader_text(name);
  // A missing text becomes an empty one, as a std::string may not be built from null; the lack
  // then shows up when the program is built.
  return t ? t : "";
}

// The pixel stages' common text: the frame's values and the shared functions.
std::string pixel_common() { return text_of("frame_values") + text_of("shared"); }

// Only the pixel stage gets the common text; the vertex text must declare all it uses. Returns 0
// on failure, after printing the log.
GLuint link_program(const std::string& vertex_text, const std::string& pixel_text) {
  GLuint vs = compile_shader(GL_VERTEX_SHADER, "", vertex_text);
  GLuint fs = compile_shader(GL_FRAGMENT_SHADER, pixel_common(), pixel_text);
  GLuint program = gl.glCreateProgram();
  gl.glAttachShader(program, vs);
  gl.glAttachShader(program, fs);
  gl.glLinkProgram(program);
  // A shader attached to a program is only marked here and goes away with the program, so nothing
  // has to remember the two names.
  gl.glDeleteShader(vs);
  gl.glDeleteShader(fs);
  GLint ok = 0;
  gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {0};
    gl.glGetProgramInfoLog(program, sizeof log, nullptr, log);
    std::printf("yorvane3d: a program did not link: %s\n", log);
    std::fflush(stdout);
    gl.glDeleteProgram(program);
    return 0;
  }
  return program;
}

GL_PROGRAM scene_program(const std::string& vertex_text, const std::string& pixel_text) {
  GL_PROGRAM p;
  p.name = link_program(vertex_text, pixel_text);
  if (!p.name) return p;
  auto at = [&](const char* n) { return gl.glGetUniformLocation(p.name, n); };
  p.view_and_lens = at("view_and_lens");
  p.eye = at("eye");
  p.time = at("time");
  p.sky = at("sky");
  p.daylight = at("daylight");
  p.fog_near = at("fog_near");
  p.fog_far = at("fog_far");
  p.clear_pass = at("clear_pass");
  p.sampler = at("textures");
  // The world's shader names its sampler differently from those that read a single picture, so the
  // second name is tried when the first is absent. Either way the sampler reads unit 0.
  if (p.sampler < 0) p.sampler = at("picture");
  p.sun_way = at("sun_way");
  p.lantern = at("lantern");
  p.lantern_strength = at("lantern_strength");
  p.shadows = at("shadows");
  p.shadow_count = at("shadow_count");
  p.marks = at("marks");
  p.mark_count = at("mark_count");
  p.board_area = at("board_area");
  p.board_top = at("board_top");
  p.fade_target = at("fade_target");
  p.undo = at("undo");
  p.ground_numbers = at("ground_numbers");
  return p;
}

void drop_program(GL_PROGRAM& p) {
  if (p.name) gl.glDeleteProgram(p.name);
  // Puts the locations back to -1 along with the name, so nothing of the deleted program is left
  // to be used.
  p = GL_PROGRAM();
}

// Sets the frame's values on a scene program and makes it current.
void frame_uniforms(const GL_PROGRAM& p, float clear_pass) {
  gl.glUseProgram(p.name);
  if (p.view_and_lens >= 0) gl.glUniformMatrix4fv(p.view_and_lens, 1, GL_FALSE, scene.view_and_lens);
  if (p.undo >= 0) gl.glUniformMatrix4fv(p.undo, 1, GL_FALSE, scene.undo);
  if (p.eye >= 0) gl.glUniform3f(p.eye, scene.eye[0], scene.eye[1], scene.eye[2]);
  if (p.sun_way >= 0) {
    const float* s = scene.sun_way;
    float length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    // A vector of almost no length cannot be normalised without dividing by about zero, so
    // straight up stands in. Otherwise (0, 3, 4) has length 5 and is sent as (0, 0.6, 0.8).
    if (length < 1e-8f)
      gl.glUniform3f(p.sun_way, 0, 1, 0);
    else
      gl.glUniform3f(p.sun_way, s[0] / length, s[1] / length, s[2] / length);
  }
  if (p.lantern >= 0) gl.glUniform3f(p.lantern, scene.lantern[0], scene.lantern[1], scene.lantern[2]);
  if (p.lantern_strength >= 0) gl.glUniform1f(p.lantern_strength, scene.lantern_strength);
  // The whole array is sent whatever the count; shadow_count goes separately. The marks are sent
  // the same way.
  if (p.shadows >= 0) gl.glUniform4fv(p.shadows, SCENE_SHADOWS, &scene.shadows[0][0]);
  if (p.shadow_count >= 0) gl.glUniform1i(p.shadow_count, scene.shadow_count);
  if (p.marks >= 0) gl.glUniform4fv(p.marks, SCENE_MARKS, &scene.marks[0][0]);
  if (p.mark_count >= 0) gl.glUniform1i(p.mark_count, scene.mark_count);
  if (p.sky >= 0) gl.glUniform3f(p.sky, scene.sky[0], scene.sky[1], scene.sky[2]);
  if (p.daylight >= 0) gl.glUniform1f(p.daylight, scene.daylight);
  if (p.fog_near >= 0) gl.glUniform1f(p.fog_near, scene.fog_near);
  if (p.fog_far >= 0) gl.glUniform1f(p.fog_far, scene.fog_far);
  if (p.board_area >= 0)
    gl.glUniform4f(p.board_area, scene.board_area[0], scene.board_area[1], scene.board_area[2], scene.board_area[3]);
  if (p.board_top >= 0) gl.glUniform1f(p.board_top, scene.board_top);
  if (p.fade_target >= 0)
    gl.glUniform3f(p.fade_target, scene.fade_target[0], scene.fade_target[1], scene.fade_target[2]);
  if (p.time >= 0) gl.glUniform1f(p.time, scene.time);
  if (p.clear_pass >= 0) gl.glUniform1f(p.clear_pass, clear_pass);
  if (p.sampler >= 0) gl.glUniform1i(p.sampler, 0);
  if (p.ground_numbers >= 0) {
    // This picture sits on unit 1 so that it can be read beside the one on unit 0. Unit 0 is made
    // active again afterwards, because linear_clamped and the uploads work on whichever unit is
    // active.
    gl.glUniform1i(p.ground_numbers, 1);
    gl.glActiveTexture(GL_TEXTURE1);
    // The id is checked at each use, so a material picture freed in the meantime binds texture 0
    // rather than a deleted name.
    gl.glBindTexture(GL_TEXTURE_2D, picture_in_use(material_picture) ? pictures[material_picture].texture : 0);
    gl.glActiveTexture(GL_TEXTURE0);
  }
}

// ---- Post target ----

void drop_post_target() {
  if (post.multisampled) gl.glDeleteFramebuffers(1, &post.multisampled);
  if (post.resolve) gl.glDeleteFramebuffers(1, &post.resolve);
  if (post.colour) gl.glDeleteRenderbuffers(1, &post.colour);
  if (post.depth) gl.glDeleteRenderbuffers(1, &post.depth);
  if (post.resolved) gl.glDeleteTextures(1, &post.resolved);
  post = POST_TARGET();
}

bool make_post_target(int width, int height) {
  // The usual case: the size has not changed since the last frame and the target is kept. Any
  // other size rebuilds it all.
  if (post.multisampled && post.width == width && post.height == height) return true;
  drop_post_target();
  GLint most = 0;
  gl.glGetIntegerv(GL_MAX_SAMPLES, &most);
  // At most four samples, or fewer where the driver's limit is lower.
  int samples = most < 4 ? most : 4;
  gl.glGenRenderbuffers(1, &post.colour);
  gl.glBindRenderbuffer(GL_RENDERBUFFER, post.colour);
  gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  gl.glGenRenderbuffers(1, &post.depth);
  gl.glBindRenderbuffer(GL_RENDERBUFFER, post.depth);
  gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
  gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
  // Two framebuffers are needed because the renderbuffers with several samples cannot be read as a
  // texture; the second holds the plain texture they are resolved into.
  gl.glGenFramebuffers(1, &post.multisampled);
  gl.glBindFramebuffer(GL_FRAMEBUFFER, post.multisampled);
  gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, post.colour);
  gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, post.depth);
  bool complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl.glGenTextures(1, &post.resolved);
  gl.glBindTexture(GL_TEXTURE_2D, post.resolved);
  gl.glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
  // Linear, since render_scale can make this picture larger or smaller than the window it is
  // stretched over.
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.glGenFramebuffers(1, &post.resolve);
  gl.glBindFramebuffer(GL_FRAMEBUFFER, post.resolve);
  gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, post.resolved, 0);
  complete = complete && gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The completeness of both framebuffers is gathered before anything is dropped. On false
  // gl_begin_frame draws straight to the window and tries again the next frame.
  if (!complete) {
    drop_post_target();
    return false;
  }
  post.width = width;
  post.height = height;
  return true;
}

// ---- Slots ----

void gl_stop();

bool gl_start(sdl3::SDL_Window* w) {
  // The window must have been created with the OpenGL flag; without it false is returned before
  // anything is made.
  if (!w || !(sdl3::SDL_GetWindowFlags(w) & sdl3::SDL_WINDOW_OPENGL)) return false;
  context = sdl3::SDL_GL_CreateContext(w);
  if (!context) {
    std::printf("yorvane3d: OpenGL ES 3: the context could not be made (%s)\n", sdl3::SDL_GetError());
    std::fflush(stdout);
    return false;
  }
  window = w;
  // The context has to be current before the lookups and before any gl call below.
  sdl3::SDL_GL_MakeCurrent(window, context);
  bool all = true;
#define Y3D_GL_LOOKUP(name)                                                                \
  gl.name = reinterpret_cast<decltype(gl.name)>(sdl3::SDL_GL_GetProcAddress(#name)); \
  if (!gl.name) all = false;
  Y3D_GL_FUNCTIONS(Y3D_GL_LOOKUP)
#undef Y3D_GL_LOOKUP
  if (!all) {
    std::printf("yorvane3d: OpenGL ES 3: a function the game needs is missing\n");
    std::fflush(stdout);
    // Undone on the spot: window and context are null again, as before the call, and gl_stop would
    // return at once.
    sdl3::SDL_GL_MakeCurrent(window, nullptr);
    sdl3::SDL_GL_DestroyContext(context);
    window = nullptr;
    context = nullptr;
    return false;
  }
  // Makes SDL_GL_SwapWindow in gl_end_frame wait for the display's refresh.
  sdl3::SDL_GL_SetSwapInterval(1);

  // The order of the joined texts matters, as GLSL needs a name declared before it is used;
  // link_program puts the common text before all three.
  world_program = scene_program(text_of("world_vertex"), text_of("ground_data") + text_of("ground") + text_of("world_pixel"));
  figure_program = scene_program(text_of("figure_vertex"), text_of("picture_pixel"));
  sky_program = scene_program(text_of("sky_vertex"), text_of("sky_pixel"));
  flat_program = scene_program(text_of("flat_vertex"), text_of("flat_pixel"));
  // Linked without the scene's locations, as gl_run_post_pass looks up its own. It is left out of
  // the test below: when it is 0, gl_begin_frame simply never uses the post target.
  finish_program = link_program(text_of("finish_vertex"), text_of("finish_pixel"));
  letter_program = scene_program(text_of("flat_letter_vertex"), text_of("flat_pixel"));
  if (!world_program.name || !figure_program.name || !sky_program.name || !flat_program.name ||
      !letter_program.name)
    return false;

  gl.glGenVertexArrays(1, &empty_vertex_array);

  gl.glGenVertexArrays(1, &flat_vertex_array);
  gl.glGenBuffers(1, &flat_buffer);
  gl.glBindVertexArray(flat_vertex_array);
  gl.glBindBuffer(GL_ARRAY_BUFFER, flat_buffer);
  // Number of floats and byte offset of each attribute. Each offset is the one before plus four
  // bytes a float: 3 floats at 0, 2 at 12, 1 at 20, 3 at 24. A change to FLAT_VERTEX or to the
  // shader's locations must be made here too.
  const int flat_parts[4][2] = {{3, 0}, {2, 12}, {1, 20}, {3, 24}};
  for (int i = 0; i < 4; i++) {
    gl.glEnableVertexAttribArray(i);
    gl.glVertexAttribPointer(i, flat_parts[i][0], GL_FLOAT, GL_FALSE, sizeof(FLAT_VERTEX),
                             reinterpret_cast<const void*>((intptr_t)flat_parts[i][1]));
  }

  // Only the enabling and the step per instance are recorded here; gl_draw_flat_batch sets the
  // pointers, since they change with each run.
  gl.glGenVertexArrays(1, &letter_vertex_array);
  gl.glGenBuffers(1, &letter_buffer);
  gl.glBindVertexArray(letter_vertex_array);
  gl.glBindBuffer(GL_ARRAY_BUFFER, letter_buffer);
  for (int i = 0; i < 4; i++) {
    gl.glEnableVertexAttribArray(i);
    gl.glVertexAttribDivisor(i, 1);
  }

  gl.glGenVertexArrays(1, &sprite_vertex_array);
  gl.glGenBuffers(1, &sprite_buffer);
  gl.glBindVertexArray(sprite_vertex_array);
  gl.glBindBuffer(GL_ARRAY_BUFFER, sprite_buffer);
  // Floats and byte offsets as for the flat vertices, but of SPRITE_VERTEX: the last part starts
  // at 40 and ends at 52.
  const int sprite_parts[5][2] = {{3, 0}, {2, 12}, {4, 20}, {1, 36}, {3, 40}};
  for (int i = 0; i < 5; i++) {
    gl.glEnableVertexAttribArray(i);
    gl.glVertexAttribPointer(i, sprite_parts[i][0], GL_FLOAT, GL_FALSE, sizeof(SPRITE_VERTEX),
                             reinterpret_cast<const void*>((intptr_t)sprite_parts[i][1]));
    // One record serves a whole sprite: the attributes step once for each instance, not for each
    // of its six vertices.
    gl.glVertexAttribDivisor(i, 1);
  }
  gl.glBindVertexArray(0);
  gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
  // The state that outlives a context is put back to its beginnings, so a second start does not
  // see the last one's frame.
  scene = neutral_scene();
  drawable_width = drawable_height = 1;
  material_picture = -1;
  return true;
}

void gl_stop() {
  // Returns at once when no context is held, so a second call does nothing.
  if (!context) return;
  // The GL objects go first, while the context they belong to is still current.
  for (MESH_ROW& m : meshes)
    if (m.in_use) {
      gl.glDeleteBuffers(1, &m.buffer);
      gl.glDeleteVertexArrays(1, &m.vertex_array);
    }
  meshes.clear();
  for (PICTURE_ROW& p : pictures)
    if (p.in_use) gl.glDeleteTextures(1, &p.texture);
  pictures.clear();
  if (gl.glDeleteFramebuffers) {
    drop_post_target();
    if (finish_program) gl.glDeleteProgram(finish_program);
    finish_program = 0;
    if (layer_texture) gl.glDeleteTextures(1, &layer_texture);
    layer_texture = 0;
    layer_size = layer_count = 0;
    if (flat_buffer) gl.glDeleteBuffers(1, &flat_buffer);
    if (letter_buffer) gl.glDeleteBuffers(1, &letter_buffer);
    if (sprite_buffer) gl.glDeleteBuffers(1, &sprite_buffer);
    flat_buffer = letter_buffer = sprite_buffer = 0;
    // The capacities must fall with the buffers. After a restart an old capacity would make
    // fill_buffer skip glBufferData and write into a buffer that has no storage.
    flat_capacity = letter_capacity = sprite_capacity = 0;
    GLuint arrays[4] = {empty_vertex_array, flat_vertex_array, letter_vertex_array, sprite_vertex_array};
    for (GLuint a : arrays)
      if (a) gl.glDeleteVertexArrays(1, &a);
    empty_vertex_array = flat_vertex_array = letter_vertex_array = sprite_vertex_array = 0;
    drop_program(world_program);
    drop_program(figure_program);
    drop_program(sky_program);
    drop_program(flat_program);
    drop_program(letter_program);
  }
  sdl3::SDL_GL_MakeCurrent(window, nullptr);
  sdl3::SDL_GL_DestroyContext(context);
  window = nullptr;
  context = nullptr;
  material_picture = -1;
}

// Only noted here: the viewport and the size of the post target follow in the next gl_begin_frame.
void gl_resize(int width, int height) {
  drawable_width = width;
  drawable_height = height;
}

// Throws away the old array with its layers, because glTexStorage3D makes storage of a fixed size.
// A size or count of 0 or less leaves no array, and uploads are then ignored.
void gl_create_texture_array(int size, int count) {
  if (layer_texture) gl.glDeleteTextures(1, &layer_texture);
  layer_texture = 0;
  layer_size = layer_count = 0;
  if (size <= 0 || count <= 0) return;
  // The full chain down to one texel: a size of 256 gives 8 + 1 = 9 levels.
  int levels = (int)std::floor(std::log2((double)size)) + 1;
  gl.glGenTextures(1, &layer_texture);
  gl.glBindTexture(GL_TEXTURE_2D_ARRAY, layer_texture);
  gl.glTexStorage3D(GL_TEXTURE_2D_ARRAY, levels, GL_RGBA8, size, size, count);
  // Near surfaces show hard texels, while far ones blend between mipmaps, which is why the smaller
  // levels must be kept up to date.
  gl.glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gl.glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl.glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  layer_size = size;
  layer_count = count;
}

void gl_upload_texture_layer(int layer, const uint8_t* rgba) {
  if (!layer_texture || !rgba || layer < 0 || layer >= layer_count) return;
  gl.glBindTexture(GL_TEXTURE_2D_ARRAY, layer_texture);
  // Writes level 0 of one layer, so rgba must hold layer_size x layer_size texels of four bytes.
  // The smaller levels are rebuilt by gl_begin_frame.
  gl.glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, layer_size, layer_size, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  mipmaps_stale = true;
}

// Takes the first free row, so with 0 and 2 in use the id is 1. The table may grow here, which
// moves the rows: take a reference to a row only after this call.
int take_picture_row() {
  int id = 0;
  while (id < (int)pictures.size() && pictures[id].in_use) id++;
  if (id == (int)pictures.size()) pictures.push_back(PICTURE_ROW());
  pictures[id].in_use = true;
  gl.glGenTextures(1, &pictures[id].texture);
  return id;
}

const GLenum BPTC_RGBA_UNORM = 0x8E8C;

// BPTC is not part of OpenGL ES 3.0 itself, so an extension has to offer it. No extension string
// counts as no.
bool bptc_offered() {
  const char* extensions = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
  return extensions && (std::strstr(extensions, "GL_EXT_texture_compression_bptc") ||
                        std::strstr(extensions, "GL_ARB_texture_compression_bptc"));
}

// Acts on the picture bound at the moment. The default minifying filter wants mipmaps, and a
// picture with a single level would be incomplete without this.
void linear_clamped() {
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void gl_update_picture(PICTURE_ID id, int width, int height, const uint8_t* rgba) {
  if (!picture_in_use(id) || width <= 0 || height <= 0) return;
  PICTURE_ROW& p = pictures[id];
  if (p.fixed) {
    // Storage made for bands cannot be made anew: a texture of its own.
    gl.glDeleteTextures(1, &p.texture);
    gl.glGenTextures(1, &p.texture);
    // The row is an ordinary picture from here on, so gl_fill_picture_rows will refuse it.
    p.fixed = p.blocks = false;
  }
  gl.glBindTexture(GL_TEXTURE_2D, p.texture);
  gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  linear_clamped();
}

// The row is taken before the size is looked at: with a width or height of 0 the id is valid but
// its texture has no image.
PICTURE_ID gl_create_picture(int width, int height, const uint8_t* rgba) {
  int id = take_picture_row();
  gl_update_picture(id, width, height, rgba);
  return id;
}

// The emptied row may be handed out again by the next creation, so the caller must forget the id.
void gl_free_picture(PICTURE_ID id) {
  if (!picture_in_use(id)) return;
  gl.glDeleteTextures(1, &pictures[id].texture);
  pictures[id] = PICTURE_ROW();
}

uint32_t gl_native_texture(PICTURE_ID id) { return picture_in_use(id) ? pictures[id].texture : 0; }

PICTURE_ID gl_create_compressed_picture(int width, int height, int kind, const uint8_t* data, uint64_t size,
                                        int blocks_across) {
  (void)blocks_across;
  // Both refusals come before a row is taken, so -1 leaves the table as it was.
  if (kind != 1 || !bptc_offered()) return -1;
  // The size is passed on as a GLsizei, a signed 32-bit number, and a larger one would not survive
  // the cast.
  if (size > 0x7fffffffu) return -1;
  int id = take_picture_row();
  gl.glBindTexture(GL_TEXTURE_2D, pictures[id].texture);
  gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, BPTC_RGBA_UNORM, width, height, 0, (GLsizei)size, data);
  linear_clamped();
  return id;
}

// Kind 0 is plain RGBA and 1 is BC7 blocks. Only the storage is made here; the rows arrive through
// gl_fill_picture_rows, which needs the size noted below.
PICTURE_ID gl_create_picture_for_rows(int width, int height, int kind) {
  if (kind > 1 || (kind == 1 && !bptc_offered())) return -1;
  int id = take_picture_row();
  PICTURE_ROW& p = pictures[id];
  gl.glBindTexture(GL_TEXTURE_2D, p.texture);
  gl.glTexStorage2D(GL_TEXTURE_2D, 1, kind ? BPTC_RGBA_UNORM : GL_RGBA8, width, height);
  linear_clamped();
  p.fixed = true;
  p.blocks = kind == 1;
  p.width = width;
  p.height = height;
  return id;
}

void gl_fill_picture_rows(PICTURE_ID id, int y, int rows, const uint8_t* data) {
  if (!picture_in_use(id)) return;
  const PICTURE_ROW& p = pictures[id];
  // Written as a subtraction so that y + rows cannot overflow. With a height of 100, a band of 4
  // at y = 96 still fits, as 96 is not above 96. Blocks are 4 rows tall, so a compressed band must
  // start and end on a multiple of 4.
  if (!p.fixed || y > p.height - rows || (p.blocks && (y % 4 || rows % 4))) return;
  gl.glBindTexture(GL_TEXTURE_2D, p.texture);
  // A BC7 block packs 4 x 4 texels into 16 bytes, one byte a texel, so the byte count is width
  // times rows when the width is a multiple of 4: 256 x 4 is 64 blocks, or 1024 bytes.
  if (p.blocks)
    gl.glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, p.width, rows, BPTC_RGBA_UNORM, p.width * rows, data);
  else
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, p.width, rows, GL_RGBA, GL_UNSIGNED_BYTE, data);
}

void gl_update_mesh(MESH_ID id, const WORLD_VERTEX* vertices, int count) {
  if (!mesh_in_use(id)) return;
  MESH_ROW& m = meshes[id];
  if (count < 0) count = 0;
  gl.glBindBuffer(GL_ARRAY_BUFFER, m.buffer);
  // The buffer is made anew only when it is too small, and then at exactly the size asked for. A
  // smaller mesh reuses it: with room for 300, an update of 120 overwrites the start and only 120
  // are drawn.
  if (m.capacity < count) {
    gl.glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)count * (GLsizeiptr)sizeof(WORLD_VERTEX), vertices, GL_DYNAMIC_DRAW);
    m.capacity = count;
  } else if (count > 0 && vertices) {
    gl.glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)count * (GLsizeiptr)sizeof(WORLD_VERTEX), vertices);
  }
  gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
  m.count = count;
}

MESH_ID gl_create_mesh(const WORLD_VERTEX* vertices, int count) {
  int id = 0;
  while (id < (int)meshes.size() && meshes[id].in_use) id++;
  if (id == (int)meshes.size()) meshes.push_back({0, 0, 0, 0, false});
  MESH_ROW& m = meshes[id];
  // A capacity of 0 makes gl_update_mesh below allocate the storage for any count above 0.
  m = {0, 0, 0, 0, true};
  gl.glGenVertexArrays(1, &m.vertex_array);
  gl.glGenBuffers(1, &m.buffer);
  gl.glBindVertexArray(m.vertex_array);
  gl.glBindBuffer(GL_ARRAY_BUFFER, m.buffer);
  // Floats and byte offsets within WORLD_VERTEX, eleven floats in all. The array keeps them
  // together with the buffer, so later updates of the same buffer need no new pointers.
  const int parts[6][2] = {{3, 0}, {2, 12}, {1, 20}, {1, 24}, {1, 28}, {3, 32}};
  for (int i = 0; i < 6; i++) {
    gl.glEnableVertexAttribArray(i);
    gl.glVertexAttribPointer(i, parts[i][0], GL_FLOAT, GL_FALSE, sizeof(WORLD_VERTEX),
                             reinterpret_cast<const void*>((intptr_t)parts[i][1]));
  }
  gl.glBindVertexArray(0);
  gl_update_mesh(id, vertices, count);
  return id;
}

void gl_free_mesh(MESH_ID id) {
  if (!mesh_in_use(id)) return;
  gl.glDeleteBuffers(1, &meshes[id].buffer);
  gl.glDeleteVertexArrays(1, &meshes[id].vertex_array);
  meshes[id] = {0, 0, 0, 0, false};
}

double clock_ms() {
  using namespace std::chrono;
  // The steady clock never jumps when the system time is set, so differences between two readings
  // can be trusted as durations.
  return (double)duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 1e6;
}

// Switching either way forgets all earlier times, so gl_pass_times gives false until a frame has
// again been timed to its end.
void gl_time_passes(int on) {
  pass_clock = PASS_CLOCK();
  pass_clock.on = on != 0;
}

void gl_end_pass(int pass) {
  if (!pass_clock.on || pass < 0 || pass >= PASS_COUNT) return;
  // GL only queues its work. Waiting here charges the work to the pass that asked for it, at the
  // price of a slower frame while timing is on.
  gl.glFinish();
  double now = clock_ms();
  // With the last mark at 100.0 and now at 103.5 the pass took 3.5 ms, and 103.5 is where the next
  // one starts.
  pass_clock.running[pass] = now - pass_clock.last_ms;
  pass_clock.last_ms = now;
  // The times are published together when the last pass ends, so a reader never gets a half-timed
  // frame. A pass that was not ended in this frame keeps its earlier time.
  if (pass == PASS_COUNT - 1) {
    std::copy(pass_clock.running, pass_clock.running + PASS_COUNT, pass_clock.done);
    pass_clock.known = true;
  }
}

// ms must have room for PASS_COUNT numbers; it is left untouched on false.
bool gl_pass_times(double* ms) {
  if (!pass_clock.known) return false;
  std::copy(pass_clock.done, pass_clock.done + PASS_COUNT, ms);
  return true;
}

void gl_begin_frame(const FRAME_SCENE* s) {
  scene = *s;
  // Waits for work queued earlier, so that it is not charged to the first pass.
  if (pass_clock.on) {
    gl.glFinish();
    pass_clock.last_ms = clock_ms();
  }
  // Must come before the first mesh is drawn, as the smaller levels are sampled there.
  if (layer_texture && mipmaps_stale) {
    gl.glBindTexture(GL_TEXTURE_2D_ARRAY, layer_texture);
    gl.glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    mipmaps_stale = false;
  }
  post.active = false;
  if (finish_program && post_pass_needed(post_settings())) {
    float scale = post_settings().render_scale;
    // Rounded to the nearest pixel: 0.75 x 1281 is 960.75, which gives 961. The tests below keep a
    // tiny window from giving 0.
    int w = (int)(scale * (float)drawable_width + 0.5f);
    int h = (int)(scale * (float)drawable_height + 0.5f);
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    post.active = make_post_target(w, h);
  }
  if (post.active) {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, post.multisampled);
    gl.glViewport(0, 0, post.width, post.height);
  } else {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glViewport(0, 0, drawable_width, drawable_height);
  }
  // glClear obeys the depth mask, and earlier draws may have left it off; the depth buffer would
  // then keep its old contents.
  gl.glDepthMask(GL_TRUE);
  gl.glClearColor(scene.sky[0], scene.sky[1], scene.sky[2], 1);
  gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  gl.glDisable(GL_BLEND);
  gl.glDisable(GL_CULL_FACE);
  // The sky neither tests nor writes depth, so whatever is drawn after it covers it.
  gl.glDisable(GL_DEPTH_TEST);
  gl.glDepthMask(GL_FALSE);
  frame_uniforms(sky_program, 0);
  gl.glBindVertexArray(empty_vertex_array);
  gl.glDrawArrays(GL_TRIANGLES, 0, 3);

  gl.glEnable(GL_DEPTH_TEST);
  gl.glDepthFunc(GL_LEQUAL);
  gl.glDepthMask(GL_TRUE);
  // This program, the layers on unit 0 and the depth state are left set for gl_draw_mesh, which
  // sets none of them. The solid meshes must therefore be drawn before any call that changes the
  // program.
  frame_uniforms(world_program, 0);
  gl.glActiveTexture(GL_TEXTURE0);
  gl.glBindTexture(GL_TEXTURE_2D_ARRAY, layer_texture);
}

void gl_draw_mesh(MESH_ID id) {
  if (!mesh_in_use(id) || meshes[id].count <= 0) return;
  // Draws with whatever program and blending are current: those of gl_begin_frame for solid
  // meshes, those of gl_begin_clear_pass for clear ones.
  gl.glBindVertexArray(meshes[id].vertex_array);
  gl.glDrawArrays(GL_TRIANGLES, 0, meshes[id].count);
}

void gl_draw_sprites(PICTURE_ID picture, const SPRITE_VERTEX* instances, int count, int blended) {
  if (!picture_in_use(picture) || count <= 0 || !instances) return;
  // Makes the figure program current, so world meshes can follow only after the world program has
  // been set again.
  frame_uniforms(figure_program, blended ? 1.0f : 0.0f);
  if (blended) {
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended sprites are still hidden by nearer things but write no depth, so they do not hide
    // what is drawn behind them later.
    gl.glDepthMask(GL_FALSE);
  } else {
    gl.glDisable(GL_BLEND);
    gl.glDepthMask(GL_TRUE);
    // Turns alpha into a share of covered samples, so cut-out edges can be softened while depth is
    // still written and the sprites need no sorting.
    gl.glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  }
  gl.glActiveTexture(GL_TEXTURE0);
  gl.glBindTexture(GL_TEXTURE_2D, pictures[picture].texture);
  gl.glBindVertexArray(sprite_vertex_array);
  gl.glBindBuffer(GL_ARRAY_BUFFER, sprite_buffer);
  if (sprite_capacity < count) {
    // Grows to twice the need, so a slowly rising count does not reallocate each time: 100 sprites
    // make room for 200.
    sprite_capacity = 2 * count;
    gl.glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)sprite_capacity * (GLsizeiptr)sizeof(SPRITE_VERTEX), nullptr,
                    GL_STREAM_DRAW);
  }
  gl.glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)count * (GLsizeiptr)sizeof(SPRITE_VERTEX), instances);
  // Six vertices, two triangles, for each sprite record.
  gl.glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
  // Switched off for both kinds, so that it cannot thin out the draws that follow.
  gl.glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
}

// Uses the world program again with clear_pass at 1; the meshes then go through gl_draw_mesh as
// before. Depth is tested but not written, so clear surfaces do not hide one another.
void gl_begin_clear_pass() {
  frame_uniforms(world_program, 1);
  gl.glActiveTexture(GL_TEXTURE0);
  gl.glBindTexture(GL_TEXTURE_2D_ARRAY, layer_texture);
  gl.glEnable(GL_BLEND);
  gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.glDepthMask(GL_FALSE);
}

// The callers have already checked the picture; its row is read here without a test.
void flat_state(PICTURE_ID picture, bool additive) {
  gl.glEnable(GL_BLEND);
  // Adding leaves the target's alpha as it was. Ordinary blending builds alpha up as coverage: 0.5
  // over 0.5 gives 0.5 + 0.5 x 0.5 = 0.75, where the colour factors would give 0.5.
  if (additive)
    gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  else
    gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.glDisable(GL_DEPTH_TEST);
  gl.glDepthMask(GL_FALSE);
  gl.glActiveTexture(GL_TEXTURE0);
  gl.glBindTexture(GL_TEXTURE_2D, pictures[picture].texture);
}

// Sends only the sampler's unit; the frame's other values are not set for flat drawing.
void use_flat_program(const GL_PROGRAM& program) {
  gl.glUseProgram(program.name);
  if (program.sampler >= 0) gl.glUniform1i(program.sampler, 0);
}

// Brings back the plain blend function and the depth test. Depth writing stays off and blending
// on, so a later draw that needs them otherwise has to say so, as gl_draw_sprites does.
void end_flat_state() {
  gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.glEnable(GL_DEPTH_TEST);
}

// Into the buffer from its start, grown to twice the need when short.
void fill_buffer(GLuint buffer, int& capacity, int count, size_t size, const void* data) {
  gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // capacity counts items of the given size, so each buffer needs a variable of its own. New
  // storage is made empty, and the upload below fills its front part.
  if (capacity < count) {
    capacity = 2 * count;
    gl.glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)capacity * (GLsizeiptr)size, nullptr, GL_STREAM_DRAW);
  }
  gl.glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)count * (GLsizeiptr)size, data);
}

void flat(PICTURE_ID picture, const FLAT_VERTEX* vertices, int count, bool additive) {
  // The picture is checked here because flat_state reads its row without asking.
  if (!picture_in_use(picture) || count <= 0 || !vertices) return;
  use_flat_program(flat_program);
  flat_state(picture, additive);
  gl.glBindVertexArray(flat_vertex_array);
  fill_buffer(flat_buffer, flat_capacity, count, sizeof(FLAT_VERTEX), vertices);
  gl.glDrawArrays(GL_TRIANGLES, 0, count);
  end_flat_state();
}

void gl_draw_flat_quads(PICTURE_ID picture, const FLAT_VERTEX* vertices, int count) {
  flat(picture, vertices, count, false);
}

void gl_draw_flat_additive(PICTURE_ID picture, const FLAT_VERTEX* vertices, int count) {
  flat(picture, vertices, count, true);
}

// Each stretch is uploaded once; the letters' attributes are pointed at
// each run in turn, as OpenGL ES 3.0 has no first instance.
void gl_draw_flat_batch(PICTURE_ID picture, const FLAT_BATCH* b, int additive) {
  if (!picture_in_use(picture) || !b || b->run_count <= 0) return;
  // The counts and pointers are checked before any state is touched, so a batch turned away here
  // leaves GL as it was.
  if (b->vertex_count < 0 || b->letter_count < 0 || (b->vertex_count && !b->vertices) ||
      (b->letter_count && !b->letters))
    return;
  flat_state(picture, additive != 0);
  if (b->vertex_count) fill_buffer(flat_buffer, flat_capacity, b->vertex_count, sizeof(FLAT_VERTEX), b->vertices);
  if (b->letter_count)
    fill_buffer(letter_buffer, letter_capacity, b->letter_count, sizeof(LETTER_INSTANCE), b->letters);
  // Runs of both kinds may alternate, and each reads on from where the last of its kind stopped.
  // Runs of 6 vertices, 10 letters and 12 vertices draw vertices 0 to 5, letters 0 to 9, then
  // vertices 6 to 17.
  int64_t vertex_at = 0, letter_at = 0;
  int program = -1;  // 0 triangles, 1 letters
  for (int32_t i = 0; i < b->run_count; i++) {
    const FLAT_RUN& run = b->runs[i];
    if (run.count <= 0) continue;
    const int kind = run.letters ? 1 : 0;
    int64_t& at = kind ? letter_at : vertex_at;
    // A run that reaches past the uploaded items ends the batch. The sum is made in 64 bits, so it
    // cannot wrap.
    if (at + run.count > (kind ? b->letter_count : b->vertex_count)) break;
    // Program and vertex array change only when the kind does, so neighbouring runs of one kind
    // share them. The start value -1 makes the first run set both.
    if (kind != program) {
      program = kind;
      use_flat_program(kind ? letter_program : flat_program);
      gl.glBindVertexArray(kind ? letter_vertex_array : flat_vertex_array);
    }
    if (kind) {
      // glVertexAttribPointer records the buffer bound at that moment, so the letters' own must be
      // bound first.
      gl.glBindBuffer(GL_ARRAY_BUFFER, letter_buffer);
      // Floats and byte offsets within one LETTER_INSTANCE. The run's start is added in whole
      // records: for a run starting at letter 10, the second part lies at 10 x
      // sizeof(LETTER_INSTANCE) + 16.
      const int parts[4][2] = {{4, 0}, {4, 16}, {1, 32}, {3, 36}};
      for (int k = 0; k < 4; k++)
        gl.glVertexAttribPointer(
            k, parts[k][0], GL_FLOAT, GL_FALSE, sizeof(LETTER_INSTANCE),
            reinterpret_cast<const void*>((intptr_t)(at * (int64_t)sizeof(LETTER_INSTANCE) + parts[k][1])));
      gl.glDrawArraysInstanced(GL_TRIANGLES, 0, 6, run.count);
    } else {
      // Triangles need no moved pointers, as glDrawArrays takes a first vertex.
      gl.glDrawArrays(GL_TRIANGLES, (GLint)at, run.count);
    }
    at += run.count;
  }
  end_flat_state();
}

// Only remembered: it is bound when frame_uniforms next runs for a program that has
// ground_numbers.
void gl_set_material_picture(PICTURE_ID id) { material_picture = id; }

void gl_run_post_pass() {
  if (!post.active) return;
  // Cleared first, so a second call in the same frame does nothing.
  post.active = false;
  gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, post.multisampled);
  gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, post.resolve);
  // Resolves the samples into the plain texture. Both rectangles must be the same for a
  // multisampled source, so the scaling to the window is left to the draw below.
  gl.glBlitFramebuffer(0, 0, post.width, post.height, 0, 0, post.width, post.height, GL_COLOR_BUFFER_BIT,
                       GL_NEAREST);
  // From here on drawing goes to the window at its own size, so what is drawn after this call is
  // neither scaled nor filtered.
  gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.glViewport(0, 0, drawable_width, drawable_height);
  gl.glDisable(GL_DEPTH_TEST);
  gl.glDepthMask(GL_FALSE);
  gl.glDisable(GL_BLEND);
  gl.glUseProgram(finish_program);
  gl.glActiveTexture(GL_TEXTURE0);
  gl.glBindTexture(GL_TEXTURE_2D, post.resolved);
  const POST_SETTINGS& s = post_settings();
  // The locations are looked up by name on each call; GL ignores a value sent to location -1.
  auto at = [](const char* n) { return gl.glGetUniformLocation(finish_program, n); };
  gl.glUniform1i(at("world_picture"), 0);
  gl.glUniform2f(at("source_size"), (float)post.width, (float)post.height);
  gl.glUniform2f(at("target_size"), (float)drawable_width, (float)drawable_height);
  gl.glUniform4f(at("adjust"), s.adjust[0], s.adjust[1], s.adjust[2], s.adjust[3]);
  // The record is row-major.
  gl.glUniformMatrix3fv(at("colour_matrix"), 1, GL_TRUE, s.colour_matrix);
  bool filtered = false;
  // Compares the matrix with the identity: entries 0, 4 and 8 lie on the diagonal and should be 1,
  // the others 0. A 0.9 at entry 4 is off by 0.1 and marks it filtered, while differences up to
  // 0.001 count as none.
  for (int i = 0; i < 9; i++) {
    float off = (i % 4 == 0) ? s.colour_matrix[i] - 1 : s.colour_matrix[i];
    if (std::fabs(off) > 0.001f) filtered = true;
  }
  gl.glUniform1f(at("colour_filtered"), filtered ? 1.0f : 0.0f);
  gl.glUniform4fv(at("blur_boxes"), POST_BLUR_BOXES, &s.blur_boxes[0][0]);
  gl.glUniform1i(at("blur_count"), s.blur_count);
  gl.glUniform1f(at("blur_reach"), s.blur_reach);
  gl.glBindVertexArray(empty_vertex_array);
  gl.glDrawArrays(GL_TRIANGLES, 0, 3);
  // Brought back for later scene drawing; the depth mask is left off.
  gl.glEnable(GL_DEPTH_TEST);
}

void gl_end_frame() {
  // Undoes what flat drawing leaves behind: depth writing off and blending on.
  gl.glDepthMask(GL_TRUE);
  gl.glDisable(GL_BLEND);
  gl.glBindVertexArray(0);
  sdl3::SDL_GL_SwapWindow(window);
}

}  // namespace

// Filled by position, so the order must follow RENDERER_OPS exactly. gl_draw_mesh stands twice,
// the second time for the clear pass, where gl_begin_clear_pass has already set the state that
// differs. The null marks a slot this back end does not fill.
const RENDERER_OPS gles3_renderer_ops = {
    "OpenGL ES 3",
    gl_start,
    gl_stop,
    gl_resize,
    gl_create_texture_array,
    gl_upload_texture_layer,
    gl_create_picture,
    gl_update_picture,
    gl_free_picture,
    gl_create_mesh,
    gl_update_mesh,
    gl_free_mesh,
    gl_begin_frame,
    gl_draw_mesh,
    gl_draw_sprites,
    gl_begin_clear_pass,
    gl_draw_mesh,
    gl_end_frame,
    gl_native_texture,
    gl_draw_flat_quads,
    gl_set_material_picture,
    gl_create_compressed_picture,
    nullptr,
    gl_run_post_pass,
    gl_draw_flat_additive,
    gl_draw_flat_batch,
    gl_time_passes,
    gl_end_pass,
    gl_pass_times,
    gl_create_picture_for_rows,
    gl_fill_picture_rows,
};

}  // namespace y3d
