/*
 * Turns the world's JSON fight messages into one shared model and answers the screens' questions
 * from it. Each snapshot rebuilds the fighters, objects and turn order, while the camera, stage
 * and spoils are reset only when a fight begins. An end message closes the fight but leaves its
 * fighters in place, so that the view can show them for seven more seconds; spoils may arrive in
 * that time. References handed out point into the model and change with the next message.
 */
#include "fight/battle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "base/text_start.h"
#include "fight/fight_stage.h"
#include "session/world_store.h"
#include "world/camera.h"

namespace y3d {
namespace {

using json::VALUE;

BATTLE& model() {
  // Never destroyed: screens read it up to the last frame.
  static BATTLE* b = new BATTLE();
  return *b;
}

// Outside the model, so a model made afresh still numbers its fights on.
uint64_t fights_begun = 0;

// A member that is missing or no list gives a shared empty list, so callers loop without a check.
// In these values kind 2 is a number, 3 a text, 4 a list and 5 an object.
const json::ITEMS& items_of(const VALUE& v, const char* name) {
  const VALUE& m = v.get(name);
  return m.kind == 4 ? m.items : json::null_value().items;
}

// Whole strings, NUL bytes and all, into a string that keeps its buffer.
void read_text(std::string& out, const VALUE& v, const char* name, const std::string& fallback) {
  const VALUE& m = v.get(name);
  if (m.kind == 3)
    out.assign(m.text_value.data(), m.text_value.size());
  else
    out.assign(fallback);
}

// A name of FIGHT_NAME_MOST bytes at most (the fallback when the member is no
// text): a longer one keeps its start, cut at a character, and ends in "…".
// Whatever the screens show or the bar types for the player is a name so
// kept: a skill, a thing, a fighter, a part.
void read_name(std::string& out, const VALUE& v, const char* member, const std::string& fallback) {
  const VALUE& m = v.get(member);
  const std::string_view name = m.kind == 3 ? m.text_value.view() : std::string_view(fallback);
  if (name.size() <= FIGHT_NAME_MOST)
    out.assign(name.data(), name.size());
  else
    out = text_start(name, FIGHT_NAME_MOST);
}

const json::TEXT& text_or_empty(const VALUE& v, const char* name) {
  const VALUE& m = v.get(name);
  return m.kind == 3 ? m.text_value : json::null_value().text_value;
}

// The fallback stands in only when the member is no number; a sent 0 stays 0.
int32_t int_member(const VALUE& v, const char* name, int32_t fallback) {
  const VALUE& m = v.get(name);
  return m.kind == 2 ? trunc32(m.number_value) : fallback;
}

int32_t int_value(const VALUE& v) { return v.kind == 2 ? trunc32(v.number_value) : 0; }

bool truth(const VALUE& v, const char* name) { return v.get(name).truthy(); }

// The index counts eighths of a turn from east through north: 0 is east, 2 north, 4 west, 6 south.
int32_t facing_of(const std::string& word) {
  static const char* const words[8] = {"e", "ne", "n", "nw", "w", "sw", "s", "se"};
  for (int32_t i = 0; i < 8; i++)
    if (word == words[i]) return i;
  return 6;  // missing or unknown: south
}

// One whole number as %d reads it: blanks, a sign, digits; false when there
// are no digits or the number does not fit 32 bits.
bool read_int(const std::string& text, size_t& at, int32_t& out) {
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) at++;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  size_t first = at;
  // Wider than the result, so that a number too large is noticed before it wraps. The loop lets
  // 2147483648 through because with a minus sign it is the least 32-bit value; without one, the
  // check after the sign refuses it.
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; at++) {
    value = value * 10 + (text[at] - '0');
    if (value > (int64_t)INT32_MAX + 1) return false;
  }
  if (at == first) return false;
  if (negative) value = -value;
  if (value > INT32_MAX) return false;
  out = (int32_t)value;
  return true;
}

