#include "world/picture_pack.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <new>

#include "render/renderer.h"
#include "world/astc_decode.h"
#include "world/inflate.h"
#include "world/page_worker.h"

namespace y3d {
namespace {

constexpr uint32_t PAGES_MOST = 4096;
constexpr uint32_t PICTURES_MOST = 1000000;
constexpr uint32_t NAMES_MOST = 64u << 20;
constexpr uint32_t SIDE_MOST = 16384;
constexpr uint32_t READ_PIECE = 16u << 20;
constexpr uint16_t TILED = 0xFFFF;
// A deflate stream of n bytes inflates to at most 1032 n bytes.
constexpr uint64_t MOST_INFLATION = 1032;
// Frames that the pixels of pages read lately are kept once no read waits
// for a page and none has read them.
constexpr int PIXELS_KEPT_FRAMES = 3;

struct PAGE {
  uint32_t width, height, format, stored;
  uint64_t offset;
  PICTURE_ID picture;
  bool admitted = false;  // counted in the pack's total
  bool waiting = false;   // queued for the worker, or on it
  bool drawn = false;     // a look-up waits for it: handed to the renderer when it comes
  bool read = false;      // a read of pixels waits for it: kept when it comes
};

// A page's pixels as a read unpacked them; none when they did not unpack.
struct KEPT_PIXELS {
  uint32_t page;
  std::shared_ptr<uint8_t[]> pixels;
};

// A page unpacked apart that is too large to hand to the renderer in one
// frame: it goes in bands of rows, a frame's share at a time, and its
// pictures are found once the last band is in.
struct BANDED {
  uint32_t page = 0;
  PICTURE_ID picture = -1;  // -1 when no page is going in
  bool blocks = false;      // 4x4 blocks: a row of pixels is width bytes
  uint32_t next_row = 0;
  std::shared_ptr<uint8_t[]> bytes;
};

struct ENTRY {
  uint32_t name;
  uint16_t page, x, y, width, height, first;
};

struct PACK {
  PACK_READER read = nullptr;
  void* argument = nullptr;
  std::vector<PAGE> pages;
  std::vector<ENTRY> entries;
  std::vector<char> names;
  uint64_t admitted = 0;  // what the admitted pages unpack to
  uint64_t share_left = FRAME_UNPACK_SHARE;
  uint64_t unpacked_here = 0;
  std::deque<uint32_t> queue;  // pages waiting for the worker, oldest first
  bool astc_refused = false;   // by the renderer of now
  // Pages read for their pixels lately: several pictures of one page are
  // read with one unpacking, and a page unpacked apart stays until its
  // readers have asked again. Each is a page let in, within the total.
  std::vector<KEPT_PIXELS> kept;
  int kept_idle = 0;      // frames since a read waited or took kept pixels
  int reads_waiting = 0;  // pages a read of pixels waits for
  uint32_t put_off = 0;  // reads answered "not yet"
  BANDED banded;
};

PACK pack;
uint32_t generation = 0;

uint16_t u16_at(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t u32_at(const uint8_t* p) { return (uint32_t)u16_at(p) | (uint32_t)u16_at(p + 2) << 16; }
uint64_t u64_at(const uint8_t* p) { return (uint64_t)u32_at(p) | (uint64_t)u32_at(p + 4) << 32; }

// A buffer that may be too big for this machine: empty instead of a throw.
std::unique_ptr<uint8_t[]> try_bytes(uint64_t n) {
  if (n == 0 || n > SIZE_MAX) return nullptr;
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[(size_t)n]);
}

template <typename T>
bool try_resize(std::vector<T>& v, size_t n) {
  try {
    v.resize(n);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

uint64_t tiles_across(const ENTRY& e) { return ((uint64_t)e.width + e.x - 1) / e.x; }
uint64_t tiles_down(const ENTRY& e) { return ((uint64_t)e.height + e.y - 1) / e.y; }

// Tile (c, r) of a tiled picture: its own width and height.
uint32_t tile_width(const ENTRY& e, uint64_t c) {
  return c + 1 < tiles_across(e) ? e.x : (uint32_t)(e.width - (tiles_across(e) - 1) * e.x);
}
uint32_t tile_height(const ENTRY& e, uint64_t r) {
  return r + 1 < tiles_down(e) ? e.y : (uint32_t)(e.height - (tiles_down(e) - 1) * e.y);
}

bool page_ok(const PAGE& p) {
  if (p.format > 3 || p.stored == 0) return false;
  if (p.width < 1 || p.width > SIDE_MOST || p.height < 1 || p.height > SIDE_MOST) return false;
  return p.format < 2 || (p.width % 4 == 0 && p.height % 4 == 0);
}

bool entry_ok(const ENTRY& e) {
  if (e.name >= pack.names.size()) return false;
  if (e.page != TILED) {
    if (e.page >= pack.pages.size()) return false;
    const PAGE& p = pack.pages[e.page];
    return (uint32_t)e.x + e.width <= p.width && (uint32_t)e.y + e.height <= p.height;
  }
  if (e.x == 0 || e.y == 0 || e.width == 0 || e.height == 0) return false;
  uint64_t across = tiles_across(e), down = tiles_down(e);
  if (e.first + across * down > pack.pages.size()) return false;
  for (uint64_t r = 0; r < down; r++)
    for (uint64_t c = 0; c < across; c++) {
      const PAGE& p = pack.pages[e.first + r * across + c];
      uint32_t w = tile_width(e, c), h = tile_height(e, r);
      if (p.width < w || p.width > w + 3 || p.height < h || p.height > h + 3) return false;
    }
  return true;
}

// The pixels or blocks a page unpacks to.
uint64_t unpacked_size(const PAGE& p) {
  return p.format < 2 ? (uint64_t)p.width * p.height * 4 : compressed_size((int)p.width, (int)p.height);
}

// The page's stored bytes; null when they cannot be read. The last byte is
// read first, so a page that promises more than the file holds costs no
// allocation of its promised size.
std::unique_ptr<uint8_t[]> read_stored(const PAGE& p) {
  uint8_t last;
  if (p.offset > UINT64_MAX - p.stored) return nullptr;
  if (!read_page_source(p.offset + p.stored - 1, &last, 1)) return nullptr;
  std::unique_ptr<uint8_t[]> bytes = try_bytes(p.stored);
  if (!bytes) return nullptr;
  for (uint64_t done = 0; done < p.stored;) {
    uint32_t piece = (uint32_t)std::min<uint64_t>(READ_PIECE, p.stored - done);
    if (!read_page_source(p.offset + done, bytes.get() + done, piece)) return nullptr;
    done += piece;
  }
  return bytes;
}

// A page whose promises a file could keep: within the side unpacked, and a
// stored size that can unpack to its pixels or blocks.
bool page_unpackable(const PAGE& p) {
  if (p.width > PAGE_SIDE_UNPACKED || p.height > PAGE_SIDE_UNPACKED) return false;
  uint64_t size = unpacked_size(p);
  return p.format == 0 ? p.stored == size : p.stored * MOST_INFLATION >= size;
}

// The page's pixels (formats 0 and 1) or blocks (2 and 3), unpacked.
std::unique_ptr<uint8_t[]> unpack_page(const PAGE& p) {
  if (!page_unpackable(p)) return nullptr;
  std::unique_ptr<uint8_t[]> stored = read_stored(p);
  if (!stored || p.format == 0) return stored;
  uint64_t size = unpacked_size(p);
  std::unique_ptr<uint8_t[]> out = try_bytes(size);
  if (!out || !inflate_zlib(stored.get(), p.stored, out.get(), (size_t)size)) return nullptr;
  return out;
}

// A refused ASTC page, decoded on the CPU into RGBA.
PICTURE_ID decode_astc_page(const PAGE& p, const uint8_t* blocks) {
  std::unique_ptr<uint8_t[]> rgba = try_bytes((uint64_t)p.width * p.height * 4);
  if (!rgba) return -1;
  uint32_t across = p.width / 4;
  uint8_t texels[64];
  for (uint32_t by = 0; by < p.height / 4; by++)
    for (uint32_t bx = 0; bx < across; bx++) {
      decode_astc_block(blocks + ((size_t)by * across + bx) * 16, texels);
      for (int row = 0; row < 4; row++)
        std::memcpy(rgba.get() + (((size_t)by * 4 + row) * p.width + (size_t)bx * 4) * 4, texels + row * 16, 16);
    }
  return create_picture((int)p.width, (int)p.height, rgba.get());
}

// What unpacking the page costs the thread that does it, in bytes of
// pixels or blocks: a raw page is read, a stream inflated and refused ASTC
// blocks decoded. A stream that packs less than four to one is mostly
// literals, each slower to inflate than a copy, and counts by its stored
// bytes.
uint64_t page_work(const PAGE& p) {
  uint64_t work = p.format == 0 ? p.stored : std::max<uint64_t>(unpacked_size(p), 4ull * p.stored);
  if (p.format == 3 && pack.astc_refused) work += (uint64_t)p.width * p.height * 4;
  return work;
}

// Takes a share of the frame's thread, when it has that much left.
bool take_share(uint64_t work) {
  if (work > pack.share_left) return false;
  pack.share_left -= work;
  return true;
}

// Lets the page count in the pack's total, once; false when the total has
// no room for it, and then its pictures are never found.
bool admit(PAGE& p) {
  if (p.admitted) return true;
  uint64_t size = unpacked_size(p);
  if (size > PACK_UNPACKED_MOST - pack.admitted) return false;
  pack.admitted += size;
  p.admitted = true;
  return true;
}

// Hands the oldest waiting page to the worker when it is free.
void feed_worker() {
  if (pack.queue.empty() || !page_worker_free()) return;
  const uint32_t index = pack.queue.front();
  const PAGE& p = pack.pages[index];
  PAGE_JOB job;
  job.page = index;
  job.offset = p.offset;
  job.stored = p.stored;
  job.format = p.format;
  job.width = p.width;
  job.height = p.height;
  job.unpacked = unpacked_size(p);
  job.decode = p.format == 3 && pack.astc_refused;
  if (!start_page_job(std::move(job))) {
    // No thread for it: the pages wait no more, and a later look-up or read
    // asks again.
    for (uint32_t i : pack.queue) {
      PAGE& p = pack.pages[i];
      pack.reads_waiting -= p.read;
      p.waiting = p.drawn = p.read = false;
    }
    pack.queue.clear();
    return;
  }
  pack.queue.pop_front();
}

// Queues the page for the worker, once, for a look-up or a read of pixels.
void queue_page(uint32_t index, bool for_pixels) {
  PAGE& p = pack.pages[index];
  if (for_pixels && !p.read) pack.reads_waiting++;
  (for_pixels ? p.read : p.drawn) = true;
  if (p.waiting) return;
  p.waiting = true;
  pack.queue.push_back(index);
  feed_worker();
}

// A page's unpacked bytes to the renderer. A format-3 page it refuses is
// decoded here when the frame's share allows, else on the worker (its
// blocks go with the job); false while the page is not loaded.
bool upload_page(uint32_t index, std::unique_ptr<uint8_t[]>& data, bool decoded) {
  PAGE& p = pack.pages[index];
  if (p.format < 2 || decoded) {
    p.picture = create_picture((int)p.width, (int)p.height, data.get());
    return p.picture >= 0;
  }
  p.picture = create_compressed_picture((int)p.width, (int)p.height, p.format == 2 ? 1 : 2, data.get(),
                                        unpacked_size(p));
  if (p.picture >= 0 || p.format != 3) return p.picture >= 0;
  pack.astc_refused = true;
  if (take_share((uint64_t)p.width * p.height * 4)) {
    pack.unpacked_here += (uint64_t)p.width * p.height * 4;
    p.picture = decode_astc_page(p, data.get());
    return p.picture >= 0;
  }
  PAGE_JOB job;
  job.page = index;
  job.width = p.width;
  job.height = p.height;
  job.format = p.format;
  job.decode = true;
  job.blocks = std::move(data);
  if (page_worker_free() && start_page_job(std::move(job)))
    p.waiting = p.drawn = true;
  else
    queue_page(index, false);
  return false;
}

// A page the frame's share allows is unpacked at once; a larger one, or one
// past the share, is queued for the worker and found at a later frame.
bool load_page(uint32_t index) {
  PAGE& p = pack.pages[index];
  if (p.picture >= 0) return true;
  if (pack.banded.picture >= 0 && pack.banded.page == index) return false;
  if (!page_unpackable(p) || !admit(p)) return false;
  if (p.waiting || !take_share(page_work(p))) {
    queue_page(index, false);
    return false;
  }
  pack.unpacked_here += unpacked_size(p);
  std::unique_ptr<uint8_t[]> data = unpack_page(p);
  return data && upload_page(index, data, false);
}

// Hands the next band of the page going in to the renderer, within what is
// left of the frame's share (with a whole share, a row at least, so that it
// always moves on); true once its last band is in and its pictures can be
// found.
bool fill_band() {
  BANDED& b = pack.banded;
  PAGE& p = pack.pages[b.page];
  const uint32_t step = b.blocks ? 4 : 1;
  const uint64_t row_bytes = b.blocks ? p.width : (uint64_t)p.width * 4;
  uint64_t rows = std::min<uint64_t>(pack.share_left / row_bytes, p.height - b.next_row);
  rows -= rows % step;
  if (rows == 0) {
    if (pack.share_left < FRAME_UNPACK_SHARE) return false;
    rows = step;
  }
  fill_picture_rows(b.picture, (int)b.next_row, (int)rows, b.bytes.get() + b.next_row * row_bytes);
  pack.share_left -= std::min(pack.share_left, rows * row_bytes);
  b.next_row += (uint32_t)rows;
  if (b.next_row < p.height) return false;
  p.picture = b.picture;
  b = BANDED();
  return true;
}

// A page unpacked apart whose upload is past what is left of the frame's
// share starts going in by bands. The answer is its bytes, which the bands
// share, or null when the renderer cannot take it so (then it goes whole,
// as a smaller page does).
std::shared_ptr<uint8_t[]> band_page(uint32_t index, std::unique_ptr<uint8_t[]>& bytes, bool decoded) {
  const PAGE& p = pack.pages[index];
  const bool blocks = p.format >= 2 && !decoded;
  const uint64_t size = blocks ? unpacked_size(p) : (uint64_t)p.width * p.height * 4;
  if (size <= pack.share_left) return nullptr;
  PICTURE_ID picture = create_picture_for_rows((int)p.width, (int)p.height, blocks ? (int)p.format - 1 : 0);
  if (picture < 0) return nullptr;
  std::shared_ptr<uint8_t[]> shared(std::move(bytes));
  pack.banded = BANDED{index, picture, blocks, 0, shared};
  if (fill_band()) generation++;
  return shared;
}

KEPT_PIXELS* kept_pixels(uint32_t index) {
  for (KEPT_PIXELS& k : pack.kept)
    if (k.page == index) return &k;
  return nullptr;
}

KEPT_PIXELS& keep_pixels(uint32_t index, std::shared_ptr<uint8_t[]> pixels) {
  KEPT_PIXELS* k = kept_pixels(index);
  if (!k) {
    pack.kept.push_back(KEPT_PIXELS{index, nullptr});
    k = &pack.kept.back();
  }
  k->pixels = std::move(pixels);
  return *k;
}

// Names in byte order as unsigned values, a prefix first.
const ENTRY* find_entry(const char* name) {
  if (!name || !pack.read) return nullptr;
  size_t low = 0, high = pack.entries.size();
  while (low < high) {
    size_t mid = low + (high - low) / 2;
    int order = std::strcmp(pack.names.data() + pack.entries[mid].name, name);
    if (order == 0) return &pack.entries[mid];
    if (order < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return nullptr;
}

void fill_ref(const PAGE& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, PICTURE_REF* out) {
  out->picture = p.picture;
  out->rect[0] = (float)x / (float)p.width;
  out->rect[1] = (float)y / (float)p.height;
  out->rect[2] = (float)(x + w) / (float)p.width;
  out->rect[3] = (float)(y + h) / (float)p.height;
  out->size[0] = (float)w;
  out->size[1] = (float)h;
}

}  // namespace

bool open_picture_pack(PACK_READER read, void* argument) {
  close_picture_pack();
  if (!read) return false;
  uint8_t head[20];
  if (!read(argument, 0, head, 20) || std::memcmp(head, "YPAK", 4) != 0) return false;
  uint32_t version = u32_at(head + 4), page_count = u32_at(head + 8), picture_count = u32_at(head + 12),
           name_size = u32_at(head + 16);
  if (version != 3 || page_count == 0 || page_count > PAGES_MOST || picture_count > PICTURES_MOST ||
      name_size > NAMES_MOST)
    return false;

  std::vector<uint8_t> tables;
  uint64_t table_size = 24ull * page_count + 16ull * picture_count;
  if (!try_resize(tables, (size_t)table_size) || !read(argument, 20, tables.data(), (uint32_t)table_size))
    return false;
  if (!try_resize(pack.names, name_size) ||
      (name_size && !read(argument, 20 + table_size, (uint8_t*)pack.names.data(), name_size))) {
    close_picture_pack();
    return false;
  }

  bool ok = try_resize(pack.pages, page_count) && try_resize(pack.entries, picture_count);
  for (uint32_t i = 0; ok && i < page_count; i++) {
    const uint8_t* r = tables.data() + 24ull * i;
    pack.pages[i] = {u32_at(r), u32_at(r + 4), u32_at(r + 8), u32_at(r + 12), u64_at(r + 16), -1};
    ok = page_ok(pack.pages[i]);
  }
  // Every name must end inside the blob.
  ok = ok && !pack.names.empty() && pack.names.back() == 0;
  for (uint32_t i = 0; ok && i < picture_count; i++) {
    const uint8_t* r = tables.data() + 24ull * page_count + 16ull * i;
    pack.entries[i] = {u32_at(r),      u16_at(r + 4),  u16_at(r + 6), u16_at(r + 8),
                       u16_at(r + 10), u16_at(r + 12), u16_at(r + 14)};
    ok = entry_ok(pack.entries[i]);
  }
  if (!ok) {
    close_picture_pack();
    return false;
  }
  pack.read = read;
  pack.argument = argument;
  set_page_source(read, argument);
  return true;
}

void close_picture_pack() {
  // The worker lets go of the reader before its argument can go away.
  set_page_source(nullptr, nullptr);
  for (const PAGE& p : pack.pages)
    if (p.picture >= 0) free_picture(p.picture);
  if (pack.banded.picture >= 0) free_picture(pack.banded.picture);
  pack = PACK();
  generation++;
}

int picture_count() { return (int)pack.entries.size(); }

void forget_page_pictures() {
  for (PAGE& p : pack.pages) p.picture = -1;
  // Its picture was the renderer's before; a look-up unpacks it anew.
  pack.banded = BANDED();
  pack.astc_refused = false;
  generation++;
}

void picture_pack_frame() {
  pack.share_left = FRAME_UNPACK_SHARE;
  if (pack.reads_waiting > 0)
    pack.kept_idle = 0;
  else if (!pack.kept.empty() && ++pack.kept_idle > PIXELS_KEPT_FRAMES)
    pack.kept.clear();
  // A page going in by bands takes the frame's share first; the next page
  // done waits on the worker until it is in.
  if (pack.banded.picture >= 0) {
    if (fill_band()) generation++;
    if (pack.banded.picture >= 0) {
      feed_worker();
      return;
    }
  }
  PAGE_DONE done;
  if (take_page_job(done) && done.page < pack.pages.size()) {
    PAGE& p = pack.pages[done.page];
    const bool drawn = p.drawn, read = p.read;
    pack.reads_waiting -= read;
    p.waiting = p.drawn = p.read = false;
    std::shared_ptr<uint8_t[]> kept;
    // A look-up that found nothing may find it now, or once its bands are in.
    if (drawn && done.ok && p.picture < 0) {
      kept = band_page(done.page, done.bytes, done.decoded);
      if (!kept && upload_page(done.page, done.bytes, done.decoded)) generation++;
    }
    // Its readers, told to ask again, find the pixels kept, or that they
    // did not unpack; those that keep what they read ask again as well.
    if (read && !done.decoded) {
      if (!kept) kept = std::move(done.bytes);
      keep_pixels(done.page, done.ok ? kept : nullptr);
      pack.kept_idle = 0;
      generation++;
    }
  }
  feed_worker();
}

PICTURE_PACK_WORK picture_pack_work() {
  int waiting = pack.banded.picture >= 0;
  for (const PAGE& p : pack.pages) waiting += p.waiting;
  return {pack.admitted, pack.unpacked_here, waiting};
}

uint32_t picture_pack_generation() { return generation; }

int find_picture(const char* name, PICTURE_REF* out) {
  const ENTRY* e = find_entry(name);
  if (!e || !out) return 0;
  if (e->page == TILED) {
    *out = PICTURE_REF{-1, {0, 0, 0, 0}, {(float)e->width, (float)e->height}};
    return 2;
  }
  if (!load_page(e->page)) return 0;
  fill_ref(pack.pages[e->page], e->x, e->y, e->width, e->height, out);
  return 1;
}

bool find_picture_part(const char* name, int x, int y, int w, int h, PICTURE_REF* out) {
  const ENTRY* e = find_entry(name);
  if (!e || !out || w <= 0 || h <= 0 || x < 0 || y < 0 || (int64_t)x + w > e->width || (int64_t)y + h > e->height)
    return false;
  if (e->page != TILED) {
    if (!load_page(e->page)) return false;
    fill_ref(pack.pages[e->page], (uint32_t)e->x + x, (uint32_t)e->y + y, w, h, out);
    return true;
  }
  if (x / e->x != (x + w - 1) / e->x || y / e->y != (y + h - 1) / e->y) return false;
  uint32_t page = e->first + (uint32_t)((uint64_t)(y / e->y) * tiles_across(*e) + x / e->x);
  if (!load_page(page)) return false;
  fill_ref(pack.pages[page], x % e->x, y % e->y, w, h, out);
  return true;
}

uint32_t pixel_reads_put_off() { return pack.put_off; }

bool picture_pixels(const char* name, std::vector<uint8_t>& rgba, int& width, int& height, bool* later) {
  if (later) *later = false;
  const ENTRY* e = find_entry(name);
  if (!e || e->page == TILED || e->page >= pack.pages.size()) return false;
  PAGE& p = pack.pages[e->page];
  // A read counts in the pack's total and the frame's share as a look-up
  // does: a page past the share is unpacked apart and read at a later frame.
  if (p.format > 1 || !page_unpackable(p) || !admit(p)) return false;
  KEPT_PIXELS* kept = kept_pixels(e->page);
  if (!kept) {
    if (p.waiting || !take_share(page_work(p))) {
      queue_page(e->page, true);
      pack.put_off++;
      if (later) *later = true;
      return false;
    }
    pack.unpacked_here += unpacked_size(p);
    kept = &keep_pixels(e->page, unpack_page(p));
  }
  pack.kept_idle = 0;
  const uint8_t* page = kept->pixels.get();
  if (!page || !try_resize(rgba, (size_t)e->width * e->height * 4)) return false;
  // A picture of no pixels copies nothing (and its buffer may be null).
  for (uint32_t row = 0; e->width && row < e->height; row++)
    std::memcpy(rgba.data() + (size_t)row * e->width * 4, page + (((size_t)e->y + row) * p.width + e->x) * 4,
                (size_t)e->width * 4);
  width = e->width;
  height = e->height;
  return true;
}

bool read_picture_payload(const char* name, std::vector<uint8_t>& data, bool* later) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!picture_pixels(name, rgba, w, h, later)) return false;
  // The colour bytes, alpha left out, compacted in place.
  size_t pixels = rgba.size() / 4;
  for (size_t i = 0; i < pixels; i++) std::memmove(rgba.data() + 3 * i, rgba.data() + 4 * i, 3);
  size_t bytes = 3 * pixels;
  if (bytes < 4) return false;
  uint32_t n = u32_at(rgba.data());
  if (n > bytes - 4) return false;
  data.assign(rgba.begin() + 4, rgba.begin() + 4 + n);
  return true;
}

}  // namespace y3d
