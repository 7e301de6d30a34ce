// A real OpenGL ES 3 window for pixel tests, and the shader formulas
// written again on the CPU so the tests can say what a pixel must be.
#pragma once
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "base/sdl_layer.h"
#include "frame/window_settings.h"
#include "render/renderer.h"
#include "world/scene_state.h"

namespace y3d::test {

using V3 = std::array<double, 3>;
inline V3 operator+(V3 a, V3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline V3 operator-(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline V3 operator*(V3 a, V3 b) { return {a[0] * b[0], a[1] * b[1], a[2] * b[2]}; }
inline V3 operator*(V3 a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }
inline V3 operator/(V3 a, double k) { return {a[0] / k, a[1] / k, a[2] / k}; }
inline double dot(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double length(V3 a) { return std::sqrt(dot(a, a)); }
inline V3 normalize(V3 a) { return a / length(a); }
inline V3 cross(V3 a, V3 b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// t is not held to 0..1: finish passes 1.08 and so goes past b.
inline double mix(double a, double b, double t) { return a + (b - a) * t; }
inline V3 mix(V3 a, V3 b, double t) { return a + (b - a) * t; }
inline double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
inline double smoothstep(double e0, double e1, double x) {
  double t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// The scene values the formulas read.
struct LOOK {
  V3 sky{0.6, 0.75, 0.9};
  V3 sun{-0.45, 0.8, -0.4};  // normalised on use
  double daylight = 1;
  // quiet_scene puts the same range into FRAME_SCENE. The two are filled separately, so a test
  // that changes one side has to change the other.
  double fog_near = 1000, fog_far = 2000;
  V3 eye{0, 0, 0};
};

// way has to be of unit length, since its y is read as the height without normalising it first.
inline V3 sky_colour(const LOOK& l, V3 way) {
  V3 sun = normalize(l.sun);
  double h = std::fmin(std::fmax(way[1], -0.25), 1.0);
  V3 horizon = l.sky * 1.16 + V3{0.05, 0.05, 0.05};
  for (double& c : horizon) c = std::fmin(c, 1.0);
  V3 zenith = l.sky * V3{0.6, 0.72, 0.96};
  V3 c = mix(horizon, zenith, std::pow(std::fmax(h, 0.0), 0.55));
  // Below the horizon the zenith share is 0 and the horizon colour darkens, reaching 0.8 of itself
  // at h = -0.25.
  c = mix(c, horizon * 0.8, clamp01(-4 * h));
  double s = std::fmax(dot(normalize(way), sun), 0.0);
  c = c + V3{1, 0.86, 0.62} * ((0.22 * std::pow(s, 6) + 1.4 * std::pow(s, 900)) * l.daylight);
  c = c + V3{0.75, 0.82, 1} * (std::pow(s, 1400) * (1 - l.daylight) * 0.9);
  return c;
}

inline V3 sun_colour(const LOOK& l) { return mix(V3{0.16, 0.2, 0.34}, V3{1, 0.93, 0.8}, l.daylight); }

// Light on a place with full sky share, no lantern and no coloured light.
inline V3 light_on(const LOOK& l, V3 facing, double openness) {
  // The sky is squared into light here, as finish ends with a square root. The maximum leaves blue
  // out, so blue may pass 1: the default sky gives 0.81 / 0.5625 = 1.44. The 0.05 keeps a black
  // sky from dividing by zero.
  V3 sq = l.sky * l.sky;
  double most = std::fmax(std::fmax(sq[0], sq[1]), 0.05);
  V3 tint = mix(V3{1, 1, 1}, sq / most, 0.3);
  V3 ambient = mix(V3{0.42, 0.37, 0.3}, tint, 0.5 * facing[1] + 0.5) * mix(0.1, 0.5, l.daylight);
  double sun = std::fmax(dot(facing, normalize(l.sun)), 0.0) * mix(0.25, 0.68, l.daylight);
  return ambient * openness + sun_colour(l) * (sun * mix(0.6, 1, openness));
}

// Without the grain term, which the tolerance covers.
inline V3 finish(const LOOK& l, V3 light, V3 place) {
  V3 shown;
  for (int i = 0; i < 3; i++) {
    double c = light[i];
    double toned = c * (2.51 * c + 0.03) / (c * (2.43 * c + 0.59) + 0.14);
    shown[i] = std::sqrt(clamp01(1.12 * toned));
  }
  double grey = dot(shown, V3{0.299, 0.587, 0.114});
  shown = mix(V3{grey, grey, grey}, shown, 1.08);
  double e = length(place - l.eye);
  // The second term works at short range too: 4.24 away, with fog starting at 1000, it still mixes
  // in 0.3 * (1 - exp(-0.051)), about 1.5 % of the sky.
  double fog = std::fmax(smoothstep(l.fog_near, l.fog_far, e), 0.3 * (1 - std::exp(-0.012 * e)));
  return mix(shown, sky_colour(l, normalize(place - l.eye)), fog);
}

// The ground rules' hash, value noise and broad tint, on unsigned 32-bit
// numbers as the shader has them.
inline double ground_hash(double x, double y, double seed) {
  // The cast through int32_t matters for negative squares: -1 becomes 4294967295, while a negative
  // double turned straight into uint32_t is undefined. The products then wrap modulo 2^32, as
  // unsigned numbers do.
  uint32_t m = (uint32_t)(int32_t)x * 374761393u + (uint32_t)(int32_t)y * 668265263u +
               (uint32_t)(int32_t)seed * 982451653u;
  m = (m ^ (m >> 13)) * 1274126177u;
  return (double)(m ^ (m >> 16)) / 4294967296.0;
}
inline double ground_noise(double x, double y, double seed) {
  // floor and not a cast, so -0.352 lies in cell -1 at 0.648 and the cells run on evenly across
  // zero.
  double x0 = std::floor(x), y0 = std::floor(y);
  double fx = x - x0, fy = y - y0;
  double ex = fx * fx * (3 - 2 * fx), ey = fy * fy * (3 - 2 * fy);
  double a = ground_hash(x0, y0, seed), b = ground_hash(x0 + 1, y0, seed), c = ground_hash(x0, y0 + 1, seed),
         d = ground_hash(x0 + 1, y0 + 1, seed);
  return a + (b - a) * ex + (c - a) * ey + (a - b - c + d) * ex * ey;
}
// x, y: the place on the map, 64 to a square.
inline V3 broad_tint(V3 g, double x, double y) {
  // Noise in 0..1 makes tint 0.9 to 1.1 and warm at most 0.0315 either way; red and green rise
  // with warm while blue falls.
  double tint = 1 + 0.2 * (ground_noise(0.011 * x, 0.011 * y, 41) - 0.5);
  double warm = 0.063 * (ground_noise(0.008 * x, 0.008 * y, 43) - 0.5);
  return {clamp01(g[0] * tint + warm), clamp01(g[1] * tint + 0.6 * warm), clamp01(g[2] * tint - 0.4 * warm)};
}

// Column-major 4x4 matrices.
using M4 = std::array<float, 16>;
// The product applies b first, then a. m starts at zero because the loop adds into it.
inline M4 multiply(const M4& a, const M4& b) {
  M4 m{};
  for (int c = 0; c < 4; c++)
    for (int r = 0; r < 4; r++)
      for (int k = 0; k < 4; k++) m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
  return m;
}
// Gauss-Jordan elimination on m with the identity beside it: once the left half has become the
// identity, the right half is the inverse. m has to be invertible, as a column without a pivot
// would divide by zero.
inline M4 invert(const M4& m) {
  double a[4][8];
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 8; c++) a[r][c] = c < 4 ? m[c * 4 + r] : (c - 4 == r ? 1 : 0);
  for (int c = 0; c < 4; c++) {
    int best = c;
    for (int r = c + 1; r < 4; r++)
      if (std::fabs(a[r][c]) > std::fabs(a[best][c])) best = r;
    for (int k = 0; k < 8; k++) std::swap(a[c][k], a[best][k]);
    // Copied first, because the loop overwrites a[c][c] itself when k reaches c; f below is copied
    // for the same reason.
    double d = a[c][c];
    for (int k = 0; k < 8; k++) a[c][k] /= d;
    for (int r = 0; r < 4; r++)
      if (r != c) {
        double f = a[r][c];
        for (int k = 0; k < 8; k++) a[r][k] -= f * a[c][k];
      }
  }
  M4 out;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) out[c * 4 + r] = (float)a[r][c + 4];
  return out;
}
// A perspective camera at eye looking at target, 60 degrees high.
inline void aim(FRAME_SCENE& s, V3 eye, V3 target, int w, int h) {
  // target must differ from eye and not lie straight above or below it, or a zero vector gets
  // normalised.
  V3 f = normalize(target - eye);
  V3 r = normalize(cross(f, V3{0, 1, 0}));
  V3 u = cross(r, f);
  M4 view = {(float)r[0], (float)u[0], (float)-f[0], 0, (float)r[1], (float)u[1], (float)-f[1], 0,
             (float)r[2], (float)u[2], (float)-f[2], 0, (float)-dot(r, eye), (float)-dot(u, eye), (float)dot(f, eye), 1};
  // 30 degrees, half the height. Depth runs from -1 at distance 0.1 to 1 at 200.
  double t = std::tan(M_PI / 6), n = 0.1, fa = 200, aspect = (double)w / h;
  M4 lens{};
  lens[0] = (float)(1 / (t * aspect));
  lens[5] = (float)(1 / t);
  lens[10] = (float)((fa + n) / (n - fa));
  lens[11] = -1;
  lens[14] = (float)(2 * fa * n / (n - fa));
  M4 vl = multiply(lens, view);
  M4 undo = invert(vl);
  for (int i = 0; i < 16; i++) {
    s.view_and_lens[i] = vl[i];
    s.undo[i] = undo[i];
  }
  for (int i = 0; i < 3; i++) s.eye[i] = (float)eye[i];
}
// The world direction through the middle of pixel (x, y), y counted from the bottom.
inline V3 way_through(const FRAME_SCENE& s, int x, int y, int w, int h) {
  M4 undo;
  for (int i = 0; i < 16; i++) undo[i] = s.undo[i];
  // The 0.5 takes the middle of the pixel: x = 99 of 200 gives -0.005. The z of 1 below is the far
  // plane.
  double nx = (x + 0.5) / w * 2 - 1, ny = (y + 0.5) / h * 2 - 1;
  double p[4] = {0, 0, 0, 0};
  double in[4] = {nx, ny, 1, 1};
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) p[r] += undo[k * 4 + r] * in[k];
  V3 far{p[0] / p[3], p[1] / p[3], p[2] / p[3]};
  return normalize(far - V3{s.eye[0], s.eye[1], s.eye[2]});
}

struct RGB {
  int r, g, b;
};

// One GL window per test, with the back end started on it.
class GlWindow : public ::testing::Test {
 protected:
  static constexpr int W = 200, H = 160;
  sdl3::SDL_Window* window = nullptr;
  int pw = 0, ph = 0;
  decltype(&::glReadPixels) read_pixels = nullptr;

  void SetUp() override {
    // Set before the window is made, since Mesa reads it when it creates a context.
    setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
    ASSERT_TRUE(sdl3::SDL_Init(sdl3::SDL_INIT_VIDEO)) << sdl3::SDL_GetError();
    sdl3::SDL_Window* failed = nullptr;
    window = open_game_window(W, H, false, false, &failed);
    ASSERT_NE(window, nullptr) << sdl3::SDL_GetError();
    sdl3::SDL_ShowWindow(window);
    sdl3::SDL_GetWindowSizeInPixels(window, &pw, &ph);
    set_view_size(pw, ph);
    set_post_settings(neutral_post_settings());
    read_pixels = reinterpret_cast<decltype(read_pixels)>(sdl3::SDL_GL_GetProcAddress("glReadPixels"));
    ASSERT_NE(read_pixels, nullptr);
    // Nothing here calls start_renderer, so open_game_window has to have started the back end by
    // now.
    ASSERT_STREQ(renderer_name(), "OpenGL ES 3");
  }
  void TearDown() override {
    // The back end goes first, while the window it draws to still exists. googletest runs TearDown
    // after a failed SetUp as well, hence the check of window.
    stop_renderer();
    if (window) sdl3::SDL_DestroyWindow(window);
    sdl3::SDL_Quit();
  }
  // x, y from the bottom left, read from the frame being drawn.
  RGB pixel(int x, int y) {
    // Tests call this before end_frame, because a buffer swap may leave the back buffer's content
    // undefined.
    unsigned char p[4] = {0, 0, 0, 0};
    read_pixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }
};

inline void expect_near(RGB got, V3 want, int tolerance, const char* what) {
  EXPECT_NEAR(got.r, want[0] * 255, tolerance) << what << " red";
  EXPECT_NEAR(got.g, want[1] * 255, tolerance) << what << " green";
  EXPECT_NEAR(got.b, want[2] * 255, tolerance) << what << " blue";
}

}  // namespace y3d::test
