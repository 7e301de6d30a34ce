// The live map's reader alone under ThreadSanitizer, kept apart from the
// suite's AddressSanitizer build: the main thread hands it replies of every
// kind and records to free, and takes what it read, as the fetch cycle does,
// while reading a description of its own meanwhile. Exits 1 on a reading
// gone wrong; the sanitizer itself fails the run on a data race.
#include <cstdio>
#include <memory>
#include <string>

#include "livemap/reply_reader.h"

namespace {

using namespace y3d;

const char* const MAP = R"({"zones":[{"id":"meadow","rows":[["gg","go"]],"hts":["01","23"]},{"id":"cave"}],
  "world":{"places":[{"id":"meadow","x":1,"y":2},{"id":"cave","x":3,"y":4}]}})";
const char* const LIVE = R"({"players":[{"name":"Wren","level":7}],"creatures":[{"name":"Wolf","x":15},{"name":"Rat"},
  {"name":"Titan","world":true}],"sky":{"moons":[{"colour":"#c0d0ff"}]},"weather":{"meadow":{"k":"rain"}}})";
const char* const BESTIARY = R"([{"id":"wolf","level":4,"loot":[{"name":"Pelt","chance":0.5}]},{"level":1}])";
const char* const AREA = R"({"rows":["gggg","goog","gg g"],"hx":[4,4,5,6,4,1,1,6,5,5,0,7],"x":64,"y":-64})";

std::unique_ptr<REPLY_READING> reading(int32_t kind, int32_t ticket, const char* text) {
  auto r = std::make_unique<REPLY_READING>();
  r->kind = kind;
  r->ticket = ticket;
  r->body.assign(text, text + std::char_traits<char>::length(text));
  r->zone_id = "meadow";
  r->zone_name = "Amber Meadow";
  r->x = 64, r->y = -64;
  return r;
}

// What each kind should read to.
bool read_right(const REPLY_READING& r) {
  switch (r.kind) {
    case READ_MAP:
      return r.ok && r.map.zones.size() == 2 && r.map.placements.size() == 2 && r.map.zones[0].heights.size() == 4;
    case READ_LIVE:
      return r.ok && r.live.creatures.size() == 3 && r.live.creatures[0].x == 15 && r.live.players[0].level == "7" &&
             r.live.sky.moons[0].colour == 0xC0D0FF && r.live.weather.at("meadow").kind == "rain";
    case READ_BESTIARY:
      return r.ok && r.bestiary.size() == 1 && r.bestiary.at("wolf").loot_chances[0] == "0.5";
    case READ_AREA:
      return r.ok && r.piece.id == "meadow@64,-64" && r.piece.w == 4 && r.piece.h == 3 && r.piece.heights[11] == 7;
  }
  return false;
}

}  // namespace

int main() {
  const char* const texts[] = {nullptr, MAP, LIVE, BESTIARY, AREA};
  int posted = 0, taken = 0, wrong = 0;
  std::unique_ptr<REPLY_READING> done;
  for (int round = 0; round < 300; round++) {
    for (int32_t kind = READ_MAP; kind <= READ_AREA; kind++) post_reading(reading(kind, ++posted, texts[kind]));
    // A body that is no reply, and a record holding a description, only to
    // be freed there.
    post_reading(reading(READ_LIVE, ++posted, "{\"players\": [ not JSON"));
    auto old = reading(READ_NOTHING, 0, "");
    json::VALUE v;
    if (json::parse(MAP, std::char_traits<char>::length(MAP), v)) read_world_map(v);
    std::swap(old->map, world_map());
    post_reading(std::move(old));
    while (take_reading(done)) {
      taken++;
      bool bad_body = done->ticket % 5 == 0;
      if (bad_body ? done->ok : !read_right(*done)) wrong++;
      done.reset();
    }
  }
  while (taken < posted) {
    if (!take_reading(done)) continue;
    taken++;
    if (done->ticket % 5 == 0 ? done->ok : !read_right(*done)) wrong++;
    done.reset();
  }
  if (wrong) {
    std::fprintf(stderr, "yorvane3d: %d of %d readings went wrong\n", wrong, posted);
    return 1;
  }
  std::printf("%d readings, all fine\n", posted);
  return 0;
}
