// Weather puffs from their states, cloud shapes, and the weather of a level
// drawn over a canvas with a clock the test moves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <set>
#include <string>

#include "canvas.h"
#include "description.h"
#include "livemap/map_weather.h"
#include "livemap/weather_puffs.h"

using namespace y3d;
using canvas::TRIANGLE;
using canvas::triangles;

namespace {

MAP_ZONE zone_of(const std::string& id, int32_t w, int32_t h) {
  MAP_ZONE z;
  z.id = id;
  z.w = w, z.h = h;
  return z;
}

TEST(WeatherPuffs, CountsFollowTheDensityAndDriftWraps) {
  const MAP_ZONE meadow = zone_of("meadow", 1400, 1400);
  WEATHER_STATE s;
  s.density = 2.4;
  std::vector<WEATHER_PUFF> p = make_weather_puffs(meadow, s, PUFF_CLOUD);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_LE(p[2].alpha, 0.4 + 1e-9);
  s.density = 30;
  p = make_weather_puffs(meadow, s, PUFF_CLOUD);
  EXPECT_EQ(p.size(), 18u);
  const double span = 1400;
  for (const WEATHER_PUFF& q : p) {
    EXPECT_GE(q.x, -0.12);
    EXPECT_LE(q.x, 1.12);
    // The fade at the drift box's ends.
    const double edge = std::min({q.x + 0.12, 1.12 - q.x, q.y + 0.12, 1.12 - q.y});
    EXPECT_LE(q.alpha, std::min(edge / 0.12, 1.0) + 1e-9);
    EXPECT_GE(q.height, 0.06);
    EXPECT_LE(q.height, 0.11);
    EXPECT_GE(q.size, 0.13 * span);
    EXPECT_LE(q.size, 0.24 * span);
    EXPECT_EQ(q.layer, PUFF_CLOUD);
  }
  s.density = 0;
  EXPECT_TRUE(make_weather_puffs(meadow, s, PUFF_CLOUD).empty());

  // Drift wraps by 1 either way; the puffs depend on nothing else.
  s.density = 6;
  s.drift_x = 0.5, s.drift_y = 0.75;
  std::vector<WEATHER_PUFF> a = make_weather_puffs(meadow, s, PUFF_CLOUD);
  s.drift_x = 1.5, s.drift_y = -0.25;
  std::vector<WEATHER_PUFF> b = make_weather_puffs(meadow, s, PUFF_CLOUD);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++) {
    EXPECT_NEAR(a[i].x, b[i].x, 1e-9);
    EXPECT_NEAR(a[i].y, b[i].y, 1e-9);
    EXPECT_EQ(a[i].seed, b[i].seed);
  }
  // Another id moves every puff; the fog has seeds of its own, floats low,
  // drifts slower and is larger.
  std::vector<WEATHER_PUFF> other = make_weather_puffs(zone_of("marsh", 1400, 1400), s, PUFF_CLOUD);
  for (size_t i = 0; i < std::min(a.size(), other.size()); i++) EXPECT_NE(a[i].seed, other[i].seed);
  s.fog = 4;
  std::vector<WEATHER_PUFF> fog = make_weather_puffs(meadow, s, PUFF_FOG);
  ASSERT_EQ(fog.size(), 4u);
  const uint32_t h = weather_seed("meadow");
  for (size_t i = 0; i < fog.size(); i++) {
    EXPECT_EQ(fog[i].seed, ((uint32_t)(i + 1) * 0x9E3779B1u) ^ (h + 977u));
    EXPECT_EQ(fog[i].height, 0.008);
    EXPECT_GE(fog[i].size, 0.13 * span * 1.8);
    EXPECT_EQ(fog[i].layer, PUFF_FOG);
  }
  s.wind_x = 0.002;
  EXPECT_EQ(make_weather_puffs(meadow, s, PUFF_CLOUD)[0].slant, 3.0);
}

