// A window's picture as the X server shows it, read from xwd's dump: what a
// player sees, whichever back end drew it.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace y3d::test {

struct SHOT {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
  uint32_t at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

inline int red(uint32_t c) { return (int)(c >> 16) & 255; }
inline int green(uint32_t c) { return (int)(c >> 8) & 255; }
inline int blue(uint32_t c) { return (int)c & 255; }

inline uint32_t big32(const std::string& d, size_t o) {
  return (uint32_t)(uint8_t)d[o] << 24 | (uint32_t)(uint8_t)d[o + 1] << 16 | (uint32_t)(uint8_t)d[o + 2] << 8 |
         (uint8_t)d[o + 3];
}

// A 32-bit TrueColor or DirectColor window dump.
inline bool read_xwd(const std::string& d, SHOT& out) {
  if (d.size() < 100) return false;
  uint32_t header = big32(d, 0), width = big32(d, 16), height = big32(d, 20), order = big32(d, 28);
  uint32_t bits = big32(d, 44), line = big32(d, 48), colours = big32(d, 76);
  if (bits != 32 || width == 0 || height == 0 || width > 4096 || height > 4096) return false;
  uint64_t start = (uint64_t)header + 12ull * colours;
  if (start + (uint64_t)line * height > d.size() || line < 4ull * width) return false;
  out.width = (int)width;
  out.height = (int)height;
  out.pixels.resize((size_t)width * height);
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) {
      size_t o = (size_t)(start + (uint64_t)y * line + 4ull * x);
      uint32_t v = order ? big32(d, o)
                         : ((uint32_t)(uint8_t)d[o] | (uint32_t)(uint8_t)d[o + 1] << 8 |
                            (uint32_t)(uint8_t)d[o + 2] << 16 | (uint32_t)(uint8_t)d[o + 3] << 24);
      out.pixels[(size_t)y * width + x] = v & 0xFFFFFF;
    }
  return true;
}

// The first column right of the letters card that "--scene" shows over its
// picture (UI page 1), for a window of w x h at UI scale 1.
inline int letters_card_right(int w, int h) {
  float s = std::fmin(std::fmax(std::fmin(w / 604.0f, h / 720.0f), 0.5f), 3.0f);
  return (int)(std::floor(22 * s) + std::floor(560 * s));
}

inline std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The first window whose title holds name; an empty shot when none.
inline SHOT shoot_window(const std::string& name, const std::string& file) {
  std::string cmd = "W=$(xdotool search --name '" + name + "' 2>/dev/null | head -1); [ -n \"$W\" ] && xwd -silent -id $W >'" +
                    file + "'";
  std::system(cmd.c_str());
  SHOT shot;
  read_xwd(slurp(file), shot);
  std::remove(file.c_str());
  return shot;
}

}  // namespace y3d::test