// "x,y" as the form "%d,%d" reads it.
bool read_reach(const std::string& text, SQUARE& out) {
  // "3,-4" gives x 3 and y -4. Blanks may stand before either number but not before the comma, and
  // text after the second number is ignored. On failure out may already hold x, so the caller must
  // drop it.
  size_t at = 0;
  if (!read_int(text, at, out.x)) return false;
  if (at >= text.size() || text[at] != ',') return false;
  at++;
  return read_int(text, at, out.y);
}

// The first non-empty of poly, summon and form decides; only a mob or pet falls back to its id.
// The fighter's id, mob and pet must be read before this.
void read_look(FIGHTER& f, const VALUE& v) {
  const std::string& poly = text_or_empty(v, "poly");
  const std::string& summon = text_or_empty(v, "summon");
  const std::string& form = text_or_empty(v, "form");
  f.has_look = true;
  if (!poly.empty()) {
    f.look_key = poly;
  } else if (!summon.empty()) {
    f.look_key = "summon_" + summon;
  } else if (!form.empty()) {
    f.look_key = "form_" + form;
  } else if (f.mob || f.pet) {
    // "wolf#2" gives "wolf", so numbered fighters of one kind share a look; an id without '#' is
    // used whole.
    f.look_key = f.id.substr(0, f.id.find('#'));
  } else {
    f.has_look = false;
  }
}

// Needs the tier first. With no height, an ordinary fighter keeps the size it was made with, and a
// boss or raid fighter counts as 175 cm.
void read_size(FIGHTER& f, const VALUE& v) {
  double cm = v.number("cm", 0);
  bool big = f.tier == "boss" || f.tier == "raid";
  if (!(cm > 0) && !big) return;
  // The power below 1 softens differences in height: 175 cm gives 1.8, and 350 cm gives 2^0.8 *
  // 1.8, about 3.13 rather than 3.6. A boss without a height comes to about 1.27 after the
  // division.
  float s = std::pow((float)(cm > 0 ? cm : 175.0) / 175.0f, 0.8f);
  s = std::fmax(std::fmin(s, 2.0f), 0.4f);
  if (big) s /= 1.4146877f;
  f.size = s * 1.8f;
}

// Expects a fresh fighter, since parts and states are appended and absent members leave fields as
// they were. The order matters: the id is the name's fallback, and look and size use fields set
// above them.
void read_fighter(FIGHTER& f, const VALUE& v) {
  read_text(f.id, v, "id", std::string());
  read_name(f.name, v, "name", f.id);
  f.side = int_member(v, "side", 0);
  f.mob = truth(v, "mob");
  f.pet = truth(v, "pet");
  f.fled = truth(v, "fled");
  // One who fled counts as not alive, whatever the message says of it.
  f.alive = truth(v, "alive") && !f.fled;
  const std::string& tier = text_or_empty(v, "tier");
  f.tier = tier == "boss" || tier == "raid" ? tier : std::string();
  read_look(f, v);
  const VALUE& at = v.get("at");
  // Without two coordinates the position, height and facing are not read, and placed tells readers
  // not to use them.
  f.placed = at.kind == 4 && at.items.size() >= 2;
  if (f.placed) {
    f.x = int_value(at.items[0]);
    f.y = int_value(at.items[1]);
    f.h = int_member(v, "h", 0);
    f.facing = facing_of(text_or_empty(v, "face"));
    f.fp = int_member(v, "fp", 1);
  }
  read_size(f, v);
  f.hp = int_member(v, "hp", 0);
  f.max_hp = int_member(v, "max_hp", 0);
  f.hp_ratio = f.max_hp > 0 ? (float)f.hp / (float)f.max_hp : 0.0f;
  f.mp = int_member(v, "mp", 0);
  f.max_mp = int_member(v, "max_mp", 0);
  f.sp = int_member(v, "sp", 0);
  f.max_sp = int_member(v, "max_sp", 0);
  f.known = truth(v, "known");
  // -1 tells a missing percentage from a real 0.
  f.pct = int_member(v, "pct", -1);
  f.level = int_member(v, "level", 0);
  const VALUE& cast = v.get("cast");
  if (cast.kind == 5) {
    read_name(f.cast_skill, cast, "skill", std::string());
    read_text(f.cast_target, cast, "target", std::string());
  }
  const json::ITEMS& parts = items_of(v, "parts");
  for (size_t i = 0, n = keep_count("parts of a fighter", parts.size(), MOST_PARTS, false); i < n; i++) {
    const VALUE& p = parts[i];
    FIGHTER_PART part;
    read_name(part.name, p, "name", std::string());
    part.pct = int_member(p, "pct", 100);
    part.near = truth(p, "near");
    part.broken = truth(p, "broken");
    f.parts.push_back(std::move(part));
  }
  const json::ITEMS& status = items_of(v, "status");
  for (size_t i = 0, n = keep_count("states of a fighter", status.size(), MOST_STATUS, false); i < n; i++)
    if (status[i].kind == 3) f.status.push_back(status[i].text_value);
  const VALUE& reach = v.get("reach");
  if (reach.kind == 5) {
    f.reach_hit = truth(reach, "hit");
    f.reach_near = truth(reach, "near");
    f.reach_shot = truth(reach, "shot");
  }
}

