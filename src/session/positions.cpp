/*
 * Turns position messages into figures that glide instead of jumping from cell to cell. Messages
 * fill two tables, creatures by id and people by name; a caller asks for one figure by its key,
 * passing the position it knows, and gets the gliding point back in the same variables. Each such
 * query first retargets the entry's glide and then reads it, so a new report takes effect at the
 * next query. Each table belongs to one zone and is emptied when a message it accepts names
 * another.
 */
#include "session/positions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "base/text_start.h"
#include "session/movement.h"
#include "session/world_store.h"

namespace y3d {

namespace {

// A straight move that begins at start and lasts duration seconds. The facing is a unit vector
// that a glide without length leaves alone, so a figure that stops keeps looking the way it
// walked.
struct GLIDE {
  float from[3] = {0, 0, 0};
  float to[3] = {0, 0, 0};
  double start = -10;
  double duration = 0.15;
  float facing_x = 1, facing_y = 0;
};

struct MOB_ENTRY {
  float reported[3] = {0, 0, 0};
  bool have_report = false;
  double seen = -10;
  GLIDE glide;
  bool started = false;
  double used = -10;
};

struct FOLK_ENTRY {
  int32_t cell[3] = {0, 0, 0};
  float fine[3] = {0, 0, 0};
  bool has_fine = false;
  double seen = -10;
  GLIDE glide;
  bool started = false;
};

struct POSITIONS {
  std::unordered_map<int, MOB_ENTRY> mobs;
  std::unordered_map<std::string, FOLK_ENTRY> folk;
  std::string mob_zone, folk_zone;
};

// Allocated once and never freed: no static destructors at exit.
POSITIONS& P() {
  static POSITIONS* p = new POSITIONS();
  return *p;
}

// Brings a zone given as text or as a number to one form for comparing: "12", 12 and 12.7 all give
// "12". Other kinds, infinities and NaN give empty text.
std::string zone_text(const json::VALUE& v) {
  if (v.kind == 3) return v.text_value;
  if (v.kind != 2 || !std::isfinite(v.number_value)) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", std::trunc(v.number_value));
  return text;
}

// Casting a double outside the int32_t range is undefined, so the clamp comes first; NaN would
// pass through the clamp and is caught before it. 3e9 gives 2147483647.
int32_t to_int(double v) {
  if (std::isnan(v)) return 0;
  return (int32_t)std::clamp(v, -2147483648.0, 2147483647.0);
}

// Callers index the first count items without further tests once this returns true. Longer lists
// pass too.
bool numbers(const json::VALUE& v, size_t count) {
  if (v.kind != 4 || v.items.size() < count) return false;
  for (size_t i = 0; i < count; i++)
    if (v.items[i].kind != 2) return false;
  return true;
}

// A duration of zero, below zero or NaN counts as arrived, which also keeps it out of the
// division. A glide started at 10 for 0.2 seconds is at 0.25 when now is 10.05.
double progress_of(const GLIDE& g, double now) {
  if (!(g.duration > 0)) return 1;
  return std::clamp((now - g.start) / g.duration, 0.0, 1.0);
}

void glide_to(GLIDE& g, const float target[3], bool force, bool allow_long, float speed, double now) {
  // Queries repeat the same target frame after frame; without this return each one would restart
  // the glide's clock.
  if (!force && g.to[0] == target[0] && g.to[1] == target[1] && g.to[2] == target[2]) return;
  float t = (float)progress_of(g, now);
  float p[3];
  // The new glide starts at the point the old one has reached by now, so a target that changes
  // midway causes no visible jump.
  for (int i = 0; i < 3; i++) p[i] = g.from[i] + (g.to[i] - g.from[i]) * t;
  // More than 3 cells off in x or y is taken as a relocation: from becomes the target and the
  // figure stands there at once. A difference in height alone does not count.
  bool jump = force || std::fabs(p[0] - target[0]) > 3 || std::fabs(p[1] - target[1]) > 3;
  for (int i = 0; i < 3; i++) {
    g.from[i] = jump ? target[i] : p[i];
    g.to[i] = target[i];
  }
  float ddx = g.to[0] - g.from[0], ddy = g.to[1] - g.from[1];
  float d = std::sqrt(ddx * ddx + ddy * ddy);
  if (d > 0.01f) g.facing_x = ddx / d, g.facing_y = ddy / d;
  // With speed 0.4 a move of 2 cells takes 0.8 seconds, with the default 0.25 it takes 0.5.
  // Without allow_long each glide lasts 0.15 seconds, however far it goes.
  double duration = (speed > 0 ? speed : 0.25) * d;
  if (!(duration > 0.15) || !allow_long) duration = 0.15;
  g.duration = duration;
  g.start = now;
}

// Writes the glide's point; true while the figure walks.
bool glide_point(const GLIDE& g, float& x, float& y, float& h, double now, float* progress) {
  double t = progress_of(g, now);
  float out[3];
  for (int i = 0; i < 3; i++) out[i] = g.from[i] + (g.to[i] - g.from[i]) * (float)t;
  x = out[0], y = out[1], h = out[2];
  if (progress) *progress = (float)t;
  // A change of height alone counts as walking only until the arrival; the extra moment below is
  // for moves in x or y.
  bool moved_xy = g.from[0] != g.to[0] || g.from[1] != g.to[1];
  if ((moved_xy || g.from[2] != g.to[2]) && t < 1) return true;
  // The walk pose lasts a moment past the arrival.
  return moved_xy && (now - g.start - g.duration) < 0.15;
}

}  // namespace

bool handle_position_message(const json::VALUE& message) {
  const json::VALUE& t = message.get("t");
  if (t.kind != 3) return false;
  const std::string& type = t.text_value;
  if (type == "rooms") {
    apply_walk_rooms(message);
    return true;
  }
  if (type == "me") {
    apply_move_reply(message);
    return true;
  }
  if (type == "mobs_at") {
    read_mob_positions(message);
    return true;
  }
  // The world store keeps the players too, so "folk" goes on.
  if (type == "folk") read_folk_positions(message);
  return false;
}

void read_mob_positions(const json::VALUE& message) {
  POSITIONS& p = P();
  double now = movement_clock();
  std::string zone = zone_text(message.get("zone"));
  if (zone != p.mob_zone) {
    p.mobs.clear();
    p.mob_zone = zone;
  }
  const json::VALUE& list = message.get("l");
  if (list.kind == 4) {
    // The reports nearest the player, as many as the creature list keeps.
    std::vector<const json::VALUE*> reports;
    for (const json::VALUE& item : list.items)
      if (numbers(item, 4)) reports.push_back(&item);
    // These are indexes into reports, not into the message's list, since malformed items were left
    // out.
    std::vector<uint32_t> chosen;
    choose_nearest_cells(
        reports.size(), "creature positions", MOST_CREATURES,
        [&](size_t i, double& x, double& y) {
          x = reports[i]->items[1].number_value / 256 - 0.5;
          y = reports[i]->items[2].number_value / 256 - 0.5;
        },
        chosen);
    for (uint32_t i : chosen) {
      const json::VALUE& item = *reports[i];
      MOB_ENTRY& e = p.mobs[to_int(item.items[0].number_value)];
      // Reports count 256ths from a cell's edge, while whole numbers here are cell centres: 2688 /
      // 256 - 0.5 is 10, the middle of cell 10. The height has no such half-cell shift.
      e.reported[0] = (float)(item.items[1].number_value / 256 - 0.5);
      e.reported[1] = (float)(item.items[2].number_value / 256 - 0.5);
      e.reported[2] = (float)(item.items[3].number_value / 256);
      e.have_report = true;
      e.seen = now;
    }
  }
  // Both ages must pass 10 seconds: an entry still queried holds a running glide, and one still
  // reported may not have been queried yet.
  for (auto it = p.mobs.begin(); it != p.mobs.end();) {
    if (now - it->second.used > 10 && now - it->second.seen > 10)
      it = p.mobs.erase(it);
    else
      ++it;
  }
}

// Builds a new table and swaps it in, so people the message leaves out vanish at once, while those
// who stay carry over their glide. A message without a usable "at" changes nothing, not even the
// zone.
void read_folk_positions(const json::VALUE& message) {
  POSITIONS& p = P();
  const json::VALUE& at = message.get("at");
  if (!numbers(at, 3)) return;
  std::string zone = zone_text(message.get("zone_id"));
  if (zone != p.folk_zone) {
    p.folk.clear();
    p.folk_zone = zone;
  }
  double now = movement_clock();
  std::unordered_map<std::string, FOLK_ENTRY> fresh;
  const json::VALUE& others = message.get("others");
  if (others.kind == 4) {
    std::vector<uint32_t> chosen;
    choose_people(others.items, chosen);
    for (uint32_t i : chosen) {
      const json::VALUE& other = others.items[i];
      // Matched with the people in view by name, kept as theirs are.
      std::string name = world_name(other.text("name", ""));
      FOLK_ENTRY e;
      // The offsets count from "at": 100 with dx -3 is cell 97. The sum is made in double and
      // clamped afterwards, so a huge offset cannot overflow an integer.
      e.cell[0] = to_int(at.items[0].number_value + other.number("dx", 0));
      e.cell[1] = to_int(at.items[1].number_value + other.number("dy", 0));
      e.cell[2] = to_int(at.items[2].number_value + other.number("dh", 0));
      const json::VALUE& fine = other.get("fine");
      if (numbers(fine, 3)) {
        for (int i = 0; i < 3; i++) e.fine[i] = (float)(fine.items[(size_t)i].number_value / 256);
        e.has_fine = true;
      }
      e.seen = now;
      auto old = p.folk.find(name);
      if (old != p.folk.end()) {
        e.glide = old->second.glide;
        e.started = old->second.started;
      }
      // If two names come out equal, the later person replaces the earlier.
      fresh[name] = e;
    }
  }
  p.folk.swap(fresh);
}

void clear_positions() {
  POSITIONS& p = P();
  p.mobs.clear();
  p.folk.clear();
  p.mob_zone.clear();
  p.folk_zone.clear();
}

bool folk_position(const std::string& name, float& x, float& y, float& h, float* progress) {
  double now = movement_clock();
  // A name without an entry gets an empty one here, which follows the caller's cell until a later
  // "folk" message drops or fills it.
  FOLK_ENTRY& e = P().folk[name];
  float target[3] = {x, y, h};
  // The fine part counts only while it is under 1.5 seconds old and belongs to the cell the caller
  // passes; otherwise it would pull the figure back to a cell it has left. Cell 10 with fine 0.75
  // gives 10.25.
  bool use_fine = e.has_fine && now - e.seen < 1.5 && e.cell[0] == std::lroundf(x) && e.cell[1] == std::lroundf(y);
  if (use_fine) {
    target[0] = (float)e.cell[0] + e.fine[0] - 0.5f;
    target[1] = (float)e.cell[1] + e.fine[1] - 0.5f;
  }
  glide_to(e.glide, target, !e.started, !use_fine, 0, now);
  e.started = true;
  return glide_point(e.glide, x, y, h, now, progress);
}

void mob_position(int id, float& x, float& y, float& h, bool* walking, float speed) {
  double now = movement_clock();
  MOB_ENTRY& e = P().mobs[id];
  float target[3] = {x, y, h};
  // A report under 1.5 seconds old wins wherever it lies. An older one is used only within 0.75 of
  // a cell of the caller's position: for x 10 a reported 10.4 still holds, 11 does not.
  bool fresh = now - e.seen < 1.5;
  if (e.have_report &&
      ((std::fabs(e.reported[0] - x) <= 0.75f && std::fabs(e.reported[1] - y) <= 0.75f) || fresh)) {
    for (int i = 0; i < 3; i++) target[i] = e.reported[i];
  }
  glide_to(e.glide, target, !e.started, !fresh, speed, now);
  e.started = true;
  e.used = now;
  bool walks = glide_point(e.glide, x, y, h, now, nullptr);
  if (walking) *walking = walks;
}

bool mob_facing(int id, float& dx, float& dy) {
  // Looks up with find, so that asking creates no entry. Until mob_position has run for the id the
  // answer is false and dx and dy stay untouched.
  auto it = P().mobs.find(id);
  if (it == P().mobs.end() || !it->second.started) return false;
  dx = it->second.glide.facing_x;
  dy = it->second.glide.facing_y;
  return true;
}

size_t mob_entry_count() { return P().mobs.size(); }
size_t folk_entry_count() { return P().folk.size(); }

}  // namespace y3d
