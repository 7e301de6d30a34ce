// make_ui_font OUT [DEJAVU_DIR]: writes the interface's font pack from the
// DejaVu fonts (default /usr/share/fonts/truetype/dejavu).
#include <cstdio>
#include <string>

#include "font_pack_maker.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_ui_font OUT [DEJAVU_DIR]\n");
    return 2;
  }
  std::string dir = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu";
  // The file is opened only to learn whether it is there; without it the run warns and goes on.
  if (FILE* emoji = std::fopen(y3d::COLOUR_EMOJI_FONT, "rb"))
    std::fclose(emoji);
  else
    std::fprintf(stderr, "make_ui_font: %s is missing; the symbols only it has show as \"?\"\n",
                 y3d::COLOUR_EMOJI_FONT);
  y3d::MADE_PACK pack;
  std::string error;
  if (!y3d::render_font_strikes(y3d::interface_fonts(dir), y3d::interface_code_points(), 2048, pack, error)) {
    std::fprintf(stderr, "make_ui_font: %s\n", error.c_str());
    return 1;
  }
  // The images join the strikes in the same pack, so this has to come before the pack is turned
  // into bytes.
  y3d::add_placeholder_images(pack, dir + "/DejaVuSans-Bold.ttf");
  std::vector<uint8_t> bytes = y3d::write_font_pack(pack);
  // Writing beside OUT and renaming at the end leaves an existing OUT as it was when a write
  // fails.
  std::string temp = std::string(argv[1]) + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may go out only at fclose, so its failure counts as a failed write.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok || std::rename(temp.c_str(), argv[1]) != 0) {
    std::fprintf(stderr, "make_ui_font: %s could not be written\n", argv[1]);
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
