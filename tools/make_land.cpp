// make_land OUT: writes the demo land file, the looks of the scripted
// world's meadow, from textures it paints itself.
#include <cstdio>
#include <string>

#include "land_file_maker.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_land OUT\n");
    return 2;
  }
  y3d::LAND_BYTES made = y3d::write_land_file(y3d::demo_land());
  std::string temp = std::string(argv[1]) + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = !made.bytes.empty() && f && std::fwrite(made.bytes.data(), 1, made.bytes.size(), f) == made.bytes.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok || std::rename(temp.c_str(), argv[1]) != 0) {
    std::fprintf(stderr, "make_land: %s could not be written\n", argv[1]);
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
