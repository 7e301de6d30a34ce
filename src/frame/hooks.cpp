#include "frame/hooks.h"

#include <cstring>

#include "launcher/launcher_mode.h"
#include "menus/menu_windows.h"
#include "menus/picture_filter.h"
#include "menus/sample_screens.h"
#include "menus/sound_settings.h"
#include "play/play_screen.h"
#include "ui/emoji.h"
#include "voice/speech_messages.h"
#include "world/frame_driver.h"
#include "world/picture_pack.h"

namespace y3d {
namespace {

// The frame's one set of screens: the launcher window, a sample page, or
// the game's screens.
void declare_launcher(float t, int, int) { draw_launcher_window(t); }
bool letters_page() { return sample_page() == 1; }
void declare_letters(float t, int w, int h) { letters_sample((float)w, (float)h, t); }
bool sample_page_chosen() { return sample_page() >= 2; }
void declare_sample_page(float, int, int) { sample_screens(sample_page()); }
void declare_game(float, int, int) { declare_game_screens(); }

void draw_launcher_vine() {
  if (launcher_is_open()) draw_gold_vine();
}

// The toolkit's emoji come from the picture pack's sheet.
bool cut_emoji_sheet(int x, int y, int w, int h, int32_t* picture, float rect[4]) {
  PICTURE_REF ref{};
  if (!picture_part("emoji/sheet", x, y, w, h, &ref)) return false;
  *picture = ref.picture;
  std::memcpy(rect, ref.rect, sizeof ref.rect);
  return true;
}

void wire_frame() {
  FRAME_HOOKS& f = frame_hooks();
  f.before_camera = {tts_tick};
  f.screens = {
      {launcher_is_open, declare_launcher},
      {letters_page, declare_letters},
      {sample_page_chosen, declare_sample_page},
      {nullptr, declare_game},
  };
  f.after_screens = {apply_sound_settings};
  f.after_ui = {draw_launcher_vine};
  f.post_settings = {fill_picture_filter};
}

}  // namespace

void declare_game_screens() {
  play_screen();
  draw_game_menu();
  if (menu_is_open()) set_near_open(0);
  draw_near_window();
  draw_settings_window();
}

void install_hooks() {
  wire_frame();
  use_emoji_sheet_lookup(cut_emoji_sheet);
}

}  // namespace y3d
