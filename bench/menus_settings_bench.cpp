// Two frames at 1920x1080 through declaration, ui_end_frame (layout, input,
// drawing, the accessibility list) and the draw list: the settings window
// on its Keys tab with all 42 actions, a row waiting for its key; and the
// on-screen keyboard over an edited field with two suggestion rows.
// Goals: at most 0.3 ms and 0.1 ms of CPU a frame on one core.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/bindings.h"
#include "base/settings.h"
#include "menus/key_capture.h"
#include "menus/menu_windows.h"
#include "menus/screen_keyboard.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "ui/draw_list.h"
#include "ui/ui_access.h"
#include "ui/ui_edit.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"
#include "ui/widgets.h"
#include "font_pack.h"
#include "recording_interface.h"

namespace {

using namespace y3d;

bool start_ui(benchmark::State& state) {
  if (!load_pack()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return false;
  }
  start_recording_interface();
  reset_settings();
  return true;
}

void stop_ui() {
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
}

template <typename DECLARE>
void run_frame(DECLARE declare) {
  draw_begin(1920, 1080);
  ui_begin_frame(1920, 1080);
  declare();
  ui_end_frame();
  draw_flush();
}

void BM_SettingsKeysTabFrame(benchmark::State& state) {
  if (!start_ui(state)) return;
  reset_keys();
  open_settings(4);
  for (int i = 0; i < 3; i++) run_frame([] { draw_settings_window(); });
  ui_activate_id(ui_id_indexed("settings_key", 5));
  for (int i = 0; i < 3; i++) run_frame([] { draw_settings_window(); });
  if (!capture_pending()) state.SkipWithError("the key row did not start waiting");
  float py = 0;
  for (auto _ : state) {
    // The pointer sweeps down the rows, lighting them in turn.
    py = py > 1000 ? 100 : py + 7;
    ui_push_pointer(false, 960, py);
    run_frame([] { draw_settings_window(); });
  }
  close_settings();
  stop_ui();
}
BENCHMARK(BM_SettingsKeysTabFrame)->Unit(benchmark::kMicrosecond);

void BM_ScreenKeyboardFrame(benchmark::State& state) {
  if (!start_ui(state)) return;
  const UI_ID field = ui_id("bench_field");
  std::string text = "on my way to the market";
  const std::vector<std::vector<std::string>> rows = {{"hello", "thanks", "follow me", "wait"},
                                                      {"yes", "no", "on my way", "help!"}};
  auto declare = [&] {
    text_field(field, text, "Say something", 200);
    set_screen_keyboard_rows(field, rows);
    draw_screen_keyboard();
  };
  run_frame(declare);
  ui_start_editing_selected(field);
  for (int i = 0; i < 3; i++) run_frame(declare);
  if (!ui_rect_of(ui_id("screen_keyboard"), nullptr)) state.SkipWithError("the keyboard did not show");
  int step = 0;
  for (auto _ : state) {
    // The highlight walks right along its row.
    if (++step % 4 == 0) ui_push_gamepad(8, 0, 0, 0);
    else ui_push_gamepad(0, 0, 0, 0);
    ui_set_key_passthrough(true);
    run_frame(declare);
  }
  ui_stop_editing();
  run_frame(declare);
  stop_ui();
}
BENCHMARK(BM_ScreenKeyboardFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
