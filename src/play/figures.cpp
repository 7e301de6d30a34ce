/*
 * Draws persons and creatures into the scene as sprites, and finds the part of a sheet that serves
 * as a person's face. A facing is first turned into the direction seen through the current camera,
 * which picks the sheet's row or the creature picture's name. The picture is then looked up, with
 * fallbacks that end at a placeholder made in code. A person's composed look is laid over the
 * sheet, made for the same cell and for the sheet really found. While the fight camera is on, its
 * own yaw and an unscaled height are used.
 */
#include "play/figures.h"

#include <cmath>

#include "fight/battle.h"
#include "launcher/portrait_crop.h"
#include "play/bars.h"
#include "play/picture_modes.h"
#include "session/session.h"
#include "session/sheet.h"
#include "world/camera.h"
#include "world/frame_sprites.h"
#include "world/looks.h"
#include "world/picture_pack.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

constexpr float PI = 3.14159265358979f;
constexpr uint32_t WHITE = 0xFFFFFF;
const int STEP_X[8] = {1, 1, 0, -1, -1, -1, 0, 1};
const int STEP_Y[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// Negative until the picture is made; placeholder_figure() takes that as the sign to build it.
PICTURE_ID placeholder = -1;

float figure_yaw() { return session().fight_camera ? session().fight_yaw : session().yaw; }

// Which of the eight sheet directions the camera sees a facing from.
int seen_direction(int facing) {
  // The second modulo brings negative facings into 0..7: -1 becomes 7.
  facing = ((facing % 8) + 8) % 8;
  float yaw = figure_yaw(), dx = (float)STEP_X[facing], dy = (float)STEP_Y[facing];
  // Turns the facing's step by the camera's yaw and measures the angle. Facing 0 at a yaw of a
  // quarter turn gives the step (0, 1), so an angle of PI / 2 and direction 2. Rounding can yield
  // -4 as well as 4, which the wrap below makes the same.
  float angle = std::atan2(std::cos(yaw) * dy + std::sin(yaw) * dx, std::cos(yaw) * dx - std::sin(yaw) * dy);
  int k = (int)std::round(angle / (PI / 4));
  return ((k % 8) + 8) % 8;
}

float height_scale() { return session().fight_camera ? 1.0f : view_height_scale(); }

// Cell (column, row) of size N of the first sheet that has one, N being a
// sixth of the sheet's width.
bool sheet_cell(const std::string sheets[3], int cell, PICTURE_REF& part, int& used) {
  for (int i = 0; i < 3; i++) {
    PICTURE_REF whole;
    if (picture_by_name(sheets[i].c_str(), &whole) == 0 || whole.size[0] < 6) continue;
    // Cells are square, six to a row: on a sheet 1536 wide n is 256, and cell 32 lies in column 2,
    // row 5. A sheet too short for the cell fails in picture_part and the next one is tried.
    int n = (int)whole.size[0] / 6;
    if (picture_part(sheets[i].c_str(), n * (cell % 6), n * (cell / 6), n, n, &part)) {
      used = i;
      return true;
    }
  }
  return false;
}

void sheet_names(const std::string& people, const std::string& gender, std::string out[3]) {
  // The order is the order of preference: the exact sheet, the same people's neutral one, then the
  // neutral human one.
  out[0] = sheet_picture_name(people, gender);
  out[1] = sheet_picture_name(people, "neutral");
  out[2] = sheet_picture_name("humans", "neutral");
}

}  // namespace

std::string sheet_picture_name(const std::string& people, const std::string& gender) {
  std::string name = "players/";
  // Works byte by byte, so "High Elf" becomes "high_elf", and a letter of two UTF-8 bytes becomes
  // two underscores.
  for (unsigned char c : people)
    name += c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? (char)c : '_';
  return name + "_" + (gender.empty() ? "neutral" : gender) + "/sheet";
}

std::string figure_key(const std::string& picture_name) {
  size_t first = picture_name.find('/'), last = picture_name.rfind('/');
  if (first == std::string::npos || first >= last) return picture_name;
  return picture_name.substr(first + 1, last - first - 1);
}

