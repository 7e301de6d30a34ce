// What only the HUD draws of the player: the people's name, rested
// experience, the status chips of the player and the party mates, and the
// known abilities, as the world's "stats" and "abilities" last said.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"

namespace y3d {

// One status chip.
struct EFFECT_CARD {
  std::string label;  // never empty
  std::string note;   // with the time left appended when the world gave one
  std::string icon;   // a picture name: "status/" + an id, a boost or a glyph
  bool good = false;
  bool known_status = false;  // the label came from the status table
};

struct PARTY_MATE {
  std::string name;  // never empty
  float hp = 0;      // fraction of full health, unclamped
  std::vector<EFFECT_CARD> effects;
};

struct ABILITY {
  std::string name;  // never empty
  std::string type, dtype;
  int32_t rank = 0;
};

struct HUD_MODEL {
  std::string people;
  double rested = 0;
  std::vector<EFFECT_CARD> effects;  // "ail" cards, then "fx" cards
  std::vector<ABILITY> abilities;
  std::vector<PARTY_MATE> party;
};

struct HUD_STATUS_EFFECT {
  const char* id;
  const char* label;
  bool good;
};

// The 46 status effects the world names by id: 0-20 harmful, 21-45 helpful.
extern const HUD_STATUS_EFFECT hud_status_effects[46];

// Sees every dispatched world message after the sheet family; never claims
// one (answers 0).
int hud_read_message(const json::VALUE& message);
// One card per element of ids that names a known status.
void read_ailments(const json::VALUE& ids, std::vector<EFFECT_CARD>& cards);
// One card per effect entry that has a label and is not passive.
void read_effects(const json::VALUE& entries, std::vector<EFFECT_CARD>& cards);

// The HUD's drawers read the model here; nothing else changes it.
const HUD_MODEL& hud_model();
// Empties the model: a session's end, so that the next character starts
// without the last one's chips and abilities.
void reset_hud_model();

// The wall clock in whole seconds since 1970 that "until" is measured
// against; null puts the real one back. For tests.
void hud_use_wall_clock(int64_t (*clock)());

}  // namespace y3d
