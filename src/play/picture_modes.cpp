#include "play/picture_modes.h"

#include "base/settings.h"
#include "voice/speech_client.h"
#include "world/camera.h"

// Only the 3D view exists yet: the camera input is the session's own.
namespace y3d {

int picture_mode() { return 1; }
// The play screen's view modes are not kept yet: 3D only, no text view.
void set_picture_mode(int) {}
float view_height_scale() { return 1; }
bool text_view_on() { return false; }
void set_text_view(bool) {}
bool voice_mode_on() { return setting_on("voice_mode"); }

// Turning it on asks the world what speech it offers; off stops the speech.
void set_voice_mode(bool on) {
  set_setting_number("voice_mode", on ? 1 : 0);
  if (on) {
    request_tts_info();
  } else {
    stop_speech();
  }
}

float ease_view_turn(float yaw, float) { return yaw; }

void place_view_camera(float x, float height, float z, float yaw, float pitch, float distance, float fov) {
  set_camera_ortho(0);
  set_camera(x, height, z, yaw, pitch, distance, fov);
}

bool zoom_and_turn_view(float, float, float) { return false; }
float view_fog_margin(float distance) { return distance; }

}  // namespace y3d
