// The ground of the fight stage: every cell of the view area that can reach
// the screen as a block, back to front, its top textured or filled with its
// letter's colour, its sides shaded by the way they face; underground only
// the interior, with raised rock where the rock roofs it; and the squares I
// may move to, glowing and clickable. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "world/picture_pack.h"

namespace y3d {

// A cell kind's flat colour 0xRRGGBB; 'A'..'Z' as their lower case.
uint32_t tile_letter_colour(uint8_t letter);
// The letter's "ground2/" pictures, looked up once and kept for the run.
const std::vector<PICTURE_REF>& tile_textures_for_letter(uint8_t letter);
// The picture and the third of it (left, top, right, bottom) that the cell
// at (a, b) shows, so each 3 by 3 group of cells shows one whole picture;
// false when the letter has no pictures.
bool tile_variant_rect(uint8_t letter, int32_t a, int32_t b, PICTURE_ID& picture, float rect[4]);

// Four stage points (x, y pairs) as one plain quad through the stage's
// transform.
void draw_stage_quad(const float points[8], uint32_t colour, float alpha);
// The reachable squares drawn this frame, for clicks in move mode.
int32_t stage_square_count();
// Square x, y and its device bounding box (left, top, width, height).
bool stage_square(int32_t index, int32_t& x, int32_t& y, float box[4]);

// The terrain pass of a stage frame, after the view is set up; the number
// of cells it looked at.
int32_t draw_stage_terrain(double now);
// Forgets the reachable squares drawn (a new battle).
void clear_stage_squares();

}  // namespace y3d
