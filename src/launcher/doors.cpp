/*
 * Holds the one DOORS state that the door screens draw from and write to, and stands between them
 * and the world. Messages come in through on_door_message, which sorts them by their "t" and
 * answers whether the doors took them, and through on_rebirth_offer, which opens its door. The
 * open functions reset what a door must start with. What the doors want done leaves through a
 * first-in, first-out queue of requests. Colours, hair styles and the starting look fall back to
 * built-in tables when the world gives none.
 */
#include "launcher/doors.h"

#include "session/world_store.h"
#include "ui/ui_edit.h"
#include "ui/ui_input.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace y3d {
namespace {

// The lengths 10, 10 and 9 are passed by hand wherever these tables are read, so a table that
// grows or shrinks needs its count changed in both read_creator_info and set_default_looks.
const char* const skin_table[10] = {"#f2d3b8", "#e6bd98", "#d29c72", "#b57a52", "#8d5a3a",
                                    "#5e3b26", "#c9d8b0", "#a7b8c9", "#9a8cb8", "#b24a3c"};
const char* const hair_table[10] = {"#1a1410", "#3a2a1c", "#6b4a2a", "#a8742f", "#d8b45a",
                                    "#b8b0a0", "#e8e4dc", "#8c2f2a", "#3f6fa8", "#4f9a5f"};
const char* const eye_table[9] = {"#3b2a1c", "#6b4a2a", "#2f6fa8", "#3f8f5a", "#8a8f94",
                                  "#b8902f", "#7a3fa8", "#c94a3a", "#f0e8c0"};
const char* const hair_style_ids[8] = {"bald", "short", "crop", "long", "braid", "ponytail", "mohawk", "curls"};

const char* const reset_info_start =
    "Enter your name. If your character has an email address, we will send a code to it.";

// A secret leaves no copy behind in the freed buffer.
void wipe(std::string& secret) {
  for (char& c : secret) c = 0;
  secret.clear();
}

bool is_text(const json::VALUE& v) { return v.kind == 3; }
bool is_number(const json::VALUE& v) { return v.kind == 2; }

// The member's whole string (NUL bytes included), or the fallback.
std::string text_or(const json::VALUE& object, const char* name, const std::string& fallback) {
  const json::VALUE& v = object.get(name);
  return is_text(v) ? std::string(v.text_value) : fallback;
}

std::string text_of(const json::VALUE& object, const char* name) {
  static const std::string empty;
  return text_or(object, name, empty);
}

// A world number as f32, or false when it has none that an f32 can hold.
bool finite_f32(const json::VALUE& v, float& out) {
  // The range is checked before the cast, as a double too large for a float has no defined
  // conversion: 1e39 is refused, FLT_MAX being about 3.4e38. On false, out is untouched, and
  // on_rebirth_offer counts on that.
  if (!is_number(v) || !std::isfinite(v.number_value) || std::fabs(v.number_value) > FLT_MAX) return false;
  out = (float)v.number_value;
  return true;
}

int32_t whole(const json::VALUE& object, const char* name) {
  const json::VALUE& v = object.get(name);
  return is_number(v) ? trunc32(v.number_value) : 0;
}

std::string default_style_name(const std::string& id) {
  std::string name = id;
  if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = (char)(name[0] - 'a' + 'A');
  return name;
}

// Nothing here refuses a people: text the message lacks becomes empty and a missing number 0.
// has_attrs tells the creator whether to draw the attributes panel.
PEOPLE_ENTRY read_people(const json::VALUE& p) {
  PEOPLE_ENTRY e;
  e.id = text_of(p, "id");
  e.name = text_of(p, "name");
  e.tagline = text_of(p, "tagline");
  const json::VALUE& attrs = p.get("attrs");
  e.has_attrs = attrs.kind == 5;
  e.strength = whole(attrs, "str");
  e.dexterity = whole(attrs, "dex");
  e.vitality = whole(attrs, "vit");
  e.intellect = whole(attrs, "int");
  e.spirit = whole(attrs, "spi");
  const json::VALUE& abilities = p.get("abilities");
  if (abilities.kind == 4) {
    e.abilities.reserve(abilities.items.size());
    for (const json::VALUE& a : abilities.items)
      e.abilities.push_back({text_of(a, "name"), text_of(a, "kind"), text_of(a, "text")});
  }
  // All four sizes, or none: a range needs both ends.
  const json::VALUE& size = p.get("size");
  const json::VALUE& cm = size.get("cm");
  const json::VALUE& kg = size.get("kg");
  // Read here first, so that one bad value leaves all four fields of the entry as they were: cm
  // [150, 200] with kg [50, "x"] sets none. The list sizes are tested before the items are
  // reached.
  float v[4];
  if (cm.kind == 4 && kg.kind == 4 && cm.items.size() == 2 && kg.items.size() == 2 &&
      finite_f32(cm.items[0], v[0]) && finite_f32(cm.items[1], v[1]) && finite_f32(kg.items[0], v[2]) &&
      finite_f32(kg.items[1], v[3])) {
    e.height_min = v[0], e.height_max = v[1], e.weight_min = v[2], e.weight_max = v[3];
  }
  return e;
}

void read_creator_info(DOORS& d, const json::VALUE& message) {
  d.peoples.clear();
  const json::VALUE& peoples = message.get("peoples");
  if (peoples.kind == 4) {
    d.peoples.reserve(peoples.items.size());
    for (const json::VALUE& p : peoples.items) d.peoples.push_back(read_people(p));
  }
  // The creator's choice must keep pointing into the list it was made from.
  if (d.creator_people >= 0 && (size_t)d.creator_people >= d.peoples.size()) d.creator_people = -1;

  const json::VALUE& looks = message.get("looks");
  d.skin_colours = read_colour_list(looks.get("skin"), skin_table, 10);
  d.hair_colours = read_colour_list(looks.get("hair"), hair_table, 10);
  d.eye_colours = read_colour_list(looks.get("eyes"), eye_table, 9);
  d.hair_styles.clear();
  const json::VALUE& styles = looks.get("hair_styles");
  if (styles.kind == 4) {
    for (const json::VALUE& s : styles.items) {
      std::string id = text_of(s, "id");
      const json::VALUE& name = s.get("name");
      d.hair_styles.push_back({id, is_text(name) ? name.text_value : default_style_name(id)});
    }
  }
  if (d.hair_styles.empty()) set_default_looks();

  const json::VALUE& terms = message.get("terms");
  static const std::string default_title = "Before you enter";
  d.terms.version = whole(terms, "version");
  d.terms.title = text_or(terms, "title", default_title);
  d.terms.lines.clear();
  const json::VALUE& lines = terms.get("text");
  if (lines.kind == 4) {
    d.terms.lines.reserve(lines.items.size());
    // A line that is not text becomes an empty one, so the lines after it keep their places.
    for (const json::VALUE& line : lines.items) d.terms.lines.push_back(is_text(line) ? std::string(line.text_value) : std::string());
  }
  d.creator_info_received = true;
}

void read_reset(DOORS& d, const json::VALUE& message) {
  if (!message.get("ok").truthy()) {
    static const std::string fallback = "That did not work.";
    d.reset_error = text_or(message, "error", fallback);
    return;
  }
  if (message.get("sent").truthy()) {
    d.reset_info =
        "If that character has an email address, a code is on its way (look in spam too). Enter it with your new "
        "password.";
    // Shows the code and password fields, and makes the form's next message reset_do instead of
    // reset_ask.
    d.reset_code_sent = true;
    d.reset_error.clear();
  }
  // The door state is not changed here; ending the session is left to whoever takes the request,
  // which carries the player's message and the name.
  if (message.get("done").truthy())
    push_door_request({DOOR_END_SESSION, "Your password is changed. Log in with your new one.", d.reset_name, 0});
}

// A refused entry while the creator or rebirth door waits for it is that
// door's to show; every other auth reply is the session's.
bool read_refusal(DOORS& d, const json::VALUE& message) {
  // A reply that asks for the terms is no refusal, even without ok, and goes on to the session.
  if (message.get("ok").truthy() || message.get("need_terms").truthy()) return false;
  if (d.door_state != DOOR_CREATOR && d.door_state != DOOR_REBIRTH) return false;
  static const std::string fallback = "Could not enter.";
  (d.door_state == DOOR_CREATOR ? d.creator_error : d.rebirth_error) = text_or(message, "error", fallback);
  return true;
}

// A member that is missing or not text leaves into with the default it came in with.
void read_text_over(const json::VALUE& appearance, const char* name, std::string& into) {
  const json::VALUE& v = appearance.get(name);
  if (is_text(v)) into = v.text_value;
}

}  // namespace

