/*
 * Turns a fight action, given as JSON, into at most one running effect on the stage. The catalogue
 * of effects comes from the picture pack, is checked again when the pack's generation changes, and
 * is kept beside the list of running effects, which point into it. An action looks first for an
 * entry under its skill's name, then under its school and shape, and goes from school to school
 * until the catalogue has a match. Replacing the catalogue therefore has to end the running
 * effects first.
 */
#include "fight/stage_effects.h"

#include <algorithm>
#include <cmath>

#include "base/settings.h"
#include "fight/stage_figures.h"
#include "session/world_store.h"
#include "world/picture_pack.h"

namespace y3d {
namespace {

using json::VALUE;

// The entries of running point into catalogue, so catalogue may be emptied only together with
// running.
struct EFFECTS {
  std::map<std::string, VFX_ENTRY> catalogue;
  // True after the first try, even one that read nothing.
  bool loaded = false;
  uint32_t pack_generation = 0;  // of the pack the catalogue was read from
  std::string text;              // the catalogue's text as read
  std::vector<STAGE_EFFECT> running;
};

EFFECTS& effects() {
  // Never deleted, so it is still there while other static objects are destroyed at exit.
  static EFFECTS* e = new EFFECTS();
  return *e;
}

// Catalogue numbers are cut to whole numbers the way the world store cuts
// the world's: saturating, NaN as 0.
int32_t whole(const VALUE& v, const char* name) { return trunc32(v.number(name, 0)); }

// The JSON kinds used here are 2 for a number, 3 for a text, 4 for a list and 5 for an object.
// Anything but an object gives an animation of 0 frames, which draws nothing.
VFX_ANIMATION read_animation(const VALUE& v) {
  VFX_ANIMATION a;
  if (v.kind != 5) return a;
  a.w = (float)v.number("w", 0);
  a.h = (float)v.number("h", 0);
  a.dx = (float)v.number("dx", 0);
  a.dy = (float)v.number("dy", 0);
  a.frames = whole(v, "frames");
  a.at = whole(v, "at");
  const VALUE& sheets = v.get("sheets");
  if (sheets.kind != 4) return a;
  for (const VALUE& s : sheets.items) {
    VFX_SHEET sheet;
    const VALUE& file = s.get("file");
    if (file.kind == 3) {
      const std::string_view name = file.text_value.view();
      const size_t dot = name.rfind('.');
      // Only the last ending goes: "slash.big.png" gives "vfx/slash.big", and a name without a dot
      // stays whole.
      sheet.picture.append(name.substr(0, dot == std::string_view::npos ? name.size() : dot));
    }
    sheet.first = whole(s, "first");
    sheet.n = whole(s, "n");
    // A missing, zero or negative column count becomes 1.
    sheet.cols = std::max(whole(s, "cols"), 1);
    a.sheets.push_back(std::move(sheet));
  }
  return a;
}

// School words (lower case) to effect words.
const char* const school_words[][2] = {
    {"phys", "phys"},         {"physical", "phys"}, {"arcane", "arcane"}, {"magic", "arcane"}, {"shadow", "shadow"},
    {"holy", "holy"},         {"psychic", "psychic"}, {"nature", "nature"}, {"earth", "earth"}, {"poison", "poison"},
    {"storm", "storm"},       {"lightning", "storm"}, {"fire", "fire"},   {"frost", "frost"},   {"ice", "frost"},
    {"wind", "wind"},         {"water", "water"},
};

// Skills with an effect of their own: the left word has the form skill_key gives, the right one is
// a catalogue key.
const char* const skill_words[][2] = {
    {"glamour", "spell_glamour"},
    {"mass_glamour", "spell_glamour"},
    {"hasten_ally", "spell_hasten"},
    {"hasten_allies", "spell_hasten"},
    {"stop_time", "spell_time_stop"},
    {"time_stop", "spell_time_stop"},
    {"grand_illusion", "spell_grand_illusion"},
    {"age", "spell_age"},
    {"slow_foe", "spell_slow"},
    {"slow_foes", "spell_slow"},
    {"borrowed_moment", "spell_borrowed_moment"},
    {"time_anchor", "spell_time_anchor"},
    {"rewind_time", "spell_rewind"},
    {"skip_ahead", "spell_skip_ahead"},
};

// Where an effect word the catalogue lacks turns to.
const char* const fallbacks[][2] = {
    {"psychic", "arcane"}, {"wind", "storm"},   {"water", "frost"}, {"nature", "earth"}, {"poison", "nature"},
    {"shadow", "arcane"},  {"phys", "earth"},   {"earth", "fire"},  {"storm", "arcane"}, {"arcane", "holy"},
    {"holy", "fire"},      {"frost", "holy"},   {"fire", "holy"},
};

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return out;
}

// A school the table lacks, or none at all, gives arcane for a spell and phys for the rest;
// "Lightning" gives storm.
std::string effect_word(const VALUE& fx) {
  const std::string school = lowered(fx.get("d").kind == 3 ? fx.get("d").text_value.view() : std::string_view());
  for (const auto& row : school_words)
    if (school == row[0]) return row[1];
  return fx.get("spell").truthy() ? "arcane" : "phys";
}

// "Hasten Allies" gives "hasten_allies"; a rank such as the III of
// "Fireball III" is dropped first.
std::string skill_key(std::string_view skill) {
  const size_t space = skill.rfind(' ');
  // The last word is a rank only when all its letters are among the capitals IVXLC, so "Hasten
  // Ally" stays whole.
  if (space != std::string_view::npos && space + 1 < skill.size() &&
      skill.find_first_not_of("IVXLC", space + 1) == std::string_view::npos)
    skill = skill.substr(0, space);
  std::string key;
  bool gap = false;
  for (char c : skill) {
    const char l = c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
    if (l >= 'a' && l <= 'z') {
      // The underscore waits for the next letter, so a run of other characters gives one and none
      // stands at either end.
      if (gap && !key.empty()) key += '_';
      key += l;
      gap = false;
    } else {
      gap = true;
    }
  }
  return key;
}

const VFX_ENTRY* find_entry(const std::map<std::string, VFX_ENTRY>& catalogue, const std::string& key) {
  auto it = catalogue.find(key);
  return it == catalogue.end() ? nullptr : &it->second;
}

}  // namespace