void read_skill(SKILL& s, const VALUE& v) {
  // Read first, as it stands in for a missing id, family or base.
  read_name(s.name, v, "name", std::string());
  read_text(s.id, v, "id", s.name);
  read_text(s.cls, v, "cls", std::string());
  read_text(s.family, v, "family", s.name);
  read_text(s.base, v, "base", s.name);
  const VALUE& cost = v.get("cost");
  static const char* const members[3] = {"mp", "sp", "hp_pct"};
  static const char* const labels[3] = {" spirit", " stamina", "% health"};
  // Costs of 12 mp and 5 sp read "12 spirit, 5 stamina". Missing, zero and negative costs are left
  // out, and the comma is added only after an earlier part.
  for (int i = 0; i < 3; i++) {
    double n = cost.number(members[i], 0);
    if (!(n > 0)) continue;
    if (!s.cost_text.empty()) s.cost_text += ", ";
    s.cost_text += std::to_string(trunc32(n));
    s.cost_text += labels[i];
  }
  read_text(s.target, v, "target", "none");
  read_text(s.why, v, "why", std::string());
  s.melee = truth(v, "melee");
  s.ok = truth(v, "ok");
  s.fire = text_or_empty(v, "dtype") == "fire";
}

void read_you(BATTLE& b, const VALUE& you) {
  read_text(b.my_id, you, "id", std::string());
  b.my_turn = truth(you, "my_turn");
  // A facing can be chosen only within my own turn, even if the message sets the flag outside it.
  b.choosing_facing = b.my_turn && truth(you, "facing");
  b.moved = truth(you, "moved");
  b.my_move = int_member(you, "move", 0);
  read_text(b.my_row, you, "row", std::string());
  b.reach_squares.clear();
  const json::ITEMS& reach = items_of(you, "reach");
  for (size_t i = 0, n = keep_count("squares to step to", reach.size(), MOST_REACH, false); i < n; i++) {
    SQUARE square;
    // A square that does not parse is skipped by itself; the rest are still offered.
    if (reach[i].kind == 3 && read_reach(reach[i].text_value, square)) b.reach_squares.push_back(square);
  }
  b.skills.clear();
  const json::ITEMS& skills = items_of(you, "skills");
  for (size_t i = 0, n = keep_count("skills", skills.size(), MOST_SKILLS, false); i < n; i++) {
    b.skills.emplace_back();
    read_skill(b.skills.back(), skills[i]);
  }
  b.items.clear();
  const json::ITEMS& items = items_of(you, "items");
  for (size_t i = 0, n = keep_count("items to use", items.size(), MOST_ITEMS, false); i < n; i++) {
    ITEM item;
    read_name(item.name, items[i], "name", std::string());
    item.count = int_member(items[i], "count", 1);
    b.items.push_back(std::move(item));
  }
}