DOORS& doors() {
  // Never destroyed: the frame may still read it while the program ends.
  static DOORS* d = new DOORS();
  return *d;
}

// True means the message is used up, even where nothing was done with it, as for a reset reply
// with no door open.
bool on_door_message(const json::VALUE& message) {
  DOORS& d = doors();
  const json::VALUE& t = message.get("t");
  if (!is_text(t)) return false;
  const std::string& type = t.text_value;
  if (type == "creator_info") {
    read_creator_info(d, message);
    return true;
  }
  if (type == "reset") {
    // Whatever door is open takes it; with none open nobody asked, and a
    // stray "done" must not end a session in play.
    if (d.door_state != DOOR_NONE) read_reset(d, message);
    return true;
  }
  if (type == "rebirth_end") {
    // The focus goes with the door, back to the window it stood over by
    // the trail, as for any window, else to nothing, not to the first
    // button of the screen beneath (its panels, drawn again, would take it
    // as windows that open): in the world the arrows walk again.
    if (d.door_state == DOOR_REBIRTH) {
      d.door_state = DOOR_NONE;
      if (!ui_focus_returns()) ui_hide_focus();
    }
    return true;
  }
  if (type == "auth") return read_refusal(d, message);
  return false;
}

void on_rebirth_offer(const json::VALUE& message) {
  DOORS& d = doors();
  d.door_state = DOOR_REBIRTH;
  d.rebirth.in_world = message.get("inworld").truthy();
  d.rebirth.cost = whole(message, "cost");
  d.rebirth.people = text_of(message, "people");
  d.rebirth_error.clear();

  // The offer is laid over a fresh default look, so members it lacks take the defaults and nothing
  // stays of an earlier look.
  LOOK l = default_look();
  const json::VALUE& a = message.get("appearance");
  read_text_over(a, "outfit", l.outfit);
  read_text_over(a, "gender", l.gender);
  const char* size_names[5] = {"height", "muscle", "arms", "hands", "feet"};
  // size_names must keep the order of l.sizes. The answer needs no test: a size that cannot be
  // read keeps its default.
  for (int i = 0; i < 5; i++) finite_f32(a.get(size_names[i]), l.sizes[i]);
  read_text_over(a, "skin", l.skin);
  read_text_over(a, "hair_style", l.hair_style);
  read_text_over(a, "hair", l.hair);
  read_text_over(a, "highlights", l.highlights);
  read_text_over(a, "highlight_style", l.highlight_style);
  read_text_over(a, "eyes", l.eyes);
  read_text_over(a, "face", l.face);
  read_text_over(a, "facial_hair", l.facial_hair);
  read_text_over(a, "marks", l.marks);
  const json::VALUE& features = a.get("features");
  if (features.kind == 4) {
    for (const json::VALUE& f : features.items) {
      // Counts what was kept, not what was read: from 7, "a", "b", "c", "d", "e" the number is
      // skipped, "a" to "d" stay and "e" is dropped.
      if (l.features.size() == 4) break;
      if (is_text(f)) l.features.push_back(f.text_value);
    }
  }
  look() = std::move(l);
  look_facing() = 0;
  ui_stop_editing();
}

