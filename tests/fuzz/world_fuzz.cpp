// A hostile world against the whole client below its window: any sequence
// of messages through the session's receive loop and its handlers, frames
// of the game as the main loop runs them, then frames of every screen the
// messages may have filled (the picture modes with their plates, the text
// view, voice, the fight screen and stage, the game menu's pages, the Near
// and settings windows, the live map), drawn on the recording back end.
//
// The input is records, each opened by the bytes F5 F5 and a letter: 't' a
// text message, 'b' a binary message, 'f' a frame runs here, 'h' what the
// world's host serves all session long for a path (the path, a line feed,
// then the body). Bytes before the first mark are a text message.
//
// Besides libFuzzer's own mutations, a third of them put a number at the
// ends of what the client keeps in place of a number the input holds: a
// value in a message long enough to matter is otherwise hard to come by.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/recording_interface.h"
#include "base/bindings.h"
#include "base/json.h"
#include "base/settings.h"
#include "frame/hooks.h"
#include "launcher/doors.h"
#include "livemap/live_data.h"
#include "livemap/live_map.h"
#include "livemap/world_map.h"
#include "menus/menu_windows.h"
#include "menus/notices.h"
#include "menus/sound_settings.h"
#include "play/picture_modes.h"
#include "scripted_net.h"
#include "session/receive_loop.h"
#include "session/session.h"
#include "session/text_log.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/ui_frame.h"
#include "world/frame_driver.h"
#include "world/land_file.h"
#include "world/scene_state.h"

namespace {

using namespace y3d;

constexpr uint8_t MARK = 0xF5;
const char WORLD[] = "ws://127.0.0.1:9/play/ws";
double clock_now = 0;

double read_clock() { return clock_now; }

// The data files the build made, kept for the run (the picture pack is read
// from its bytes on demand) and never freed: worker threads may outlive
// the last input.
struct DATA_FILES {
  std::vector<uint8_t> fonts, notices, pictures, land;
};
DATA_FILES* data_files = nullptr;

void read_data_file(const char* name, std::vector<uint8_t>& bytes) {
  std::string path = std::string(Y3D_DATA_DIR "/") + name;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
  }
  if (bytes.empty()) std::fprintf(stderr, "yorvane3d: the world fuzz target has no %s\n", path.c_str());
}

struct RECORD {
  char kind;
  const uint8_t* bytes;
  size_t length;
};

std::vector<RECORD> split_records(const uint8_t* data, size_t size) {
  std::vector<RECORD> records;
  const uint8_t* end = data + size;
  const uint8_t* p = data;
  char kind = 't';
  for (;;) {
    const uint8_t* next = p;
    while (end - next >= 3 && !(next[0] == MARK && next[1] == MARK)) next++;
    if (end - next < 3) next = end;
    records.push_back(RECORD{kind, p, (size_t)(next - p)});
    if (next == end) return records;
    kind = (char)next[2];
    p = next + 3;
  }
}

// A frame as the main loop runs it in the game.
void frame(double step) {
  clock_now += step;
  session_tick((float)clock_now);
  run_frame((float)clock_now, 0);
}

// Only the screens' frame, for windows over a world that stands still.
void window_frame() {
  clock_now += 1.0 / 60;
  draw_begin(view_width(), view_height());
  ui_begin_frame(view_width(), view_height());
  declare_game_screens();
  ui_end_frame();
  draw_flush();
}

// What an input left: the session, its windows, the live map's world and
// data, bindings and settings go back to how a fresh start has them, and
// the clock moves a minute on, so that every timer of the session has run
// out. Looks and pictures stay cached, as in a long run:
// composing them again for every input would cost most of its time.
void reset_client() {
  clock_now += 60;
  end_session("");
  set_live_map_open(false);
  world_map() = WORLD_MAP{};
  drop_live_map_data();
  json::VALUE nothing_live;
  json::parse("{}", 2, nothing_live);
  read_live_reply(nothing_live);
  clear_door_requests();
  reset_settings();
  reset_keys();
  reset_pad_buttons();
  ui_reset_context();
  clear_log();
  fuzz::reset_scripted_net();
}

// Frames until the line's queue is drained, as many as a burst needs.
void drain() {
  for (int i = 0; i < 64 && fuzz::world_messages_waiting() > 0; i++) frame(1.0 / 60);
  frame(1.0 / 60);
}