// The pointer leads into the fighters list, so it must not be kept past the next snapshot.
const FIGHTER* first_fighter_with_id(const BATTLE& b, const std::string& id) {
  for (const FIGHTER& f : b.fighters)
    if (f.id == id) return &f;
  return nullptr;
}

void end_fight(BATTLE& b, const VALUE& message, double now) {
  const VALUE& winner = message.get("winner");
  bool fled = text_or_empty(message, "reason") == "fled";
  // Stands when no winner is given, or when the other side wins because of a flight. With my side
  // 0, a winner of 0 is a victory, -1 a plain end, and 1 a defeat unless the reason is "fled".
  const char* line = "You got away!";
  uint32_t colour = 0xcfe6ff;
  if (winner.kind == 2) {
    int32_t side = trunc32(winner.number_value);
    if (side == b.my_side) {
      line = fled ? "They fled! Victory!" : "Victory!";
      colour = 0xffd27a;
    } else if (side < 0) {
      line = "The fight ends.";
      colour = 0xff8a7a;
    } else if (!fled) {
      line = "Defeated";
      colour = 0xff8a7a;
    }
  }
  b.result_line = line;
  b.result_colour = colour;
  // The same line goes two ways: result_line stays for the screen, and this queue is emptied by
  // take_fight_end_line.
  b.end_lines.push_back(line);
  b.in_battle = false;
  b.ended_at = now;
  b.reach_squares.clear();
  b.queue.clear();
  b.my_turn = false;
  b.choosing_facing = false;
  b.menu_mode = 0;
}

// At most 63 bytes, never ending inside a character.
std::string spoils_line(std::string text) {
  if (text.size() <= 63) return text;
  // When byte 63 lies inside a character, the cut moves back to its first byte: a three-byte
  // character at 62 to 64 leaves 62 bytes.
  size_t end = 63;
  while (end > 0 && ((unsigned char)text[end] & 0xC0) == 0x80) end--;
  text.resize(end);
  return text;
}

// Lines and colours are matched by index, so add both here together.
void add_spoil(BATTLE& b, std::string line, uint32_t colour) {
  b.spoils.lines.push_back(std::move(line));
  b.spoils.colours.push_back(colour);
}

void read_spoils(BATTLE& b, const VALUE& page) {
  std::string you;
  read_text(you, page, "you", b.my_id);
  // A second page of the same fight adds to the spoils; only its own lines
  // are news.
  size_t first_new = b.spoils.lines.size();
  // Room for the longest line, "+2147483647 experience", which is 22 characters.
  char buffer[64];
  for (const VALUE& row : items_of(page, "rows")) {
    if (row.get("name").kind != 3 || row.get("name").text_value != you) continue;
    int32_t xp = int_member(row, "xp", 0), gold = int_member(row, "gold", 0);
    if (xp > 0) {
      std::snprintf(buffer, sizeof buffer, "+%d experience", xp);
      add_spoil(b, buffer, 0xffe9a0);
    }
    if (gold > 0) {
      std::snprintf(buffer, sizeof buffer, "+%d gold", gold);
      add_spoil(b, buffer, 0xffe9a0);
    }
    const json::ITEMS& loot = items_of(row, "loot");
    // Only the first four entries are looked at; one that is no text still uses up its place.
    for (size_t i = 0; i < loot.size() && i < 4; i++)
      if (loot[i].kind == 3) add_spoil(b, spoils_line("Found: " + std::string(loot[i].text_value)), 0xa6dcc4);
    if (truth(row, "idle")) add_spoil(b, "You did too little to share in the spoils.", 0xe8e6dc);
  }
  int notes = 0;
  for (const VALUE& note : items_of(page, "notes")) {
    if (notes == 3) break;
    // Unlike loot, a note that is no text does not count towards the three.
    if (note.kind != 3) continue;
    add_spoil(b, note.text_value, 0xe8e6dc);
    notes++;
  }
  // Looks at the lines of all pages so far, so a later page with nothing in it adds no such line
  // after real spoils.
  if (b.spoils.lines.empty()) add_spoil(b, "Nothing to carry away.", 0xe8e6dc);
  for (size_t i = first_new; i < b.spoils.lines.size(); i++) b.end_lines.push_back(b.spoils.lines[i]);
}

