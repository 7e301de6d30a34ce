// Runs the real toolkit headless: a test declares a tree in a lambda, pushes
// scripted input, runs frames and reads back rectangles, states, clicks,
// focus, the draw list, and the accessibility list as a screen reader
// hears it. The recording back end stands in for the GPU unless the test
// made a real one active first.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <chrono>
#include <functional>
#include <thread>

#include "base/settings.h"
#include "frame/hooks.h"
#include "net/outbox_flush.h"
#include "render/recording_ops.h"
#include "session/receive_loop.h"
#include "world/frame_driver.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/ui_edit.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"
#include "ui_fixtures.h"

namespace y3d::harness {

struct RECT {
  float x = 0, y = 0, w = 0, h = 0;
  float cx() const { return x + w / 2; }
  float cy() const { return y + h / 2; }
};

// The toolkit's clock, moved by the test.
inline double& fake_time() {
  static double t = 100;
  return t;
}
inline double read_fake_time() { return fake_time(); }

struct UI_HARNESS {
  int width, height;
  bool own_renderer;
  // The draw list of the last frame, as it stood before it was handed on.
  std::vector<FLAT_VERTEX> vertices;
  std::vector<DRAW_BATCH> batches;

  explicit UI_HARNESS(int w = 1280, int h = 720, bool recording = true) : width(w), height(h), own_renderer(recording) {
    if (own_renderer) {
      use_renderer_tables(&recording_renderer_ops, nullptr);
      start_renderer();
    }
    draw_reset_textures();
    reset_settings();
    ui_reset_context();
    ui_set_metrics(1, 1, 0, 0, 0, 0);
    fake_time() = 100;
    ui_use_clock(read_fake_time);
    EXPECT_TRUE(fixture::load(fixture::small_pack()));
  }
  ~UI_HARNESS() {
    ui_use_clock(nullptr);
    ui_reset_context();
    if (own_renderer) {
      stop_renderer();
      use_renderer_tables(nullptr, nullptr);
    }
    draw_reset_textures();
  }

  // One whole frame: begin, declare, end (layout, input, drawing), flush.
  template <typename DECLARE>
  void frame(DECLARE declare) {
    draw_begin(width, height);
    ui_begin_frame(width, height);
    declare();
    ui_end_frame();
    vertices = draw_vertices();
    batches = draw_batches();
    draw_flush();
  }
  template <typename DECLARE>
  void frames(int n, DECLARE declare) {
    for (int i = 0; i < n; i++) frame(declare);
  }

  // Every font and image the screens use, from the pack the build makes
  // (read from disk once per test program).
  static bool use_built_fonts() {
    static std::vector<uint8_t>* bytes = nullptr;
    if (!bytes) {
      bytes = new std::vector<uint8_t>;
      if (FILE* f = std::fopen(Y3D_BINARY_DIR "/ui_font.bin", "rb")) {
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
        std::fclose(f);
      }
    }
    return !bytes->empty() && load_ui_fonts(bytes->data(), bytes->size());
  }

  // The texts of the last frame's text leaves, in declaration order.
  static std::vector<const ELEMENT*> texts() {
    std::vector<const ELEMENT*> out;
    for (int i = 0; i < ui_element_count(); i++)
      if (ui_element_at(i)->kind == 1) out.push_back(ui_element_at(i));
    return out;
  }
  // Whether some vertex of the last frame has this colour (to 1/255).
  bool drew_colour(uint32_t rgb, float alpha = 1) const {
    COLOUR c = colour_hex(rgb, alpha);
    for (const FLAT_VERTEX& v : vertices)
      if (std::fabs(v.tint[0] - c.r) < 0.004f && std::fabs(v.tint[1] - c.g) < 0.004f &&
          std::fabs(v.tint[2] - c.b) < 0.004f && std::fabs(v.see_through - c.a) < 0.004f)
        return true;
    return false;
  }
  // Index of the first vertex of this colour; -1 when none.
  int first_vertex_of(uint32_t rgb) const {
    COLOUR c = colour_hex(rgb, 1);
    for (size_t i = 0; i < vertices.size(); i++) {
      const FLAT_VERTEX& v = vertices[i];
      if (std::fabs(v.tint[0] - c.r) < 0.004f && std::fabs(v.tint[1] - c.g) < 0.004f &&
          std::fabs(v.tint[2] - c.b) < 0.004f)
        return (int)i;
    }
    return -1;
  }
};

// The real session and the game's screens, frame by frame as the main
// loop runs game mode: the session tick, the screens in the frame driver's
// order, then the outbox to the line. The built fonts measure the texts.
struct GAME_HARNESS : UI_HARNESS {
  double now = 1;