TEST(WeatherPuffs, ShapesKeepTheirSizesAndStayPerSeed) {
  std::set<int32_t> widths, heights;
  size_t trimmed = 0, three_high = 0;
  for (uint32_t i = 0; i < 1500; i++) {
    const uint32_t seed = i * 2654435761u;
    const CLOUD_SHAPE& s = cloud_shape(seed);
    EXPECT_EQ(&s, &cloud_shape(seed));
    widths.insert(s.width);
    heights.insert(s.height);
    ASSERT_GE(s.width, 10);
    ASSERT_LE(s.width, 16);
    ASSERT_GE(s.height, 6);
    ASSERT_LE(s.height, 10);
    size_t in_ellipse = 0;
    for (int32_t r = 0; r < s.height; r++)
      for (int32_t c = 0; c < s.width; c++) {
        double nx = (c + 0.5) / s.width - 0.5, ny = (r + 0.5) / s.height - 0.5;
        in_ellipse += 4 * nx * nx + 4 * ny * ny <= 1;
      }
    for (const CLOUD_CELL& c : s.cells) {
      const double nx = c.x / s.width, ny = c.y / s.height, d = 4 * nx * nx + 4 * ny * ny;
      ASSERT_LE(d, 1 + 1e-6);
      ASSERT_TRUE(c.shade == 1 || c.shade == 2 || c.shade == 3);
      if (c.shade >= 2) {
        EXPECT_LT(d, 0.45);
      }
      if (c.shade == 3) {
        EXPECT_LT(d, 0.15);
        three_high++;
      }
      // Whole cells: centres at half steps from an even size's middle.
      EXPECT_EQ(std::fmod(c.x + s.width / 2.0f, 1.0f), 0.5f);
    }
    // Every cell well inside the rim is kept.
    size_t core = 0;
    for (const CLOUD_CELL& c : s.cells) core += 4.0 * (c.x / s.width) * (c.x / s.width) + 4.0 * (c.y / s.height) * (c.y / s.height) <= 0.55;
    size_t core_cells = 0;
    for (int32_t r = 0; r < s.height; r++)
      for (int32_t c = 0; c < s.width; c++) {
        double nx = (c + 0.5) / s.width - 0.5, ny = (r + 0.5) / s.height - 0.5;
        core_cells += 4 * nx * nx + 4 * ny * ny <= 0.55;
      }
    EXPECT_EQ(core, core_cells);
    trimmed += s.cells.size() < in_ellipse;
  }
  EXPECT_EQ(widths, (std::set<int32_t>{10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(heights, (std::set<int32_t>{6, 7, 8, 9, 10}));
  EXPECT_GT(trimmed, 1000u);     // the edge noise drops rim cells
  EXPECT_GT(three_high, 100u);   // and cores rise three blocks
}

TEST(WeatherPuffs, StrengthOfEveryWord) {
  struct ROW {
    const char* kind;
    double count, light;
  } rows[] = {{"clear", 2, 1.0}, {"cloudy", 9, 0.93}, {"fog", 2, 0.96},   {"rain", 11, 0.74}, {"storm", 15, 0.3},
              {"snow", 11, 0.98}, {"blizzard", 15, 0.9}, {"Rain", 2, 1.0}, {"", 2, 1.0},      {"hail", 2, 1.0}};
  for (const ROW& r : rows) {
    double count = -1, light = -1;
    weather_strength(r.kind, count, light);
    EXPECT_EQ(count, r.count) << r.kind;
    EXPECT_EQ(light, r.light) << r.kind;
  }
}

// ---- The weather of a level ----

struct LevelWeather : canvas::Canvas {
  void SetUp() override {
    canvas::Canvas::SetUp();
    weather_states().clear();
  }
  void TearDown() override {
    weather_states().clear();
    json::VALUE empty;
    ASSERT_TRUE(json::parse("{}", 2, empty));
    read_live_reply(empty);
    read_description("{}");
    canvas::Canvas::TearDown();
  }
  // Zones of those ids and sizes side by side at level 0 (a fourth member
  // places it at that level instead), the canvas over the first.
  static void world(std::initializer_list<std::tuple<const char*, int, int, float>> zones,
                    const std::string& clouds = "[]") {
    std::string z = "[", p = "[";
    float x = 0;
    for (auto [id, w, h, level] : zones) {
      z += std::string(z.size() > 1 ? "," : "") + R"({"id":")" + id + R"(","w":)" + std::to_string(w) +
           R"(,"h":)" + std::to_string(h) + "}";
      p += std::string(p.size() > 1 ? "," : "") + R"({"id":")" + id + R"(","x":)" + std::to_string(x) +
           R"(,"y":0,"z":)" + std::to_string(level) + "}";
      x += (float)w + 100;
    }
    read_description(R"({"zones":)" + z + R"(],"world":{"places":)" + p + R"(],"clouds":)" + clouds + "}}");
    const auto& first = *zones.begin();
    const float w = (float)std::get<1>(first), h = (float)std::get<2>(first);
    canvas::set_canvas(0, 0, canvas::TARGET_W, canvas::TARGET_H, 300.0f / std::max(w, h), w / 2, h / 2);
  }
  static void weather(const std::string& members) {
    std::string text = R"({"weather":{)" + members + "}}";
    json::VALUE v;
    ASSERT_TRUE(json::parse(text.data(), text.size(), v));
    read_live_reply(v);
  }
  static const WEATHER_STATE& state(const char* id) { return weather_states().at(id); }
  // A fresh draw at t of the first zone with only that weather.
  static void redraw(const std::string& zone_weather, double t) {
    weather_states().clear();
    weather(zone_weather);
    draw_begin(canvas::TARGET_W, canvas::TARGET_H);
    draw_level_weather(0, t);
  }
};

TEST_F(LevelWeather, TargetsFollowKindStrengthAndZoneSize) {
  world({{"mid", 1400, 1400, 0}, {"small", 100, 100, 0}, {"huge", 10000, 10000, 0}, {"mist", 1400, 1400, 0},
         {"overcast", 1400, 1400, 0}, {"squall", 1400, 1400, 0}, {"odd", 1400, 1400, 0}, {"cold", 2800, 700, 0},
         {"pantheon_sky", 1400, 1400, 0}, {"high", 1400, 1400, 1}, {"calm", 1400, 1400, 0}});
  weather(R"("mid":{"k":"rain","s":1},"small":{"k":"rain","s":1},"huge":{"k":"rain","s":1},)"
          R"("mist":{"k":"fog","s":0},"overcast":{"k":"cloudy","s":0.5,"w":100},"squall":{"k":"storm","s":1,"w":100},)"
          R"("odd":{"k":"hail","s":1},"cold":{"k":"snow","s":0},"pantheon_sky":{"k":"rain"},"high":{"k":"rain"})");
  draw_level_weather(0, 50);
  struct CASE {
    const char* id;
    double density, light, precipitation, fog;
  } cases[] = {
      {"mid", 11, 0.74, 1, 0},         {"small", 11 * 0.35, 0.74, 1, 0}, {"huge", 17.6, 0.74, 1, 0},
      {"mist", 2 * 0.65, 0.96, 0, 9},  {"overcast", 9 * 0.825, 0.93, 0, 0}, {"squall", 15, 0.3, 1, 0},
      {"odd", 2, 1.0, 0, 0},           {"cold", 11 * 0.65, 0.98, 1, 0},
  };
  for (const CASE& c : cases) {
    const WEATHER_STATE& s = state(c.id);
    EXPECT_NEAR(s.density, c.density, 1e-5) << c.id;
    EXPECT_NEAR(s.light, c.light, 1e-6) << c.id;
    EXPECT_EQ(s.precipitation, c.precipitation) << c.id;
    EXPECT_NEAR(s.fog, c.fog, 1e-9) << c.id;
    EXPECT_EQ(s.last_time, 50) << c.id;
  }
  // A storm blows 2.2 times as hard as other weather of the same wind.
  const WEATHER_STATE &squall = state("squall"), &overcast = state("overcast");
  EXPECT_NEAR(std::hypot(squall.wind_x, squall.wind_y), 2.2 * (0.1 + 0.00035), 1e-6);
  EXPECT_NEAR(std::hypot(overcast.wind_x, overcast.wind_y), 0.1 + 0.00035, 1e-6);
  // No state for pantheon zones (lifted to 1.5), other levels or zones
  // without an entry.
  draw_level_weather(1.5f, 50);
  EXPECT_EQ(weather_states().count("pantheon_sky"), 0u);
  EXPECT_EQ(weather_states().count("high"), 0u);
  EXPECT_EQ(weather_states().count("calm"), 0u);
  draw_level_weather(1, 50);
  EXPECT_EQ(weather_states().count("high"), 1u);
}

// Sizes, strengths, winds and clocks the world (or a long run) makes huge.
TEST_F(LevelWeather, HostileNumbersStayInBounds) {
  world({{"flat", 0, 0, 0}, {"vast", 2000000000, 2000000000, 0}, {"here", 1400, 1400, 0}},
        R"([{"zone":"here","x":1e300,"y":-1e300,"size":1e300},{"zone":"flat","x":5,"y":5,"size":-4}])");
  weather(R"("flat":{"k":"storm","s":1e300,"w":1e300},"vast":{"k":"blizzard","s":-1e300,"w":-1e300},)"
          R"("here":{"k":"storm","s":1e300,"w":1e300})");
  for (double t : {0.0, 0.5, 1e12, 1e300, -1e300}) draw_level_weather(0, t);
  EXPECT_EQ(state("here").density, 18);
  EXPECT_LT(state("vast").density, 0);  // a negative strength: no clouds at all
  EXPECT_TRUE(make_weather_puffs(world_map().zones[1], state("vast"), PUFF_CLOUD).empty());
  for (const auto& [id, s] : weather_states()) {
    EXPECT_GE(s.precipitation, 0) << id;
    EXPECT_LE(s.precipitation, 1) << id;
    EXPECT_EQ(s.last_time, -1e300) << id;
  }
}

TEST_F(LevelWeather, EasesWithTheClockAndDrawsTheSameForTheSameTime) {
  world({{"meadow", 1400, 1400, 0}});
  weather(R"("meadow":{"k":"rain","s":1,"w":200})");
  draw_level_weather(0, 100);
  const std::vector<FLAT_VERTEX> first = draw_vertices();
  ASSERT_FALSE(first.empty());
  // The same time again: nothing eased, nothing moved.
  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  draw_level_weather(0, 100);
  ASSERT_EQ(draw_vertices().size(), first.size());
  EXPECT_EQ(0, std::memcmp(draw_vertices().data(), first.data(), first.size() * sizeof(FLAT_VERTEX)));

  const WEATHER_STATE& s = state("meadow");
  const double wind_x = s.wind_x, wind_y = s.wind_y;
  weather(R"("meadow":{"k":"clear","s":1,"w":200})");
  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  draw_level_weather(0, 100.5);
  const double k = 1 - std::exp(-0.5 / 40);
  EXPECT_NEAR(s.density, 11 + (2 - 11) * k, 1e-9);
  EXPECT_NEAR(s.light, 0.74 + (1.0 - 0.74) * k, 1e-9);
  EXPECT_NEAR(s.precipitation, 1 - k, 1e-9);
  EXPECT_NEAR(s.drift_x, 0.5 * s.wind_x, 1e-12);
  EXPECT_NE(s.drift_x, 0);
  EXPECT_NEAR(std::hypot(s.wind_x, s.wind_y), std::hypot(wind_x, wind_y), 1e-6);
  // The picture moved with the clock.
  EXPECT_TRUE(draw_vertices().size() != first.size() ||
              std::memcmp(draw_vertices().data(), first.data(), first.size() * sizeof(FLAT_VERTEX)) != 0);
  // An hour away eases by one second's worth; a clock going back, not at all.
  const double before = s.density;
  draw_level_weather(0, 3700);
  EXPECT_NEAR(s.density, before + (2 - before) * (1 - std::exp(-1.0 / 40)), 1e-9);
  const double after = s.density;
  draw_level_weather(0, 3000);
  EXPECT_EQ(s.density, after);
  EXPECT_EQ(s.last_time, 3000);
  // Weather that went away leaves the state where it was.
  weather("");
  draw_level_weather(0, 3001);
  EXPECT_EQ(s.last_time, 3000);
}

// The drops of a drawn level: flakes are squares, rain streaks 6 long.
TEST_F(LevelWeather, SnowFallsAsSquaresAndRainAsStreaks) {
  world({{"meadow", 1400, 1400, 0}});
  const COLOUR flake = colour_hex(0xF4F8FF, 1), streak = colour_hex(0xB8CDF0, 1);
  redraw(R"("meadow":{"k":"snow","s":1})", 10);
  std::vector<TRIANGLE> flakes = canvas::of_rgb(flake);
  ASSERT_GE(flakes.size(), 2u * 4);
  EXPECT_TRUE(canvas::of_rgb(streak).empty());
  for (size_t i = 0; i + 1 < flakes.size(); i += 2) {
    const TRIANGLE &a = flakes[i], &b = flakes[i + 1];
    const float w = a.x[1] - a.x[0], h = b.y[2] - a.y[0];
    EXPECT_EQ(a.y[1], a.y[0]);  // axis-aligned
    EXPECT_NEAR(w, h, 1e-3);
    EXPECT_TRUE(std::fabs(w - 1) < 1e-3 || std::fabs(w - 2) < 1e-3) << w;
    EXPECT_LE(a.c[0].a, 0.85f + 1e-6);
  }

  redraw(R"("meadow":{"k":"rain","s":1})", 10);
  std::vector<TRIANGLE> streaks = canvas::of_rgb(streak);
  ASSERT_GE(streaks.size(), 2u * 4);
  EXPECT_TRUE(canvas::of_rgb(flake).empty());
  for (size_t i = 0; i + 1 < streaks.size(); i += 2) {
    // (a + n, b + n, b - n) and (a + n, b - n, a - n): b - a is the streak.
    const TRIANGLE &p = streaks[i], &q = streaks[i + 1];
    const float ay = (p.y[0] + q.y[2]) / 2, by = (p.y[1] + p.y[2]) / 2;
    EXPECT_NEAR(by - ay, 6, 1e-3);
    EXPECT_LE(p.c[0].a, 0.5f + 1e-6);
  }
  // Fog and cloudy skies do not fall.
  for (const char* sky : {R"("meadow":{"k":"fog","s":1})", R"("meadow":{"k":"cloudy","s":1})"}) {
    redraw(sky, 10);
    EXPECT_FALSE(draw_vertices().empty()) << sky;
    EXPECT_TRUE(canvas::of_rgb(streak).empty()) << sky;
    EXPECT_TRUE(canvas::of_rgb(flake).empty()) << sky;
  }
}

TEST_F(LevelWeather, LightningOnlyInStorms) {
  world({{"meadow", 1400, 1400, 0}});
  // Far out: puffs without outlines keep the many draws quick.
  canvas::set_canvas(0, 0, canvas::TARGET_W, canvas::TARGET_H, 0.05f, 700, 700);
  auto bolts = [] {
    size_t n = 0;
    for (const TRIANGLE& t : triangles()) n += canvas::same_colour(t.c[0], {1, 1, 1, 1});
    return n;
  };
  for (const char* kind : {"storm", "blizzard"}) {
    const std::string sky = std::string(R"("meadow":{"k":")") + kind + R"(","s":1})";
    size_t seen = 0;
    for (double t = 0; t < 30 && !seen; t += 0.5) {
      redraw(sky, t);
      seen = bolts();
    }
    if (std::string(kind) == "storm") {
      // Main bolt of 8 segments and a branch of 3, each a band of 2 triangles.
      EXPECT_EQ(seen % 22, 0u) << seen;
      EXPECT_GT(seen, 0u);
    } else {
      EXPECT_EQ(seen, 0u);
    }
  }
}

TEST_F(LevelWeather, WorldCloudsOverTheLastPlacementOfTheirZone) {
  world({{"meadow", 1400, 1400, 0}, {"peak", 1400, 1400, 2}},
        R"([{"zone":"meadow","x":700,"y":700,"size":400,"kind":"acid"},)"
        R"({"zone":"peak","x":700,"y":700,"size":400},{"zone":"nowhere","x":1,"y":1,"size":400}])");
  draw_level_weather(0, 5);
  EXPECT_FALSE(canvas::of_rgb(colour_hex(0xC6E07A, 1), 0.003f).empty());  // the acid cloud's top
  EXPECT_FALSE(canvas::of_rgb(colour_hex(0xE6FA96, 1)).empty());          // its acid rain column
  EXPECT_TRUE(weather_states().empty());  // clouds keep no state
  // The peak's cloud is drawn only with its own level.
  const size_t at_ground = draw_vertices().size();
  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  draw_level_weather(1, 5);
  EXPECT_TRUE(draw_vertices().empty());
  EXPECT_GT(at_ground, 0u);
}

}  // namespace