void read_preview(BATTLE& b, const VALUE& reply) {
  // A reply is taken only if it answers the act and target now asked about; a late one for an
  // earlier choice would otherwise show the wrong numbers.
  if (text_or_empty(reply, "act") != b.preview_act || text_or_empty(reply, "target") != b.preview_target) return;
  PREVIEW& p = b.preview;
  // Starts afresh so that no reason or counter of the last preview stays. A reply marked none ends
  // here: present, but without figures.
  p = PREVIEW();
  p.present = true;
  p.none = truth(reply, "none");
  if (p.none) return;
  read_name(p.name, reply, "name", b.preview_name);
  read_name(p.target_name, reply, "target_name", std::string());
  // Tells a chance of 0 from a reply that gives no chance.
  p.has_hit = reply.get("hit").kind == 2;
  p.hit = int_member(reply, "hit", 0);
  p.least = int_member(reply, "least", 0);
  p.most = int_member(reply, "most", 0);
  p.crit = int_member(reply, "crit", 0);
  p.hp = int_member(reply, "hp", 0);
  p.max_hp = int_member(reply, "max_hp", 0);
  const json::ITEMS& left = items_of(reply, "left");
  if (left.size() >= 2) {
    p.left[0] = int_value(left[0]);
    p.left[1] = int_value(left[1]);
  }
  for (const VALUE& r : items_of(reply, "reasons")) {
    PREVIEW_REASON reason;
    read_text(reason.what, r, "what", std::string());
    reason.pct = int_member(r, "pct", 0);
    p.reasons.push_back(std::move(reason));
  }
  const VALUE& counter = reply.get("counter");
  if (counter.kind == 5) {
    p.has_counter = true;
    p.counter_least = int_member(counter, "least", 0);
    p.counter_most = int_member(counter, "most", 0);
    p.counter_hit = int_member(counter, "hit", 0);
  }
}

const std::vector<FIGHTER>& no_fighters() {
  static const std::vector<FIGHTER>* none = new std::vector<FIGHTER>();
  return *none;
}

}  // namespace

BATTLE& battle() { return model(); }

