// The Items page of the game menu at 1920x1080 with 200 things in nine
// categories and a thing's action menu open: declaration, ui_end_frame
// (layout, input, drawing, the accessibility list) and the draw list.
// Goal: at most 0.5 ms of CPU a frame on one core.
#include <benchmark/benchmark.h>

#include <string>

#include "base/json.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "menus/menu_windows.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/sheet.h"
#include "ui/draw_list.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"
#include "font_pack.h"
#include "recording_interface.h"

namespace {

void tell(const std::string& text) {
  y3d::json::VALUE v;
  if (y3d::json::parse(text.data(), text.size(), v)) y3d::on_sheet_message(v);
}

// 200 things, a ninth of them in each category, with counts, gains, kept
// and junk marks and names that reach the later icon rules.
std::string big_sheet() {
  static const char* const cats[9] = {"gear", "tools", "food", "potions", "materials", "quest", "books", "other", "junk"};
  static const char* const names[8] = {"Oak log", "Wolf pelt", "Rough amber", "Rusted key", "Rat tail", "Sealed letter",
                                       "Old tome", "Strange thing"};
  std::string s = "{\"t\":\"sheet\",\"inventory\":[";
  for (int i = 0; i < 200; i++) {
    const char* cat = cats[i % 9];
    s += std::string(i ? "," : "") + "{\"name\":\"" + names[i % 8] + " " + std::to_string(i) + "\",\"cat\":\"" + cat +
         "\",\"count\":" + std::to_string(1 + i % 4) + ",\"gain\":" + std::to_string(i % 5 - 2) +
         ",\"kept\":" + (i % 7 ? "false" : "true") + ",\"junk\":" + (i % 9 == 8 ? "true" : "false") +
         ",\"food\":" + (i % 9 == 2 ? "true" : "false") + ",\"use\":true" +
         (i % 9 == 0 ? ",\"slot\":\"ring\"" : "") + ",\"info\":\"Something found on the way.\"}";
  }
  return s + "]}";
}

void BM_ItemsPageFrame(benchmark::State& state) {
  using namespace y3d;
  if (!load_pack()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  start_recording_interface();
  reset_settings();
  reset_sheet();
  tell("{\"t\":\"stats\",\"name\":\"Aldric\",\"level\":12,\"gold\":1234567}");
  tell(big_sheet());
  set_menu_open(1);
  menu_state().page = 1;
  menu_state().bag_selection = "Oak log 0";
  for (std::string sent; pop_outbox(sent);) {
  }
  float py = 0;
  auto frame = [&] {
    // The pointer sweeps down the tiles, lighting them in turn.
    py = py > 1000 ? 100 : py + 5;
    ui_push_pointer(false, 600, py);
    draw_begin(1920, 1080);
    ui_begin_frame(1920, 1080);
    draw_game_menu();
    ui_end_frame();
    draw_flush();
  };
  for (int i = 0; i < 20; i++) frame();
  if (!ui_rect_of(ui_id("bag_menu"), nullptr)) state.SkipWithError("the action menu did not open");
  for (auto _ : state) frame();
  set_menu_open(0);
  reset_sheet();
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
}
BENCHMARK(BM_ItemsPageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
