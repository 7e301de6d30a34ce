// The OpenGL ES 3 back end (being written).
#include "render/renderer.h"

namespace y3d {
namespace {
bool gl_start(sdl3::SDL_Window*) { return false; }
void gl_stop() {}
void gl_resize(int, int) {}
void gl_create_texture_array(int, int) {}
void gl_upload_texture_layer(int, const uint8_t*) {}
PICTURE_ID gl_create_picture(int, int, const uint8_t*) { return -1; }
void gl_update_picture(PICTURE_ID, int, int, const uint8_t*) {}
void gl_free_picture(PICTURE_ID) {}
MESH_ID gl_create_mesh(const WORLD_VERTEX*, int) { return -1; }
void gl_update_mesh(MESH_ID, const WORLD_VERTEX*, int) {}
void gl_free_mesh(MESH_ID) {}
void gl_begin_frame(const FRAME_SCENE*) {}
void gl_draw_mesh(MESH_ID) {}
void gl_draw_sprites(PICTURE_ID, const SPRITE_VERTEX*, int, int) {}
void gl_begin_clear_pass() {}
void gl_draw_clear_mesh(MESH_ID) {}
void gl_end_frame() {}
void gl_draw_flat_quads(PICTURE_ID, const FLAT_VERTEX*, int) {}
}  // namespace

const RENDERER_OPS gles3_renderer_ops = {
    "OpenGL ES 3",        gl_start,          gl_stop,           gl_resize,        gl_create_texture_array,
    gl_upload_texture_layer, gl_create_picture, gl_update_picture, gl_free_picture, gl_create_mesh,
    gl_update_mesh,      gl_free_mesh,      gl_begin_frame,    gl_draw_mesh,     gl_draw_sprites,
    gl_begin_clear_pass, gl_draw_clear_mesh, gl_end_frame,     nullptr,          gl_draw_flat_quads,
    nullptr,             nullptr,           nullptr,           nullptr,          nullptr,
};

}  // namespace y3d