void parse_battle(const VALUE& message, double now) {
  BATTLE& b = model();
  // Taken before they are overwritten: the first decides whether this snapshot starts a fight, the
  // second whether an open menu may stay.
  bool was_in_battle = b.in_battle, was_my_turn = b.my_turn;
  b.in_battle = true;
  b.ended_at = -100;

  // Facings of the placed mobs before this snapshot, to see who turned.
  std::unordered_map<std::string, int32_t> facings;
  for (const FIGHTER& f : b.fighters)
    if (f.placed && f.mob) facings[f.id] = f.facing;

  b.fighters.clear();
  b.fighter_names.clear();
  b.on_squares = false;
  const json::ITEMS& listed = items_of(message, "fighters");
  const size_t keep = keep_count("fighters", listed.size(), MOST_FIGHTERS, false);
  // Past the first ones my own fighter and the acting one still stand.
  const VALUE& you = message.get("you");
  // When the message gives no id this views b.my_id itself, so read_you, which rewrites that
  // string, has to stay after the loop.
  const std::string_view my_id = you.kind == 5 && you.get("id").kind == 3 ? you.get("id").text_value.view()
                                                                         : std::string_view(b.my_id);
  const std::string_view acting = text_or_empty(message, "current").view();
  bool have_mine = false, have_acting = false;
  for (size_t i = 0; i < listed.size(); i++) {
    const VALUE& v = listed[i];
    const std::string_view id = text_or_empty(v, "id").view();
    // Only the first match of each is let past the limit, so the list grows by two at most even if
    // ids repeat.
    const bool is_mine = !have_mine && id == my_id, is_acting = !have_acting && id == acting;
    if (i >= keep && !is_mine && !is_acting) continue;
    have_mine = have_mine || is_mine;
    have_acting = have_acting || is_acting;
    b.fighters.emplace_back();
    read_fighter(b.fighters.back(), v);
    b.fighter_names.insert(b.fighters.back().name);
    b.on_squares = b.on_squares || b.fighters.back().placed;
  }
  for (const FIGHTER& f : b.fighters) {
    // A mob seen for the first time has no earlier facing and does not count as turned. When
    // several turned, the last in the list is kept.
    if (!f.placed || !f.alive || !f.mob) continue;
    auto was = facings.find(f.id);
    if (was != facings.end() && was->second != f.facing) {
      b.turned_foe_id = f.id;
      b.turned_foe_at = -1;
    }
  }

  b.objects.clear();
  const json::ITEMS& objects = items_of(message, "objects");
  for (size_t i = 0, n = keep_count("objects on the fight's squares", objects.size(), MOST_FIGHT_OBJECTS, false);
       i < n; i++) {
    const VALUE& v = objects[i];
    FIGHT_OBJECT o;
    read_text(o.id, v, "id", std::string());
    read_name(o.name, v, "name", std::string());
    read_text(o.look, v, "look", "rock");
    o.x = int_member(v, "x", 0);
    o.y = int_member(v, "y", 0);
    o.pct = int_member(v, "pct", 100);
    o.burning = truth(v, "burning");
    b.objects.push_back(std::move(o));
  }

  // Cleared first, so a message without "you" is not taken for my turn; the skills, items and
  // squares then stay as they were.
  b.my_turn = false;
  b.choosing_facing = false;
  if (you.kind == 5) read_you(b, you);
  const FIGHTER* mine = first_fighter_with_id(b, b.my_id);
  b.my_side = mine ? mine->side : 0;

  b.round = int_member(message, "round", 0);
  b.left = message.number("left", 0);
  b.turn_seconds = message.number("turn_seconds", 0);
  b.paused = truth(message, "paused");
  // The time left was true at this moment, and turn_seconds_left counts down from here.
  b.received_at = now;

  b.current_name.clear();
  read_text(b.current_id, message, "current", std::string());
  // The message names the acting fighter by id only, so the name comes from the fighters already
  // read.
  for (const FIGHTER& f : b.fighters)
    if (f.id == b.current_id) b.current_name = f.name;

  b.thinking_line.clear();
  b.thinking_cmd.clear();
  b.thinking_skill.clear();
  const VALUE& thinking = message.get("thinking");
  if (thinking.kind == 5) {
    read_text(b.thinking_cmd, thinking, "cmd", std::string());
    read_text(b.thinking_skill, thinking, "skill", std::string());
    const std::string& skill = text_or_empty(thinking, "skill");
    std::string what;
    // The line prefers the skill, then the command, then "...": "Wolf is choosing: Bite".
    read_text(what, thinking, "cmd", "...");
    b.thinking_line = b.current_name + " is choosing: " + (skill.empty() ? what : skill);
  }

  b.queue.clear();
  const json::ITEMS& queue = items_of(message, "queue");
  for (size_t i = 0, n = keep_count("turns", queue.size(), MOST_TURNS, false); i < n; i++) {
    const VALUE& v = queue[i];
    TURN_ENTRY e;
    read_text(e.id, v, "id", std::string());
    read_name(e.name, v, "name", e.id);
    e.side = int_member(v, "side", 0);
    e.now = truth(v, "now");
    e.next_round = truth(v, "next_round");
    b.queue.push_back(std::move(e));
  }

  // The first snapshot of a fight drops what the last one left. It comes after the facing check
  // because the old fighters were still listed there, so a turn found between two fights is
  // cleared here.
  if (!was_in_battle) {
    b.fight_started_at = now;
    // Raised before use, so the first fight is number 1.
    b.fight_serial = ++fights_begun;
    b.camera_placed = false;
    reset_fight_stage();
    b.turned_foe_id.clear();
    b.preview = PREVIEW();
    b.preview_target.clear();
    b.ground_z_cache.clear();
    b.float_texts.clear();
    b.spoils = SPOILS();
    b.plate_memory.clear();
  }
  b.command_sent_at = -100;
  // An open fight menu lives through the snapshots of one turn of mine.
  if (!b.my_turn || !was_my_turn) {
    // A menu stays open only if this snapshot and the one before were both in my turn; otherwise
    // its choice would belong to a turn that has passed.
    b.menu_mode = 0;
    b.selected_skill = -1;
  }
  if (!b.my_turn) b.fighter_clicked = false;
}

