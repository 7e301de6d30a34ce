// Pictures of the picture pack, looked up by name.
#pragma once
#include <cstdint>
#include <vector>

#include "render/render_records.h"

namespace y3d {

// What a look-up gives: the page's picture, the texture rectangle on it
// (left u, top v, right u, bottom v) and the picture's size in pixels.
struct PICTURE_REF {
  PICTURE_ID picture;
  float rect[4];
  float size[2];
};

// The largest page side unpacked, in pixels: the largest picture the cards
// the program runs on take (8192 on every desktop one for a decade; the pack
// allows 16384). A larger page is neither read nor inflated, whatever its
// stream holds, and pictures on it are not found: its 16384 by 16384 would
// be a GiB of pixels, and as much again in the renderer.
constexpr uint32_t PAGE_SIDE_UNPACKED = 8192;

// What all pages of one pack may unpack to together, as the land file's
// layers have a total: pages are let in as they are first looked up, and
// pictures on a page past it are not found. Thousands of pages of the
// largest side, each a small stream, would otherwise take the machine's
// memory with their pixels, and tens of seconds of unpacking.
constexpr uint64_t PACK_UNPACKED_MOST = 512ull << 20;
// What the frame's thread may read and unpack for the pack in one frame: one
// page of 2048 by 2048, the largest the program's own packs hold. A larger
// page, a stream that is slow for its size, or a page looked up or read once
// the share is spent, is unpacked on a thread of its own and found at a
// later frame.
constexpr uint64_t FRAME_UNPACK_SHARE = 16ull << 20;

// Reads exactly length bytes at offset into destination; false otherwise.
using PACK_READER = bool (*)(void* argument, uint64_t offset, uint8_t* destination, uint32_t length);

// True when the pack is open.
bool open_picture_pack(PACK_READER read, void* argument);
void close_picture_pack();
int picture_count();
// Every page's picture is forgotten, not freed: a new renderer is starting.
void forget_page_pictures();
// Changes whenever the pack is opened, closed or its pages forgotten, and
// when a page unpacked apart arrives: a reference, text or failed look-up
// kept from earlier is stale once it differs.
uint32_t picture_pack_generation();
// Once a frame, before its look-ups: renews the frame's share and takes in
// a page that was unpacked apart.
void picture_pack_frame();
// What the pack has unpacked: the total of the pages let in, what the
// frame's thread unpacked since the pack opened, and the pages that wait
// for their own thread.
struct PICTURE_PACK_WORK {
  uint64_t admitted;
  uint64_t unpacked_here;
  int waiting;
};
PICTURE_PACK_WORK picture_pack_work();
// 0 unknown (or its page not unpacked yet), 1 found, 2 tiled (size only,
// picture -1).
int find_picture(const char* name, PICTURE_REF* out);
bool find_picture_part(const char* name, int x, int y, int w, int h, PICTURE_REF* out);
// A picture's RGBA pixels from its page (raw or zlib pages only; not
// tiled), without the renderer. The page counts in the pack's total and its
// unpacking in the frame's share, as a look-up's does: a page past what is
// left of the share is unpacked on its own thread, and until it has come
// (a frame or a few later, when the generation changes) the answer is
// false with *later set. A page's pixels are kept while reads wait for
// pages and a few frames after, so pictures of one page unpack it once.
bool picture_pixels(const char* name, std::vector<uint8_t>& rgba, int& width, int& height, bool* later = nullptr);
// The data file carried in a picture's colour bytes: a u32 length, then the
// data; false when the length runs past the pixels, or (*later set) while
// its page is being unpacked.
bool read_picture_payload(const char* name, std::vector<uint8_t>& data, bool* later = nullptr);
// How many reads of pixels were answered "not yet" since the pack opened: a
// result made of several reads is whole only when this did not change.
uint32_t pixel_reads_put_off();

// The scene state's look-ups for every screen (they forward to the two
// above). 0 unknown, 1 found, 2 tiled; 0 without an out record.
int picture_by_name(const char* name, PICTURE_REF* out);
// A sub-rectangle of a named picture, in its pixels; true when found.
bool picture_part(const char* name, int x, int y, int w, int h, PICTURE_REF* out);

}  // namespace y3d
