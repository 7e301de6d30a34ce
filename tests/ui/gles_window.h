// A real OpenGL ES 3 window with the renderer started on it, for tests that
// draw the interface and read its pixels back.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/sdl_layer.h"
#include "render/renderer.h"
#include "ui/draw_list.h"
#include "ui/ui_frame.h"

namespace y3d::fixture {

struct PIXELS {
  int width = 0;
  std::vector<uint8_t> rgba;  // rows top first
  const uint8_t* at(int x, int y) const { return &rgba[((size_t)y * width + (size_t)x) * 4]; }
  bool is(int x, int y, int r, int g, int b) const {
    const uint8_t* p = at(x, y);
    return std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12;
  }
};

// An OpenGL ES 3 window of w by h with the renderer started on it; null,
// with the failure reported, when there is none.
inline sdl3::SDL_Window* open_gles_window(int w, int h) {
  setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
  EXPECT_TRUE(sdl3::SDL_Init(sdl3::SDL_INIT_VIDEO)) << sdl3::SDL_GetError();
  sdl3::SDL_GL_ResetAttributes();
  sdl3::SDL_GL_SetAttribute(sdl3::SDL_GL_CONTEXT_PROFILE_MASK, sdl3::SDL_GL_CONTEXT_PROFILE_ES);
  sdl3::SDL_GL_SetAttribute(sdl3::SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  sdl3::SDL_GL_SetAttribute(sdl3::SDL_GL_CONTEXT_MINOR_VERSION, 0);
  sdl3::SDL_GL_SetAttribute(sdl3::SDL_GL_DEPTH_SIZE, 24);
  sdl3::SDL_Window* window = sdl3::SDL_CreateWindow("ui pixels", w, h, sdl3::SDL_WINDOW_OPENGL);
  EXPECT_NE(window, nullptr) << sdl3::SDL_GetError();
  if (!window) return nullptr;
  sdl3::SDL_ShowWindow(window);
  use_renderer_tables(nullptr, nullptr);
  set_window(window);
  set_gles_only(true);
  const bool started = start_renderer();
  EXPECT_TRUE(started);
  EXPECT_STREQ(renderer_name(), "OpenGL ES 3");
  if (!started) return window;
  resize_renderer(w, h);
  draw_reset_textures();
  return window;
}

inline void close_gles_window(sdl3::SDL_Window* window) {
  stop_renderer();
  set_gles_only(false);
  set_window(nullptr);
  draw_reset_textures();
  if (window) sdl3::SDL_DestroyWindow(window);
  sdl3::SDL_Quit();
}

// The frame drawn so far, w by h, before it is presented.
inline PIXELS read_gles_pixels(int w, int h) {
  constexpr unsigned FRAMEBUFFER = 0x8D40, RGBA = 0x1908, UNSIGNED_BYTE = 0x1401, PACK_ALIGNMENT = 0x0D05;
  using BIND = void (*)(unsigned, unsigned);
  using STORE = void (*)(unsigned, int);
  using READ = void (*)(int, int, int, int, unsigned, unsigned, void*);
  auto bind = (BIND)sdl3::SDL_GL_GetProcAddress("glBindFramebuffer");
  auto store = (STORE)sdl3::SDL_GL_GetProcAddress("glPixelStorei");
  auto read = (READ)sdl3::SDL_GL_GetProcAddress("glReadPixels");
  PIXELS p;
  p.width = w;
  if (!bind || !store || !read) return p;
  std::vector<uint8_t> up((size_t)w * h * 4);
  bind(FRAMEBUFFER, 0);
  store(PACK_ALIGNMENT, 1);
  read(0, 0, w, h, RGBA, UNSIGNED_BYTE, up.data());
  p.rgba.resize(up.size());
  for (int y = 0; y < h; y++)  // GL rows run bottom first
    std::copy(&up[(size_t)(h - 1 - y) * w * 4], &up[(size_t)(h - y) * w * 4], &p.rgba[(size_t)y * w * 4]);
  return p;
}

template <int W, int H>
struct GlesWindow : ::testing::Test {
  sdl3::SDL_Window* window = nullptr;

  void SetUp() override {
    window = open_gles_window(W, H);
    ASSERT_NE(window, nullptr);
    ASSERT_STREQ(renderer_name(), "OpenGL ES 3");
  }

  void TearDown() override { close_gles_window(window); }

  // One frame of the interface over a black world, read back before it is
  // presented.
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

  // The frame so far, before it is presented.
  PIXELS read_back() { return read_gles_pixels(W, H); }
};

}  // namespace y3d::fixture