// True means the message was dealt with here. A text with an effect still answers false after the
// effect is passed on, as does a page other than "fight_end".
bool on_battle_message(const VALUE& message, double now) {
  const std::string& type = text_or_empty(message, "t");
  BATTLE& b = model();
  if (type == "battle") {
    parse_battle(message, now);
    return true;
  }
  if (type == "battle_end") {
    end_fight(b, message, now);
    return true;
  }
  if (type == "page") {
    if (text_or_empty(message, "name") != "fight_end") return false;
    read_spoils(b, message);
    return true;
  }
  if (type == "preview") {
    read_preview(b, message);
    return true;
  }
  if (type == "text" && b.in_battle) {
    const VALUE& fx = message.get("fx");
    if (fx.kind == 5) on_fight_effect(fx, text_or_empty(message, "text"), now);
  }
  return false;
}

bool fight_view_active(double* since_end) {
  const BATTLE& b = model();
  // Measured to the last drawn frame, so the answer stays the same within a frame.
  double since = b.last_frame_time - b.ended_at;
  if (since_end) *since_end = since;
  return b.in_battle || since < 7.0;
}

void leave_fight_view() {
  BATTLE& b = model();
  // Moves the end back far enough to close the view: with the last frame at 50 and the end at 48,
  // it becomes 43, and 7 seconds are no longer under 7. The minimum keeps a view that is already
  // closed from reopening.
  if (!b.in_battle) b.ended_at = std::min(b.ended_at, b.last_frame_time - 7.0);
}

bool in_battle() { return model().in_battle; }

// Fight 3, round 2 and the id "wolf#1" give "3:2:wolf#1". The serial keeps equal rounds of two
// fights apart.
void turn_key(const BATTLE& b, std::string& out) {
  char key[48];
  std::snprintf(key, sizeof key, "%llu:%d:", (unsigned long long)b.fight_serial, b.round);
  out.assign(key).append(b.current_id);
}
const std::vector<SKILL>& fight_skills() { return model().skills; }
const std::vector<ITEM>& fight_items() { return model().items; }
const std::vector<TURN_ENTRY>& turn_queue() { return model().queue; }

// With 20 seconds left, received at 100, the answer at 103.5 is 17, as 16.5 rounds up. -1 means
// paused or no limit, and 0 means the time has run out.
int32_t turn_seconds_left(double now) {
  const BATTLE& b = model();
  if (b.paused || !(b.left > 0)) return -1;
  double left = std::ceil(b.left - (now - b.received_at));
  return left > 0 ? trunc32(left) : 0;
}

double turn_limit_seconds() { return model().turn_seconds; }
int32_t my_move_points() { return model().my_move; }
bool moved_this_turn() { return model().moved; }
const std::string& my_row() { return model().my_row; }

// A copy, so the caller's squares outlive the next snapshot, and its vector can reuse its room.
void copy_reach_squares(std::vector<SQUARE>& out) {
  out.clear();
  out.insert(out.end(), model().reach_squares.begin(), model().reach_squares.end());
}

bool fight_on_squares() { return model().on_squares; }

