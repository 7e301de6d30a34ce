// Measuring, laying out and drawing 2,000 lines of mixed text with inline
// emoji into the 2D draw list, as a screen of chat and story text does every
// frame. Goal: at most 0.2 us per glyph, and no allocation per glyph once
// the list has grown to its size.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "base/files.h"
#include "ui/draw_list.h"
#include "ui/emoji.h"
#include "ui/font_pack.h"
#include "world/picture_pack.h"
#include "count_allocations.h"
#include "font_pack.h"

namespace {

bool every_cell(int x, int y, int w, int h, int32_t* picture, float rect[4]) {
  *picture = 3;
  rect[0] = x / 1280.0f, rect[1] = y / 928.0f, rect[2] = (x + w) / 1280.0f;
  rect[3] = (y + h) / 928.0f;
  return true;
}

struct TEXT_SET {
  std::vector<std::string> lines;
  long characters = 0;
};

// Deterministic lines: words, numbers, accented letters, punctuation and
// an emoji in about one word of eight.
TEXT_SET make_lines() {
  static const char* words[] = {"the",   "serpent", "sleeps", "under", "city,", "she",     "says.",
                                "café",  "naïve",   "–",      "Gold:", "1250",  "“quiet”", "north",
                                "HP",    "42/100",  "you",    "hit",   "goblin", "for",    "17…"};
  static const char* emoji[] = {"\xF0\x9F\x98\x80", "\xE2\x9A\x94\xEF\xB8\x8F", "\xE2\x9C\xA8",
                                "\xF0\x9F\x94\xA5", "\xE2\x8C\x9B"};
  TEXT_SET set;
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 2000; i++) {
    std::string line;
    int count = 6 + (int)(next() >> 28);
    for (int w = 0; w < count; w++) {
      if (w) line += ' ';
      if ((next() >> 29) == 0)
        line += emoji[(next() >> 16) % 5];
      else
        line += words[(next() >> 16) % (sizeof words / sizeof words[0])];
    }
    set.lines.push_back(line);
  }
  // Characters as the drawer reads them: every code point, an emoji as one.
  for (const std::string& line : set.lines)
    for (size_t i = 0; i < line.size();) {
      uint64_t taken = 0;
      if (y3d::emoji_match(line.data() + i, line.size() - i, &taken) >= 0) {
        i += taken;
      } else {
        unsigned char b = (unsigned char)line[i];
        i += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      }
      set.characters++;
    }
  return set;
}

void BM_text_lines(benchmark::State& state) {
  if (!load_pack()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  y3d::use_emoji_sheet_lookup(every_cell);
  const TEXT_SET set = make_lines();
  const int body = y3d::font_index("body");
  const y3d::COLOUR ink = y3d::colour_hex(0xE9E5D8, 1);
  auto frame = [&] {
    y3d::draw_begin(1920, 1080);
    float widest = 0;
    for (size_t i = 0; i < set.lines.size(); i++) {
      const std::string& line = set.lines[i];
      float size = i % 3 == 0 ? 18 : 15;
      float w = y3d::measure_text_n(body, line.data(), line.size(), size, 0);
      widest = w > widest ? w : widest;
      float x = 1900 - w, y = (float)(i % 50) * 21;  // right-aligned, like chat
      y3d::draw_text_n(body, line.data(), line.size(), size, x, y, ink, 0);
    }
    benchmark::DoNotOptimize(widest);
  };
  frame();  // the list grows to its size once
  long before = allocations.load();
  long frames = 0;
  for (auto _ : state) {
    frame();
    frames++;
  }
  long after = allocations.load();
  state.counters["glyphs_per_frame"] = (double)set.characters;
  state.counters["s_per_glyph"] = benchmark::Counter(
      (double)set.characters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = frames ? (double)(after - before) / (double)frames : 0;
  y3d::use_emoji_sheet_lookup(nullptr);
}
BENCHMARK(BM_text_lines)->Unit(benchmark::kMillisecond);

}  // namespace

