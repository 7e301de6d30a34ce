#include "session/receive_loop.h"

#include "fight/battle.h"
#include "frame/bindings.h"
#include "frame/json.h"
#include "frame/outbox.h"
#include "frame/settings.h"
#include "launcher/doors.h"
#include "menus/bug_report.h"
#include "menus/menu_windows.h"
#include "net/connection.h"
#include "play/hud_model.h"
#include "play/views_window.h"
#include "session/creatures.h"
#include "session/movement.h"
#include "session/session.h"
#include "session/sheet.h"
#include "session/text_log.h"
#include "session/world_store.h"
#include "voice/music_cues.h"
#include "voice/narrator.h"
#include "voice/speech_messages.h"
#include "world/far_land.h"
#include "world/frame_sprites.h"

#include <cstring>
#include <string>

namespace y3d {
namespace {

constexpr int messages_per_tick = 200;

void send_text_line(const std::string& text) { net::send_line(text.data(), text.size(), true); }

void send_login(SESSION& s) {
  std::string text = "{\"t\":\"login\",\"name\":\"" + json_escape(s.login_name) + "\",\"password\":\"" +
                     json_escape(s.login_password) + "\"}";
  send_text_line(text);
  for (char& c : text) c = 0;
  s.login_sent = true;
  for (char& c : s.typed_password) c = 0;
  s.typed_password.clear();
  s.status = "Entering the world...";
}

bool type_is(const json::VALUE& message, const char* type) {
  const json::VALUE& t = message.get("t");
  return t.kind == 3 && t.text_value == type;
}

// One parsed text message through the handlers, in their fixed order.
void dispatch(SESSION& s, const json::VALUE& message, double now) {
  on_tts_message(message);
  voice_hear_message(message);
  on_sheet_message(message);
  hud_read_message(message);
  on_music_message(message);
  read_bindings_message(message);

  if (type_is(message, "villager_chat")) {
    s.villager_chat = message.get("on").truthy() ? 1 : 0;
    set_setting_number("villager_chat", s.villager_chat);
  }

  if (on_far_land_message(message) || on_door_message(message) || on_bug_ack(message) ||
      on_battle_message(message, now) || handle_position_message(message))
    return;

  const json::VALUE& t = message.get("t");
  if (t.kind != 3) return;
  const std::string& type = t.text_value;
  if (type == "auth") {
    on_auth(message);
  } else if (type == "reincarnate") {
    on_rebirth_offer(message);
    s.creator_info_asked = false;
  } else if (type == "text") {
    add_text_message(message);
  } else if (type == "folk") {
    apply_folk(message);
  } else if (type == "mobs") {
    on_mobs(message);
  } else if (type == "stats") {
    const json::VALUE& people = message.get("people");
    if (people.kind == 3) s.people_name = people.text_value;
  }
}

void receive_messages(SESSION& s, double now) {
  net::LINE_MESSAGE message;
  for (int taken = 0; taken < messages_per_tick && s.state != 1; taken++) {
    if (!net::receive_line(message)) break;
    if (message.kind == 0) {
      if (read_view_frame(message.bytes.data(), message.bytes.size()) == 3) request_view(true);
      continue;
    }
    // Parsed once: the view test and the handlers share the value.
    json::VALUE value;
    if (!json::parse((const char*)message.bytes.data(), message.bytes.size(), value)) continue;
    int view = on_view_message(value);
    if (view != 0) {
      if (view == 3) request_view(true);
      continue;
    }
    dispatch(s, value, now);
  }
}

}  // namespace

void session_tick(float t) {
  SESSION& s = session();
  if (s.state == 0) return;
  double now = t;
  s.time_step = now - s.last_tick;
  s.last_tick = now;

  if (s.state != 1) {
    net::LINE_STATE line = net::line_state();
    if (s.state == 2 && line == 2 && !s.login_sent) send_login(s);
    if (line == 2 && door_is_open() && needs_creator_info() && !s.creator_info_asked) {
      send_text_line("{\"t\":\"creator_info\"}");
      s.creator_info_asked = true;
    }

    receive_messages(s, now);

    if (s.state != 1) {
      if (line == 0) {
        end_session(s.state == 3 ? "The line to the world was lost." : "The world closed the line.");
      } else if (line == 3) {
        const char* error = net::line_error();
        end_session(error && *error ? error : "The world could not be reached.");
      }
    }

    sound_tick(now);
    if (s.state == 3) {
      if (take_bindings_dirty()) send_text_line(write_bindings());
      if (s.villager_chat >= 0 && s.villager_chat != (setting_on("villager_chat") ? 1 : 0)) {
        s.villager_chat = setting_on("villager_chat") ? 1 : 0;
        send_text_line(s.villager_chat ? "{\"t\":\"villager_chat\",\"on\":true}"
                                       : "{\"t\":\"villager_chat\",\"on\":false}");
      }
    }
  }

  // The Views window is asked only when no request is raised: asking clears it.
  bool open_menu = s.menu_request || take_views_closed();
  if (open_menu && s.state == 3) set_menu_open(1);
  s.menu_request = false;

  begin_world_sprites();
  day_light();
}

}  // namespace y3d