// The model keeps its fighters after the view closes, so ask here and not the model to have them
// disappear in time.
const std::vector<FIGHTER>& fight_fighters() { return fight_view_active() ? model().fighters : no_fighters(); }

const std::vector<FIGHT_CREATURE>& fight_creatures() {
  // Refilled at every call, keeping its room.
  static std::vector<FIGHT_CREATURE>* list = new std::vector<FIGHT_CREATURE>();
  // All callers share this list, and each call replaces what the last one returned.
  list->clear();
  for (const FIGHTER& f : fight_fighters())
    if (f.mob) list->push_back({f.name, f.look_key});
  return *list;
}

const std::vector<FIGHT_OBJECT>& fight_objects() {
  static const std::vector<FIGHT_OBJECT>* none = new std::vector<FIGHT_OBJECT>();
  return fight_view_active() ? model().objects : *none;
}

// Goes by the name as cut by read_name, not by id; a longer name has to be cut the same way to
// match.
bool in_fight_by_name(const std::string& name) {
  return fight_view_active() && model().fighter_names.count(name) != 0;
}

bool me_on_square() {
  if (!fight_view_active()) return false;
  const FIGHTER* mine = first_fighter_with_id(model(), model().my_id);
  return mine && mine->placed;
}

float fighter_ground_z(const FIGHTER& fighter) {
  BATTLE& b = model();
  if (!b.in_battle) {
    // After the fight the last known height is used, so a fighter does not shift when my own
    // position does. During the fight each call measures anew and refreshes it.
    auto known = b.ground_z_cache.find(fighter.id);
    if (known != b.ground_z_cache.end()) return known->second;
  }
  const FIGHTER* mine = first_fighter_with_id(b, b.my_id);
  int32_t x = 0, y = 0, z = 0;
  if (have_view()) view_centre(x, y, z);
  // In doubles: the steps are the world's and may be any 32-bit numbers.
  double probe = (double)z + (double)fighter.h - (mine ? (double)mine->h : 0.0) + 0.6;
  // The halves aim at the middle of the square, and y changes sign between squares and world:
  // square (2, 3) becomes (2.5, -3.5).
  float height = ground_height((float)fighter.x + 0.5f, -0.5f - (float)fighter.y, (float)probe);
  b.ground_z_cache[fighter.id] = height;
  return height;
}

bool my_turn() { return model().in_battle && model().my_turn; }

bool fight_menu_busy() {
  const BATTLE& b = model();
  return b.in_battle && b.my_turn && !b.choosing_facing && b.menu_mode != 0;
}

// Gives one line at each call, oldest first, and removes it; call until false to take them all.
bool take_fight_end_line(std::string& out) {
  BATTLE& b = model();
  if (b.end_lines.empty()) return false;
  out = std::move(b.end_lines.front());
  b.end_lines.pop_front();
  return true;
}

void clear_fight_texts() { model().float_texts.clear(); }

void erase_float_text(size_t position) {
  std::vector<FLOAT_TEXT>& texts = model().float_texts;
  // Later texts move down by one, so a caller erasing several should go from the back.
  if (position < texts.size()) texts.erase(texts.begin() + (ptrdiff_t)position);
}

void set_preview(const PREVIEW& preview) { model().preview = preview; }

void reset_battle() {
  BATTLE& b = model();
  b.in_battle = false;
  b.fighters.clear();
  b.fighter_names.clear();
  b.reach_squares.clear();
  b.skills.clear();
  b.items.clear();
  clear_fight_texts();
  b.end_lines.clear();
  b.queue.clear();
  b.my_turn = false;
  b.choosing_facing = false;
  b.menu_mode = 0;
  b.selected_skill = -1;
  b.command_sent_at = -100;
  b.fight_started_at = -100;
  // Far enough in the past that the view does not open for a fight that was dropped. The fight
  // count is left alone, so serials are not used again.
  b.ended_at = -100;
  b.camera_placed = false;
  reset_fight_stage();
  b.ground_z_cache.clear();
  b.plate_memory.clear();
}

}  // namespace y3d
