// make_launcher_logo OUT: a plain placeholder launcher_logo.bin, the launcher
// window's logo: width and height as little-endian 32-bit numbers, then RGBA
// rows. A gold ring with a bar through it over a clear ground.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "yorvane3d: usage: make_launcher_logo OUT\n");
    return 2;
  }
  const uint32_t w = 440, h = 160;
  std::vector<uint8_t> pixels(size_t{w} * h * 4, 0);
  for (uint32_t y = 0; y < h; y++) {
    for (uint32_t x = 0; x < w; x++) {
      float dx = (x + 0.5f - w / 2.0f) / 70, dy = (y + 0.5f - h / 2.0f) / 70;
      float ring = std::fabs(std::sqrt(dx * dx + dy * dy) - 1) * 70;
      float bar = std::fabs(y + 0.5f - h / 2.0f) < 4 && std::fabs(x + 0.5f - w / 2.0f) < 200 ? 0 : 99;
      float edge = std::fmin(ring - 3, bar);
      float a = edge <= 0 ? 1 : edge >= 1 ? 0 : 1 - edge;
      uint8_t* p = &pixels[(size_t{y} * w + x) * 4];
      p[0] = 0xE6, p[1] = 0xC6, p[2] = 0x75, p[3] = (uint8_t)std::lround(a * 255);
    }
  }
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  const uint8_t size[8] = {w & 255, w >> 8, 0, 0, h & 255, h >> 8, 0, 0};
  bool ok = std::fwrite(size, 1, 8, f) == 8 && std::fwrite(pixels.data(), 1, pixels.size(), f) == pixels.size();
  return std::fclose(f) == 0 && ok ? 0 : 1;
}
