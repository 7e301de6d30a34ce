/*
 * Stores the log's lines and finds whose face belongs beside each. A world message enters through
 * add_text_message, which cuts its kind, asks find_speaker for a face and passes the line to
 * append_line; add_log_line leads to the same place with a speaker chosen by its caller. The lines
 * themselves live in the session, while their sequence numbers come from a counter here. Creature
 * names are looked up among the creatures of the fight in view and the session's mobs, so a line's
 * face depends on what is held when it arrives.
 */
#include "session/text_log.h"

#include "base/text_start.h"
#include "session/session.h"
#include "session/session_hooks.h"
#include "session/sheet.h"
#include "world/picture_pack.h"

#include <algorithm>

namespace y3d {
namespace {

constexpr size_t log_limit = 400;
// Runs on across cleared logs so a reader can tell new lines from old.
uint32_t next_sequence = 1;

// Changes ASCII letters only, byte for byte, so a position found in the result is the same
// position in the original text.
std::string lowered(std::string_view text, size_t limit = std::string::npos) {
  std::string out(text.substr(0, std::min(limit, text.size())));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return out;
}

// The view points into object and must not outlive it; a missing member and an empty string look
// alike.
std::string_view member_text(const json::VALUE& object, const char* name) {
  const json::VALUE& v = object.get(name);
  return v.kind == 3 ? v.text_value.view() : std::string_view();
}

bool contains(std::string_view text, const char* word) { return text.find(word) != std::string_view::npos; }

bool has_picture(const FACE& face) { return face.picture >= 0; }

void bound_name(std::string& name) {
  if (name.size() > LOG_NAME_MOST) name = world_name(name);
}

// A name byte: ASCII letters and digits, the three joiners, and every byte
// of a UTF-8 sequence so that names beyond ASCII stay whole.
bool word_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\'' || c == '-' ||
         c == '_' || c >= 0x80;
}

// The first word of a talk line when it names who talks: "Name:" or "Name "
// at the start, or after a bracketed channel "[...] ".
bool first_word(std::string_view text, std::string& word) {
  // In "[chat] Bob: hi" the bracket closes at 5, so the word starts at 7 and is "Bob". With no "]
  // " the start stays on the bracket, which is no name byte, and the search fails.
  size_t start = 0;
  if (!text.empty() && text[0] == '[') {
    size_t close = text.find("] ");
    if (close != std::string_view::npos) start = close + 2;
  }
  size_t end = start;
  while (end < text.size() && word_byte((unsigned char)text[end])) end++;
  // The word must be followed by a colon or a space, so a line that is nothing but "Bob" names no
  // speaker.
  if (end == start || end >= text.size() || (text[end] != ':' && text[end] != ' ')) return false;
  if (text[start] < 'A' || text[start] > 'Z') return false;
  word = text.substr(start, end - start);
  static const char* const NOT_NAMES[] = {"The", "A", "An", "It", "Your", "Someone", "Something", "There", "This"};
  for (const char* n : NOT_NAMES)
    if (word == n) return false;
  return true;
}

// speaker may be partly filled even when this returns false, so the caller must go by the result.
bool fight_speaker(const json::VALUE& fx, SPEAKER& speaker) {
  if (fx.kind != 5) return false;
  std::string_view k = member_text(fx, "k");
  std::string_view who = member_text(fx, "who");
  if (who.empty() || k == "down" || k == "status") return false;
  speaker.who = face_of(std::string(who), fx.get("mob").truthy());
  std::string_view target = member_text(fx, "tgt");
  if ((k == "hit" || k == "crit") && !target.empty()) {
    speaker.target = face_of(std::string(target), fx.get("tmob").truthy());
    // The play screen shows the one hit as a person, whatever "tmob" says.
    speaker.target.person = 1;
  }
  // A person has a letter; a creature has none and counts only if its picture was found.
  return speaker.who.letter != 0 || has_picture(speaker.who);
}

}  // namespace

void match_speaker_name(const std::string& head, std::string_view name, SPEAKER_MATCH& best) {
  // Names under three bytes would turn up inside too many ordinary words.
  if (name.size() < 3) return;
  size_t p = head.find(lowered(name));
  if (p == std::string::npos) return;
  // With "Grey" and "Grey Wolf" both found at 2 in "a grey wolf bites", the longer name wins
  // whichever is tried first.
  if (!best.found || p < best.position || (p == best.position && name.size() > best.name.size())) {
    best.found = true;
    best.position = p;
    best.name = name;
  }
}

// A person needs no lookup. A creature's picture key is the kind of a fight creature of that name,
// else the id of a mob of that name, else one made from the name itself.
FACE face_of(const std::string& name, bool creature) {
  FACE face;
  if (name.empty()) return face;
  if (!creature) {
    unsigned char c = (unsigned char)name[0];
    face.letter = c >= 'a' && c <= 'z' ? (uint8_t)(c - 'a' + 'A') : c;
    face.person = 1;
    face.name = name;
    return face;
  }
  std::string low = lowered(name), key;
  for (const FIGHT_CREATURE& f : session_hooks().fight_creatures())
    if (!f.kind.empty() && lowered(f.name) == low) {
      key = f.kind;
      break;
    }
  if (key.empty())
    for (const MOB& m : session().mobs)
      if (!m.id.empty() && lowered(m.name) == low) {
        key = m.id;
        break;
      }
  if (key.empty()) {
    // "Grey Wolf" becomes "grey_wolf".
    key = low;
    for (char& c : key)
      if (c == ' ' || c == '-') c = '_';
  }
  PICTURE_REF ref;
  std::string picture = "creatures2/" + key;
  // The close-up is tried first and the full picture only if that fails, so ref holds whichever
  // was found. With neither, picture stays -1 and callers see no face.
  if (picture_by_name((picture + "_face").c_str(), &ref) == 1 || picture_by_name(picture.c_str(), &ref) == 1) {
    face.picture = ref.picture;
    for (int i = 0; i < 4; i++) face.rect[i] = ref.rect[i];
    face.size[0] = ref.size[0], face.size[1] = ref.size[1];
  }
  return face;
}

