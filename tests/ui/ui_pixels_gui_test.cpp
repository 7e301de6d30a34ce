// A declared screen drawn by the real OpenGL ES 3 back end and read back:
// laid-out boxes land on their pixels, clipping and scrolling cut them, a
// floating layer lies over the tree, and a scripted click reaches the
// button that is on screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "frame/sdl_layer.h"
#include "render/renderer.h"
#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::harness;

constexpr int W = 400, H = 300;  // the smallest window at scale 1
constexpr unsigned GL_FRAMEBUFFER_ = 0x8D40, GL_RGBA_ = 0x1908, GL_UNSIGNED_BYTE_ = 0x1401;
constexpr unsigned GL_PACK_ALIGNMENT_ = 0x0D05;

struct PIXELS {
  std::vector<uint8_t> rgba;  // rows top first
  const uint8_t* at(int x, int y) const { return &rgba[((size_t)y * W + (size_t)x) * 4]; }
  bool is(int x, int y, int r, int g, int b) const {
    const uint8_t* p = at(x, y);
    return std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12;
  }
};

struct UiPixels : ::testing::Test {
  sdl3::SDL_Window* window = nullptr;

  void SetUp() override {
    setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
    ASSERT_TRUE(sdl3::SDL_Init(sdl3::SDL_INIT_VIDEO)) << sdl3::SDL_GetError();
    sdl3::SDL_GL_ResetAttributes();
    sdl3::SDL_GL_SetAttribute(sdl3::SDL_GL_CONTEXT_PROFILE_MASK, sdl3::SDL_GL_CONTEXT_PROFILE_ES);
    sdl3::SDL_GL_SetAttribute(sdl3::SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    sdl3::SDL_GL_SetAttribute(sdl3::SDL_GL_CONTEXT_MINOR_VERSION, 0);
    sdl3::SDL_GL_SetAttribute(sdl3::SDL_GL_DEPTH_SIZE, 24);
    window = sdl3::SDL_CreateWindow("ui frame pixels", W, H, sdl3::SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << sdl3::SDL_GetError();
    sdl3::SDL_ShowWindow(window);
    use_renderer_tables(nullptr, nullptr);
    set_window(window);
    set_gles_only(true);
    ASSERT_TRUE(start_renderer());
    ASSERT_STREQ(renderer_name(), "OpenGL ES 3");
    resize_renderer(W, H);
    draw_reset_textures();
  }

  void TearDown() override {
    stop_renderer();
    set_gles_only(false);
    set_window(nullptr);
    draw_reset_textures();
    if (window) sdl3::SDL_DestroyWindow(window);
    sdl3::SDL_Quit();
  }

  // One frame over a black world, read back before it is presented.
  template <typename DECLARE>
  PIXELS frame(DECLARE declare) {
    FRAME_SCENE scene = neutral_scene();
    scene.sky[0] = scene.sky[1] = scene.sky[2] = 0;
    begin_frame(scene);
    draw_begin(W, H);
    ui_begin_frame(W, H);
    declare();
    ui_end_frame();
    draw_flush();
    PIXELS p = read_back();
    end_frame();
    return p;
  }

  PIXELS read_back() {
    using BIND = void (*)(unsigned, unsigned);
    using STORE = void (*)(unsigned, int);
    using READ = void (*)(int, int, int, int, unsigned, unsigned, void*);
    auto bind = (BIND)sdl3::SDL_GL_GetProcAddress("glBindFramebuffer");
    auto store = (STORE)sdl3::SDL_GL_GetProcAddress("glPixelStorei");
    auto read = (READ)sdl3::SDL_GL_GetProcAddress("glReadPixels");
    PIXELS p;
    if (!bind || !store || !read) return p;
    std::vector<uint8_t> up((size_t)W * H * 4);
    bind(GL_FRAMEBUFFER_, 0);
    store(GL_PACK_ALIGNMENT_, 1);
    read(0, 0, W, H, GL_RGBA_, GL_UNSIGNED_BYTE_, up.data());
    p.rgba.resize(up.size());
    for (int y = 0; y < H; y++)
      std::copy(&up[(size_t)(H - 1 - y) * W * 4], &up[(size_t)(H - y) * W * 4], &p.rgba[(size_t)y * W * 4]);
    return p;
  }
};

TEST_F(UiPixels, ALaidOutScreenClipsScrollsLayersAndTakesAClick) {
  UI_HARNESS ui(W, H, false);  // the OpenGL ES back end made above stays active
  ui_set_metrics(1, 1, 0, 0, 0, 0);
  UI_ID list = ui_id("list"), red = ui_id("red"), green = ui_id("green"), menu = ui_id("menu");
  int clicks = 0;
  auto declare = [&] {
    if (ui_clicked(green)) clicks++;
    STYLE row = box(size_grow(), size_fixed(200), 0);
    row.padding[0] = row.padding[1] = 10;
    row.gap = 20;
    ui_open(0, &row);
    // A list 100 x 100 whose content is 60 red, then 60 green.
    STYLE s = box(size_fixed(100), size_fixed(100));
    s.scroll = 1;
    s.background = s.background_bottom = colour_hex(0x202020, 1);
    ui_open(list, &s);
    STYLE r = box(size_grow(), size_fixed(60));
    r.background = r.background_bottom = colour_hex(0xFF0000, 1);
    r.role = 4;
    ui_open(red, &r);
    ui_close();
    r.background = r.background_bottom = colour_hex(0x00FF00, 1);
    ui_open(green, &r);
    ui_close();
    ui_close();
    // A blue panel that grows over the rest of the row, with a yellow
    // menu floating over its top-left corner in a layer.
    STYLE panel = box(size_grow(), size_fixed(80));
    panel.background = colour_hex(0x0000FF, 1);
    panel.background_bottom = colour_hex(0x000080, 1);  // a gradient to half blue
    ui_open(0, &panel);
    STYLE m = box(size_fixed(40), size_fixed(30));
    m.floating = 1;
    m.offset_x = -20;
    m.background = m.background_bottom = colour_hex(0xFFFF00, 1);
    ui_open(menu, &m);
    ui_close();
    ui_close();
    ui_close();
  };
  PIXELS p = frame(declare);
  ASSERT_EQ(p.rgba.size(), (size_t)W * H * 4);
  EXPECT_TRUE(p.is(50, 40, 255, 0, 0));
  EXPECT_TRUE(p.is(50, 100, 0, 255, 0));
  EXPECT_TRUE(p.is(50, 115, 0, 0, 0));  // the green row's lower part is clipped
  // The panel from x = 130 to the right edge, 80 high, blue at the top to
  // half blue at the bottom; the menu over its corner, reaching left over the gap.
  EXPECT_TRUE(p.is(200, 11, 0, 0, 254));
  EXPECT_TRUE(p.is(200, 50, 0, 0, 192));
  EXPECT_TRUE(p.is(300, 89, 0, 0, 129));
  EXPECT_TRUE(p.is(300, 95, 0, 0, 0));
  EXPECT_TRUE(p.is(115, 20, 255, 255, 0));
  EXPECT_TRUE(p.is(140, 35, 255, 255, 0));
  EXPECT_TRUE(p.is(140, 45, 0, 0, 199));
  RECT r = rect(menu);
  EXPECT_EQ(r.x, 110);
  EXPECT_EQ(r.y, 10);

  // Scroll the list by the wheel and click the green row where it now is.
  move(50, 50);
  ui_push_wheel(-1);  // 48 units down, clamped to the 20 there are
  frame(declare);
  p = frame(declare);
  EXPECT_NEAR(ui_scroll_of(list), 20, 1e-4);
  EXPECT_TRUE(p.is(50, 30, 255, 0, 0));
  EXPECT_TRUE(p.is(50, 60, 0, 255, 0));  // green now from 50 to 110
  EXPECT_TRUE(p.is(50, 105, 0, 255, 0));
  click_at(50, 60);
  frame(declare);
  frame(declare);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(ui_state(green) & UI_HOVERED);
}

}  // namespace