void open_reset_door(const char* name) {
  DOORS& d = doors();
  d.door_state = DOOR_RESET;
  // name may be null, which starts the field empty. The lines below clear an earlier attempt, so
  // the door asks for a name again before it asks for a code.
  d.reset_name = name ? name : "";
  d.reset_code.clear();
  wipe(d.reset_password);
  d.reset_code_sent = false;
  d.reset_info = reset_info_start;
  d.reset_error.clear();
  ui_stop_editing();
}

// The name and email typed earlier are not touched here, so they are still in the form when it
// opens again.
void open_creator_door() {
  DOORS& d = doors();
  d.door_state = DOOR_CREATOR;
  d.creator_error.clear();
  d.creator_people = -1;
  look() = default_look();
  look_facing() = 0;
  d.creator_agreed = d.terms_accepted;
  ui_stop_editing();
}

// Opened from a login: Back asks for the session to end, and agreeing queues DOOR_LOGIN_TERMS with
// the version. An earlier acceptance is withdrawn until the player agrees again.
void open_terms_door() {
  DOORS& d = doors();
  d.terms_return_state = 0;
  d.terms_from_login = true;
  d.terms_accepted = false;
  d.terms_agreed = false;
  d.door_state = DOOR_TERMS;
  ui_stop_editing();
}

