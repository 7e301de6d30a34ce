/*
 * Reads the other persons in view and the player's own look and people out of the world's
 * messages, and keeps them for the rest of the program. A "folk" message or another caller gives a
 * list with a centre; the nearest entries are chosen and their offsets added to that centre.
 * Others and the player share one reader for appearance. The getters return references to the kept
 * values, so what they show changes with the next read or reset.
 */
#include "session/world_store.h"

#include "base/text_start.h"

namespace y3d {

namespace {

std::vector<PERSON> others;
std::string people_of_me;
APPEARANCE look_of_me;

int32_t offset(int32_t centre, const json::VALUE& v, const char* name) {
  return add32(centre, trunc32(v.number(name, 0)));
}

}  // namespace

void reset_people() {
  others.clear();
  people_of_me.clear();
  look_of_me = APPEARANCE();
}

APPEARANCE read_appearance(const json::VALUE& app, const json::VALUE& eq, const std::string& name) {
  APPEARANCE a;
  a.name = name;
  a.gender = app.text("gender", "neutral");
  a.outfit = app.text("outfit", "");
  a.hair_style = app.text("hair_style", "");
  a.hair = app.text("hair", "");
  a.highlights = app.text("highlights", "");
  a.highlight_style = app.text("highlight_style", "");
  a.skin = app.text("skin", "");
  a.eyes = app.text("eyes", "");
  // Each feature ends up between commas, so a whole name can be searched for: "scar" and "beard"
  // give ",scar,beard,". An entry that is not text adds only its comma.
  a.features = ",";
  const json::VALUE& features = app.get("features");
  if (features.kind == 4)
    for (const json::VALUE& f : features.items) {
      if (f.kind == 3) a.features += f.text_value;
      a.features += ',';
    }
  a.animal = app.get("animal").kind == 1 && app.get("animal").boolean;
  // The order here fixes the indices of ly, item and dy: index 0 is slot "b", index 7 is "o".
  static const char slots[] = "blfgchwo";
  const json::VALUE& ly = eq.get("ly");
  const json::VALUE& dy = eq.get("dy");
  for (int i = 0; i < 8; i++) {
    const char slot[2] = {slots[i], 0};
    a.ly[i] = ly.text(slot, "");
    a.item[i] = eq.text(slot, "");
    a.dy[i] = dy.text(slot, "");
  }
  a.wi = eq.text("wi", "");
  a.oi = eq.text("oi", "");
  a.hide = eq.text("hide", "");
  a.ol = eq.text("ol", "");
  return a;
}

void choose_people(const json::ITEMS& list, std::vector<uint32_t>& out) {
  choose_nearest(
      list.size(), "people in view", MOST_PEOPLE,
      [&list](size_t i) {
        const json::VALUE& v = list[i];
        const double dx = trunc32(v.number("dx", 0)), dy = trunc32(v.number("dy", 0)), dh = trunc32(v.number("dh", 0));
        // Squared distance is enough for ordering; doubles are used since the squares can exceed
        // 32 bits.
        return dx * dx + dy * dy + dh * dh;
      },
      out);
}

void read_others(const json::VALUE& array, int32_t cx, int32_t cy, int32_t cz) {
  // Cleared before the check, so a missing list leaves nobody in view.
  others.clear();
  if (array.kind != 4) return;
  std::vector<uint32_t> chosen;
  choose_people(array.items, chosen);
  others.reserve(chosen.size());
  for (uint32_t i : chosen) {
    const json::VALUE& v = array.items[i];
    PERSON p;
    p.name = world_name(v.text("name", ""));
    p.people = v.text("people", "");
    p.gender = v.get("app").text("gender", "neutral");
    p.facing = v.text("f", "south");
    p.hp = (float)v.number("hp", 0);
    p.mhp = (float)v.number("mhp", 0);
    p.x = offset(cx, v, "dx");
    p.y = offset(cy, v, "dy");
    p.z = offset(cz, v, "dh");
    p.look = read_appearance(v.get("app"), v.get("eq"), p.name);
    others.push_back(std::move(p));
  }
}

void read_me(const json::VALUE& object) {
  if (object.kind != 5) return;
  const json::VALUE& people = object.get("people");
  // The people stays as it was when the message has none, while the look is replaced whole.
  if (people.kind == 3) people_of_me = people.text_value;
  look_of_me = read_appearance(object.get("app"), object.get("eq"), world_name(object.text("name", "")));
}

void apply_folk(const json::VALUE& message) {
  const json::VALUE& at = message.get("at");
  // Without a view or a full centre the former list stays.
  if (!have_view() || at.kind != 4 || at.items.size() < 3) return;
  read_others(message.get("others"), trunc32(at.items[0].number_value), trunc32(at.items[1].number_value),
              trunc32(at.items[2].number_value));
}

const std::vector<PERSON>& other_persons() { return others; }
const std::string& own_people() { return people_of_me; }
const APPEARANCE& own_look() { return look_of_me; }

}  // namespace y3d
