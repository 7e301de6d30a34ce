// Everything drawn in the world besides terrain, far land and prop shapes,
// declared anew each frame: camera-facing sprites, round ground shadows,
// ground marks and the fight board. The session tick empties the lists, the
// figures, props, fight stage and sample scene fill them, and the frame
// driver sorts, trims and draws them. Main thread only.
#pragma once
#include <cstdint>

#include "render/render_records.h"

namespace y3d {

// Empties every sprite list, the shadows and the marks; capacity is kept.
void begin_world_sprites();
// colour: 0xRRGGBB tint. part: the texture rectangle as a picture look-up
// gives it. Below alpha 0.99 the sprite is blended, else opaque.
void add_sprite(PICTURE_ID picture, uint32_t colour, float x, float y, float z, float w, float h, float part0,
                float part1, float part2, float part3, float alpha);
void add_shadow(float x, float y, float z, float radius);
void add_mark(int kind, float x, float y, float z);
// The fight board's ground rectangle and the height its land is cut at;
// x0 > x1 shows no board.
void set_battle_board(float x0, float z0, float x1, float z1, float top);

// For the frame driver: the 24 shadows and 64 marks nearest the target
// into the scene, with their counts.
void put_shadows_and_marks(FRAME_SCENE& scene, const float target[3]);
// Each picture's opaque sprites in one call, without blending.
void draw_opaque_sprites();
// Blended sprites farthest from the eye first, one call per run of equal
// picture.
void draw_blended_sprites(const float eye[3]);

}  // namespace y3d
