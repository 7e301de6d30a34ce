// The Items page of the game menu at 1920x1080 with 200 things in nine
// categories and a thing's action menu open: declaration, ui_end_frame
// (layout, input, drawing, the accessibility list) and the draw list.
// Goal: at most 0.5 ms of CPU a frame on one core. And the same page with
// the menu of a thing whose info is 8 bytes or 5 MiB, of ASCII words or of
// words beyond it (measured again every frame): the long info costs the
// frame within a few times what the short one does, in time and vertices,
// and once the menu closes the toolkit keeps what it keeps for the short.
#include <benchmark/benchmark.h>

#include <chrono>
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

// A frame of the game menu at 1920x1080; the vertices it drew.
size_t items_page_frame() {
  using namespace y3d;
  draw_begin(1920, 1080);
  ui_begin_frame(1920, 1080);
  draw_game_menu();
  ui_end_frame();
  const size_t vertices = draw_vertex_count();
  draw_flush();
  return vertices;
}

// 200 things, a ninth of them in each category, with counts, gains, kept
// and junk marks and names that reach the later icon rules; the first
// thing's info is the one given.
std::string big_sheet(const std::string& first_info = "Something found on the way.") {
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
         (i % 9 == 0 ? ",\"slot\":\"ring\"" : "") + ",\"info\":\"" + (i ? "Something found on the way." : first_info) +
         "\"}";
  }
  return s + "]}";
}

// The game menu's Items page on a fresh toolkit with this sheet, its first
// thing's action menu open and 20 frames drawn; false, with the error
// given, when the font pack or the menu is missing. opening: the seconds
// of the first three frames, in which the page and then the menu open.
bool open_items_page(benchmark::State& state, const std::string& sheet, double* opening = nullptr) {
  using namespace y3d;
  if (!load_pack()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return false;
  }
  start_recording_interface();
  reset_settings();
  reset_sheet();
  tell("{\"t\":\"stats\",\"name\":\"Aldric\",\"level\":12,\"gold\":1234567}");
  tell(sheet);
  set_menu_open(1);
  menu_state().page = 1;
  menu_state().bag_selection = "Oak log 0";
  for (std::string sent; pop_outbox(sent);) {
  }
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; i++) {
    if (i == 3 && opening) *opening = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    items_page_frame();
  }
  if (ui_rect_of(ui_id("bag_menu"), nullptr)) return true;
  state.SkipWithError("the action menu did not open");
  return false;
}

void close_items_page() {
  y3d::set_menu_open(0);
  y3d::reset_sheet();
  stop_recording_interface();
}

void BM_ItemsPageFrame(benchmark::State& state) {
  if (!open_items_page(state, big_sheet())) return;
  float py = 0;
  for (auto _ : state) {
    // The pointer sweeps down the tiles, lighting them in turn.
    py = py > 1000 ? 100 : py + 5;
    y3d::ui_push_pointer(false, 600, py);
    items_page_frame();
  }
  close_items_page();
}
BENCHMARK(BM_ItemsPageFrame)->Unit(benchmark::kMicrosecond);

std::string info_of(size_t bytes, bool beyond_ascii) {
  const std::string words = beyond_ascii ? "Des bandes de fer rivées sur un bonnet, bosselé là où il a paré un coup. "
                                         : "Iron bands riveted over a padded cap, dented where it turned a blow. ";
  std::string info;
  while (info.size() + words.size() <= bytes) info += words;
  info.append(words, 0, bytes - info.size());
  while (!info.empty() && ((unsigned char)info.back() & 0xC0) == 0x80) info.pop_back();
  return info;
}

void BM_ItemInfoFrame(benchmark::State& state) {
  using namespace y3d;
  double opening = 0;
  if (!open_items_page(state, big_sheet(info_of((size_t)state.range(0), state.range(1) != 0)), &opening)) return;
  size_t vertices = 0;
  for (auto _ : state) vertices = items_page_frame();
  uint64_t laid_out = 0;
  for (int i = 0; i < ui_element_count(); i++)
    for (const TEXT_LINE& line : ui_element_at(i)->lines) laid_out += line.length;
  state.counters["opening_s"] = opening;
  state.counters["vertices"] = (double)vertices;
  state.counters["laid_out"] = (double)laid_out;
  state.counters["held_open"] = (double)ui_held_bytes();
  menu_state().bag_selection.clear();
  for (int i = 0; i < 5; i++) items_page_frame();
  state.counters["held_closed"] = (double)ui_held_bytes();
  close_items_page();
}
BENCHMARK(BM_ItemInfoFrame)
    ->Args({8, 0})
    ->Args({5 << 20, 0})
    ->Args({8, 1})
    ->Args({5 << 20, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
