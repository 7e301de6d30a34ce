// The profile window: another player's page, or one's own as an editor;
// its portrait (the uploaded picture, a face cut from the figure sheet, or
// the name's initial); the uploaded picture's fetch; the message board.
#pragma once
#include <cstdint>
#include <string>

#include "render/render_records.h"

namespace y3d {

// The face cut from the figure sheet for the portrait.
struct PROFILE_FACE {
  bool present = false;
  PICTURE_ID picture = -1;
  float uv[4] = {0, 0, 1, 1};  // of the crop in picture
  std::string sprite_key;
  float crop[4] = {0, 0, 1, 1};  // the same square as a fraction of one frame
};

// The avatar step, then the window while it is open. Every frame.
void draw_profile_window();
// The portrait square, size units a side.
void draw_portrait(float size);
// Recomputes the drawn face for a profile's people and gender.
void find_drawn_face(const std::string& people_id, const std::string& gender);
const PROFILE_FACE& profile_face();
// "Wood Elf", "female" gives "wood_elf_female"; an empty gender "neutral".
std::string sprite_key(const std::string& people, const std::string& gender);

// ---- The uploaded picture ----
// What an avatar's answer may hold: the largest PNG the decoder takes (1024 x
// 1024, 16-bit RGBA) stored without compression is about 8.4 MB.
constexpr uint64_t AVATAR_BYTES = 16777216;
// Starts, takes or drops the fetch of the open profile's picture.
void update_avatar();
// The picture to draw; -1 when none.
PICTURE_ID avatar_picture();
// "api/avatar?n=" + the name with all but ASCII letters and digits as %XX,
// "&v=" + the version rounded.
std::string avatar_path(const std::string& name, double version);

// ---- The message board ----
void draw_message_board();
// "just now", "N min ago", "N h ago" or "N d ago" for a message written at
// (milliseconds since 1970) seen at now (seconds since 1970).
std::string board_age_text(double at, double now);

}  // namespace y3d