// Each screen the player can reach without the world's help, a frame or
// more each, so that everything the messages left is drawn.
void visit_screens() {
  struct VIEW {
    int picture;
    bool text, voice;
  };
  for (VIEW v : {VIEW{1, false, false}, VIEW{3, true, false}, VIEW{2, false, false}, VIEW{0, true, false},
                 VIEW{1, false, true}}) {
    set_picture_mode(v.picture);
    set_text_view(v.text);
    set_voice_full(v.voice);
    frame(0.25);
  }
  set_voice_full(false);
  set_voice_mode(false);
  set_picture_mode(1);
  for (int page = 0; page <= 5; page++) {
    set_menu_open(1);
    menu_state().page = page;
    window_frame();
  }
  set_menu_open(0);
  set_near_open(1);
  window_frame();
  set_near_open(0);
  open_settings(4);
  window_frame();
  close_settings();
  // The fetch cycle asks, takes the answers and draws over a few frames.
  set_live_map_open(true);
  for (int i = 0; i < 3; i++) frame(0.5);
  live_map_window().world_view = true;
  window_frame();
  set_live_map_open(false);
}

// Numbers in JSON: a run of number characters after ':', '[' or ','.
std::vector<std::pair<size_t, size_t>> json_numbers(const uint8_t* data, size_t size) {
  std::vector<std::pair<size_t, size_t>> numbers;
  auto number_char = [](uint8_t c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
  };
  for (size_t i = 1; i < size; i++) {
    if (!(data[i] == '-' || (data[i] >= '0' && data[i] <= '9'))) continue;
    if (data[i - 1] != ':' && data[i - 1] != '[' && data[i - 1] != ',') continue;
    size_t end = i;
    while (end < size && number_char(data[end])) end++;
    numbers.push_back({i, end - i});
    i = end;
  }
  return numbers;
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  static const char* const ends[] = {"2147483647", "-2147483648", "2147483648", "-2147483649",
                                     "4294967295", "4294967296",  "-4294967296", "32767",
                                     "-32768",     "65535",       "65536",       "9223372036854775807",
                                     "-9223372036854775808", "1e300", "-1e300", "1e-300", "-0", "-1"};
  std::minstd_rand random(seed);
  if (random() % 3 == 0) {
    std::vector<std::pair<size_t, size_t>> numbers = json_numbers(data, size);
    if (!numbers.empty()) {
      auto [at, length] = numbers[random() % numbers.size()];
      const char* value = ends[random() % (sizeof ends / sizeof *ends)];
      size_t n = std::strlen(value);
      if (size - length + n <= max_size) {
        std::memmove(data + at + n, data + at + length, size - at - length);
        std::memcpy(data + at, value, n);
        return size - length + n;
      }
    }
  }
  return LLVMFuzzerMutate(data, size, max_size);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Nothing of the player's is read or written. No audio device opens, so
  // no sound-loading thread is left running into the leak check that
  // follows an input (it has no host to load from anyway).
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  setenv("SDL_AUDIODRIVER", "none", 1);
  install_hooks();
  start_recording_interface();
  set_view_size(1280, 720);
  ui_use_clock(read_clock);
  DATA_FILES& d = *(data_files = new DATA_FILES);
  read_data_file("ui_font.bin", d.fonts);
  read_data_file("third-party-notices.txt", d.notices);
  read_data_file("pictures.ypak", d.pictures);
  read_data_file("land.bin", d.land);
  load_ui_fonts(d.fonts.data(), d.fonts.size());
  load_notices(d.notices.data(), d.notices.size());
  set_audio_ready(true);
  open_pictures(d.pictures.data(), d.pictures.size());
  reset_for_new_land();
  load_land_file(d.land.data(), d.land.size());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_world(WORLD, "Wren");
  start_connecting("wren");
  frame(1.0 / 60);

  std::vector<RECORD> records = split_records(data, size);
  for (const RECORD& r : records)
    if (r.kind == 'h') {
      const uint8_t* line = r.bytes;
      while (line < r.bytes + r.length && *line != '\n') line++;
      if (line < r.bytes + r.length)
        fuzz::add_http_answer(std::string(r.bytes, line), line + 1, (size_t)(r.bytes + r.length - line - 1));
    }
  for (const RECORD& r : records) {
    if (r.kind == 't' && r.length > 0) fuzz::queue_world_message(1, r.bytes, r.length);
    if (r.kind == 'b') fuzz::queue_world_message(0, r.bytes, r.length);
    if (r.kind == 'f') frame(0.25);
  }
  drain();
  if (session_state() == 3) visit_screens();
  // Undone before the input ends, not when the next one starts: libFuzzer
  // runs an input a second time and searches the whole heap for leaks
  // whenever it allocated more than it freed, which a session left standing
  // made true of four inputs in ten.
  reset_client();
  return 0;
}
