/*
 * Answers short typed commands while voice mode is on, before the line can go to the world.
 * voice_command tidies and lowers the line, tries an open yes-or-no question first and the phrase
 * lists after it. Queries build a sentence from the player's stats, the fight or the known
 * abilities and pass it to answer, while repeat, stop and skip act straight on the speech client.
 * A false result leaves the line with the caller.
 */
#include "voice/voice_commands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/outbox.h"
#include "fight/battle.h"
#include "play/picture_modes.h"
#include "session/sheet.h"
#include "session/text_log.h"
#include "voice/narrator.h"
#include "voice/speech_client.h"

namespace y3d {

namespace {

// Entries must be lower case, since the line is lowered before it is compared.
const char yes_phrases[] = "yes|yeah|yep|sure|ok|okay|y|do it|confirm|";
const char no_phrases[] = "no|nope|n|cancel|never mind|";
const char repeat_phrases[] = "repeat|say again|again|what|";
const char stop_phrases[] = "stop|quiet|shush|silence|";
const char skip_phrases[] = "skip|next|";
const char status_phrases[] = "status|health|how am i|how am i doing|";
const char target_phrases[] = "targets|enemies|who am i fighting|foes|";
const char skill_phrases[] = "skills|abilities|spells|what can i do|what can i use|";

// Every answer interrupts whatever is being read.
void answer(const std::string& line) {
  // Recorded as well as spoken, because say_now leaves only a notice while the world has no voice.
  set_voice_last_said(line);
  say_now(line.c_str(), false);
}

void say_status() {
  const STATS& s = player_stats();
  if (!s.valid) {
    answer("I do not know yet.");
    return;
  }
  char line[160];
  std::snprintf(line, sizeof line, "Health %.0f of %.0f. Spirit %.0f of %.0f. Stamina %.0f of %.0f.", s.hp, s.max_hp,
                s.mp, s.max_mp, s.sp, s.max_sp);
  answer(line);
}

// A non-negative pct wins; otherwise the ratio is rounded, so 0.376 gives 38. The limits are
// tested before the cast because converting an out-of-range double to int is undefined.
int health_percent(const FIGHTER& f) {
  if (f.pct >= 0) return f.pct;
  double p = std::round((double)f.hp_ratio * 100.0);
  return p >= 2147483647.0 ? INT32_MAX : p <= -2147483648.0 ? INT32_MIN : (int)p;
}

void say_enemies() {
  const std::vector<FIGHTER>& fighters = fight_fighters();
  const std::string& my_id = battle().my_id;
  const FIGHTER* me = nullptr;
  for (const FIGHTER& f : fighters)
    if (f.id == my_id) me = &f;
  // Without the player's own fighter there is no side to compare with, so that too counts as no
  // fight.
  if (fighters.empty() || !in_battle() || !me) {
    answer("You are not in a fight.");
    return;
  }
  std::string line;
  for (const FIGHTER& f : fighters) {
    if (f.side == me->side || !f.alive || f.fled) continue;
    if (!line.empty()) line += ' ';
    line += f.name;
    if (f.placed && me->placed) {
      // A diagonal step counts as one square: from (2, 3) to (5, 4) is max(3, 1) = 3. Widening to
      // 64 bits first keeps the subtraction from overflowing.
      int64_t distance = std::max(std::llabs((int64_t)f.x - me->x), std::llabs((int64_t)f.y - me->y));
      line += ", " + std::to_string(distance) + (distance == 1 ? " square" : " squares") + " away";
    }
    line += ", ";
    line += health_word(health_percent(f));
    line += '.';
  }
  answer(line.empty() ? "No enemies are standing." : line);
}

std::string lower_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return text;
}

}  // namespace

const char* health_word(int percent) {
  if (percent > 94) return "unhurt";
  if (percent > 69) return "lightly hurt";
  if (percent > 39) return "hurt";
  if (percent >= 15) return "badly hurt";
  return "nearly dead";
}

bool phrase_matches(const std::string& utterance, const char* list) {
  if (utterance.empty()) return false;
  // The bars on both sides let only whole entries match: "how am" does not match "how am i".
  return ("|" + std::string(list)).find("|" + utterance + "|") != std::string::npos;
}

bool voice_command(const char* line) {
  if (!voice_mode_on()) return false;
  std::string u = lower_ascii(tidy_spaces(line ? line : ""));
  bool yes = phrase_matches(u, yes_phrases);
  bool no = phrase_matches(u, no_phrases);
  if (yes && voice_ask_open()) {
    close_voice_ask();
    // Read after the question is closed, so close_voice_ask must leave the command in place. An
    // empty command sends nothing and is still answered.
    if (!voice_ask_yes_command().empty()) send_command(voice_ask_yes_command().c_str());
    answer("Yes.");
    return true;
  }
  if (no && voice_ask_open()) {
    close_voice_ask();
    answer("No.");
    return true;
  }
  if (phrase_matches(u, repeat_phrases)) {
    replay_speech();
  } else if (phrase_matches(u, stop_phrases)) {
    stop_speech();
  } else if (phrase_matches(u, skip_phrases)) {
    skip_speech();
  } else if (phrase_matches(u, status_phrases)) {
    say_status();
  } else if (phrase_matches(u, target_phrases)) {
    say_enemies();
  } else if (phrase_matches(u, skill_phrases)) {
    say_skills();
  } else {
    // A yes or no with no question open also ends here, as no other list holds those words.
    return false;
  }
  return true;
}

void explain_no_speech() {
  const char* line =
      "Speaking commands needs Windows' speech recognition or the Android app. You can still type them.";
  log_line(line);
  answer(line);
}

void say_skills() {
  const std::vector<std::string>& known = known_abilities();
  if (known.empty()) {
    answer("You have no skills yet.");
    return;
  }
  std::string line = "You can use: ";
  for (size_t i = 0; i < known.size(); i++) line += (i ? ", " : "") + known[i];
  answer(line + ". Type a skill and who it is for.");
}

}  // namespace y3d
