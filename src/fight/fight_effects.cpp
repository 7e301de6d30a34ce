/*
 * Turns one effect of a fight line into screen feedback. on_fight_effect first extends the time
 * the screen is held, then passes acts, lunges, hits and the path between the fighters to the
 * stage, and last builds a floating text for the shared battle's list. float_text_of picks the
 * form of that text and leaves direct damage to weigh_hit. Fighters are matched by name, and the
 * line's wording fills in what the effect's own fields do not tell.
 */
#include "fight/fight_effects.h"

#include <string_view>

#include "fight/battle.h"
#include "fight/fight_stage.h"
#include "fight/fight_text.h"
#include "session/world_store.h"

namespace y3d {
namespace {

using json::VALUE;

struct NAMED_COLOUR {
  const char* name;
  uint32_t colour;
};

// The colour of an act's spoken words by its damage type.
const NAMED_COLOUR element_colours[] = {
    {"fire", 0xd2560f},      {"storm", 0x1f6fd6},   {"lightning", 0x1f6fd6}, {"frost", 0x1592b0},
    {"ice", 0x1592b0},       {"holy", 0xb8860b},    {"nature", 0x3d8a1f},    {"earth", 0x8a5a2b},
    {"water", 0x1f6fb0},     {"wind", 0x2f9a86},    {"shadow", 0x6a2fa0},    {"psychic", 0xc03a9a},
    {"poison", 0x6f8f10},    {"arcane", 0x7a3fc8},  {"magic", 0x7a3fc8},     {"phys", 0x8a2a1a},
    {"physical", 0x8a2a1a},
};

// The colour of a plain hit's number by its damage type.
const NAMED_COLOUR hit_colours[] = {
    {"fire", 0xff9a50}, {"ice", 0x9ad8ff},    {"shock", 0xfff07a},  {"holy", 0xfff6c0},
    {"dark", 0xd29aff}, {"arcane", 0xd8b0ff}, {"poison", 0x9be05a},
};

struct EFFECT_LABEL {
  const char* patterns;
  const char* label;
  uint32_t colour;
};

// Tried in order against a status line; the first match names it.
const EFFECT_LABEL effect_labels[] = {
    {"poison|venom", "Poison", 0x9be05a},
    {"fire|burn|ablaze", "Burn", 0xff9a50},
    {"bleed", "Bleed", 0xff6a6a},
    {"sleep|lull", "Sleep", 0xb9c8ff},
    {"stun", "Stun", 0xffe36a},
    {"silenc", "Silence", 0xc8b0ff},
    {"weaken", "Weaken", 0xd8a070},
    {"slow", "Slow", 0x9ad8ff},
    {"confus|glamour", "Confused", 0xe0a0ff},
    {"stopped|frozen in stopped time", "Stopped", 0xd8c890},
    {"root|held fast", "Rooted", 0xb0d070},
    {"mark", "Marked", 0xff8a9a},
};

template <size_t N>
uint32_t colour_by_name(const NAMED_COLOUR (&table)[N], const std::string& name, uint32_t fallback) {
  for (const NAMED_COLOUR& row : table)
    if (name == row.name) return row.colour;
  return fallback;
}

// A member that is not text (kind 3) gives the null value's text, so callers need no check of
// their own. The result is a reference, not a copy.
const json::TEXT& text_member(const VALUE& v, const char* name) {
  const VALUE& m = v.get(name);
  return m.kind == 3 ? m.text_value : json::null_value().text_value;
}

const FIGHTER* fighter_named(const std::string& name) {
  for (const FIGHTER& f : battle().fighters)
    if (f.name == name) return &f;
  return nullptr;
}

// The seed is static, so the sequence is the same in each run and goes on from call to call; the
// unsigned arithmetic wraps by design. The low 8 bits are dropped because they repeat soonest in
// such a generator. The remainder 0..2000 maps to -1..1.
float next_jitter() {
  static uint32_t seed = 0x2545F491u;
  seed = seed * 1664525u + 1013904223u;
  return (float)((seed >> 8) % 2001) / 1000.0f - 1.0f;
}

// The number shown for a hit: how heavy it was, by the target's share of
// health and then by the line's words.
void weigh_hit(FLOAT_TEXT& t, const std::string& k, int32_t n, const std::string& d, const std::string& line) {
  // Share of health comes first: against 100 max health, 50 gives severity 3, 30 gives 2 and 10
  // gives 0. An unknown target or one without max health is left to the wording below.
  const FIGHTER* target = fighter_named(t.anchor);
  if (target && target->max_hp >= 1) {
    double share = (double)n / (double)target->max_hp;
    t.severity = share >= 0.5 ? 3 : share >= 0.28 ? 2 : 0;
  }
  // Only hits that the share left at 0 get here, so words or a crit can raise a small hit but
  // never lower a heavy one.
  if (t.severity == 0) {
    if (text_matches_any(line, "crush|smash|pulveri|obliterat|devastat")) {
      t.severity = 2;
    } else if (k == "crit") {
      t.severity = 1;
    }
  }
  t.kind = t.severity > 0 ? 1 : 0;
  t.text = "-" + std::to_string(n);
  // Severity outranks the crit: a critical hit for 30 of 100 reads "CRUSHING!", and only one left
  // at severity 1 reads "CRITICAL!".
  if (t.severity == 2) {
    t.label = "CRUSHING!";
  } else if (t.severity == 3) {
    t.label = "DEVASTATING!";
  } else if (k == "crit") {
    t.label = "CRITICAL!";
  }
  if (t.severity > 1) {
    t.colour = 0xff8a50;
  } else if (k == "crit") {
    t.colour = 0xffe060;
  } else {
    t.colour = colour_by_name(hit_colours, d, 0xffffff);
  }
}

// The floating text of one effect; false when it shows none.
bool float_text_of(FLOAT_TEXT& t, const std::string& k, int32_t n, const std::string& d, const std::string& line,
                   bool over_time) {
  bool heal = k == "heal";
  if (k == "status") {
    // The table's order decides when a line fits several rows. A status that fits none shows no
    // text.
    for (const EFFECT_LABEL& row : effect_labels) {
      if (!text_matches_any(line, row.patterns)) continue;
      t.text = std::string("+") + row.label;
      t.colour = row.colour;
      t.kind = 4;
      if (std::string_view(row.label) == "Stun") {
        t.severity = 2;
        t.label = "STUNNED!";
      }
      return true;
    }
    return false;
  }
  if (heal && n >= 1) {
    t.text = "+" + std::to_string(n);
    t.colour = 0x8affa0;
    t.kind = 2;
    const FIGHTER* target = fighter_named(t.anchor);
    // A heal of at least 40% of max health is marked, for example 20 of 50.
    if (target && target->max_hp > 0 && n >= 0.4 * target->max_hp) {
      t.severity = 2;
      t.label = "MIGHTY HEAL!";
    }
    return true;
  }
  // Tested before the plain hit, so damage over time keeps severity 0 and no label however large
  // it is.
  if (over_time) {
    t.text = "-" + std::to_string(n);
    t.kind = 3;
    if (d == "poison" || text_matches_any(line, "poison")) {
      t.colour = 0x9be05a;
    } else if (d == "burn" || d == "fire" || text_matches_any(line, "burn|fire")) {
      t.colour = 0xff9a50;
    } else if (d == "bleed") {
      t.colour = 0xff6a6a;
    } else {
      t.colour = 0xe0b0ff;
    }
    return true;
  }
  // Without an amount only a miss, dodge or block has a word to show; a heal of 0 also ends here
  // with nothing.
  if (n < 1) {
    if (k == "miss" || k == "dodge") {
      t.text = "Miss";
    } else if (k == "block") {
      t.text = "Blocked";
    } else {
      return false;
    }
    t.colour = 0xcfd8e4;
    t.kind = 5;
    return true;
  }
  weigh_hit(t, k, n, d, line);
  return true;
}

}  // namespace

void on_fight_effect(const VALUE& fx, const std::string& line, double now) {
  const std::string& k = text_member(fx, "k");
  const VALUE& amount = fx.get("n");
  // A missing or non-numeric amount counts as 0, which the tests below take as no damage.
  int32_t n = amount.kind == 2 ? trunc32(amount.number_value) : 0;
  bool spell = fx.get("spell").truthy();
  const std::string& who = text_member(fx, "who");
  const std::string& tgt = text_member(fx, "tgt");
  const std::string& d = text_member(fx, "d");
  BATTLE& b = battle();

  // Set for each effect, even one that floats no text: 1.5 seconds, or 1.9 for a spell.
  b.effects_until = now + 1.5 + (spell ? 0.4 : 0.0);
  if (k == "act") {
    vfx_for_battle_event(fx, now);
    const std::string& words = text_member(fx, "words");
    // Also without words: the act still turns the fighter and holds back its lunge.
    record_stage_act(who, tgt, words, colour_by_name(element_colours, d, 0x7a3fc8), now);
  }
  bool heal = k == "heal";
  bool hurts = n >= 1 && !heal;
  bool over_time_type = d == "poison" || d == "burn" || d == "bleed";
  bool two_sided = !who.empty() && !tgt.empty() && who != tgt;
  // The attacker's lunge: not for damage that works by itself, nor for spells.
  if (two_sided && (hurts || k == "miss" || k == "block") && !over_time_type && !spell)
    start_stage_action(who, tgt, now);
  if (hurts && !tgt.empty()) record_stage_hit(tgt, now);

  std::vector<SQUARE> squares;
  // The order matters for the path: the one acting first, then the target. Unknown or unplaced
  // fighters are left out, and if none remains the stage's path is not touched.
  for (const std::string* name : {&who, &tgt}) {
    if (name->empty()) continue;
    const FIGHTER* f = fighter_named(*name);
    if (f && f->placed) squares.push_back({f->x, f->y});
  }
  if (!squares.empty()) set_stage_path(squares);

  // Wording counts only when no other fighter is named as the source. "The fire burns Ann" with
  // just a target is damage over time, while a blow from one fighter to another that "burns" is a
  // plain hit unless its type is poison, burn or bleed.
  bool over_time = n > 0 && !heal &&
                   (over_time_type ||
                    (text_matches_any(line, "poison|burn|bleed|festers|smoulder|scorch") && !two_sided));
  FLOAT_TEXT t;
  // A heal without a target floats over the healer; any other effect without one has nowhere to
  // float and stops here.
  t.anchor = !tgt.empty() ? tgt : heal ? who : std::string();
  if (t.anchor.empty()) return;
  if (two_sided) t.source = who;
  t.born = now;
  t.jitter = next_jitter();
  if (!float_text_of(t, k, n, d, line, over_time) || t.text.empty()) return;
  b.float_texts.push_back(std::move(t));
  // The oldest text goes first, and at most 24 remain.
  if (b.float_texts.size() >= 25) b.float_texts.erase(b.float_texts.begin());
}

}  // namespace y3d
