// The emoji tab of the chat picker, one whole UI frame at 1280x720 on one
// core: the entry row and the open picker declared, ui_end_frame (layout,
// input, drawing, the accessibility list) and the draw list. With the first
// 120 cells of "All emoji" (goal at most 0.5 ms) and with every cell of
// the table grown in (goal at most 3 ms). The pointer moves over the grid,
// lighting a cell each frame.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>

#include "base/settings.h"
#include "menus/picker.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "ui/draw_list.h"
#include "ui/emoji.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"
#include "font_pack.h"
#include "recording_interface.h"

namespace {

using namespace y3d;

void emoji_tab(benchmark::State& state, bool every_cell) {
  if (!load_pack()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  start_recording_interface();
  reset_settings();
  set_setting_text("emoji_recent", "sparkling_heart thumbs_up_sign fire skull dragon");
  std::string line = "hello there";
  const UI_ID field = ui_id("bench_line");
  float px = 900;
  auto frame = [&] {
    px = px > 1250 ? 900 : px + 3;
    ui_push_pointer(false, px, 500);
    draw_begin(1280, 720);
    ui_begin_frame(1280, 720);
    chat_picker(field, line, "Say something", 240);
    ui_end_frame();
    draw_flush();
  };
  frame();
  // The emoji button: a press and release on it opens the tab.
  float r[4];
  ui_rect_of(ui_id("chat_emoji_button"), r);
  ui_push_pointer(false, r[0] + r[2] / 2, r[1] + r[3] / 2);
  ui_push_button_down(false, r[0] + r[2] / 2, r[1] + r[3] / 2);
  ui_push_button_up(false, r[0] + r[2] / 2, r[1] + r[3] / 2);
  for (int i = 0; i < 3; i++) frame();
  if (!picker_is_open()) {
    state.SkipWithError("the emoji tab did not open");
    return;
  }
  if (every_cell) {
    // Scrolled to the end until the whole table is in.
    ui_rect_of(ui_id("chat_picker_body"), r);
    for (int i = 0; i < 40; i++) {
      ui_push_pointer(false, r[0] + r[2] / 2, r[1] + r[3] / 2);
      ui_push_wheel(-100000);
      frame();
    }
  }
  // The cells of "All emoji" declared in a frame, seen or scrolled away.
  std::unordered_set<UI_ID> all;
  for (uint32_t i = 0; i < emoji_count(); i++) all.insert(ui_id_mix(ui_id("chat_emoji_all"), i));
  int shown = 0;
  for (int i = 0; i < ui_element_count(); i++) shown += (int)all.count(ui_element_at(i)->id);
  for (auto _ : state) frame();
  state.counters["all_emoji_cells"] = shown;
  ui_push_key(UI_KEY_ESCAPE);
  frame();
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
}

void BM_EmojiTab120(benchmark::State& state) { emoji_tab(state, false); }
void BM_EmojiTabEveryCell(benchmark::State& state) { emoji_tab(state, true); }
BENCHMARK(BM_EmojiTab120)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmojiTabEveryCell)->Unit(benchmark::kMicrosecond);

}  // namespace
