/*
 * Turns world messages and clock ticks into sound: one music channel and a ring of effect
 * channels. on_music_message passes a message on by its type; the handlers update the single
 * shared MUSIC record and call play_music or play_effect, which build a request that sound_url
 * turns into an address. sound_tick has to be called regularly, since it supplies the time used
 * for delays and repeats, starts delayed battle music, follows the volume settings and retries
 * failed sounds. set_sound_base gives the address that requests are built on, and reset_sound
 * keeps it.
 */
#include "voice/music_cues.h"

#include <cfloat>
#include <map>

#include "base/settings.h"
#include "net/world_urls.h"
#include "session/world_store.h"
#include "voice/sound_engine.h"

namespace y3d {
namespace {

constexpr int music_channel = 1;
constexpr int first_effect_channel = 2;
// With the first effect channel at 2, effects use channels 2 to 7, next to music on 1.
constexpr int effect_slots = 6;
// In the same unit as the time given to sound_tick, like the repeat gap below.
constexpr double fight_music_delay = 2.9;
constexpr double repeat_gap = 0.07;

// The world's own music choices; only string values count.
struct MUSIC_LIST {
  // The inner key is the zone, except under "sfx", where it is the cue's name.
  std::map<std::string, std::map<std::string, std::string>> by_zone;  // "zone", "battle", "boss", "sfx"
  // Keyed by list, then zone, then phase of day; the value is a file name.
  std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> by_time;  // "*_times"
};

struct MUSIC {
  std::string base;
  MUSIC_LIST list;
  std::string phase = "day";
  std::string zone, tune;
  // What the zone calls for, kept current during a battle too, so that the battle's end can return
  // to it.
  std::string zone_music = "music_overland_day";
  // near_music is the last track fetched ahead; current_music is the last name asked for, empty
  // for silence.
  std::string near_music, battle_music, current_music;
  SOUND_REQUEST music_request;
  SOUND_REQUEST effects[effect_slots];
  int next_slot = 0;
  std::string last_effect;
  double last_effect_time = -1;
  bool in_battle = false;
  // Set once the player's turn or facing has been seen, so that repeated battle messages do not
  // repeat the cue.
  bool turn_flag = false;
  int32_t my_side = 0;
  // When the battle music is to start; negative means nothing is waiting.
  double music_due = -1;
  double now = 0;
  // Starts below any real volume, so the first tick sets the channel's volume.
  double applied_music_volume = -1;
};

MUSIC& music() {
  static MUSIC* m = new MUSIC();
  return *m;
}

float channel_volume(const char* on, const char* loudness) {
  if (!setting_on(on)) return 0;
  const double share = setting_number(loudness) / 100;
  // Squaring makes the low end of the setting finer: 50 gives 0.25 and 10 gives 0.01.
  return (float)(share * share);
}

float music_volume() { return channel_volume("music_on", "music_loudness"); }
float cue_volume() { return channel_volume("sound_on", "sound_loudness"); }

bool deep_zone(const std::string& zone) { return zone.rfind("dg_", 0) == 0 || zone == "sewers"; }

bool is_world_file(const std::string& name) { return name.rfind("world/", 0) == 0; }

// World file names reach the request path: anything that could end or bend
// the path is written as %XX.
void append_encoded(std::string& out, const std::string& name) {
  static const char hex[] = "0123456789ABCDEF";
  // Unsigned, so that bytes from 0x80 up give valid indexes into hex: a space becomes %20 and the
  // byte 0xC3 becomes %C3. The slash stays plain, which keeps the "world/" prefix a folder.
  for (unsigned char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += (char)c;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
}

void keep_strings(const json::VALUE& object, std::map<std::string, std::string>& out) {
  if (object.kind != 5) return;
  // Names and items are parallel arrays, read up to the shorter one. emplace keeps the first entry
  // when a name occurs twice.
  for (size_t i = 0; i < object.items.size() && i < object.names.size(); i++)
    if (object.items[i].kind == 3) out.emplace(object.names[i], object.items[i].text_value);
}

void read_music_list(const json::VALUE& message, MUSIC_LIST& list) {
  // Each message replaces the whole list; entries it leaves out are forgotten.
  list = MUSIC_LIST();
  for (const char* kind : {"zone", "battle", "boss", "sfx"}) keep_strings(message.get(kind), list.by_zone[kind]);
  for (const char* kind : {"zone_times", "battle_times", "boss_times"}) {
    const json::VALUE& zones = message.get(kind);
    if (zones.kind != 5) continue;
    auto& out = list.by_time[kind];
    for (size_t i = 0; i < zones.items.size() && i < zones.names.size(); i++)
      keep_strings(zones.items[i], out[zones.names[i]]);
  }
}

// The pointer refers into the map and holds only while that entry exists.
const std::string* find_text(const std::map<std::string, std::string>& map, const std::string& key) {
  auto at = map.find(key);
  return at == map.end() ? nullptr : &at->second;
}

// Ids are compared as the world sent them: text with text, number with number.
bool same_id(const json::VALUE& a, const json::VALUE& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == 2) return a.number_value == b.number_value;
  if (a.kind == 3) return a.text_value == b.text_value;
  return false;
}

json::VALUE number_value(double x) {
  json::VALUE v;
  v.kind = 2;
  v.number_value = x;
  return v;
}

void play_request(int channel, const SOUND_REQUEST& request, float volume) {
  char url[2048];
  if (sound_url(request, url, sizeof url)) sound::play_sound(channel, url, request.loop, volume);
}

void refresh_zone_music(MUSIC& m) {
  m.zone_music = pick_zone_music(m.zone, m.tune);
  // During a battle the choice is only stored; hear_battle_end plays it.
  if (!m.in_battle) play_music(m.zone_music);
}

// The world's boss file comes first, then its battle file, then the built-in tracks. So a boss
// fight without a boss entry takes the zone's battle file before "music_boss", and a raid in the
// sewers with no entries gets "music_boss", not "music_dungeon".
std::string pick_battle_music(const json::VALUE& message, const std::string& zone) {
  const std::string tier = message.text("tier", "");
  const bool boss = tier == "boss" || tier == "raid";
  if (boss) {
    std::string file = music_list_lookup("boss", "boss_times", zone);
    if (!file.empty()) return "world/" + file;
  }
  std::string file = music_list_lookup("battle", "battle_times", zone);
  if (!file.empty()) return "world/" + file;
  if (boss) return "music_boss";
  if (deep_zone(zone)) return "music_dungeon";
  return "music_battle";
}

void hear_room(MUSIC& m, const json::VALUE& message) {
  m.tune = message.text("tune", "");
  m.zone = message.text("zone", "");
  refresh_zone_music(m);
  const std::string near = message.text("near_zone", "");
  if (near.empty()) return;
  const std::string near_music = pick_zone_music(near, "");
  // Nothing is fetched for a track already playing or fetched last time.
  if (near_music == m.near_music || near_music == m.current_music) return;
  m.near_music = near_music;
  SOUND_REQUEST request{near_music, false, true};
  char url[2048];
  if (sound_url(request, url, sizeof url)) sound::prefetch_url(url, 1);
}

void hear_battle(MUSIC& m, const json::VALUE& message) {
  const bool was_on = m.in_battle;
  m.in_battle = true;
  const json::VALUE& you = message.get("you");
  const json::VALUE& given_id = you.get("id");
  const json::VALUE fallback_mine = number_value(-1), fallback_theirs = number_value(-2);
  const json::VALUE& mine = given_id.kind ? given_id : fallback_mine;
  for (const json::VALUE& f : message.get("fighters").items) {
    const json::VALUE& id = f.get("id");
    const json::VALUE& side = f.get("side");
    // Without a match my_side keeps its earlier value, which hear_battle_end compares with the
    // winner.
    if (same_id(id.kind ? id : fallback_theirs, mine) && side.kind == 2) m.my_side = trunc32(side.number_value);
  }
  m.battle_music = pick_battle_music(message, m.zone);
  const bool facing = you.get("facing").truthy();
  const bool my_turn = you.get("my_turn").truthy();
  if (my_turn && !facing && !m.turn_flag) play_effect("your_turn");
  // Facing sets the flag without a sound, so a turn that follows it directly is not announced; the
  // flag has to drop in some message before the cue plays again.
  m.turn_flag = facing || my_turn;
  if (!was_on) {
    play_effect("battle_start");
    play_music("");
    // The opening cue plays over silence first: a battle heard at time 10 gets its music at 12.9,
    // from sound_tick. Messages arriving before then only update battle_music, so the latest
    // choice is the one started.
    m.music_due = m.now + fight_music_delay;
  } else if (m.music_due < 0) {
    play_music(m.battle_music);
  }
}

void hear_battle_end(MUSIC& m, const json::VALUE& message) {
  const json::VALUE& winner = message.get("winner");
  const bool won = winner.kind == 2 && trunc32(winner.number_value) == m.my_side;
  const bool fled = !won && std::string(message.text("reason", "")) == "fled";
  // Tested before in_battle is cleared below, so an end without a known battle gives no cue. A
  // missing or non-numeric winner gives none either.
  if (winner.kind == 2 && m.in_battle && !fled) play_effect(won ? "victory" : "defeat");
  m.in_battle = false;
  m.turn_flag = false;
  m.music_due = -1;
  play_music(m.zone_music);
}

// Accepts only a-z and underscore, so a sound message cannot name a "world/" file directly; the
// "sfx" list can still map its cue to one.
bool cue_name_allowed(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  return true;
}

void retry_failed(int channel, SOUND_REQUEST& request, float volume) {
  // One retry per request, and none for world files, whose first address already ends in .wav.
  if (request.name.empty() || request.retried || is_world_file(request.name)) return;
  if (sound::sound_state(channel) != 4) return;
  // Set before playing, because sound_url reads it to change the ending: "hit.m4a" is tried again
  // as "hit.wav".
  request.retried = true;
  play_request(channel, request, volume);
}

}  // namespace

bool sound_url(const SOUND_REQUEST& request, char* buffer, size_t size) {
  std::string path = "/sounds/";
  // A request for "world/my song" gives the path "/sounds/world/my%20song.wav".
  append_encoded(path, request.name);
  path += is_world_file(request.name) || request.retried ? ".wav" : ".m4a";
  return net::make_world_url(music().base.c_str(), path.c_str(), buffer, size);
}

std::string music_list_lookup(const char* kind, const char* times, const std::string& zone) {
  const MUSIC& m = music();
  auto by_time = m.list.by_time.find(times);
  if (by_time != m.list.by_time.end()) {
    auto phases = by_time->second.find(zone);
    if (phases != by_time->second.end()) {
      const std::string* file = find_text(phases->second, m.phase);
      // An empty file name for this phase falls through to the zone's plain entry. That one may be
      // empty too, which callers treat as no choice.
      if (file && !file->empty()) return *file;
    }
  }
  auto by_zone = m.list.by_zone.find(kind);
  if (by_zone != m.list.by_zone.end()) {
    const std::string* file = find_text(by_zone->second, zone);
    if (file) return *file;
  }
  return "";
}

// The room's own tune wins, then the world's list, then the deep track whatever the phase.
std::string pick_zone_music(const std::string& zone, const std::string& tune) {
  if (!tune.empty()) return "world/" + tune;
  const std::string file = music_list_lookup("zone", "zone_times", zone);
  if (!file.empty()) return "world/" + file;
  if (deep_zone(zone)) return "music_deep";
  const std::string& phase = music().phase;
  // Dusk shares the night track, and an unknown phase counts as day: "ridorudu" at dusk gives
  // "music_city_night".
  const char* time = phase == "dawn" ? "dawn" : phase == "dusk" || phase == "night" ? "night" : "day";
  return std::string(zone == "ridorudu" ? "music_city_" : "music_overland_") + time;
}

void play_music(const std::string& name) {
  MUSIC& m = music();
  // Repeated messages naming the same track leave it running instead of starting it over.
  if (name == m.current_music) return;
  m.current_music = name;
  if (name.empty()) {
    sound::stop_sound(music_channel);
    return;
  }
  m.music_request = SOUND_REQUEST{name, false, true};
  // Started even when silent, so that switching music on makes it heard.
  play_request(music_channel, m.music_request, music_volume());
}

void play_effect(std::string name) {
  MUSIC& m = music();
  const float volume = cue_volume();
  // Leaves before the repeat record and the slot are touched, so a silent cue uses up neither.
  if (volume <= 0) return;
  auto sfx = m.list.by_zone.find("sfx");
  if (sfx != m.list.by_zone.end()) {
    const std::string* file = find_text(sfx->second, name);
    if (file && !file->empty()) name = "world/" + *file;
  }
  // Compared after the "sfx" replacement, so two cues mapped to one file count as a repeat. The
  // same name at 1.00 and 1.05 plays once.
  if (name == m.last_effect && m.now - m.last_effect_time < repeat_gap) return;
  m.last_effect = name;
  m.last_effect_time = m.now;
  const int slot = m.next_slot;
  // Slots are taken in turn, so the seventh effect reuses the first one's channel, even if that is
  // still sounding.
  m.next_slot = (slot + 1) % effect_slots;
  m.effects[slot] = SOUND_REQUEST{name, false, false};
  play_request(first_effect_channel + slot, m.effects[slot], volume);
}

void play_battle_cue(const json::VALUE& fx) {
  const std::string k = fx.text("k", "");
  if (k == "hit") {
    play_effect(fx.get("spell").truthy() ? "spell" : "hit");
  } else if (k == "crit" || k == "miss" || k == "heal" || k == "down" || k == "flee") {
    play_effect(k);
  } else if (k == "block" || k == "ward") {
    play_effect("block");
  } else if (k == "anchor_set") {
    play_effect("fx_holy_buff");
  } else if (k == "anchor_return") {
    play_effect("fx_arcane_cast");
  } else if (k == "rewind") {
    const double n = fx.number("n", 1);
    // A count of 4 gives 8 seconds, while 2 or 3 give the minimum of 6.
    double seconds = n >= 1 && 2 * n > 6 ? 2 * n : 6;  // NaN and small counts give 6
    // A double beyond float's range must not reach the cast below, where the conversion would be
    // undefined.
    if (seconds > FLT_MAX) seconds = FLT_MAX;
    net::run_effect_hook(1, (float)seconds);
  }
}

int on_music_message(const json::VALUE& message) {
  MUSIC& m = music();
  const std::string type = message.text("t", "");
  const std::string phase = message.text("phase", "");
  if (type == "music_list") {
    read_music_list(message, m.list);
    if (!m.zone.empty()) refresh_zone_music(m);
  } else if (type == "room" || type == "clock") {
    if (!phase.empty() && phase != m.phase) {
      // Stored before hear_room runs, so that it picks music for the new phase. A room message
      // needs no refresh here, because hear_room does one itself.
      m.phase = phase;
      if (type == "clock" && !m.zone.empty()) refresh_zone_music(m);
    }
    if (type == "room") hear_room(m, message);
  } else if (type == "battle") {
    hear_battle(m, message);
  } else if (type == "battle_end") {
    hear_battle_end(m, message);
  } else if (type == "text") {
    if (m.in_battle && std::string(message.text("kind", "")) == "battle") play_battle_cue(message.get("fx"));
  } else if (type == "sound") {
    const std::string name = message.text("name", "");
    if (cue_name_allowed(name)) play_effect(name);
  }
  return 0;
}

void sound_tick(double now) {
  MUSIC& m = music();
  m.now = now;
  if (m.music_due >= 0 && now >= m.music_due) {
    // Cleared first, so the start happens once; later changes of track come from hear_battle.
    m.music_due = -1;
    if (m.in_battle) play_music(m.battle_music);
  }
  const float volume = music_volume();
  // The channel is told only of changes above 0.001, not on every tick.
  if (volume - m.applied_music_volume > 0.001 || m.applied_music_volume - volume > 0.001) {
    m.applied_music_volume = volume;
    sound::set_sound_volume(music_channel, volume);
  }
  retry_failed(music_channel, m.music_request, volume);
  const float cues = cue_volume();
  for (int k = 0; k < effect_slots; k++) retry_failed(first_effect_channel + k, m.effects[k], cues);
}

void reset_sound() {
  MUSIC& m = music();
  for (int channel = music_channel; channel < first_effect_channel + effect_slots; channel++)
    sound::stop_sound(channel);
  // Lists, zone, phase and battle state return to their defaults, so music waits for new messages.
  // The base address, the slot position, the applied volume and the clock carry over.
  MUSIC fresh;
  fresh.base = m.base;
  fresh.next_slot = m.next_slot;
  fresh.applied_music_volume = m.applied_music_volume;
  fresh.now = m.now;
  m = std::move(fresh);
}

// Used when an address is next built; a sound already playing is not restarted.
void set_sound_base(const char* address) { music().base = address ? address : ""; }

}  // namespace y3d
