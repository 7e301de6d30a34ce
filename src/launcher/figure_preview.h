// The paper-doll preview of the doors' LOOK: the people's base sheet with
// the composed look over it, as a custom leaf drawn while the UI builds its
// draw list. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "render/render_records.h"

namespace y3d {

// Facing index 0..7 to the sheet direction it shows.
extern const int32_t SHEET_DIRECTIONS[8];

// What one preview draws; the leaf keeps a pointer to it until the records
// are cleared.
struct PREVIEW_DRAW {
  PICTURE_ID base_picture = -1;
  float base_rect[4] = {0, 0, 1, 1};  // the frame's texture rectangle in the sheet
  PICTURE_ID look_picture = -1;       // one composed frame
  float part[4] = {0, 0, 1, 1};       // left, top, right, bottom of one frame
  float scale_x = 1, scale_y = 1;     // of the element's width and height
  float foot_line = 1;                // from the element's top, of its height
  uint8_t body_mode = 0;
  uint8_t head_mode = 0;
};

// Declares a width x height leaf (UI units) showing the people with the
// LOOK and that hair style, or nothing when no base sheet is found. Head
// mode shows the head as a round portrait; body mode the whole figure on
// its shadow.
void draw_figure_preview(const std::string& people, const std::string& hair_style, int32_t facing_index,
                         bool head_mode, float width, float height);
// Forgets this frame's records (their picture ids too).
void clear_preview_draws();
// The leaf's callback: rect is x, y, w, h in pixels; record a PREVIEW_DRAW.
void draw_preview_frame(const float* rect, void* record);

}  // namespace y3d
