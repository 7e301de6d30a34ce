/*
 * Shows the look chosen at the doors in two steps. While the UI is declared, a sheet frame is
 * picked for the people and facing, the look is composed for that same frame, and both go into a
 * record handed to a custom leaf. When the draw list is built, the callback works from that record
 * alone, so the record has to stay alive until then and may be cleared only afterwards.
 */
#include "launcher/figure_preview.h"

#include <deque>

#include "launcher/look.h"
#include "launcher/portrait_crop.h"
#include "play/figures.h"
#include "session/world_store.h"
#include "ui/draw_list.h"
#include "ui/ui_frame.h"
#include "world/looks.h"
#include "world/picture_pack.h"

namespace y3d {

const int32_t SHEET_DIRECTIONS[8] = {6, 5, 4, 3, 2, 1, 0, 7};

namespace {

// A deque never moves what it holds, so the leaves' pointers stay good
// while later previews of the frame are added.
std::deque<PREVIEW_DRAW>& preview_draws() {
  static std::deque<PREVIEW_DRAW>* draws = new std::deque<PREVIEW_DRAW>;
  return *draws;
}

APPEARANCE appearance_of(const LOOK& l, const std::string& hair_style) {
  APPEARANCE a;
  a.gender = l.gender;
  a.outfit = l.outfit;
  a.hair_style = hair_style;
  a.hair = l.hair;
  a.highlights = l.highlights;
  a.highlight_style = l.highlight_style;
  a.skin = l.skin;
  a.eyes = l.eyes;
  // Commas stand on both ends, as in ",a,b,", so a whole name can be matched as ",a,"; no features
  // gives a single ",".
  a.features.assign(1, ',');
  for (const std::string& f : l.features) {
    a.features += f;
    a.features += ',';
  }
  return a;
}

}  // namespace

void draw_figure_preview(const std::string& people, const std::string& hair_style, int32_t facing_index,
                         bool head_mode, float width, float height) {
  const LOOK& l = look();
  const std::string names[3] = {sheet_picture_name(people, l.gender), sheet_picture_name(people, "neutral"),
                                sheet_picture_name("humans", "neutral")};
  // The double modulo keeps negative facings in range: -1 becomes 7, so direction 7 and frame 28,
  // which in a sheet six frames wide is column 4, row 4.
  const int32_t frame = 4 * SHEET_DIRECTIONS[((facing_index % 8) + 8) % 8];
  const std::string* found = nullptr;
  PICTURE_REF part{};
  for (const std::string& name : names) {
    PICTURE_REF whole;
    if (picture_by_name(name.c_str(), &whole) != 1 || whole.size[0] < 6) continue;
    const int f = (int)whole.size[0] / 6;
    if (picture_part(name.c_str(), f * (frame % 6), f * (frame / 6), f, f, &part)) {
      found = &name;
      break;
    }
  }
  if (!found) return;

  PREVIEW_DRAW& d = preview_draws().emplace_back();
  d.base_picture = part.picture;
  for (int i = 0; i < 4; i++) d.base_rect[i] = part.rect[i];
  const std::string base = figure_key(*found);
  // The key comes from the sheet that was found, not from the people asked for, so the look also
  // fits a fallback sheet.
  d.look_picture = compose_figure_look(base, frame, appearance_of(l, hair_style));
  if (head_mode) {
    const launcher::PORTRAIT_RECT head = launcher::portrait_crop(base);
    d.part[0] = head.x0, d.part[1] = head.y0, d.part[2] = head.x1, d.part[3] = head.y1;
    d.head_mode = 1;
  } else {
    d.scale_x = 0.9f + 0.2f * l.sizes[1];
    // Multiplying by width / height measures the figure in widths, so a square frame is not
    // stretched: at sizes of 0.5, a 200 x 300 element gives 0.667 of 300, that is 200 by 200.
    d.scale_y = height > 0 ? (0.92f + 0.16f * l.sizes[0]) * width / height : 1;
    d.foot_line = 0.96f;
    d.body_mode = 1;
  }
  ui_custom(draw_preview_frame, &d, width, height);
}

void clear_preview_draws() { preview_draws().clear(); }

void draw_preview_frame(const float* rect, void* record) {
  const PREVIEW_DRAW& d = *static_cast<const PREVIEW_DRAW*>(record);
  const float x = rect[0], y = rect[1], w = rect[2], h = rect[3];
  const float foot = y + h * d.foot_line;
  const float dw = w * d.scale_x, dh = h * d.scale_y;
  const float x0 = x + (w - dw) / 2, y0 = foot - dh;
  if (d.body_mode) {
    const COLOUR shade = colour_hex(0x000000, 0.35f);
    draw_round_rect(x + 0.25f * w, foot - 0.035f * h, 0.5f * w, 0.05f * h, 0.025f * h, shade, shade);
  }
  // A wide figure can be broader than its element: sizes[1] = 1 gives 1.1 of the width, 0.05 over
  // on either side.
  draw_push_clip(x, y, w, h);
  const COLOUR white = colour_hex(0xFFFFFF, 1);
  auto draw = [&](PICTURE_ID picture, float u0, float v0, float u1, float v1) {
    if (d.head_mode)
      draw_ellipse(picture, x0, y0, dw, dh, u0, v0, u1, v1, white);
    else
      draw_texture(picture, x0, y0, dw, dh, u0, v0, u1, v1, white);
  };
  if (d.base_picture >= 0) {
    const float* r = d.base_rect;
    // part is relative to one frame, so for the base it is mapped into the frame's place in the
    // sheet; the look picture is a single frame and takes part as it is.
    const float du = r[2] - r[0], dv = r[3] - r[1];
    draw(d.base_picture, r[0] + du * d.part[0], r[1] + dv * d.part[1], r[0] + du * d.part[2], r[1] + dv * d.part[3]);
  }
  if (d.look_picture >= 0) draw(d.look_picture, d.part[0], d.part[1], d.part[2], d.part[3]);
  draw_pop_clip();
}

}  // namespace y3d
