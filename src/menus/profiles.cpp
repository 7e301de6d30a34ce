/*
 * Keeps the current profile, the edits of the player's own one and the window's open flag in a
 * single shared state, and exchanges them with the world. A request notes whether it asks for the
 * player's own profile; the answer, read later, rebuilds the record and opens the window. The
 * edits are overwritten only by an own profile that was asked for or that follows a save, so an
 * unasked update leaves half-written text alone.
 */
#include "menus/profiles.h"

#include "base/outbox.h"
#include "base/text_start.h"
#include "menus/near_window.h"
#include "menus/profile_window.h"
#include "session/sheet.h"

namespace y3d {

// These are also the member names in the messages: read_profile reads the edits by them and
// profile_set_text writes them back.
const char* const profile_field_keys[PROFILE_FIELDS] = {"about", "title", "pronouns", "status", "interests", "contact"};

namespace {

// Records that live as long as the program: never freed, nothing to order.
struct PROFILE_STATE {
  PROFILE profile;
  PROFILE_EDIT edit;
  std::string world, draft;
  // own_requested means an own answer is awaited; a request for someone else clears it.
  // reload_edits stays set until an own answer refreshes the edits.
  bool open = false, own_requested = false, reload_edits = false;
};
PROFILE_STATE& state() {
  static PROFILE_STATE* s = new PROFILE_STATE();
  return *s;
}

std::string text_of(const json::VALUE& v, const char* name) {
  const json::VALUE& m = v.get(name);
  // Any other kind of value reads as empty text, so read_profile can take members without checking
  // each one.
  return m.kind == 3 ? std::string(m.text_value) : std::string();
}
bool flag_of(const json::VALUE& v, const char* name) {
  const json::VALUE& m = v.get(name);
  return m.kind == 1 && m.boolean;
}
double number_of(const json::VALUE& v, const char* name) {
  const json::VALUE& m = v.get(name);
  return m.kind == 2 ? m.number_value : 0;
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    char x = a[i], y = b[i];
    // Folds A to Z only; other bytes must be equal, so É and é count as different.
    if (x >= 'A' && x <= 'Z') x = (char)(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = (char)(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

void set_profile_world(const char* address) { state().world = address ? address : ""; }
const std::string& profile_world() { return state().world; }

std::string json_string(const std::string& text) {
  std::string out = "\"";
  json_escape_into(out, text);
  out += '"';
  return out;
}

std::string profile_request_text(const std::string& name) {
  // A cut inside a UTF-8 character would make the frame invalid text, which
  // a world must refuse: step back to the character's start.
  size_t cut = name.size() < 20 ? name.size() : 20;
  // name[cut] exists only when something is cut off. With 19 ASCII letters and then a two-byte é,
  // byte 20 is the é's second half, so the cut moves back to 19.
  if (cut < name.size())
    while (cut > 0 && ((unsigned char)name[cut] & 0xC0) == 0x80) cut--;
  return "{\"t\":\"profile_get\",\"name\":" + json_string(name.substr(0, cut)) + "}";
}

void request_profile(const std::string& name) {
  // An empty name and the player's own name in any ASCII case both count as a request for the own
  // profile.
  state().own_requested = name.empty() || same_ignoring_case(name, player_stats().name);
  send_text(profile_request_text(name).c_str());
}

void open_profile(const std::string& name) {
  // The copy keeps the name intact should clear_near_selection change the string that the
  // reference points to.
  const std::string who = name;
  clear_near_selection();
  request_profile(who);
}

void read_profile(const json::VALUE& message) {
  const json::VALUE& t = message.get("t");
  if (t.kind != 3 || !(t.text_value == "profile")) return;
  PROFILE_STATE& s = state();
  const bool own = flag_of(message, "own");
  bool refresh = false;
  // An own profile nobody asked for is taken only while the own page is open, and then leaves the
  // edits alone unless a save came before. Otherwise it is dropped, so it cannot open the window
  // by itself.
  if (own) {
    if (s.own_requested)
      refresh = true;
    else if (s.open && s.profile.own)
      refresh = s.reload_edits;
    else
      return;
  }
  const std::string name = world_name(text_of(message, "name"));
  // Leaves before anything is written: without a usable name the shown profile stays, and an
  // awaited own answer is still awaited.
  if (name.empty()) return;
  // Has to come before the record is overwritten. A board message in progress survives a refresh
  // of the same profile but not a change to another.
  if (name != s.profile.name) s.draft.clear();

  PROFILE& p = s.profile;
  // Starting from a blank record keeps the former profile's texts and board entries from showing
  // through.
  p = PROFILE();
  p.name = name;
  p.god = text_of(message, "god");
  p.worn = text_of(message, "worn");
  p.title = text_of(message, "title");
  p.pronouns = text_of(message, "pronouns");
  p.people = text_of(message, "people");
  p.status = text_of(message, "status");
  p.about = text_of(message, "about");
  p.interests = text_of(message, "interests");
  p.contact = text_of(message, "contact");
  p.last_seen = text_of(message, "last_seen");
  p.online = flag_of(message, "online");
  // Saturating: a count of 1e300 from the world must not be undefined.
  p.achievements = trunc32(number_of(message, "achievements"));
  p.ach_points = number_of(message, "ach_points");
  p.board_on = flag_of(message, "board_on");
  p.board_hidden = flag_of(message, "board_hidden");
  const json::VALUE& board = message.get("board");
  if (board.kind == 4) {
    p.board.reserve(board.items.size());
    for (const json::VALUE& e : board.items) {
      BOARD_ENTRY b;
      b.id = text_of(e, "id");
      b.from = world_name(text_of(e, "from"));
      b.text = text_of(e, "text");
      b.at = number_of(e, "at");
      p.board.push_back(std::move(b));
    }
  }
  p.own = own;
  p.av = number_of(message, "av");

  const json::VALUE& look = message.get("look");
  APPEARANCE& a = p.look;
  a.name = name;
  a.gender = text_of(look, "gender");
  // Covers a gender that is missing or no string. An empty string stays empty here, and sprite_key
  // treats it as neutral.
  if (look.get("gender").kind != 3) a.gender = "neutral";
  a.outfit = text_of(look, "outfit");
  a.hair_style = text_of(look, "hair_style");
  a.hair = text_of(look, "hair");
  a.highlights = text_of(look, "highlights");
  a.highlight_style = text_of(look, "highlight_style");
  a.skin = text_of(look, "skin");
  a.eyes = text_of(look, "eyes");
  // Each name ends up between two commas: scar and beard give ",scar,beard,".
  a.features = ",";
  const json::VALUE& features = look.get("features");
  if (features.kind == 4)
    for (const json::VALUE& f : features.items)
      if (f.kind == 3) a.features += std::string(f.text_value) + ",";

  find_drawn_face(text_of(message, "people_id"), a.gender);
  if (own) s.own_requested = false;
  if (refresh) {
    s.reload_edits = false;
    // Taken from the message by key, so the order of the table decides which field gets which
    // text.
    for (int i = 0; i < PROFILE_FIELDS; i++) s.edit.fields[i] = text_of(message, profile_field_keys[i]);
    s.edit.hide.clear();
    const json::VALUE& hide = message.get("hide");
    if (hide.kind == 4)
      for (const json::VALUE& h : hide.items)
        if (h.kind == 3) s.edit.hide.emplace_back(h.text_value);
    s.edit.board_on = p.board_on;
  }
  s.open = true;
}

bool profile_is_open() { return state().open; }
void close_profile() { state().open = false; }
const PROFILE& current_profile() { return state().profile; }
PROFILE_EDIT& profile_edit() { return state().edit; }
void set_reload_edits() { state().reload_edits = true; }
std::string& board_draft() { return state().draft; }

void set_hidden(const std::string& key, bool hidden) {
  std::vector<std::string>& hide = state().edit.hide;
  for (auto it = hide.begin(); it != hide.end(); ++it)
    if (*it == key) {
      hide.erase(it);
      // Needed, because erase makes the iterator invalid. Taking the key out before adding it
      // keeps it single.
      break;
    }
  if (hidden) hide.push_back(key);
}

bool is_hidden(const std::string& key) {
  for (const std::string& k : state().edit.hide)
    if (k == key) return true;
  return false;
}

}  // namespace y3d