bool find_speaker(std::string_view text, std::string_view kind, const json::VALUE& fx, SPEAKER& speaker) {
  if (kind == "battle") return fight_speaker(fx, speaker);
  bool talk = kind == "say" || kind == "move" || kind == "chat" || kind == "emote";
  if (!talk && kind != "look" && kind != "text" && kind != "system") return false;
  // Only the start is searched, and less of it for speech, so a creature mentioned later in the
  // words spoken is not taken for the speaker.
  std::string head = lowered(text, kind == "say" ? 24 : 90);
  SPEAKER_MATCH best;
  for (const FIGHT_CREATURE& f : session_hooks().fight_creatures()) match_speaker_name(head, f.name, best);
  for (const MOB& m : session().mobs) match_speaker_name(head, m.name, best);
  // A creature found here settles the matter: without a picture the line gets no speaker, and the
  // search for a person below is not tried.
  if (best.found) {
    speaker.who = face_of(best.name, true);
    // The name must start within the first 24 bytes, but the arrival words may stand anywhere in
    // the line.
    if (kind == "move" && best.position <= 23) {
      std::string all = lowered(text);
      speaker.arrival = contains(all, "arrives") || contains(all, "steps out") || contains(all, "rises") ||
                        contains(all, "appears") || contains(all, "comes");
    }
    return has_picture(speaker.who);
  }
  if (!talk) return false;
  // Needs the player's name from a stats message; before that the line goes on to the first word
  // test.
  if (text.starts_with("You ") && !player_stats().name.empty()) {
    speaker.who = face_of(player_stats().name, false);
    return true;
  }
  std::string word;
  if (!first_word(text, word)) return false;
  speaker.who = face_of(word, false);
  speaker.arrival = kind == "move" && (contains(text, " arrives") || contains(text, " enters"));
  return true;
}

uint32_t colour_of_kind(const std::string& kind) {
  if (kind == "room_title") return 0xE6C675;
  if (kind == "system" || kind == "room_exits") return 0xA9AE9C;
  return 0xE9E5D8;
}

namespace {

void append_line(std::string_view text, uint32_t colour, std::string_view kind, const SPEAKER* speaker) {
  // Returns before a number is drawn, so an empty text leaves no gap in the sequence.
  if (text.empty()) return;
  SESSION& s = session();
  LOG_LINE line;
  line.text = text_start(text, LOG_TEXT_MOST);
  line.colour = colour;
  line.kind = start_of(kind, LOG_KIND_MOST);
  line.sequence = next_sequence++;
  if (speaker) {
    line.speaker = *speaker;
    bound_name(line.speaker.who.name);
    bound_name(line.speaker.target.name);
  }
  s.log.push_back(std::move(line));
  // The hooks run with the line already in the log and before the trim, so they may see one line
  // over the limit. kept refers into the log, so a hook must not clear it.
  const LOG_LINE& kept = s.log.back();
  for (auto tell : session_hooks().line_added) tell(kept.kind, kept.text);
  while (s.log.size() > log_limit) s.log.pop_front();
}

}  // namespace

void add_log_line(const std::string& text, uint32_t colour, const std::string& kind, const SPEAKER* speaker) {
  append_line(text, colour, kind, speaker);
}

// A null text becomes an empty one, which append_line drops.
void log_line(const char* text) { add_log_line(text ? text : "", 0xE6C675, std::string(), nullptr); }

void clear_log() { session().log.clear(); }

void add_text_message(const json::VALUE& message) {
  const json::VALUE& text = message.get("text");
  if (text.kind != 3) return;
  // No kind a reader knows is near the bound, so a longer one, cut, still
  // means nothing to them; its members are cut the same way.
  const std::string kind = start_of(member_text(message, "kind"), LOG_KIND_MOST);
  // A battle line is stored with two details behind its kind: "k" of "hit" and no "d" gives
  // "battle|hit|". The speaker search and the colour below use the bare kind, which they compare
  // whole.
  std::string stored = kind;
  const json::VALUE& fx = message.get("fx");
  if (kind == "battle" && fx.kind == 5) {
    stored.append("|").append(start_of(member_text(fx, "k"), LOG_KIND_MOST));
    stored.append("|").append(start_of(member_text(fx, "d"), LOG_KIND_MOST));
  }
  const std::string_view said = text.text_value.view();
  SPEAKER speaker;
  bool named = find_speaker(said, kind, fx, speaker);
  append_line(said, colour_of_kind(kind), stored, named ? &speaker : nullptr);
}

}  // namespace y3d
