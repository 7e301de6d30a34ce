// The plain records the world view and the UI hand to the renderer. Both
// back ends copy them byte for byte into vertex buffers and uniforms, so
// the layouts are fixed here and checked by the asserts below.
#pragma once
#include <cstdint>
#include <vector>

namespace y3d {

// A back-end picture (2D texture) or mesh; -1 means none or failed.
using PICTURE_ID = int32_t;
using MESH_ID = int32_t;

// One vertex of a terrain, far-land or prop-shape triangle list.
struct WORLD_VERTEX {
  float place[3];
  float texture[2];
  float layer;
  float openness;
  // Whole number: low three bits own flags (1 liquid, 2 glows, 4 blended
  // ground); the rest a packed land light when at least 65536.
  float flags;
  float facing[3];
};

// One camera-facing sprite instance.
struct SPRITE_VERTEX {
  float feet[3];
  float size[2];
  float part[4];  // left u, top v, right u, bottom v
  float see_through;
  float tint[3];
};

// One vertex of the 2D interface, in clip space. place[2] is the kind:
// 0 picture, 1 distance-field letter, 2 plain colour, 3 + h/2 rounded corner
// or ring, 4 + k/2 soft shade.
struct FLAT_VERTEX {
  float place[3];
  float texture[2];
  float see_through;
  float tint[3];
};

// One letter of the 2D interface, drawn as an instanced quad: it stands for
// the six FLAT_VERTEX of a letter quad (kind 1), in letter_vertices' order.
struct LETTER_INSTANCE {
  float place[4];    // left, top, right, bottom, in clip space
  float texture[4];  // u, v at the left top; u, v at the right bottom
  float see_through;
  float tint[3];
};

// A stretch of an interface batch: count vertices, or count letters.
struct FLAT_RUN {
  int32_t count;
  int32_t letters;  // 1 when the stretch is letters
};

// One batch of the interface in drawing order. Each run takes the next
// count of its own kind, from vertices or from letters.
struct FLAT_BATCH {
  const FLAT_VERTEX* vertices;
  const LETTER_INSTANCE* letters;
  const FLAT_RUN* runs;
  int32_t vertex_count, letter_count, run_count;
};

// The two triangles a letter stands for.
void letter_vertices(const LETTER_INSTANCE& letter, FLAT_VERTEX out[6]);
// The batch's triangles in drawing order, appended to out.
void flat_batch_vertices(const FLAT_BATCH& batch, std::vector<FLAT_VERTEX>& out);
// How many vertices those triangles have.
int64_t flat_batch_vertex_count(const FLAT_BATCH& batch);

// The passes of a frame in the order they are drawn: the sky, the land
// (terrain, far land and prop shapes), the figures, the clear pass (water
// and glass), the finishing pass (picture settings, blur) and the interface.
enum FRAME_PASS { PASS_SKY, PASS_LAND, PASS_FIGURES, PASS_CLEAR, PASS_FINISH, PASS_INTERFACE, PASS_COUNT };

constexpr int SCENE_SHADOWS = 24;
constexpr int SCENE_MARKS = 64;

// The frame's camera, light, fog, shadows, marks and fight board.
struct FRAME_SCENE {
  float view_and_lens[16];  // column-major
  float undo[16];           // inverse of view_and_lens
  float eye[3];
  float sun_way[3];
  float lantern[3];
  float lantern_strength;
  float shadows[SCENE_SHADOWS][4];
  int32_t shadow_count;
  float marks[SCENE_MARKS][4];
  int32_t mark_count;
  float board_area[4];  // min x, min z, max x, max z; none when min x > max x
  float board_top;
  float fade_target[3];  // y below -9999: none
  float sky[3];
  float daylight;
  float fog_near;
  float fog_far;
  float time;
};

constexpr int POST_BLUR_BOXES = 8;

// The picture filter of the post pass.
struct POST_SETTINGS {
  float render_scale;
  float adjust[4];          // brightness, gamma, high contrast, sharpen
  float colour_matrix[9];   // row-major, applied in linear light
  float blur_boxes[POST_BLUR_BOXES][4];  // x, y, width, height; y downward
  int32_t blur_count;
  float blur_reach;
};

static_assert(sizeof(WORLD_VERTEX) == 44);
static_assert(sizeof(SPRITE_VERTEX) == 52);
static_assert(sizeof(FLAT_VERTEX) == 36);
static_assert(sizeof(LETTER_INSTANCE) == 48);
static_assert(sizeof(FRAME_SCENE) == 1644);
static_assert(sizeof(POST_SETTINGS) == 192);

// The scene each back end holds until the first begin_frame.
FRAME_SCENE neutral_scene();
// Scale 1, brightness 1, gamma 1, no contrast or sharpening, identity
// matrix, no blur boxes, blur reach 3.
POST_SETTINGS neutral_post_settings();

}  // namespace y3d
