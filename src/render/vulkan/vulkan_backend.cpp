// The Vulkan back end is not built yet: its start refuses at once, so the
// program goes on with OpenGL ES.
#include "render/renderer.h"

namespace y3d {
namespace {
bool vk_start(sdl3::SDL_Window*) { return false; }
void vk_stop() {}
void vk_resize(int, int) {}
void vk_create_texture_array(int, int) {}
void vk_upload_texture_layer(int, const uint8_t*) {}
PICTURE_ID vk_create_picture(int, int, const uint8_t*) { return -1; }
void vk_update_picture(PICTURE_ID, int, int, const uint8_t*) {}
void vk_free_picture(PICTURE_ID) {}
MESH_ID vk_create_mesh(const WORLD_VERTEX*, int) { return -1; }
void vk_update_mesh(MESH_ID, const WORLD_VERTEX*, int) {}
void vk_free_mesh(MESH_ID) {}
void vk_begin_frame(const FRAME_SCENE*) {}
void vk_draw_mesh(MESH_ID) {}
void vk_draw_sprites(PICTURE_ID, const SPRITE_VERTEX*, int, int) {}
void vk_begin_clear_pass() {}
void vk_draw_clear_mesh(MESH_ID) {}
void vk_end_frame() {}
void vk_draw_flat_quads(PICTURE_ID, const FLAT_VERTEX*, int) {}
}  // namespace

const RENDERER_OPS vulkan_renderer_ops = {
    "Vulkan 1.2",        vk_start,          vk_stop,           vk_resize,        vk_create_texture_array,
    vk_upload_texture_layer, vk_create_picture, vk_update_picture, vk_free_picture, vk_create_mesh,
    vk_update_mesh,      vk_free_mesh,      vk_begin_frame,    vk_draw_mesh,     vk_draw_sprites,
    vk_begin_clear_pass, vk_draw_clear_mesh, vk_end_frame,     nullptr,          vk_draw_flat_quads,
    nullptr,             nullptr,           nullptr,           nullptr,          nullptr,
};

}  // namespace y3d