void draw_figure(const std::string& people, const std::string& gender, int facing, bool moving,
                 const APPEARANCE* look, float x, float y, float ground, double now, float alpha) {
  // The half moves the sprite to the middle of its map square; map y runs against the scene's z.
  float wx = x + 0.5f, wz = -0.5f - y;
  add_shadow(wx, ground, wz, 0.42f);
  std::string sheets[3];
  sheet_names(people, gender, sheets);
  static const int ROWS[8] = {6, 5, 4, 3, 2, 1, 0, 7};
  int row = ROWS[seen_direction(facing)];
  // Standing figures use every fourth cell from 0 to 28, walking ones eight cells a row from 32 to
  // 95, at ten a second. With row 6 and now 1.23 the frame is 12 % 8 = 4, so the cell is 32 + 48 +
  // 4 = 84.
  int cell = moving ? 32 + 8 * row + (int)(((int64_t)(now * 10) % 8 + 8) % 8) : 4 * row;
  float scale = height_scale();
  PICTURE_REF part;
  int used = 0;
  if (!sheet_cell(sheets, cell, part, used)) {
    add_sprite(placeholder_figure(), WHITE, wx, ground, wz, 0.9f, 1.8f * scale, 0, 0, 1, 1, 1);
    return;
  }
  float lift = session().fight_camera ? 0.3432f : 0;
  add_sprite(part.picture, WHITE, wx, ground - lift, wz, 2.4f, 2.4f * scale, part.rect[0], part.rect[1], part.rect[2],
             part.rect[3], alpha);
  if (!look) return;
  // The key comes from the sheet that was found, not the one first asked for, so that the look
  // fits a fallback body.
  PICTURE_ID composed = compose_figure_look(figure_key(sheets[used]), cell, *look);
  if (composed < 0) return;
  // A hair toward the eye, so the look is never hidden by its own sheet.
  float ex, ey, ez;
  camera_eye(&ex, &ey, &ez);
  float dx = ex - wx, dz = ez - wz, r = std::sqrt(dx * dx + dz * dz);
  // The shift is along the ground only. The test on r avoids dividing by zero when the eye is
  // straight above.
  if (r > 0.001f) wx += 0.03f * dx / r, wz += 0.03f * dz / r;
  add_sprite(composed, WHITE, wx, ground - lift, wz, 2.4f, 2.4f * scale, 0, 0, 1, 1, alpha);
}

void draw_creature(const MOB& m, float ground, double now) {
  float x = (float)m.x + m.offset_x, y = (float)m.y + m.offset_y;
  if (m.nopic) {
    draw_figure("Humans", "neutral", m.facing, m.moving, nullptr, x, y, ground, now, 1);
    return;
  }
  float wx = x + 0.5f, wz = -0.5f - y;
  add_shadow(wx, ground, wz, 0.42f);
  std::string key = "creatures2/" + m.id;
  bool away = m.walking_away;
  if (m.ways && !m.id.empty()) {
    static const char* WAYS[8] = {"east", "northeast", "north", "northwest", "west", "southwest", nullptr, "southeast"};
    const char* way = WAYS[seen_direction(m.facing)];
    PICTURE_REF ref;
    // The direction is added to the name only if that picture can be used; otherwise, as for
    // direction 6, which has no name, the plain picture stays. In both cases away is dropped, so
    // walking_away no longer affects the mirroring.
    if (way && picture_by_name((key + "_" + way).c_str(), &ref) == 1 && ref.size[1] > 0) key += std::string("_") + way;
    away = false;
  }
  // The absolute sine makes a walking creature hop upward only, by at most 4% of its size.
  float lift = m.moving ? std::fabs(std::sin(9 * (float)now)) * m.size * 0.04f : 0;
  if (session().fight_camera) lift -= 0.07f * m.size;
  float scale = height_scale();
  PICTURE_REF ref;
  if (!m.id.empty() && picture_by_name(key.c_str(), &ref) == 1 && ref.size[1] > 0) {
    // The stored picture shows a creature walking away; any other is mirrored.
    float left = away ? ref.rect[0] : ref.rect[2], right = away ? ref.rect[2] : ref.rect[0];
    // Width follows the picture's proportions: 200 by 100 at size 2 is drawn 4 wide. The height
    // test above keeps this division valid.
    add_sprite(ref.picture, WHITE, wx, ground + lift, wz, ref.size[0] * m.size / ref.size[1], m.size * scale, left,
               ref.rect[1], right, ref.rect[3], 1);
    return;
  }
  add_sprite(placeholder_figure(), WHITE, wx, ground, wz, 0.5f * m.size, m.size * scale, 0, 0, 1, 1, 1);
}

