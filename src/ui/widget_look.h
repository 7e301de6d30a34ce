// The look the shared widgets and window chrome have in common: the
// palette, text styles by font name, fills and outlines, and the framed
// card look of cards, windows and bubbles.
#pragma once
#include <cstdint>

#include "ui/ui_frame.h"

namespace y3d {

// The palette, as 0xRRGGBB.
constexpr uint32_t HUE_TEXT = 0xE9E5D8;
constexpr uint32_t HUE_MUTED = 0xA9AE9C;
constexpr uint32_t HUE_GOLD = 0xE6C675;
constexpr uint32_t HUE_ACCENT = 0xD4AA55;  // focus borders, lit grounds
constexpr uint32_t HUE_GREEN = 0x24402F;   // quiet borders
constexpr uint32_t HUE_INK = 0xF6F1E2;
constexpr uint32_t HUE_HEADING = 0x6FCF9C;
constexpr uint32_t HUE_DANGER = 0xFF6A5A;
constexpr uint32_t HUE_FIELD = 0x020604;
constexpr uint32_t HUE_CARD = 0x0B1F15;

// A text of the named font ("title", "body", "mono"), kept on one line;
// callers that wrap set wrap themselves.
TEXT_STYLE text_look(const char* font, float size, uint32_t rgb, float alpha = 1);

// One colour from top to bottom.
void fill(STYLE& s, uint32_t rgb, float alpha);
void outline(STYLE& s, uint32_t rgb, float alpha, float width);
void pad(STYLE& s, float left, float top, float right, float bottom);
// Floating against the usable view, anchored and pivoted at the same point.
void float_in_view(STYLE& s, int anchor_x, int anchor_y, int layer);

// The "vine" frame around a card: the full one, or the small one of
// little floating cards.
void vine_frame(STYLE& s, bool small = false);
// The framed look of cards, titled windows and back pages: a dark green
// gradient, a soft glow and the "vine" frame around it.
void card_look(STYLE& s);

// The text with a-z turned into capitals, in a buffer reused by the next
// call; other bytes stay as they are.
const char* upper_ascii(const char* text);

}  // namespace y3d
