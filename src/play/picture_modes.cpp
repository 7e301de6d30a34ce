/*
 * Keeps the picture mode, text view and voice in settings and turns the chosen mode into camera
 * behaviour. Each setter stores its value and then has keep_screen_filled look at the combined
 * result, while the camera functions read the mode afresh and branch on it. The isometric turn is
 * shared state: zoom_and_turn_view picks the quarter and ease_view_turn swings the yaw to it.
 */
#include "play/picture_modes.h"

#include <cmath>
#include <string>

#include "base/settings.h"
#include "voice/speech_client.h"
#include "world/camera.h"

namespace y3d {
namespace {

constexpr float pi = 3.14159265358979f;
constexpr float flat_distance = 70;

struct MODE_ROW {
  const char* setting;
  float pitch;         // flat views only
  float ortho_factor;  // flat views only
};
const MODE_ROW modes[4] = {{"none", 0, 0}, {"3d", 0, 0}, {"retro", 1.22f, 15}, {"hd", 0.5236f, 13}};

bool flat(int mode) { return mode == 2 || mode == 3; }

}  // namespace

VIEW_TURN& view_turn() {
  static VIEW_TURN turn;
  return turn;
}

int picture_mode() {
  const std::string& text = setting_text("view_picture");
  // 3D is left out because it is also the fallback for an unknown setting.
  for (int i : {0, 2, 3})
    if (text == modes[i].setting) return i;
  return 1;
}

// Full-screen voice counts only while voice mode is on, so with no picture, switching voice mode
// off can bring the text view back.
void keep_screen_filled() {
  if (picture_mode() == 0 && !text_view_on() && !(voice_mode_on() && voice_full_on()))
    set_setting_number("view_text", 1);
}

void set_picture_mode(int index) {
  if (index < 0 || index > 3) return;
  set_setting_text("view_picture", modes[index].setting);
  keep_screen_filled();
}

bool text_view_on() { return setting_on("view_text"); }

void set_text_view(bool on) {
  set_setting_number("view_text", on ? 1 : 0);
  keep_screen_filled();
}

bool voice_mode_on() { return setting_on("voice_mode"); }

void set_voice_mode(bool on) {
  set_setting_number("voice_mode", on ? 1 : 0);
  if (on)
    request_tts_info();
  else
    stop_speech();
  keep_screen_filled();
}

bool voice_full_on() { return setting_on("voice_full"); }

void set_voice_full(bool on) {
  set_setting_number("voice_full", on ? 1 : 0);
  if (on && !voice_mode_on())
    set_voice_mode(true);
  else
    keep_screen_filled();
}

float ease_view_turn(float yaw, float time_step) {
  VIEW_TURN& t = view_turn();
  t.drag *= std::exp(-3 * time_step);
  const int mode = picture_mode();
  if (mode == 2) return 0;
  if (mode != 3) return yaw;
  const float target = (float)t.quarter * pi / 2 + pi / 4;
  // Wrapped to half a turn either way, so the view takes the short way: from 45 to 315 degrees it
  // turns -90, not 270.
  float difference = std::fmod(target - yaw, 2 * pi);
  if (difference > pi) difference -= 2 * pi;
  if (difference < -pi) difference += 2 * pi;
  if (std::fabs(difference) < 0.002f) return target;
  return yaw + difference * std::fmin(9 * time_step, 1.0f);
}

bool zoom_and_turn_view(float turn, float, float zoom_step) {
  const int mode = picture_mode();
  if (!flat(mode)) return false;
  if (zoom_step != 0) set_setting_number("view_zoom", setting_number("view_zoom") * (1 + zoom_step / 15));
  VIEW_TURN& t = view_turn();
  if (mode == 3 && turn != 0) {
    t.drag += turn;
    if (std::fabs(t.drag) >= 0.45f) {
      // Adding 3 modulo 4 steps back a quarter without going negative.
      t.quarter = (t.quarter + (t.drag > 0 ? 1 : 3)) % 4;
      t.drag = 0;
    }
  }
  return true;
}

void place_view_camera(float x, float height, float z, float yaw, float pitch, float distance, float fov) {
  const int mode = picture_mode();
  if (flat(mode)) {
    set_camera_ortho((float)setting_number("view_zoom") / 100 * modes[mode].ortho_factor);
    pitch = modes[mode].pitch;
    distance = flat_distance;
  } else {
    set_camera_ortho(0);
  }
  set_camera(x, height, z, yaw, pitch, distance, fov);
}

float view_fog_margin(float distance) { return flat(picture_mode()) ? flat_distance : distance; }

float view_height_scale() {
  const int mode = picture_mode();
  // Undoes the foreshortening of an upright figure seen from above: about 2.9 at the 2D pitch of
  // 1.22, about 1.15 at the isometric 0.5236.
  return flat(mode) ? 1 / std::cos(modes[mode].pitch) : 1;
}

}  // namespace y3d