// Requests already queued stay; clear_door_requests drops them. Names and email are kept too,
// unlike the passwords.
void close_doors() {
  DOORS& d = doors();
  d.door_state = DOOR_NONE;
  wipe(d.creator_password);
  wipe(d.reset_password);
}

bool door_is_open() { return doors().door_state != DOOR_NONE; }

bool rebirth_in_world() { return doors().door_state == DOOR_REBIRTH && doors().rebirth.in_world; }

bool needs_creator_info() { return !doors().creator_info_received; }

void push_door_request(int32_t kind, const std::string& text) { push_door_request({kind, text, "", 0}); }

void push_door_request(DOOR_REQUEST request) { doors().door_requests.push_back(std::move(request)); }

// On an empty queue out is left as it was. The front is moved out before pop_front destroys it.
bool pop_door_request(DOOR_REQUEST& out) {
  std::deque<DOOR_REQUEST>& queue = doors().door_requests;
  if (queue.empty()) return false;
  out = std::move(queue.front());
  queue.pop_front();
  return true;
}

void clear_door_requests() { doors().door_requests.clear(); }

// An entry without two items is skipped: [["#fff", "White"], ["#000"]] gives one colour. The
// defaults come in only when nothing was kept, their text serving as both colour and name. count
// must not exceed the length of defaults.
std::vector<LOOK_COLOUR> read_colour_list(const json::VALUE& array, const char* const* defaults, int count) {
  std::vector<LOOK_COLOUR> list;
  if (array.kind == 4) {
    for (const json::VALUE& pair : array.items) {
      if (pair.kind != 4 || pair.items.size() < 2) continue;
      const json::VALUE& colour = pair.items[0];
      const json::VALUE& name = pair.items[1];
      list.push_back({is_text(colour) ? std::string(colour.text_value) : std::string(),
                      is_text(name) ? std::string(name.text_value) : std::string()});
    }
  }
  if (list.empty())
    for (int i = 0; i < count; i++) list.push_back({defaults[i], defaults[i]});
  return list;
}

void set_default_looks() {
  DOORS& d = doors();
  d.skin_colours = read_colour_list(json::null_value(), skin_table, 10);
  d.hair_colours = read_colour_list(json::null_value(), hair_table, 10);
  d.eye_colours = read_colour_list(json::null_value(), eye_table, 9);
  d.hair_styles.clear();
  for (const char* id : hair_style_ids) d.hair_styles.push_back({id, default_style_name(id)});
}

LOOK default_look() {
  DOORS& d = doors();
  // Empty skin colours are taken to mean that no lists are set up yet, so this works before the
  // world has replied.
  if (d.skin_colours.empty()) set_default_looks();
  LOOK l;
  // The second entry of each list is picked: from the built-in tables "#e6bd98", "#3a2a1c" and
  // "#6b4a2a". A list of one leaves the member as LOOK made it.
  if (d.skin_colours.size() >= 2) l.skin = d.skin_colours[1].colour;
  if (d.hair_colours.size() >= 2) l.hair = d.hair_colours[1].colour;
  if (d.eye_colours.size() >= 2) l.eyes = d.eye_colours[1].colour;
  return l;
}

}  // namespace y3d