bool read_vfx_catalogue(const char* text, size_t length, std::map<std::string, VFX_ENTRY>& out) {
  out.clear();
  VALUE root;
  if (!json::parse(text, length, root) || root.kind != 5) return false;
  for (size_t i = 0; i < root.items.size() && i < root.names.size(); i++) {
    const VALUE& v = root.items[i];
    VFX_ENTRY e;
    if (v.get("kind").kind == 3) e.kind = std::string(v.get("kind").text_value);
    // An fps that is no positive number would hold its frames for ever.
    const double fps = v.number("fps", 12);
    e.fps = std::isfinite(fps) && fps > 0 && fps < 1e30 ? (float)fps : 12;
    e.own_animation = read_animation(v);
    if (e.kind == "bolt") {
      e.fly = read_animation(v.get("fly"));
      const VALUE& hits = v.get("hit");
      if (hits.kind == 4)
        for (const VALUE& h : hits.items) e.hits.push_back(read_animation(h));
    } else if (e.kind == "loop") {
      e.behind = read_animation(v.get("behind"));
      e.front = read_animation(v.get("front"));
      const VALUE& mid = v.get("mid");
      // A middle needs two items; one that is no number counts as 0.
      if (mid.kind == 4 && mid.items.size() > 1) {
        e.has_mid = true;
        e.mid_x = mid.items[0].kind == 2 ? (float)mid.items[0].number_value : 0;
        e.mid_y = mid.items[1].kind == 2 ? (float)mid.items[1].number_value : 0;
      }
    }
    out[std::string(root.names[i])] = std::move(e);
  }
  return true;
}

