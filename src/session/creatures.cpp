#include "session/creatures.h"

#include "session/session.h"

namespace y3d {
namespace {

int32_t cut(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483648.0) return (int32_t)-2147483647 - 1;
  return (int32_t)x;
}

// A double beyond float's range has no float value to cast to.
float to_float(double x) {
  if (!(x == x)) return 0;
  if (x > 3.4e38) return 3.4e38f;
  if (x < -3.4e38) return -3.4e38f;
  return (float)x;
}

}  // namespace

void on_mobs(const json::VALUE& message) {
  SESSION& s = session();
  s.mobs.clear();
  s.mobs_z = cut(message.number("z", 0));
  const json::VALUE& list = message.get("list");
  if (list.kind != 4) return;
  for (const json::VALUE& e : list.items) {
    if (e.get("x").kind != 2 || e.get("y").kind != 2) continue;
    MOB m;
    const json::VALUE& id = e.get("id");
    if (id.kind == 3) m.id = id.text_value;
    m.x = cut(e.number("x", 0));
    m.y = cut(e.number("y", 0));
    m.u = cut(e.number("u", 0));
    m.z = cut(e.number("z", 0));
    m.ways = e.get("ways").truthy();
    m.nopic = e.get("nopic").truthy();
    m.ms = to_float(e.number("ms", 0) / 1000);
    const json::VALUE& name = e.get("name");
    if (name.kind == 3) m.name = name.text_value;
    m.level = cut(e.number("level", 0));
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
