#include "launcher/picture_patch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/files.h"
#include "launcher/updater.h"
#include "net/sha256.h"

namespace y3d::launcher {

namespace {

constexpr size_t HEADER_SIZE = 20;
constexpr size_t RECORD_SIZE = 24;
constexpr uint32_t MAX_PAGES = 99999;
constexpr uint64_t COPY_BLOCK = 1048576;

uint32_t read_u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint64_t read_u64(const uint8_t* p) { return read_u32(p) | static_cast<uint64_t>(read_u32(p + 4)) << 32; }

bool read_exactly(int fd, void* buffer, size_t length, uint64_t offset) {
  ssize_t got;
  do got = pread(fd, buffer, length, static_cast<off_t>(offset));
  while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(length);
}

std::string lowercase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A sheet is [offset, size, digest, ...]; items of the wrong kind read 0 or
// empty.
struct SHEET {
  bool whole = false;  // it has at least three items
  uint64_t offset = 0;
  uint64_t size = 0;
  std::string digest;
};

SHEET read_sheet(const json::VALUE& value) {
  SHEET sheet;
  const json::ITEMS& items = value.items;
  if (value.kind != 4 || items.size() < 3) return sheet;
  sheet.whole = true;
  if (items[0].kind == 2) sheet.offset = byte_count(items[0].number_value);
  if (items[1].kind == 2) sheet.size = byte_count(items[1].number_value);
  if (items[2].kind == 3) sheet.digest = lowercase(items[2].text_value);
  return sheet;
}

// How long the entry says the pack is: its "size" when it gives one, else
// its head or the furthest end of a sheet (an offset and a size suffice),
// whichever lies further. Nothing written for the pack goes past it.
uint64_t declared_pack_size(const json::VALUE& pictures) {
  const json::VALUE& declared = pictures.get("size");
  if (declared.kind == 2 && byte_count(declared.number_value) > 0) return byte_count(declared.number_value);
  uint64_t size = byte_count(pictures.number("head", 0));
  for (const json::VALUE& value : pictures.get("sheets").items) {
    const json::ITEMS& items = value.items;
    if (value.kind != 4 || items.size() < 2 || items[0].kind != 2 || items[1].kind != 2) continue;
    uint64_t offset = byte_count(items[0].number_value), length = byte_count(items[1].number_value);
    size = std::max(size, length > UINT64_MAX - offset ? UINT64_MAX : offset + length);
  }
  return size;
}

// How long the pack whose head this is can be: its header, tables and
// names, and its furthest page; 0 when the head does not hold its whole
// page table.
uint64_t described_pack_size(const std::vector<uint8_t>& head) {
  if (head.size() < HEADER_SIZE || std::memcmp(head.data(), "YPAK", 4) != 0) return 0;
  const uint64_t pages = read_u32(&head[8]), pictures = read_u32(&head[12]), names = read_u32(&head[16]);
  if (pages < 1 || pages > MAX_PAGES || HEADER_SIZE + pages * RECORD_SIZE > head.size()) return 0;
  uint64_t size = HEADER_SIZE + pages * RECORD_SIZE + pictures * 16 + names;
  for (size_t at = HEADER_SIZE; at < HEADER_SIZE + pages * RECORD_SIZE; at += RECORD_SIZE) {
    uint64_t offset = read_u64(&head[at + 16]), length = read_u32(&head[at + 12]);
    size = std::max(size, offset > UINT64_MAX - length ? UINT64_MAX : offset + length);
  }
  return size;
}

// The new pack as it is written: every byte goes to the file and the hash.
struct PATCH_OUTPUT {
  int fd;
  net::SHA256 hasher;
};

bool put(PATCH_OUTPUT& out, const uint8_t* data, size_t length) {
  net::sha256_add(out.hasher, data, length);
  return write_all(out.fd, data, length);
}

// Bytes first..last of url, which must come whole: a short or long answer
// would shift every page after it.
bool fetch_range(const std::string& url, uint64_t first, uint64_t last, PATCH_OUTPUT& out) {
  uint64_t want = last - first + 1, got = 0;
  bool ok = fetch_into(url, true, first, last, [&](const uint8_t* data, size_t length) {
    got += length;
    return got <= want && put(out, data, length);
  });
  return ok && got == want;
}

bool copy_span(int old_pack, const PACK_SPAN& span, PATCH_OUTPUT& out) {
  std::vector<uint8_t> block(static_cast<size_t>(span.size < COPY_BLOCK ? span.size : COPY_BLOCK));
  for (uint64_t done = 0; done < span.size;) {
    size_t want = static_cast<size_t>(span.size - done < COPY_BLOCK ? span.size - done : COPY_BLOCK);
    if (span.offset > static_cast<uint64_t>(INT64_MAX) - done ||
        !read_exactly(old_pack, block.data(), want, span.offset + done) || !put(out, block.data(), want))
      return false;
    done += want;
  }
  return true;
}

// The head, keeping its start, which holds the page table.
bool fetch_head(const std::string& url, uint64_t head, PATCH_OUTPUT& out, std::vector<uint8_t>& start) {
  const uint64_t kept = std::min<uint64_t>(head, HEADER_SIZE + uint64_t{MAX_PAGES} * RECORD_SIZE);
  uint64_t got = 0;
  start.clear();
  bool ok = fetch_into(url, true, 0, head - 1, [&](const uint8_t* data, size_t length) {
    if (got < kept) start.insert(start.end(), data, data + std::min<uint64_t>(length, kept - got));
    got += length;
    return got <= head && put(out, data, length);
  });
  return ok && got == head;
}

// A sheet that lies among the pack's pages: after its head, within room.
bool inside(const SHEET& sheet, uint64_t head, uint64_t room) {
  return sheet.offset >= head && sheet.size <= room && sheet.offset <= room - sheet.size;
}

// The head, then every sheet copied or fetched in runs; false at the first
// thing that does not fit. Room is the pack the entry declares, narrowed to
// the one its head describes once the head is in: a sheet outside it, or one
// that would make the new pack longer (one page named again and again), is
// refused before a byte of it is written.
bool patch(const std::string& url, const json::VALUE& pictures, const PACK_INDEX& index, int old_pack,
           PATCH_OUTPUT& out, uint64_t& room) {
  uint64_t head = byte_count(pictures.number("head", 0));
  std::vector<uint8_t> start;
  if (head == 0 || head > room || !fetch_head(url, head, out, start)) return false;
  if (uint64_t described = described_pack_size(start)) room = std::min(room, std::max(described, head));
  uint64_t written = head;
  const json::ITEMS& sheets = pictures.get("sheets").items;
  size_t j = 0;
  while (j < sheets.size()) {
    SHEET sheet = read_sheet(sheets[j]);
    if (!sheet.whole || !inside(sheet, head, room) || sheet.size > room - written) return false;
    auto found = index.find(sheet.digest);
    if (old_pack >= 0 && found != index.end() && found->second.size == sheet.size) {
      if (!copy_span(old_pack, found->second, out)) return false;
      written += sheet.size;
      ++j;
      continue;
    }
    const uint64_t first = sheet.offset;
    uint64_t end = first + sheet.size;
    for (++j; j < sheets.size(); ++j) {
      SHEET next = read_sheet(sheets[j]);
      if (!next.whole || index.count(next.digest) || next.offset != end || !inside(next, head, room) ||
          end - first + next.size > room - written)
        break;
      end += next.size;
    }
    if (end <= first || !fetch_range(url, first, end - 1, out)) return false;
    written += end - first;
  }
  return true;
}

}  // namespace

PACK_INDEX read_pack_index(const std::string& pack_path) {
  PACK_INDEX index;
  int fd = open(pack_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return index;
  struct stat info {};
  uint8_t header[HEADER_SIZE];
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !read_exactly(fd, header, sizeof header, 0) ||
      std::memcmp(header, "YPAK", 4) != 0) {
    close(fd);
    return index;
  }
  uint32_t count = read_u32(header + 8);
  std::vector<uint8_t> table;
  if (count >= 1 && count <= MAX_PAGES) {
    table.resize(size_t{count} * RECORD_SIZE);
    if (!read_exactly(fd, table.data(), table.size(), HEADER_SIZE)) table.clear();
  }
  for (size_t at = 0; at < table.size(); at += RECORD_SIZE) {
    PACK_SPAN span{read_u64(&table[at + 16]), read_u32(&table[at + 12])};
    std::string digest = hash_range(fd, span.offset, span.size);
    if (!digest.empty()) index[digest] = span;
  }
  close(fd);
  return index;
}

bool pictures_needed(const json::VALUE& pictures, const std::string& game_folder) {
  std::string expected = pictures.text("sha256", "");
  if (expected.empty()) return false;
  std::string pack = game_folder + "pictures.ypak";
  std::string local;
  struct stat info {};
  if (stat(pack.c_str(), &info) == 0) {
    char cached[64];
    int fd = open((game_folder + "pictures.sha256").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && read_exactly(fd, cached, sizeof cached, 0)) {
      local.assign(cached, sizeof cached);
    } else {
      local = hash_file(pack);
      write_pictures_hash(game_folder, local);
    }
    if (fd >= 0) close(fd);
  }
  if (net::same_digest(local, expected)) return false;

  report_progress("Looking at your pictures");
  PACK_INDEX index = read_pack_index(pack);
  uint64_t estimate = byte_count(pictures.number("head", 0));
  for (const json::VALUE& value : pictures.get("sheets").items) {
    SHEET sheet = read_sheet(value);
    if (!sheet.whole || index.count(sheet.digest)) continue;
    estimate = sheet.size > UINT64_MAX - estimate ? UINT64_MAX : estimate + sheet.size;
  }
  // Never more than the pack itself, however many sheets name it.
  add_to_total(std::min(estimate, declared_pack_size(pictures)));
  return true;
}

bool fetch_pictures(const std::string& url, const json::VALUE& pictures, const std::string& pack_path,
                    const std::string& new_path) {
  std::string expected = pictures.text("sha256", "");
  PACK_INDEX index = read_pack_index(pack_path);
  int old_pack = index.empty() ? -1 : open(pack_path.c_str(), O_RDONLY | O_CLOEXEC);
  PATCH_OUTPUT out{create_fresh_file(new_path, 0644), {}};
  if (out.fd < 0) {
    if (old_pack >= 0) close(old_pack);
    return false;
  }
  uint64_t room = declared_pack_size(pictures);
  bool ok = net::sha256_start(out.hasher) && patch(url, pictures, index, old_pack, out, room);
  ok = ok && net::same_digest(net::sha256_finish(out.hasher), expected) && fsync(out.fd) == 0;
  ok = close(out.fd) == 0 && ok;
  if (old_pack >= 0) close(old_pack);
  if (ok) return true;
  unlink(new_path.c_str());
  return fetch_file(url, new_path, expected, room);
}

}  // namespace y3d::launcher
