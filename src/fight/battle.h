// The battle model: the client's copy of the fight the world runs, rebuilt
// wholesale from every "battle" snapshot, with the end of a fight turned
// into result and spoils lines and the world's odds for a planned act.
// Main thread only; the session's claim chain feeds it.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/json.h"
#include "base/text_start.h"
#include "fight/fight_effects.h"
#include "session/session_hooks.h"

namespace y3d {

// What one "battle" snapshot may make the client keep: the first of each
// list (my own fighter and the acting one always), each limit well above
// what a raid shows. Every fighter is framed, drawn and tagged every frame.
constexpr size_t MOST_FIGHTERS = 256;
constexpr size_t MOST_FIGHT_OBJECTS = 256;
constexpr size_t MOST_TURNS = 256;  // the queue: a turn or two for each fighter
constexpr size_t MOST_REACH = 1024;  // squares to step to
constexpr size_t MOST_SKILLS = 256, MOST_ITEMS = 256;
constexpr size_t MOST_PARTS = 16, MOST_STATUS = 32;  // of one fighter
// A fighter's name, and a turn's, is kept as every name from the world
// is (world_name): every plate, tag and turn draws it every frame.
constexpr size_t FIGHT_NAME_MOST = WORLD_NAME_MOST;

// The eight facings by number: the word a "face" command takes, and its
// short form for a compass.
constexpr const char* FACING_WORDS[8] = {"east", "northeast", "north", "northwest",
                                         "west", "southwest", "south", "southeast"};
constexpr const char* FACING_SHORT_WORDS[8] = {"E", "NE", "N", "NW", "W", "SW", "S", "SE"};

struct SQUARE {
  int32_t x = 0, y = 0;
};

struct FIGHTER_PART {
  std::string name;
  int32_t pct = 100;
  bool near = false, broken = false;
};

struct FIGHTER {
  std::string id;
  std::string name;  // the id when the world gives none; FIGHT_NAME_MOST at most
  int32_t side = 0;
  bool has_look = false;  // look_key was set
  bool mob = false;
  std::string look_key;  // the picture of a creature look
  bool alive = false;    // alive and not fled
  bool placed = false;   // stands on a square
  int32_t x = 0, y = 0;
  int32_t h = 0;       // the square's height step
  int32_t facing = 6;  // 0 east, counter-clockwise; 6 south (FACING_WORDS)
  int32_t fp = 1;
  float size = 0;  // 0: no size given
  float hp_ratio = 0;
  int32_t hp = 0, max_hp = 0, mp = 0, max_mp = 0, sp = 0, max_sp = 0;
  bool known = false;
  int32_t pct = -1;  // health in percent as the world states it; -1 none
  int32_t level = 0;
  bool fled = false;
  std::string cast_skill, cast_target;  // a spell being prepared
  std::vector<FIGHTER_PART> parts;
  bool pet = false;
  std::string tier;  // "boss", "raid" or empty
  std::vector<std::string> status;
  bool reach_hit = true, reach_near = true, reach_shot = true;
};

struct FIGHT_OBJECT {
  std::string id, name, look = "rock";
  int32_t x = 0, y = 0;
  int32_t pct = 100;
  bool burning = false;
};

struct TURN_ENTRY {
  std::string id, name;
  int32_t side = 0;
  bool now = false;         // acts now
  bool next_round = false;  // its turn falls in the next round
};

struct SKILL {
  std::string name, id, cls, family, base;
  std::string cost_text;  // "5 spirit, 10 stamina"
  std::string target = "none";
  std::string why;  // why it cannot be used now
  bool melee = false, ok = false, fire = false;
};

struct ITEM {
  std::string name;
  int32_t count = 1;
};

struct PREVIEW_REASON {
  std::string what;
  int32_t pct = 0;
};

// The world's odds for one planned act; all empty until a reply came.
struct PREVIEW {
  bool present = false, none = false;
  std::string name, target_name;
  bool has_hit = false;
  int32_t hit = 0, least = 0, most = 0, crit = 0;
  std::vector<PREVIEW_REASON> reasons;
  int32_t left[2] = {0, 0};
  int32_t hp = 0, max_hp = 0;
  bool has_counter = false;
  int32_t counter_least = 0, counter_most = 0, counter_hit = 0;
};

// Spoils lines and their colours (0xRRGGBB), one each.
struct SPOILS {
  std::vector<std::string> lines;
  std::vector<uint32_t> colours;
};

// The bar values a plate last showed; -1: no such bar.
struct PLATE_MEMORY {
  float shown_hp = 0, shown_mp = -1, shown_sp = -1;
};

// Times are frame times in seconds; -100 means never.
struct BATTLE {
  std::vector<FIGHTER> fighters;  // the world's order
  std::unordered_set<std::string> fighter_names;  // of those fighters
  std::vector<FIGHT_OBJECT> objects;
  std::string my_id;
  int32_t my_side = 0;
  std::string my_row;
  std::vector<SQUARE> reach_squares;  // where I may step this turn
  std::vector<SKILL> skills;
  std::vector<ITEM> items;
  bool my_turn = false;
  bool choosing_facing = false;  // the world waits for my facing
  bool moved = false;
  int32_t my_move = 0;
  bool on_squares = false;  // some fighter stands on a square
  int32_t round = 0;
  double left = 0;  // seconds left in the turn when the snapshot was made
  double turn_seconds = 0;
  bool paused = false;
  double received_at = 0;
  std::string current_id, current_name;
  std::string thinking_line, thinking_cmd, thinking_skill;
  std::vector<TURN_ENTRY> queue;
  bool in_battle = false;
  double ended_at = -100;
  double last_frame_time = 0;  // the fight camera's clock
  double fight_started_at = -100;
  // Which fight this is of those the program has seen begin: a turn is known
  // by it, since two fights can begin at one frame time.
  uint64_t fight_serial = 0;
  double command_sent_at = -100;
  std::string result_line;
  uint32_t result_colour = 0xffd27a;
  std::deque<std::string> end_lines;  // not yet taken by the play screen
  SPOILS spoils;                      // kept until the next fight starts
  std::vector<FLOAT_TEXT> float_texts;  // oldest first
  double effects_until = -100;          // the latest effect plays until then
  std::unordered_map<std::string, float> ground_z_cache;
  std::string turned_foe_id;
  double turned_foe_at = -1;  // -1: the fight screen stamps it
  // What the last preview request asked the world.
  std::string preview_act, preview_target, preview_command, preview_name;
  PREVIEW preview;
  int32_t menu_mode = 0;  // 0 closed
  int32_t selected_skill = -1;
  bool fighter_clicked = false;
  std::unordered_map<std::string, PLATE_MEMORY> plate_memory;  // by fighter id, for one fight
  // The fight camera.
  bool camera_placed = false;
  float target_yaw = 0, camera_yaw = 0;
  float target_distance = 14, camera_distance = 14;
  float focus_x = 0, focus_y = 0, focus_z = 0;  // squares; 0.5 = a square's centre
};

// The one battle record; the fight's screens read and write it.
BATTLE& battle();

// True when the model took the message; a "text" line is looked at, never taken.
bool on_battle_message(const json::VALUE& message, double now);
void parse_battle(const json::VALUE& message, double now);

// In a battle or less than 7 s after its end by the fight camera's clock;
// since_end, when given, gets the seconds since the end.
bool fight_view_active(double* since_end = nullptr);
// The player walks away from a fight that has ended: its view, the banner
// of its end, closes at once.
void leave_fight_view();
bool in_battle();
const std::vector<SKILL>& fight_skills();
const std::vector<ITEM>& fight_items();
const std::vector<TURN_ENTRY>& turn_queue();
// Whole seconds left in the turn, never below 0; -1 when paused or unlimited.
int32_t turn_seconds_left(double now);
double turn_limit_seconds();
int32_t my_move_points();
bool moved_this_turn();
const std::string& my_row();
void copy_reach_squares(std::vector<SQUARE>& out);
bool fight_on_squares();
// Empty while no fight view is active.
const std::vector<FIGHTER>& fight_fighters();
// The creatures among those fighters, in their order, with their kinds.
const std::vector<FIGHT_CREATURE>& fight_creatures();
const std::vector<FIGHT_OBJECT>& fight_objects();
bool in_fight_by_name(const std::string& name);
bool me_on_square();
// The world height of the fighter's square; remembered per id for the
// afterglow of a fight.
float fighter_ground_z(const FIGHTER& fighter);
bool my_turn();
// The turn on now as one string, by its fight, round and fighter: each
// turn its own, whatever frames took its start and the last one's end.
void turn_key(const BATTLE& b, std::string& out);
// Escape belongs to the fight menu.
bool fight_menu_busy();
// The oldest end-of-fight line; false when none waits.
bool take_fight_end_line(std::string& out);

void clear_fight_texts();
void erase_float_text(size_t position);
void set_preview(const PREVIEW& preview);
// Forgets every fight at the end of a session.
void reset_battle();

}  // namespace y3d
