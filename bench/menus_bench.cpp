// The game menu and the notices. One menu frame at 1920x1080 with a party of
// 40 and all 25 lines shown (a wizard, notices present): declaration,
// ui_end_frame (layout, input, drawing, the accessibility list) and the draw
// list; goal at most 0.5 ms. load_notices of a 256 KiB file of headings and
// paragraphs; goal at most 1 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/json.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "menus/menu_windows.h"
#include "menus/notices.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/sheet.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"
#include "font_pack.h"
#include "recording_interface.h"

namespace {

void tell(const std::string& text) {
  y3d::json::VALUE v;
  if (y3d::json::parse(text.data(), text.size(), v)) y3d::on_sheet_message(v);
}

// Headings, each over a few paragraphs of wrapped lines, to 256 KiB.
std::string notices_file() {
  std::string file;
  for (int block = 0; file.size() < 262144; block++) {
    if (block % 5 == 0) {
      file += "A library of the program number " + std::to_string(block) + "\r\n=====================\r\n\r\n";
    } else {
      for (int line = 0; line < 6; line++)
        file += "Copyright the authors and contributors; used under a licence that lets it be shared.  \r\n";
      file += "\r\n\r\n";
    }
  }
  return file;
}

void BM_MenuFrame(benchmark::State& state) {
  using namespace y3d;
  if (!load_pack()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  start_recording_interface();
  reset_settings();
  tell("{\"t\":\"stats\",\"name\":\"Aldric\",\"level\":12,\"gold\":1234567,\"wiz\":true}");
  tell("{\"t\":\"room\",\"name\":\"Mossy Clearing\"}");
  tell("{\"t\":\"clock\",\"phase\":\"night\",\"hour\":23,\"minute\":5}");
  std::string party = "{\"t\":\"party_view\",\"rows\":[";
  for (int i = 0; i < 40; i++)
    party += std::string(i ? "," : "") + "{\"name\":\"Member " + std::to_string(i) +
             "\",\"kind\":\"player\",\"role\":\"scout\",\"level\":" + std::to_string(i + 1) +
             ",\"hp\":0.75,\"mp\":0.5,\"sp\":-1,\"online\":" + (i % 7 ? "true" : "false") + "}";
  tell(party + "]}");
  const std::string notices = notices_file();
  load_notices(reinterpret_cast<const uint8_t*>(notices.data()), notices.size());
  set_menu_open(1);
  for (std::string sent; pop_outbox(sent);) {
  }
  float py = 0;
  auto frame = [&] {
    // The pointer sweeps down the lines, lighting them in turn.
    py = py > 1000 ? 100 : py + 5;
    ui_push_pointer(false, 1500, py);
    draw_begin(1920, 1080);
    ui_begin_frame(1920, 1080);
    draw_game_menu();
    ui_end_frame();
    draw_flush();
  };
  for (int i = 0; i < 20; i++) frame();
  for (auto _ : state) frame();
  set_menu_open(0);
  load_notices(nullptr, 0);
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

void BM_LoadNotices(benchmark::State& state) {
  const std::string file = notices_file();
  for (auto _ : state) {
    y3d::load_notices(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    benchmark::DoNotOptimize(y3d::notices().data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * 262144);
  y3d::load_notices(nullptr, 0);
}
BENCHMARK(BM_LoadNotices)->Unit(benchmark::kMicrosecond);

}  // namespace
