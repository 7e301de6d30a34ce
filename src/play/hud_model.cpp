/*
 * Turns world messages into the chips, party and abilities the HUD shows. hud_read_message picks a
 * reader by the message's "t"; the stats and abilities readers fill the single model behind
 * hud_model(), while "profile" is passed on to read_profile. Lists are emptied before their new
 * contents are read, so a message replaces what the last one said. The player and the party mates
 * share read_ailments and read_effects, which append to the list they are given.
 */
#include "play/hud_model.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "base/text_start.h"
#include "menus/profiles.h"

namespace y3d {

// The count in brackets has to match the rows: with fewer, the rest would be zero-filled and
// status_row would compare its text with a null id. An id also becomes a picture name, as in
// status/poison.
const HUD_STATUS_EFFECT hud_status_effects[46] = {
    {"poison", "Poisoned", false},
    {"burn", "Burning", false},
    {"slow", "Slowed", false},
    {"rooted", "Rooted", false},
    {"silence", "Silenced", false},
    {"weaken", "Weakened", false},
    {"mark", "Marked", false},
    {"sleep", "Asleep", false},
    {"stun", "Stunned", false},
    {"bleed", "Bleeding", false},
    {"frostbite", "Frostbitten", false},
    {"shock", "Shocked", false},
    {"rot", "Rotting", false},
    {"holy_fire", "Holy fire", false},
    {"torment", "Tormented", false},
    {"thorns", "Thorn-bound", false},
    {"confused", "Confused", false},
    {"stopped", "Stopped in time", false},
    {"erratum", "Erratum", false},
    {"poly", "Polymorphed", false},
    {"dull", "Dulled", false},
    {"guard", "Guarding", true},
    {"ward", "Warded", true},
    {"mshield", "Mana Shield", true},
    {"regen", "Regenerating", true},
    {"rouse", "Roused", true},
    {"evade", "Evasive", true},
    {"counter", "Countering", true},
    {"reflect", "Reflecting", true},
    {"sanctuary", "Sanctuary", true},
    {"veil", "Veiled", true},
    {"keen", "Keen", true},
    {"avatar", "Avatar", true},
    {"unbreakable", "Unbreakable", true},
    {"taunt", "Taunting", true},
    {"stillmind", "Still Mind", true},
    {"quicken", "Quickened", true},
    {"overchannel", "Overchannel", true},
    {"attune", "Attuned", true},
    {"images", "Mirror Images", true},
    {"brilliance", "Brilliance", true},
    {"haste", "Hasted", true},
    {"unstoppable", "Unstoppable", true},
    {"living_text", "Living Text", true},
    {"final_draft", "Final Draft", true},
    {"afk", "Away (AFK)", true},
};

namespace {

// Made on first use and never deleted, so a reference from hud_model() stays good until the
// program ends. reset_hud_model assigns into the same object, but references to elements of its
// vectors do not outlast a refill.
HUD_MODEL& model() {
  static auto* m = new HUD_MODEL();
  return *m;
}

int64_t real_wall_clock() { return (int64_t)std::time(nullptr); }
int64_t (*wall_clock)() = real_wall_clock;

// Texts are read whole, embedded NULs included.
std::string text_of(const json::VALUE& v, const char* name, const std::string& fallback = {}) {
  const json::VALUE& m = v.get(name);
  return m.kind == 3 ? std::string(m.text_value) : fallback;
}

// Matches the exact id; null for one the table lacks, which read_ailments skips and read_effects
// covers with the entry's own name.
const HUD_STATUS_EFFECT* status_row(std::string_view id) {
  for (const HUD_STATUS_EFFECT& row : hud_status_effects)
    if (id == row.id) return &row;
  return nullptr;
}

// Whole seconds left, rounded, as "42s", "2m" or "1h".
std::string time_left(double until_ms) {
  double now = (double)wall_clock();
  // The clock counts seconds, until_ms milliseconds. With the clock at 1000, an end at 1042400
  // leaves 42.4, which rounds to 42.
  double s = std::floor((until_ms - 1000.0 * now) / 1000.0 + 0.5);
  // Written as a negation so that NaN becomes 0 too, not only a time already past.
  if (!(s > 0)) s = 0;
  // Room for every finite double in whole digits, so the unit always shows.
  char text[400];
  // The unit is picked from the rounded seconds and the value is then rounded again: 90 gives 2m,
  // 3599 gives 60m and 3600 gives 1h.
  if (s <= 59)
    std::snprintf(text, sizeof text, "%.0fs", s);
  else if (s <= 3599)
    std::snprintf(text, sizeof text, "%.0fm", std::floor(s / 60 + 0.5));
  else
    std::snprintf(text, sizeof text, "%.0fh", std::floor(s / 3600 + 0.5));
  return text;
}

// Truncated toward zero; what an int cannot hold is pinned to its ends.
int32_t rank_of(double r) {
  // Only NaN differs from itself. Neither range test below would catch it, and casting it to an
  // int is undefined.
  if (!(r == r)) return 0;
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return (int32_t)r;
}

void read_stats(const json::VALUE& message) {
  HUD_MODEL& m = model();
  // A message without a text "people" keeps the name already known, whereas a missing rested falls
  // back to 0.
  m.people = text_of(message, "people", m.people);
  m.rested = message.number("rested", 0);
  m.effects.clear();
  read_ailments(message.get("ail"), m.effects);
  read_effects(message.get("fx"), m.effects);
  // Cleared before the kind is checked, so a message without a party list leaves no old mates
  // behind.
  m.party.clear();
  const json::VALUE& party = message.get("party");
  if (party.kind != 4) return;
  for (const json::VALUE& entry : party.items) {
    PARTY_MATE mate;
    mate.name = world_name(text_of(entry, "name"));
    if (mate.name.empty()) continue;
    mate.hp = (float)entry.number("hp", 0);
    read_ailments(entry.get("ail"), mate.effects);
    read_effects(entry.get("fx"), mate.effects);
    m.party.push_back(std::move(mate));
  }
}

void read_abilities(const json::VALUE& message) {
  HUD_MODEL& m = model();
  m.abilities.clear();
  const json::VALUE& list = message.get("list");
  if (list.kind != 4) return;
  for (const json::VALUE& entry : list.items) {
    ABILITY a;
    a.name = world_name(text_of(entry, "name"));
    if (a.name.empty()) continue;
    a.type = text_of(entry, "type");
    a.dtype = text_of(entry, "dtype");
    a.rank = rank_of(entry.number("rank", 0));
    m.abilities.push_back(std::move(a));
  }
}

}  // namespace

// Appends without clearing. Elements that are not text or not in the table are passed over, and an
// id sent twice gives two cards.
void read_ailments(const json::VALUE& ids, std::vector<EFFECT_CARD>& cards) {
  if (ids.kind != 4) return;
  for (const json::VALUE& id : ids.items) {
    if (id.kind != 3) continue;
    const HUD_STATUS_EFFECT* row = status_row(id.text_value.view());
    if (!row) continue;
    cards.push_back({row->label, "In this fight", std::string("status/") + row->id, row->good, true});
  }
}

void read_effects(const json::VALUE& entries, std::vector<EFFECT_CARD>& cards) {
  if (entries.kind != 4) return;
  for (const json::VALUE& entry : entries.items) {
    std::string id = text_of(entry, "id");
    if (id.rfind("passive_", 0) == 0) continue;
    std::string glyph = text_of(entry, "glyph"), boost = text_of(entry, "boost");
    // A glyph of "help:poison" gives the status poison; any glyph without that prefix leaves
    // status empty.
    std::string status = glyph.rfind("help:", 0) == 0 ? glyph.substr(5) : std::string();
    EFFECT_CARD card;
    card.label = world_name(text_of(entry, "name"));
    if (const HUD_STATUS_EFFECT* row = status.empty() ? nullptr : status_row(status)) {
      card.label = row->label;
      card.known_status = true;
    }
    // Status beats boost, and boost beats glyph. A status the table lacks still names the icon,
    // although the label then stays the entry's own.
    if (!status.empty())
      card.icon = "status/" + status;
    else if (!boost.empty())
      card.icon = "status/boost_" + boost;
    else
      card.icon = "status/fx_" + glyph;
    card.note = text_of(entry, "note");
    double until = entry.number("until", 0);
    // An end that is missing, zero or negative adds nothing; one already past shows "0s left".
    if (until > 0) card.note += " (" + time_left(until) + " left)";
    // Taken from the entry even for a known status, while read_ailments takes it from the table.
    card.good = entry.get("good").truthy();
    if (!card.label.empty()) cards.push_back(std::move(card));
  }
}

int hud_read_message(const json::VALUE& message) {
  const json::VALUE& t = message.get("t");
  if (t.kind != 3) return 0;
  if (t.text_value == "stats")
    read_stats(message);
  else if (t.text_value == "profile")
    read_profile(message);
  else if (t.text_value == "abilities")
    read_abilities(message);
  return 0;
}

const HUD_MODEL& hud_model() { return model(); }

void reset_hud_model() { model() = HUD_MODEL(); }

void hud_use_wall_clock(int64_t (*clock)()) { wall_clock = clock ? clock : real_wall_clock; }

}  // namespace y3d
