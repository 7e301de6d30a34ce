#include "session/creatures.h"

#include <string>

#include "session/session.h"
#include "session/world_store.h"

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

}  // namespace

void on_mobs(const json::VALUE& message) {
  SESSION& s = session();
  s.mobs.clear();
  s.mobs_z = trunc32(message.number("z", 0));
  const json::VALUE& list = message.get("list");
  if (list.kind != 4) return;
  for (const json::VALUE& e : list.items) {
    if (e.get("x").kind != 2 || e.get("y").kind != 2) continue;
    MOB m;
    m.id = text_member(e, "id");
    m.x = trunc32(e.number("x", 0));
    m.y = trunc32(e.number("y", 0));
    m.u = trunc32(e.number("u", 0));
    m.z = trunc32(e.number("z", 0));
    m.ways = e.get("ways").truthy();
    m.nopic = e.get("nopic").truthy();
    m.ms = to_float(e.number("ms", 0) / 1000);
    m.name = text_member(e, "name");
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

void add_plate_label(const PLATE_LABEL& label) { session().plates.push_back(label); }

}  // namespace y3d