PICTURE_ID placeholder_figure() {
  if (placeholder >= 0) return placeholder;
  uint8_t pixels[32 * 64 * 4] = {};
  for (int i = 0; i < 64; i++)
    for (int j = 0; j < 32; j++) {
      // Here a and c are offsets from the head's centre, around row 12, and b makes the body's
      // ellipse around row 42. Head pixels are tested first, so the head covers the body where
      // they meet; pixels in neither stay fully transparent.
      float a = ((float)i + 0.5f - 12) / 9, b = 0.3f * std::pow(((float)i + 0.5f - 42) / 22, 2.0f),
            c = ((float)j + 0.5f - 16) * 0.0625f;
      uint8_t* p = pixels + (i * 32 + j) * 4;
      float widen = ((float)i - 20) * 0.35f / 44 + 0.55f;
      if (2.2f * c * c + a * a < 1) {
        p[0] = 232, p[1] = 195, p[2] = 158, p[3] = 255;
      } else if (i > 20 && std::pow(c / widen, 2.0f) + b < 1) {
        p[0] = 90, p[1] = 98, p[2] = 88, p[3] = 255;
      }
    }
  placeholder = api_create_picture(32, 64, pixels);
  return placeholder;
}

void forget_placeholder_figure() { placeholder = -1; }

void person_face(const std::string& name, FACE& face) {
  std::string people = own_people().empty() ? people_name() : own_people();
  std::string gender = own_look().gender.empty() ? "neutral" : own_look().gender;
  const APPEARANCE* look = &own_look();
  bool known = name == player_stats().name;
  // Starts from the player's own data and lets a person in view of that name replace it; with
  // several of the same name the last one counts.
  for (const PERSON& p : other_persons())
    if (p.name == name) people = p.people, gender = p.gender, look = &p.look, known = true;
  if (!known) return;
  std::string sheets[3];
  sheet_names(people, gender, sheets);
  PICTURE_REF part;
  int used = 0;
  if (!sheet_cell(sheets, 0, part, used)) return;
  std::string key = figure_key(sheets[used]);
  launcher::PORTRAIT_RECT r = launcher::portrait_crop(key);
  float pl = part.rect[0], pt = part.rect[1], pr = part.rect[2], pb = part.rect[3];
  face.picture = part.picture;
  // The crop is in fractions of the cell and must be mapped into the cell's part of the sheet: a
  // cell from 0.5 to 0.6 with x0 at 0.25 starts at 0.525.
  face.rect[0] = pl + (pr - pl) * r.x0;
  face.rect[1] = pt + (pb - pt) * r.y0;
  face.rect[2] = pl + (pr - pl) * r.x1;
  face.rect[3] = pt + (pb - pt) * r.y1;
  face.size[0] = face.size[1] = 1;
  face.letter = 0;
  face.person = 1;
  face.look_picture = compose_figure_look(key, 0, *look);
  // The composed look holds this one cell alone, so the crop's fractions apply to it directly.
  face.look_rect[0] = r.x0, face.look_rect[1] = r.y0, face.look_rect[2] = r.x1, face.look_rect[3] = r.y1;
}

bool fight_text_only() { return in_battle() && text_view_on() && picture_mode() == 0; }

void apply_bar_view_action() {
  // Asking for the mode already on goes back to 0, while asking for another switches straight
  // over: action 2 turns mode 3 into 2, and mode 2 into 0.
  int mode = picture_mode();
  switch (take_bar_view_action()) {
    case 1: set_text_view(!text_view_on()); break;
    case 2: set_picture_mode(mode == 2 ? 0 : 2); break;
    case 3: set_picture_mode(mode == 3 ? 0 : 3); break;
    case 4: set_picture_mode(mode == 1 ? 0 : 1); break;
    case 5: set_voice_mode(!voice_mode_on()); break;
    default: break;
  }
}

}  // namespace y3d
