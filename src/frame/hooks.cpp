#include "frame/hooks.h"

#include <cstring>

#include "base/bindings.h"
#include "fight/battle.h"
#include "fight/fight_camera.h"
#include "fight/fight_squares.h"
#include "fight/stage_events.h"
#include "launcher/door_screens.h"
#include "launcher/doors.h"
#include "launcher/figure_preview.h"
#include "launcher/launcher_mode.h"
#include "livemap/live_data.h"
#include "livemap/live_map.h"
#include "menus/bug_report.h"
#include "menus/interface_window.h"
#include "menus/menu_windows.h"
#include "menus/picker.h"
#include "menus/picture_filter.h"
#include "menus/profiles.h"
#include "menus/sample_screens.h"
#include "menus/sound_settings.h"
#include "play/chat_tabs.h"
#include "play/figures.h"
#include "play/hud_model.h"
#include "play/joystick.h"
#include "play/minimap.h"
#include "play/name_plates.h"
#include "play/picture_modes.h"
#include "play/play_screen.h"
#include "play/play_tick.h"
#include "play/views_window.h"
#include "session/creatures.h"
#include "session/movement.h"
#include "session/receive_loop.h"
#include "session/session.h"
#include "session/session_hooks.h"
#include "session/sheet.h"
#include "session/text_log.h"
#include "session/world_store.h"
#include "ui/emoji.h"
#include "ui/ui_edit.h"
#include "voice/music_cues.h"
#include "voice/narrator.h"
#include "voice/speech_client.h"
#include "voice/speech_messages.h"
#include "world/far_land.h"
#include "world/frame_driver.h"
#include "world/frame_sprites.h"
#include "world/looks.h"
#include "world/picture_pack.h"
#include "world/scene_state.h"
#include "world/terrain_sync.h"
#include "world/zone_props.h"

namespace y3d {
namespace {

// Entries whose own signature says more, or less, than their table asks.
template <auto F>
void reader(const json::VALUE& message) {
  F(message);
}
template <auto F>
bool claimer(const json::VALUE& message, double) {
  return F(message);
}
template <auto F>
void step(double) {
  F();
}

void close_game_menu() { set_menu_open(0); }
void close_near_window() { set_near_open(0); }
void close_views_window() { set_open_view_window(0); }
void reset_zone_props_keeping_pictures() { reset_zone_props(false); }
void reset_zone_props_and_pictures() { reset_zone_props(true); }
bool creator_info_wanted() { return door_is_open() && needs_creator_info(); }
bool fight_in_view() { return fight_view_active(); }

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

void wire_session() {
  SESSION_HOOKS& s = session_hooks();
  // A session starts connecting: the world's address for speech, sounds,
  // the GIF search and profiles.
  s.world_chosen = {set_tts_base, set_sound_base, set_picker_world, set_profile_world};
  s.entered = {close_doors};
  s.terms_asked = {open_terms_door};
  // A session ends, after the line is closed.
  s.end_of_session = {
      close_doors,
      forget_camera_follow,
      clear_creature_list,
      stop_key_walk,
      close_game_menu,
      close_near_window,
      close_settings,
      close_profile,
      ui_stop_editing,
      reset_world_store,
      reset_sheet,
      reset_hud_model,
      reset_terrain_sync,
      reset_battle,
      reset_movement,
      reset_sound,
      reset_voice,
      close_views_window,
      clear_plate_list,
      clear_plate_bars,
      forget_walk_state,
      clear_terrain,
      reset_zone_props_keeping_pictures,
  };
  // Before the land file is (re)loaded: everything made from the old land
  // and the old renderer's pictures.
  s.new_land = {
      forget_camera_follow,
      forget_placeholder_figure,
      clear_look_cache,
      reset_zone_props_and_pictures,
      forget_stage_textures,
      drop_live_map_data,
      clear_door_requests,
      clear_preview_draws,
      shrink_picture_minimap,
  };

  // A message that is not a view: seen by every reader, then offered down
  // the claim chain, then, unclaimed, handled by its "t".
  s.readers = {
      reader<on_tts_message>,
      reader<voice_hear_message>,
      reader<on_sheet_message>,
      reader<hud_read_message>,
      reader<on_music_message>,
      reader<read_bindings_message>,
      note_villager_chat,
  };
  s.claimers = {
      claimer<on_far_land_message>,
      claimer<on_door_message>,
      claimer<on_bug_ack>,
      on_battle_message,
      claimer<handle_position_message>,
  };
  s.handlers = {
      {"auth", on_auth},
      {"reincarnate", on_rebirth_offer},
      {"reincarnate", ask_creator_info_again},
      {"text", add_text_message},
      {"folk", apply_folk},
      {"mobs", on_mobs},
      {"stats", note_people_name},
  };

  // The tick: after the messages while a line is kept, then every tick,
  // then in the world with a view held.
  s.line_steps = {sound_tick, send_changed_settings};
  s.frame_steps = {open_requested_menu, step<begin_world_sprites>, step<day_light>};
  s.world_steps = {
      step<sync_terrain_from_store>,
      voice_tick,
      ease_view_yaw,
      walk_player,
      follow_player,
      place_camera,
      place_own_and_fighters,
      step<clear_plate_list>,
      place_props,
      place_persons_and_creatures,
      mark_fight_squares,
  };

  s.orbit_takers = {take_fight_orbit, zoom_and_turn_view};
  // The rebirth offered in the world stands over the world like any window:
  // its keys are its own, the arrows included, and nobody walks behind it.
  s.windows = {menu_is_open,     near_is_open,     settings_is_open,      open_view_window,
               bug_window_open,  live_map_is_open, interface_window_open, rebirth_in_world};
  s.line_added = {mark_chat_tab_unread};
  s.creator_info_wanted = creator_info_wanted;
  s.fight_view_active = fight_in_view;
  s.joystick_vector = joystick_vector;
  s.fog_margin = view_fog_margin;
  s.fight_creatures = fight_creatures;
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
  // A door the world opens stands over every window, drawn after them all,
  // and its Escape is its own: no window beneath it closes on it.
  if (play_screen_door()) take_escape_for_door();
  // Windows that close on the last frame's input close before anything is
  // declared: the frame they close in shows what they covered.
  settle_settings_window();
  settle_game_menu();
  play_screen();
  draw_game_menu();
  if (menu_is_open()) set_near_open(0);
  draw_near_window();
  draw_settings_window();
  if (play_screen_door()) draw_doors();
}

void install_hooks() {
  wire_session();
  wire_frame();
  use_emoji_sheet_lookup(cut_emoji_sheet);
}

}  // namespace y3d
