// The fight bar's answers as chat-line events, its aiming, whom a command
// can name and how, and the rewrite of typed fight commands so that the
// world gets a name or a number it knows.
#include <algorithm>
#include <deque>
#include <string_view>

#include "fight/fight_bar.h"
#include "fight/fight_bar_parts.h"
#include "fight/fight_rules.h"

namespace y3d {
namespace {

struct FIGHT_BAR_EVENT {
  // 0 carries a whole command to send, 1 the start of a command that still needs its target, 2
  // that same start when the aim is cancelled. The bar also posts 3 with its hint for moving.
  int32_t kind;
  std::string text;
};

// The chat line drains it every frame it runs, so it needs no bound.
std::deque<FIGHT_BAR_EVENT>& fight_bar_events() {
  // Allocated once and never deleted, so the reference stays good even while other statics are
  // destroyed at exit.
  static std::deque<FIGHT_BAR_EVENT>* events = new std::deque<FIGHT_BAR_EVENT>();
  return *events;
}

FIGHT_AIM& aim() {
  static FIGHT_AIM* a = new FIGHT_AIM();
  return *a;
}

// What begin_fight_aim typed: the command and its join word.
std::string aimed_start(const FIGHT_AIM& a) { return a.command + (a.command == "attack" ? " " : " on "); }

// Folds ASCII letters only and keeps the byte count, so a position found in a folded copy is also
// right in the original text.
char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

bool same_folded(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Whether the lower-cased name has a word (at its start, or after a space
// or a hyphen) that begins with want.
bool word_starts_with(const std::string& name, const std::string& want) {
  // want must already be in lower case; "wolf" matches "Grey Wolf" at 5, just after the space. An
  // empty want would match every name.
  const size_t n = want.size();
  for (size_t at = 0; at + n <= name.size(); at++) {
    if (at > 0 && name[at - 1] != ' ' && name[at - 1] != '-') continue;
    size_t i = 0;
    while (i < n && lower(name[at + i]) == want[i]) i++;
    if (i == n) return true;
  }
  return false;
}

bool can_target(const FIGHTER& f) { return f.alive && !f.fled; }

}  // namespace

// ---- Events ----

void post_fight_bar_event(int32_t kind, const std::string& text) { fight_bar_events().push_back({kind, text}); }

bool pop_fight_bar_event(int32_t& kind, std::string& text) {
  std::deque<FIGHT_BAR_EVENT>& events = fight_bar_events();
  // With nothing waiting, kind and text keep what the caller had in them.
  if (events.empty()) return false;
  kind = events.front().kind;
  text.swap(events.front().text);
  events.pop_front();
  return true;
}

// ---- Aiming ----

const FIGHT_AIM& fight_aim() { return aim(); }

void clear_fight_aim() { aim() = FIGHT_AIM(); }

// text is read after the filters and the aim are reset, so it must not refer to one of their
// strings. The aim is dropped without an event of kind 2, as the whole command follows.
void send_from_fight_bar(const std::string& text) {
  FIGHT_BAR_STATE& s = fight_bar_state();
  s.page = 0;
  s.class_filter.clear();
  s.family_filter.clear();
  clear_fight_aim();
  post_fight_bar_event(0, text);
}

void begin_fight_aim(bool at_foe, const std::string& command, const std::string& label) {
  FIGHT_AIM& a = aim();
  a.aiming = true;
  a.at_foe = at_foe;
  a.command = command;
  a.label = label;
  fight_bar_state().page = 0;
  post_fight_bar_event(1, aimed_start(a));
}

void cancel_fight_aim() {
  // Posted before the aim is cleared, because the text is built from the aim's command.
  if (aim().aiming) post_fight_bar_event(2, aimed_start(aim()));
  clear_fight_aim();
}

void aim_at_fighter(const FIGHTER& fighter) {
  if (!aim().aiming) return;
  send_from_fight_bar(aimed_start(aim()) + fighter_reference(fighter));
}

bool fight_bar_busy() { return in_battle() && (fight_bar_state().page != 0 || aim().aiming); }

void use_skill_from_bar(const SKILL& skill) {
  FIGHT_BAR_STATE& s = fight_bar_state();
  s.class_filter.clear();
  s.family_filter.clear();
  // Any other target word, "none" included, goes out without naming a fighter.
  if (skill.target != "enemy" && skill.target != "ally") {
    send_from_fight_bar("skill " + skill.name);
    return;
  }
  // A single possible target is named at once; with none or several the player is left to aim.
  const std::vector<const FIGHTER*> targets = fight_targets(skill.target == "ally");
  if (targets.size() == 1)
    send_from_fight_bar("skill " + skill.name + " on " + fighter_reference(*targets[0]));
  else
    begin_fight_aim(skill.target == "enemy", "skill " + skill.name, skill.name);
}

// ---- Targets ----

std::vector<const FIGHTER*> fight_targets(bool friends) {
  // The pointers lead into the model's own list, so use them before the next snapshot rebuilds it.
  std::vector<const FIGHTER*> out;
  const int32_t side = fight_my_side();
  for (const FIGHTER& f : fight_fighters())
    if (can_target(f) && (f.side == side) == friends) out.push_back(&f);
  return out;
}

// A foe appears once for each part that is near and unbroken, so it may come several times or not
// at all.
std::vector<std::pair<const FIGHTER*, const FIGHTER_PART*>> part_targets() {
  std::vector<std::pair<const FIGHTER*, const FIGHTER_PART*>> out;
  for (const FIGHTER* f : fight_targets(false))
    for (const FIGHTER_PART& p : f->parts)
      if (p.near && !p.broken) out.emplace_back(f, &p);
  return out;
}

std::string fighter_reference(const FIGHTER& fighter) {
  // The place counts from 1 among the fighters of that side who can be targeted, in the world's
  // order. With Wolf, Bat, Wolf the last gives "3" and the Bat its name. Once the Bat falls that
  // Wolf gives "2", so build the reference when it is needed and don't store it.
  int32_t same = 0, place = 0, kept = 0;
  bool found = false;
  for (const FIGHTER& f : fight_fighters()) {
    if (f.side != fighter.side || !can_target(f)) continue;
    kept++;
    if (same_folded(f.name, fighter.name)) same++;
    // The id is compared as well, since the caller may hold a copy of the fighter.
    if (!found && (&f == &fighter || f.id == fighter.id)) {
      place = kept;
      found = true;
    }
  }
  // A fighter no longer among the living has no place: its name stays the
  // best word for it.
  if (same == 1 || !found) {
    if (!fighter.has_look) return fighter.name;
    std::string low = fighter.name;
    for (char& c : low) c = lower(c);
    return low;
  }
  return std::to_string(place);
}

std::string resolve_typed_command(const std::string& text) {
  if (!in_battle()) return text;
  std::string low = text;
  for (char& c : low) c = lower(c);
  const size_t space = low.find(' ');
  // Without a space the verb is the whole text; a bare "attack" then puts start past the end and
  // is returned as typed.
  const std::string_view verb = std::string_view(low).substr(0, space);
  const bool bare = verb == "attack" || verb == "hit" || verb == "kill";
  if (!bare && verb != "skill" && verb != "cast" && verb != "use") return text;

  const size_t on = low.rfind(" on "), at = low.rfind(" at ");
  size_t start;
  if (on != std::string::npos || at != std::string::npos) {
    // The last join word wins, so one inside a skill's name does not cut it short; 4 is the length
    // of " on " and of " at ".
    start = (on == std::string::npos ? at : at == std::string::npos ? on : std::max(on, at)) + 4;
  } else {
    if (!bare) return text;
    start = verb.size() + 1;
  }
  if (start >= text.size()) return text;
  std::string_view name = std::string_view(low).substr(start);
  if (name.substr(0, 4) == "the ")
    name.remove_prefix(4);
  else if (name.substr(0, 2) == "a ")
    name.remove_prefix(2);
  // A number is kept as typed. This also catches a name left empty once its article is removed,
  // which would otherwise match the first foe.
  if (name.find_first_not_of("0123456789") == std::string_view::npos) return text;
  const std::string want(name);

  const int32_t side = fight_my_side();
  // Foes are tried first, and friends only when no foe fits. If two foes are called Wolf and stand
  // first and second, "attack the wol" becomes "attack 1", article dropped.
  for (const bool friends : {false, true}) {
    const FIGHTER* candidate = nullptr;
    for (const FIGHTER& f : fight_fighters()) {
      if (!can_target(f) || (f.side == side) != friends) continue;
      // An exact name or id leaves the text alone even after an earlier partial match, so the loop
      // must run through the whole side before the candidate is used.
      if (same_folded(f.name, want) || same_folded(f.id, want)) return text;
      if (!candidate && word_starts_with(f.name, want)) candidate = &f;
    }
    if (candidate) return text.substr(0, start) + fighter_reference(*candidate);
  }
  return text;
}

}  // namespace y3d