  explicit GAME_HARNESS(int w = 1280, int h = 720, bool recording = true) : UI_HARNESS(w, h, recording) {
    EXPECT_TRUE(use_built_fonts());
  }

  void game_frame() {
    now += 0.016;
    fake_time() += 0.016;
    session_tick((float)now);
    frame([] { declare_game_screens(); });
    flush_outbox();
  }
  void game_frames(int n) {
    for (int i = 0; i < n; i++) game_frame();
  }
  // Frames, letting the line carry replies, until done() or about ten seconds.
  bool game_frames_until(const std::function<bool()>& done) {
    for (int i = 0; i < 3000; i++) {
      game_frame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return false;
  }
};

// ---- Reading back ----
inline RECT rect(UI_ID id) {
  float r[4] = {0, 0, 0, 0};
  RECT out;
  if (ui_rect_of(id, r)) out = RECT{r[0], r[1], r[2], r[3]};
  return out;
}
inline bool shown(UI_ID id) { return ui_rect_of(id, nullptr); }
// The last element of the last frame with this accessible name.
inline const ELEMENT* named(const char* name) {
  const ELEMENT* found = nullptr;
  for (int i = 0; i < ui_element_count(); i++)
    if (ui_element_at(i)->name == name) found = ui_element_at(i);
  return found;
}
// The last element of the last frame with this id; null when none.
inline const ELEMENT* element(UI_ID id) {
  const ELEMENT* found = nullptr;
  for (int i = 0; i < ui_element_count(); i++)
    if (ui_element_at(i)->id == id) found = ui_element_at(i);
  return found;
}
// The elements below e in declaration order (its subtree, e left out).
inline std::vector<const ELEMENT*> below(const ELEMENT* e) {
  std::vector<const ELEMENT*> out;
  if (!e) return out;
  const int top = (int)(e - ui_element_at(0));
  for (int i = top + 1; i < ui_element_count() && ui_element_at(i)->parent >= top; i++) out.push_back(ui_element_at(i));
  return out;
}
// The texts below the element with this id, in declaration order.
inline std::vector<const ELEMENT*> texts_below(UI_ID id) {
  std::vector<const ELEMENT*> out;
  for (const ELEMENT* e : below(element(id)))
    if (e->kind == 1) out.push_back(e);
  return out;
}
inline bool same_colour(const COLOUR& a, uint32_t rgb, float alpha) {
  const COLOUR b = colour_hex(rgb, alpha);
  return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f &&
         std::fabs(a.a - b.a) < 1e-4f;
}
inline RECT rect_named(const char* name) {
  const ELEMENT* e = named(name);
  return e ? RECT{e->x, e->y, e->w, e->h} : RECT{};
}

// ---- The accessibility list of the last frame ----
// Each item as a screen reader speaks it, in list order.
inline std::vector<std::string> speech() {
  std::vector<std::string> lines;
  for (int i = 0; i < ui_access_count(); i++) lines.push_back(ui_access_speech(i));
  return lines;
}
// The index of the last item with this name; -1 when none.
inline int access_index(const char* name) {
  int found = -1;
  for (int i = 0; i < ui_access_count(); i++)
    if (ui_access_item(i).name == name) found = i;
  return found;
}
// The last item with this name, or the empty item.
inline const ACCESS_ITEM& access_named(const char* name) { return ui_access_item(access_index(name)); }
// The item with this id, or the empty item.
inline const ACCESS_ITEM& access_with_id(UI_ID id) {
  for (int i = 0; i < ui_access_count(); i++)
    if (ui_access_item(i).id == id) return ui_access_item(i);
  return ui_access_item(-1);
}
// The spoken line of the item with this id; empty when none.
inline std::string speech_of(UI_ID id) {
  for (int i = 0; i < ui_access_count(); i++)
    if (ui_access_item(i).id == id) return ui_access_speech(i);
  return "";
}
inline RECT access_rect(const char* name) {
  const ACCESS_ITEM& item = access_named(name);
  return RECT{item.rect[0], item.rect[1], item.rect[2], item.rect[3]};
}
// Takes every waiting announcement.
inline std::vector<std::string> announcements() {
  std::vector<std::string> out;
  std::string text;
  while (ui_take_announcement(&text)) out.push_back(text);
  return out;
}
// Whether any item's name, description or text holds the bytes.
inline bool heard_anywhere(const std::string& bytes) {
  for (int i = 0; i < ui_access_count(); i++) {
    const ACCESS_ITEM& item = ui_access_item(i);
    for (const std::string* s : {&item.name, &item.description, &item.text})
      if (s->find(bytes) != std::string::npos) return true;
  }
  return false;
}

// ---- Scripted input ----
inline void move(float x, float y) { ui_push_pointer(false, x, y); }
inline void press(float x, float y) { ui_push_button_down(false, x, y); }
inline void release(float x, float y) { ui_push_button_up(false, x, y); }
inline void click_at(float x, float y) {
  move(x, y);
  press(x, y);
  release(x, y);
}
inline void click(UI_ID id) {
  RECT r = rect(id);
  click_at(r.cx(), r.cy());
}
// The pointer pressed and released on the middle of the item with this name.
inline void click_named(const char* name) {
  RECT r = access_rect(name);
  click_at(r.cx(), r.cy());
}
inline void key(int k) { ui_push_key(k); }
inline void type(const char* utf8) {
  // Only whole sequences are pushed; tests type valid text.
  const unsigned char* p = (const unsigned char*)utf8;
  while (*p) {
    uint32_t cp = *p;
    int more = cp < 0x80 ? 0 : cp < 0xE0 ? 1 : cp < 0xF0 ? 2 : 3;
    if (more) cp &= 0x3Fu >> more;
    p++;
    for (int i = 0; i < more; i++, p++) cp = cp << 6 | (*p & 0x3Fu);
    ui_push_char(cp);
  }
}

// ---- Small declaration helpers ----

inline STYLE box(SIZING w, SIZING h, int direction = 1) {
  STYLE s;
  s.width = w;
  s.height = h;
  s.direction = direction;
  return s;
}

// A button-like box: role 4, an id from its name, the name as accessible name.
inline UI_ID button(const char* name, float w, float h, uint32_t rgb = 0x336699) {
  STYLE s = box(size_fixed(w), size_fixed(h));
  s.role = 4;
  s.name = name;
  s.background = s.background_bottom = colour_hex(rgb, 1);
  UI_ID id = ui_id(name);
  ui_open(id, &s);
  ui_close();
  return id;
}

inline UI_ID window_open(const char* name, float w, float h) {
  STYLE s = box(size_fixed(w), size_fixed(h));
  s.role = 1;
  s.name = name;
  s.floating = 1;
  s.float_in_view = 1;
  s.anchor_x = s.anchor_y = 1;
  s.pivot_x = s.pivot_y = 1;
  UI_ID id = ui_id(name);
  ui_open(id, &s);
  return id;
}

}  // namespace y3d::harness
