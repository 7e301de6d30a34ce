// The name plates drawn over the figures.
#pragma once
#include <string>
#include <vector>

#include "session/creatures.h"
#include "ui/draw_list.h"

namespace y3d {

// Draws the label's plate at its screen point; now: the frame time. A plate
// that a panel given to hide_plates_under covers is not drawn.
void name_plates(const PLATE_LABEL& label, double now);
// The windows and panels standing over the world (x, y, w, h in pixels,
// count of them): the plates lie beneath them and do not show through.
void hide_plates_under(const float* rects, int count);
// The plates drawn since the last hide_plates_under, each as the box its
// name, shape and bars take: x0, y0, x1, y1 in pixels, four floats a plate.
const std::vector<float>& plates_drawn();
// Forgets the bar values the plates remember between frames.
void clear_plate_bars();

// The value a bar shows this frame, eased from the one it showed last under
// the memory key toward target (0..1); fast for the bars, not for the
// health trail. A key first seen, or not updated for a minute, starts at
// its target.
float ease_plate_value(const std::string& key, bool fast, float target, double now);

// The bars' three colours: light, mid, dark.
struct PLATE_PALETTE {
  uint32_t light, mid, dark;
};
extern const PLATE_PALETTE PLATE_HOSTILE, PLATE_HEALTHY, PLATE_HURT, PLATE_LOW, PLATE_SPIRIT, PLATE_STAMINA;

// One rounded bar: track, trail (slow above fast), fill and highlight.
void draw_plate_bar(const PLATE_PALETTE& palette, float x, float y, float w, float h, float fast, float slow);
// Text with a dark outline r pixels wide; its top lies 0.72 size above
// the baseline.
void draw_outlined_text(int font, const char* text, float size, float x, float baseline, const COLOUR& colour,
                        float r);

}  // namespace y3d
