/*
 * Recognises emoji at the start of UTF-8 text, finds each one's picture in a sheet and searches
 * them by name. Matching goes from the first code point through a hash map to a short list of
 * candidate rows, then compares bytes. A row's number also gives its sheet cell, which is fetched
 * through a replaceable function and cached. Matching and sprites share one index, built by
 * whichever call needs it first, while the name search scans the table directly.
 */
#include "ui/emoji.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace y3d {

namespace {

const EMOJI emoji_table[] = {
#include "ui/emoji_table.inc"
};
constexpr uint32_t EMOJI_ROWS = sizeof(emoji_table) / sizeof(emoji_table[0]);
// A row's position decides its sheet cell, so the table and the sheet must change together; a
// changed row count stops the build here.
static_assert(EMOJI_ROWS == 1129);

// The sheet holds 40 cells of 32 x 32 per row.
constexpr int SHEET_COLUMNS = 40;
constexpr int SHEET_CELL = 32;

struct SPRITE_CACHE {
  int32_t picture;  // -2 while not looked up or not found
  float rect[4];
};

// Built on first use, kept for the program's run.
struct EMOJI_INDEX {
  bool built = false;
  std::unordered_map<uint32_t, std::vector<uint32_t>> by_first;  // longest text first
  uint32_t lengths[EMOJI_ROWS];
  SPRITE_CACHE sprites[EMOJI_ROWS];
};

SHEET_LOOKUP sheet_lookup = nullptr;

EMOJI_INDEX& emoji_index() {
  // Never freed: nothing runs after its last use.
  static EMOJI_INDEX* index = new EMOJI_INDEX;
  return *index;
}

// Expects count from lead_byte_count and that many readable bytes. E2 9C 85 gives 0x2000 + 0x700 +
// 0x05 = 0x2705. Continuation bytes aren't checked here; emoji_match's byte comparison settles
// that.
uint32_t first_code_point(const unsigned char* s, int count) {
  if (count == 2) return (uint32_t)(s[0] & 0x1F) << 6 | (s[1] & 0x3F);
  if (count == 3) return (uint32_t)(s[0] & 0x0F) << 12 | (uint32_t)(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
  return (uint32_t)(s[0] & 0x07) << 18 | (uint32_t)(s[1] & 0x3F) << 12 | (uint32_t)(s[2] & 0x3F) << 6 |
         (s[3] & 0x3F);
}

// Meaningful for lead bytes only: ASCII and continuation bytes also give 2, so emoji_match rejects
// them beforehand.
int lead_byte_count(unsigned char b) { return b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }

EMOJI_INDEX& built_index() {
  EMOJI_INDEX& ix = emoji_index();
  if (ix.built) return ix;
  for (uint32_t i = 0; i < EMOJI_ROWS; i++) {
    const unsigned char* t = (const unsigned char*)emoji_table[i].text;
    ix.lengths[i] = (uint32_t)std::strlen(emoji_table[i].text);
    ix.sprites[i] = {-2, {0, 0, 1, 1}};
    uint32_t cp = first_code_point(t, lead_byte_count(t[0]));
    std::vector<uint32_t>& list = ix.by_first[cp];
    // Longest first; equal lengths keep table order.
    size_t at = 0;
    while (at < list.size() && ix.lengths[list[at]] >= ix.lengths[i]) at++;
    // The order matters because emoji_match takes the first row that fits: a shorter text that
    // begins a longer one would otherwise hide it.
    list.insert(list.begin() + (long)at, i);
  }
  ix.built = true;
  return ix;
}

}  // namespace

uint32_t emoji_count() { return EMOJI_ROWS; }

const char* emoji_text(uint32_t index) { return index < EMOJI_ROWS ? emoji_table[index].text : ""; }

const char* emoji_name(uint32_t index) { return index < EMOJI_ROWS ? emoji_table[index].name : ""; }

int32_t emoji_match(const char* text, uint64_t length, uint64_t* out_length) {
  if (out_length) *out_length = 0;
  if (!text || length == 0) return -1;
  const unsigned char* s = (const unsigned char*)text;
  unsigned char b = s[0];
  // Only 0xC2 and 0xE2 and above can start a row's text: reject the rest
  // before touching any table, since this runs for every drawn character.
  if (b <= 0xC1 || (b >= 0xC3 && b <= 0xE1)) return -1;
  EMOJI_INDEX& ix = built_index();
  int count = lead_byte_count(b);
  // A character cut off by the end of the text is no match, and its absent bytes are never read.
  if (length < (uint64_t)count) return -1;
  auto found = ix.by_first.find(first_code_point(s, count));
  if (found == ix.by_first.end()) return -1;
  for (uint32_t row : found->second) {
    uint32_t len = ix.lengths[row];
    if (len > length || std::memcmp(s, emoji_table[row].text, len) != 0) continue;
    uint64_t taken = len;
    bool has_selector = std::strstr(emoji_table[row].text, "\xEF\xB8\x8F") != nullptr;
    // A 3-byte row followed by the selector reports 6 bytes, so the caller doesn't meet the
    // selector as a separate character. The subtraction can't wrap, since len > length was ruled
    // out above.
    if (!has_selector && length - len >= 3 && s[len] == 0xEF && s[len + 1] == 0xB8 && s[len + 2] == 0x8F)
      taken += 3;
    if (out_length) *out_length = taken;
    return (int32_t)row;
  }
  return -1;
}

bool emoji_sprite(uint32_t index, int32_t* out_picture, float out_rect[4]) {
  if (index >= EMOJI_ROWS) return false;
  EMOJI_INDEX& ix = built_index();
  SPRITE_CACHE& cache = ix.sprites[index];
  if (cache.picture == -2) {
    int32_t picture = -1;
    float rect[4] = {0, 0, 1, 1};
    // Row 85 lies in column 5 of sheet row 2, so its cell starts at x 160, y 64.
    int x = (int)(index % SHEET_COLUMNS) * SHEET_CELL;
    int y = (int)(index / SHEET_COLUMNS) * SHEET_CELL;
    if (sheet_lookup && sheet_lookup(x, y, SHEET_CELL, SHEET_CELL, &picture, rect) && picture >= 0) {
      cache.picture = picture;
      std::memcpy(cache.rect, rect, sizeof cache.rect);
    } else {
      // Asked again at the next call: the pack may be opened later.
      cache.picture = -2;
      cache.rect[0] = 0, cache.rect[1] = 0, cache.rect[2] = 1, cache.rect[3] = 1;
    }
  }
  if (out_picture) *out_picture = cache.picture;
  if (out_rect) std::memcpy(out_rect, cache.rect, sizeof cache.rect);
  return cache.picture >= 0;
}

int32_t emoji_search(const char* pattern, int32_t* out_indices, int32_t max) {
  int32_t taken = 0;
  if (!out_indices) return 0;
  bool every = !pattern || !*pattern;
  // Case counts in the comparison, and a max of zero or less returns 0 without writing.
  for (uint32_t i = 0; i < EMOJI_ROWS && taken < max; i++)
    if (every || std::strstr(emoji_table[i].name, pattern)) out_indices[taken++] = (int32_t)i;
  return taken;
}

void use_emoji_sheet_lookup(SHEET_LOOKUP lookup) {
  sheet_lookup = lookup;
  EMOJI_INDEX& ix = built_index();
  // Cached cells name pictures from the previous lookup, so they are dropped even when the same
  // function is handed in again.
  for (SPRITE_CACHE& cache : ix.sprites) cache = {-2, {0, 0, 1, 1}};
}

}  // namespace y3d
