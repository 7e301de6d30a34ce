// make_pictures OUT MANIFEST: packs PNG pictures (premultiplied on the way)
// and data files into a picture pack. A manifest line is one of
//   format N              page format (0 raw, 1 zlib) of the pictures after it
//   picture NAME FILE.png
//   data NAME FILE        a data file carried in a picture's colour bytes
//   astc NAME FILE.png    a page of its own of ASTC 4x4 blocks (astcenc)
// with paths relative to the manifest; "#" starts a comment.
// make_pictures OUT --demo: the demo pack beside the program.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "picture_pack_maker.h"

using namespace y3d;

static bool read_manifest(const std::string& path, const std::string& scratch, PACK_SOURCE& pack) {
  std::ifstream in(path);
  if (!in) return false;
  std::string dir = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
  std::vector<NAMED_PICTURE> pictures;
  std::vector<PACK_PAGE> astc_pages;
  std::vector<PACK_ENTRY> astc_entries;
  uint32_t format = 1;
  std::string line;
  for (int number = 1; std::getline(in, line); number++) {
    std::istringstream words(line);
    std::string what, name, file;
    if (!(words >> what) || what[0] == '#') continue;
    if (what == "format" && words >> format && format <= 1) continue;
    if (!(words >> name >> file)) {
      std::fprintf(stderr, "make_pictures: %s:%d: not understood\n", path.c_str(), number);
      return false;
    }
    file = file[0] == '/' ? file : dir + "/" + file;
    NAMED_PICTURE p{name, 0, 0, {}};
    if (what == "data") {
      std::ifstream f(file, std::ios::binary);
      if (!f) return std::fprintf(stderr, "make_pictures: %s cannot be read\n", file.c_str()), false;
      pictures.push_back(payload_picture(name, std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), {})));
    } else if ((what == "picture" || what == "astc") && read_png(file, p.rgba, p.width, p.height)) {
      if (what == "picture") {
        pictures.push_back(std::move(p));
        continue;
      }
      PACK_PAGE page{p.width, p.height, 3, astc_blocks(p.rgba, p.width, p.height, scratch), false, 0};
      if (p.width % 4 || p.height % 4 || page.data.empty())
        return std::fprintf(stderr, "make_pictures: %s: no ASTC blocks\n", file.c_str()), false;
      astc_pages.push_back(std::move(page));
      astc_entries.push_back({name, 0, 0, 0, (uint16_t)p.width, (uint16_t)p.height, 0});
    } else {
      std::fprintf(stderr, "make_pictures: %s:%d: %s not read\n", path.c_str(), number, file.c_str());
      return false;
    }
  }
  pack = lay_out_pictures(pictures, 2048, format, 1024);
  for (size_t i = 0; i < astc_pages.size(); i++) {
    astc_entries[i].page = (uint16_t)pack.pages.size();
    pack.pages.push_back(std::move(astc_pages[i]));
    pack.entries.push_back(astc_entries[i]);
  }
  return true;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_pictures OUT MANIFEST | make_pictures OUT --demo\n");
    return 2;
  }
  std::string out = argv[1], temp = out + ".part";
  PACK_SOURCE pack;
  if (std::string(argv[2]) == "--demo")
    pack = lay_out_pictures(demo_pictures(), 1024, 1, 1024);
  else if (!read_manifest(argv[2], out.find('/') == std::string::npos ? "." : out.substr(0, out.rfind('/')), pack))
    return 1;
  if (pack.pages.empty()) {
    std::fprintf(stderr, "make_pictures: nothing to pack\n");
    return 1;
  }
  PACK_BYTES made = write_picture_pack(pack);
  FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f && std::fwrite(made.bytes.data(), 1, made.bytes.size(), f) == made.bytes.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok || std::rename(temp.c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "make_pictures: %s could not be written\n", out.c_str());
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
