// The text view with 400 log lines of about 80 characters (a mix of the
// kinds a world sends, room lists of clickable words among them) and the
// chat strip over the picture, at 1920x1080: one frame of declaration,
// ui_end_frame (layout, hit list, drawing, the accessibility list) and the
// draw list. Goal: at most 2 ms and no allocation once steady. Beside it
// the same 400 lines as plain text leaves in a scrolled list, and the
// ratio (the word chunks should cost at most twice as much); and the
// whole play screen in the text view, the HUD around the pane included.
#include <benchmark/benchmark.h>

// The counting new and delete pair malloc with free; GCC cannot see that
// once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <cstdio>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/settings.h"
#include "play/chat_line.h"
#include "play/chat_tabs.h"
#include "play/picture_modes.h"
#include "play/play_screen.h"
#include "play/story_words.h"
#include "play/text_view.h"
#include "play/ways_out.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/session.h"
#include "session/sheet.h"
#include "session/text_log.h"
#include "ui/draw_list.h"
#include "ui/ui_access.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"
#include "ui/widget_look.h"
#include "count_allocations.h"
#include "font_pack.h"
#include "ratio_reporter.h"
#include "recording_interface.h"

namespace {

constexpr int W = 1920, H = 1080;

void tell(const char* text) {
  y3d::json::VALUE v;
  if (y3d::json::parse(text, std::char_traits<char>::length(text), v)) y3d::on_sheet_message(v);
}

// 400 lines of about 80 bytes, kinds in turn.
void fill_log(int lines = 400) {
  using namespace y3d;
  clear_log();
  const char* const kinds[] = {"say", "room_exits", "move", "room_people", "battle|hit|fire", "", "room_things",
                               "chat"};
  char text[128];
  for (int i = 0; i < lines; i++) {
    const char* kind = kinds[i % 8];
    if (std::string(kind) == "room_exits")
      std::snprintf(text, sizeof text, "Exits: north, east (a narrow path up the hill), south, west, down %d.", i);
    else if (std::string(kind) == "room_people")
      std::snprintf(text, sizeof text, "Here: Mira, Tobin (resting by the fire), Anwen, the old warden %d.", i);
    else if (std::string(kind) == "room_things")
      std::snprintf(text, sizeof text, "In sight: a fallen log; an old well, mossy; a cart of hay; stones %d.", i);
    else
      std::snprintf(text, sizeof text, "Line %d of the story: the wind turns over the meadow and the reeds bow low.", i);
    add_log_line(text, 0xE9E5D8, kind, nullptr);
  }
}

struct RUN {
  long allocations = 0, frames = 0;
  size_t elements = 0, access = 0;
};

template <typename DECLARE>
void frames(benchmark::State& state, DECLARE declare) {
  using namespace y3d;
  auto frame = [&] {
    draw_begin(W, H);
    ui_begin_frame(W, H);
    declare();
    ui_end_frame();
    benchmark::DoNotOptimize(draw_vertex_count());
    draw_flush();
  };
  for (int i = 0; i < 200; i++) frame();  // storage grows to its size
  const long before = allocations.load();
  long n = 0;
  for (auto _ : state) {
    frame();
    n++;
  }
  state.counters["allocs_per_frame"] = n ? (double)(allocations.load() - before) / (double)n : 0;
  state.counters["elements"] = (double)ui_element_count();
  state.counters["access_items"] = (double)ui_access_count();
}

bool start(benchmark::State& state) {
  using namespace y3d;
  if (!load_pack()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return false;
  }
  start_recording_interface();
  reset_settings();
  return true;
}

void stop() {
  using namespace y3d;
  session().state = 1;
  clear_log();
  reset_sheet();
  reset_settings();
  stop_recording_interface();
}

enum FRAME { PANE_AND_STRIP, PLAY_SCREEN, WHOLE_SCREEN };

// The last ten lines the chosen tab shows, as the play screen finds them.
std::vector<const y3d::LOG_LINE*>& strip_lines() {
  static std::vector<const y3d::LOG_LINE*> lines;
  return lines;
}

// The text pane and the chat strip as the play screen declares them over
// the picture, and nothing else of the screen.
void pane_and_strip() {
  using namespace y3d;
  SESSION& s = session();
  draw_text_split(ui_id("play_text"), false);
  for (const LOG_LINE& line : s.log) draw_story_line(line.text, line.colour, line.kind, line.sequence, line.speaker);
  std::string command;
  while (take_text_command(command)) {
  }
  set_text_column_shown(true);
  draw_ways_and_condition(ui_id("play_chat_line"), s.chat_line_text, "Type a command, or click something");
  close_text_pane();
  draw_chat_tabs(ui_id("play_chat"));
  for (const LOG_LINE* line : strip_lines()) draw_chat_strip_line(line->text, line->colour, line->sequence);
  draw_chat_channel(ui_id("play_hud_line"), s.chat_line_text, "Type a command");
  close_chat_strip();
}

// The play screen adds the HUD around the pane (status cards, compass,
// target panel, skill bar, top and bottom bars); the whole screen also the
// side column of a wide window and the text view's map, pieces with
// benchmarks of their own.
void text_view(benchmark::State& state, FRAME frame, int lines = 400) {
  using namespace y3d;
  if (!start(state)) return;
  set_picture_mode(1);
  set_text_view(true);
  set_setting_number("view_text_share", 70);
  set_setting_number("side_shown", frame == WHOLE_SCREEN ? 1 : 0);
  set_setting_number("minimap_shown", frame == WHOLE_SCREEN ? 1 : 0);
  tell("{\"t\":\"stats\",\"name\":\"Aldric\",\"level\":12,\"hp\":61,\"max_hp\":84,\"mp\":22,\"max_mp\":40,"
       "\"sp\":36,\"max_sp\":50}");
  tell("{\"t\":\"room\",\"name\":\"Mossy Clearing\",\"exits\":[\"gate\",\"south\",\"north\",\"up\"]}");
  session().state = 3;
  fill_log(lines);
  strip_lines().clear();
  for (const LOG_LINE& line : session().log)
    if (chat_line_shown(line.kind, line.text)) strip_lines().push_back(&line);
  if (strip_lines().size() > 10) strip_lines().erase(strip_lines().begin(), strip_lines().end() - 10);
  if (frame == PANE_AND_STRIP)
    frames(state, pane_and_strip);
  else
    frames(state, [] { play_screen(); });
  stop();
}

void BM_text_view_and_chat_strip(benchmark::State& state) { text_view(state, PANE_AND_STRIP); }
BENCHMARK(BM_text_view_and_chat_strip)->Unit(benchmark::kMicrosecond);

// What the lines themselves cost: the same frames with an empty story.
void BM_text_view_without_lines(benchmark::State& state) { text_view(state, PANE_AND_STRIP, 0); }
BENCHMARK(BM_text_view_without_lines)->Unit(benchmark::kMicrosecond);

void BM_play_screen_in_text_view(benchmark::State& state) { text_view(state, PLAY_SCREEN); }
BENCHMARK(BM_play_screen_in_text_view)->Unit(benchmark::kMicrosecond);

void BM_text_view_whole_screen(benchmark::State& state) { text_view(state, WHOLE_SCREEN); }
BENCHMARK(BM_text_view_whole_screen)->Unit(benchmark::kMicrosecond);

// The peer: the same 400 texts as plain wrapped leaves in a scrolled list
// of the pane's size, scrolled to its end.
void BM_plain_text_leaves(benchmark::State& state) {
  using namespace y3d;
  if (!start(state)) return;
  fill_log();
  const UI_ID list = ui_id("bench_plain");
  frames(state, [list] {
    ui_set_scroll(list, 1000000);
    STYLE s;
    s.width = size_fixed(1590);
    s.height = size_fixed(H * 0.7f);
    s.direction = 1;
    s.gap = 6;
    s.scroll = 1;
    pad(s, 20, 18, 28, 18);
    ui_open(list, &s);
    TEXT_STYLE t = text_look("body", 16, 0xE9E5D8);
    t.wrap = 1;
    t.line_gap = 4.8f;
    for (const LOG_LINE& line : session().log) ui_text(line.text.c_str(), &t);
    ui_close();
  });
  stop();
}
BENCHMARK(BM_plain_text_leaves)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto a = reporter.ns.find("BM_text_view_and_chat_strip"), b = reporter.ns.find("BM_plain_text_leaves");
  const bool peer = b != reporter.ns.end() && b->second > 0;
  if (a != reporter.ns.end() && peer)
    std::printf("text view and chat strip / plain text leaves: %.2f (goal: at most 2)\n", a->second / b->second);
  const auto e = reporter.ns.find("BM_text_view_without_lines");
  if (a != reporter.ns.end() && e != reporter.ns.end() && peer)
    std::printf("the story's 400 lines alone (the frame less the same frame with no lines) / plain text leaves: %.2f\n",
                (a->second - e->second) / b->second);
  const auto p = reporter.ns.find("BM_play_screen_in_text_view");
  if (p != reporter.ns.end() && peer)
    std::printf("the play screen in the text view, the HUD around the pane included / plain text leaves: %.2f\n",
                p->second / b->second);
  const auto w = reporter.ns.find("BM_text_view_whole_screen");
  if (w != reporter.ns.end())
    std::printf("the whole text view screen with the side column and the map: %.0f us (goal: at most 2000 us)\n",
                w->second);
  benchmark::Shutdown();
  return 0;
}