void load_vfx_catalogue() {
  EFFECTS& e = effects();
  if (e.loaded && e.pack_generation == picture_pack_generation()) return;
  // Noted before the read, so a failed read is not tried again until the generation changes.
  e.pack_generation = picture_pack_generation();
  // The pack changes whenever a page comes in, and a read may have to wait
  // for its page: a catalogue read before stays until another text is read.
  std::string text;
  const bool read = read_picture_text("data/vfx", text);
  // On the first call nothing is loaded yet, so even a failed read goes on and leaves an empty
  // catalogue.
  if (e.loaded && (!read || text == e.text)) return;
  // Running effects point into the catalogue they were started from.
  e.running.clear();
  e.catalogue.clear();
  e.loaded = true;
  e.text = std::move(text);
  if (read) read_vfx_catalogue(e.text.data(), e.text.size(), e.catalogue);
}

const std::map<std::string, VFX_ENTRY>& vfx_catalogue() { return effects().catalogue; }

std::vector<STAGE_EFFECT>& running_stage_effects() { return effects().running; }

void vfx_for_battle_event(const VALUE& fx, double now) {
  const VALUE& sh = fx.get("sh");
  const std::string shape = sh.kind == 3 ? std::string(sh.text_value) : std::string();
  if (shape.empty() || shape == "scroll") return;
  if (reduce_motion_chosen()) return;
  load_vfx_catalogue();
  EFFECTS& e = effects();
  const VALUE& skill = fx.get("skill");
  const std::string key = skill_key(skill.kind == 3 ? skill.text_value.view() : std::string_view());
  const VFX_ENTRY* chosen = nullptr;
  bool named_spell = false;
  for (const auto& row : skill_words)
    if (key == row[0]) {
      // A listed skill whose entry the catalogue lacks leaves chosen null and goes on to the
      // school words.
      chosen = find_entry(e.catalogue, row[1]);
      named_spell = chosen != nullptr;
      break;
    }
  std::vector<std::string> tried;
  // School "Ice" with shape "hit" tries frost_hit, frost_bolt, holy_hit, holy_bolt, fire_hit and
  // fire_bolt. Fire then leads back to holy, which was tried, so no effect starts. The list of
  // tried words is what ends the circles in the fallback table.
  for (std::string word = effect_word(fx); !chosen;) {
    if (word.empty() || std::find(tried.begin(), tried.end(), word) != tried.end()) return;
    tried.push_back(word);
    chosen = find_entry(e.catalogue, word + "_" + shape);
    if (!chosen && shape == "hit") chosen = find_entry(e.catalogue, word + "_bolt");
    if (chosen) break;
    std::string next;
    for (const auto& row : fallbacks)
      if (word == row[0]) next = row[1];
    word = next;
  }
  STAGE_EFFECT effect;
  effect.entry = chosen;
  const VALUE& who = fx.get("who");
  const VALUE& tgt = fx.get("tgt");
  effect.who = who.kind == 3 ? std::string(who.text_value) : std::string();
  const std::string target = tgt.kind == 3 ? std::string(tgt.text_value) : std::string();
  // A named area spell without a target covers a side, whatever shape the action gave.
  effect.shape = named_spell && chosen->kind == "area" && target.empty() ? "area" : shape;
  // A buff or heal without a target is shown on the one who cast it.
  effect.target = !target.empty() ? target : shape == "buff" || shape == "heal" ? effect.who : std::string();
  effect.start = now;
  e.running.push_back(std::move(effect));
  // At most 12 run at once; the thirteenth pushes out the one started first, which stands at the
  // front.
  if (e.running.size() > 12) e.running.erase(e.running.begin());
}

void clear_stage_effects() { effects().running.clear(); }

}  // namespace y3d
