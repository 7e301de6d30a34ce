// Messages that name very many things, laid out as the scripted world's
// "many" messages lay them out (tests/peers/world_many.py): n people,
// creatures or fighters scattered over the 41 by 41 cells around the view's
// centre (40, -20, 3), every cell once in a scattered order, then again.
#pragma once
#include <cstddef>
#include <string>

namespace many {

constexpr int AT_X = 40, AT_Y = -20, AT_H = 3;

inline void spot(size_t i, int& dx, int& dy) {
  const size_t cell = i * 7919 % (41 * 41);
  dx = (int)(cell % 41) - 20;
  dy = (int)(cell / 41) - 20;
}

// The "others" of a view (facing south) or of a "folk" (a fine position).
inline std::string people(size_t n, bool fine) {
  std::string out;
  for (size_t i = 0; i < n; i++) {
    int dx, dy;
    spot(i, dx, dy);
    out += (i ? ",{" : "{") + std::string("\"name\":\"Guest") + std::to_string(i) + "\",\"people\":\"human\",\"dx\":" +
           std::to_string(dx) + ",\"dy\":" + std::to_string(dy) + ",\"dh\":0," +
           (fine ? "\"fine\":[128,128,0]}" : "\"f\":\"south\"}");
  }
  return out;
}

// A full view with n people in view; area: the members of its ground.
inline std::string view(size_t n, int vseq = 1,
                        const std::string& area = "\"radius\":1,\"rows\":[\"ggg\",\"ggg\",\"ggg\"]") {
  return "{\"t\":\"mini\",\"vseq\":" + std::to_string(vseq) +
         ",\"blockview\":true,\"at\":[40,-20,3],\"zone_id\":\"meadow\",\"zone\":\"The Meadow\"," + area +
         ",\"me\":{\"name\":\"Wren\",\"people\":\"human\"},\"others\":[" + people(n, false) + "]}";
}

inline std::string folk(size_t n) {
  return "{\"t\":\"folk\",\"zone_id\":\"meadow\",\"at\":[40,-20,3],\"others\":[" + people(n, true) + "]}";
}

// Wolves, every other one hurt.
inline std::string mobs(size_t n) {
  std::string out = "{\"t\":\"mobs\",\"z\":3,\"list\":[";
  for (size_t i = 0; i < n; i++) {
    int dx, dy;
    spot(i, dx, dy);
    out += (i ? ",{" : "{") + std::string("\"id\":\"wolf\",\"u\":") + std::to_string(1000 + i) +
           ",\"x\":" + std::to_string(AT_X + dx) + ",\"y\":" + std::to_string(AT_Y + dy) + ",\"z\":0,\"name\":\"Wolf " +
           std::to_string(i) + "\",\"level\":2,\"hp\":" + std::to_string(10 + 10 * (i % 2)) +
           ",\"mhp\":20,\"hostile\":true}";
  }
  return out + "]}";
}

// Where those wolves stand, in 1/256 of a cell.
inline std::string mobs_at(size_t n) {
  std::string out = "{\"t\":\"mobs_at\",\"zone\":\"meadow\",\"l\":[";
  for (size_t i = 0; i < n; i++) {
    int dx, dy;
    spot(i, dx, dy);
    out += (i ? ",[" : "[") + std::to_string(1000 + i) + "," + std::to_string((AT_X + dx) * 256 + 128) + "," +
           std::to_string((AT_Y + dy) * 256 + 128) + ",768]";
  }
  return out + "]}";
}

// My own fighter, then n wolves on the 11 by 11 squares around it; the
// first wolf acts.
inline std::string battle(size_t n) {
  std::string out = "{\"t\":\"battle\",\"you\":{\"id\":\"p1\"},\"current\":\"wolf#0\",\"round\":1,\"fighters\":["
                    "{\"id\":\"p1\",\"name\":\"Wren\",\"side\":1,\"alive\":true,\"hp\":60,\"max_hp\":60,"
                    "\"at\":[40,-20],\"face\":\"e\"}";
  for (size_t i = 0; i < n; i++) {
    int dx, dy;
    spot(i, dx, dy);
    out += ",{\"id\":\"wolf#" + std::to_string(i) + "\",\"name\":\"Wolf " + std::to_string(i) +
           "\",\"side\":2,\"alive\":true,\"mob\":true,\"hp\":20,\"max_hp\":20,\"level\":2,\"at\":[" +
           std::to_string(AT_X + (dx % 11 + 11) % 11 - 5) + "," + std::to_string(AT_Y + (dy % 11 + 11) % 11 - 5) +
           "],\"face\":\"w\"}";
  }
  return out + "]}";
}

}  // namespace many
