#include "session/creatures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/text_start.h"
#include "session/session.h"
#include "session/world_store.h"
#include "world/camera.h"

namespace y3d {
namespace {

// A double beyond float's range has no float value to cast to.
float to_float(double x) {
  if (!(x == x)) return 0;
  if (x > 3.4e38) return 3.4e38f;
  if (x < -3.4e38) return -3.4e38f;
  return (float)x;
}

std::string text_member(const json::VALUE& object, const char* name) {
  const json::VALUE& v = object.get(name);
  return v.kind == 3 ? std::string(v.text_value.view()) : std::string();
}

// Plates of one frame past this many go to the nearest: more are text over
// text, and each costs a sight line and a few hundred letters to draw.
constexpr size_t MOST_PLATES = 128;
// Whether the full list of this frame was made a heap; a list that is not
// full has been emptied since.
bool plates_heaped = false;

float eye_distance(const PLATE_LABEL& p, const float eye[3]) {
  const float dx = p.x - eye[0], dy = p.y - eye[1], dz = p.z - eye[2], d = dx * dx + dy * dy + dz * dz;
  return d == d ? d : INFINITY;
}

}  // namespace

void on_mobs(const json::VALUE& message) {
  SESSION& s = session();
  s.mobs.clear();
  s.mobs_z = trunc32(message.number("z", 0));
  const json::VALUE& list = message.get("list");
  if (list.kind != 4) return;
  std::vector<const json::VALUE*> listed;
  for (const json::VALUE& e : list.items)
    if (e.get("x").kind == 2 && e.get("y").kind == 2) listed.push_back(&e);
  std::vector<uint32_t> chosen;
  choose_nearest_cells(
      listed.size(), "creatures", MOST_CREATURES,
      [&](size_t i, double& x, double& y) {
        x = trunc32(listed[i]->number("x", 0));
        y = trunc32(listed[i]->number("y", 0));
      },
      chosen);
  s.mobs.reserve(chosen.size());
  for (uint32_t i : chosen) {
    const json::VALUE& e = *listed[i];
    MOB m;
    m.id = text_member(e, "id");
    m.x = trunc32(e.number("x", 0));
    m.y = trunc32(e.number("y", 0));
    m.u = trunc32(e.number("u", 0));
    m.z = trunc32(e.number("z", 0));
    m.ways = e.get("ways").truthy();
    m.nopic = e.get("nopic").truthy();
    m.ms = to_float(e.number("ms", 0) / 1000);
    m.name = world_name(text_member(e, "name"));
    m.level = trunc32(e.number("level", 0));
    m.hp = to_float(e.number("hp", 0));
    m.mhp = to_float(e.number("mhp", m.hp));
    m.hostile = e.get("hostile").truthy();
    m.npc = e.get("npc").truthy();
    m.boss = e.get("boss").truthy();
    double cm = e.number("cm", 0);
    m.size = cm > 0 ? to_float(cm * 1.8 / 170) : 1.8f;
    s.mobs.push_back(std::move(m));
  }
}

void add_plate_label(const PLATE_LABEL& label) {
  std::vector<PLATE_LABEL>& plates = session().plates;
  if (plates.size() < MOST_PLATES) {
    plates_heaped = false;
    plates.push_back(label);
    return;
  }
  // Full: the list becomes a heap with the farthest plate on top, which a
  // nearer one replaces.
  float eye[3];
  camera_eye(&eye[0], &eye[1], &eye[2]);
  auto nearer = [&eye](const PLATE_LABEL& a, const PLATE_LABEL& b) { return eye_distance(a, eye) < eye_distance(b, eye); };
  if (!plates_heaped) {
    std::make_heap(plates.begin(), plates.end(), nearer);
    plates_heaped = true;
  }
  if (!(eye_distance(label, eye) < eye_distance(plates.front(), eye))) return;
  std::pop_heap(plates.begin(), plates.end(), nearer);
  plates.back() = label;
  std::push_heap(plates.begin(), plates.end(), nearer);
}

}  // namespace y3d
