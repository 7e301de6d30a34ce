#include "base/json.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace y3d::json {

// A parse's arena: blocks chained from the newest, the bytes following the
// header.
struct alignas(16) ARENA_BLOCK {
  ARENA_BLOCK* next;
  size_t size;  // bytes after the header
};

namespace {

void* heap_take(size_t n) { return ::operator new(n); }
void heap_give(void* p) { ::operator delete(p); }

// One block of the last released tree waits here for the next parse, so a
// steady stream of messages parses without asking the heap. A plain global
// that is never torn down: it is valid at any point of exit, on any thread.
std::atomic<ARENA_BLOCK*> spare_block{nullptr};
constexpr size_t spare_limit = 8u << 20;

void keep_or_free(ARENA_BLOCK* b) {
  if (b->size > spare_limit) {
    heap_give(b);
    return;
  }
  // Once b is the spare another thread may take it: its size is read first.
  const size_t size = b->size;
  ARENA_BLOCK* old = spare_block.exchange(b, std::memory_order_acq_rel);
  if (!old) return;
  // Keep the larger one.
  if (old->size > size && spare_block.compare_exchange_strong(b, old, std::memory_order_acq_rel)) old = b;
  heap_give(old);
}

void free_blocks(ARENA_BLOCK* b) {
  ARENA_BLOCK* largest = nullptr;
  while (b) {
    ARENA_BLOCK* next = b->next;
    if (!largest || b->size > largest->size) std::swap(largest, b);
    if (b) heap_give(b);
    b = next;
  }
  if (largest) keep_or_free(largest);
}

size_t grown(size_t size, size_t wanted) { return std::max<size_t>({wanted, size * 2, 4}); }

constexpr uint32_t MIXED = 1u << 31;  // of a block's room: some elements were parsed

// Rooms stay below the flag bit; no document comes near that.
uint32_t checked_room(size_t n) {
  if (n >= MIXED) throw std::bad_alloc();
  return (uint32_t)n;
}

constexpr uint32_t PACKED = ITEMS::PACKED;

// What a list holds without asking for more: on the heap its room, in an
// arena its size. (Packed numbers are laid out before any change.)
size_t room_of(const LIST_BLOCK* b) { return !b ? 0 : b->room && b->room != PACKED ? b->room & ~MIXED : b->size; }

// Whether the elements may point into an arena.
bool mixed(const LIST_BLOCK* b) { return b && (b->room ? (b->room & MIXED) != 0 : b->size != 0); }

bool owned(const LIST_BLOCK* b) { return b && b->room && b->room != PACKED; }

}  // namespace

// What the containers and the parser share: moves that keep places inside
// the same tree, without copying what they point to.
struct BUILDER {
  // The fields of from into the empty value to; from is then to be
  // forgotten or not used again.
  static void take_fields(VALUE& to, const VALUE& from) {
    to.kind = from.kind;
    to.boolean = from.boolean;
    to.number_value = from.number_value;
    to.text_value.block_ = from.text_value.block_;
    to.items.block_ = from.items.block_;
    to.names.block_ = from.names.block_;
    to.arena_ = from.arena_;
  }
  // Empties v without releasing what it held.
  static void forget(VALUE& v) {
    v.kind = 0;
    v.boolean = false;
    v.number_value = 0;
    v.text_value.block_ = nullptr;
    v.items.block_ = nullptr;
    v.names.block_ = nullptr;
    v.arena_ = nullptr;
  }
  static void relocate(VALUE* raw, const VALUE& from) { take_fields(*new (raw) VALUE(), from); }
  static void relocate(TEXT* raw, const TEXT& from) {
    TEXT* t = new (raw) TEXT();
    t->block_ = from.block_;
  }
  // Packed numbers hold nothing: they stay in the arena.
  static bool holds_anything(const VALUE& v) {
    return v.arena_ || (v.items.block_ && v.items.block_->room != ITEMS::PACKED) || v.names.block_ ||
           (v.text_value.block_ && (v.text_value.block_->bits & TEXT::OWNED));
  }
  static bool owned(const TEXT& t) { return t.block_ && (t.block_->bits & TEXT::OWNED); }

  // A heap text of a then b.
  static TEXT_BLOCK* heap_text(std::string_view a, std::string_view b) {
    size_t n = a.size() + b.size();
    if (n == 0) return nullptr;
    TEXT_BLOCK* t = (TEXT_BLOCK*)heap_take(sizeof(TEXT_BLOCK) + n + 1);
    t->bits = (uint64_t)n | TEXT::OWNED;
    char* bytes = (char*)(t + 1);
    if (!a.empty()) std::memcpy(bytes, a.data(), a.size());
    if (!b.empty()) std::memcpy(bytes + a.size(), b.data(), b.size());
    bytes[n] = 0;
    return t;
  }
  static void set_text(TEXT& t, TEXT_BLOCK* block) { t.block_ = block; }
  static void set_items(ITEMS& items, LIST_BLOCK* block) { items.block_ = block; }
  static void set_names(NAMES& names, LIST_BLOCK* block) { names.block_ = block; }
  static ARENA_BLOCK*& arena(VALUE& v) { return v.arena_; }
};

// ---- Texts ----

void TEXT::destroy() {
  if (block_ && (block_->bits & OWNED)) heap_give(block_);
}

TEXT& TEXT::assign(std::string_view s) {
  TEXT_BLOCK* b = BUILDER::heap_text(s, std::string_view());
  destroy();  // only now: s may be a view of this very text
  block_ = b;
  return *this;
}

TEXT& TEXT::append(std::string_view s) {
  if (s.empty()) return *this;
  TEXT_BLOCK* b = BUILDER::heap_text(view(), s);
  destroy();
  block_ = b;
  return *this;
}

// A parsed text is copied: the copy may outlive the parsed tree.
TEXT::TEXT(TEXT&& other) noexcept {
  if (!other.block_) return;
  block_ = (other.block_->bits & OWNED) ? other.block_ : BUILDER::heap_text(other.view(), std::string_view());
  other.block_ = nullptr;
}

TEXT& TEXT::operator=(TEXT&& other) noexcept {
  if (this == &other) return *this;
  TEXT taken(std::move(other));
  destroy();
  block_ = taken.block_;
  taken.block_ = nullptr;
  return *this;
}

std::ostream& operator<<(std::ostream& out, const TEXT& text) { return out << text.view(); }

// ---- Items ----

VALUE* ITEMS::unpack() const {
  const uint32_t n = block_->size;
  const double* numbers = (const double*)(block_ + 1);
  LIST_BLOCK* b = (LIST_BLOCK*)heap_take(sizeof(LIST_BLOCK) + (size_t)n * sizeof(VALUE));
  b->size = n;
  b->room = n;  // numbers hold nothing of the arena
  VALUE* to = (VALUE*)(b + 1);
  for (uint32_t i = 0; i < n; i++) {
    VALUE* v = new (to + i) VALUE();
    v->kind = 2;
    v->number_value = numbers[i];
  }
  block_ = b;  // the numbers stay in the arena until it goes
  return to;
}

void ITEMS::destroy() {
  if (!block_ || block_->room == PACKED) return;
  // Parsed numbers and the like hold nothing: a large array of them is
  // let go without a call per item.
  VALUE* v = data();
  for (uint32_t i = 0; i < block_->size; i++)
    if (BUILDER::holds_anything(v[i])) v[i].~VALUE();
  if (block_->room) heap_give(block_);
}

// Parsed items (no room of their own) move to the heap on the first change
// of size; the values keep pointing into the same tree's arena, and the
// block is marked so that moving the items elsewhere copies them.
void ITEMS::reserve(size_t n) {
  if (block_ && block_->room == PACKED) unpack();
  if (n <= room_of(block_)) return;
  uint32_t room = checked_room(n);
  LIST_BLOCK* b = (LIST_BLOCK*)heap_take(sizeof(LIST_BLOCK) + (size_t)room * sizeof(VALUE));
  b->size = (uint32_t)size();
  b->room = room | (mixed(block_) ? MIXED : 0);
  VALUE* to = (VALUE*)(b + 1);
  for (uint32_t i = 0; i < b->size; i++) BUILDER::relocate(to + i, data()[i]);
  if (owned(block_)) heap_give(block_);
  block_ = b;
}

void ITEMS::resize(size_t n) {
  while (size() > n) pop_back();
  if (n > size()) {
    reserve(n);
    while (block_->size < n) new (data() + block_->size++) VALUE();
  }
}

void ITEMS::push_back(VALUE&& v) {
  VALUE taken(std::move(v));  // v may be one of these very items
  if (size() == room_of(block_)) reserve(grown(size(), size() + 1));
  new (data() + block_->size++) VALUE(std::move(taken));
}

VALUE& ITEMS::emplace_back() {
  if (size() == room_of(block_)) reserve(grown(size(), size() + 1));
  return *new (data() + block_->size++) VALUE();
}

void ITEMS::pop_back() {
  if (size()) data()[--block_->size].~VALUE();
}

void ITEMS::clear() {
  while (size()) pop_back();
}

ITEMS::ITEMS(ITEMS&& other) noexcept {
  if (!other.block_) return;
  if (other.block_->room == PACKED) other.unpack();
  if (owned(other.block_) && !mixed(other.block_)) {
    block_ = other.block_;
    other.block_ = nullptr;
    return;
  }
  // Parsed items: each value moves (copying what is parsed) to the heap.
  size_t n = other.size();
  if (n) {
    block_ = (LIST_BLOCK*)heap_take(sizeof(LIST_BLOCK) + n * sizeof(VALUE));
    block_->size = 0;
    block_->room = (uint32_t)n;
    for (VALUE& v : other) new (data() + block_->size++) VALUE(std::move(v));
  }
  other.release();
}

ITEMS& ITEMS::operator=(ITEMS&& other) noexcept {
  if (this == &other) return *this;
  ITEMS taken(std::move(other));  // other may lie inside these items
  destroy();
  block_ = taken.block_;
  taken.block_ = nullptr;
  return *this;
}

// ---- Names ----

void NAMES::destroy() {
  if (!block_) return;
  for (TEXT& t : *this) t.~TEXT();
  if (block_->room) heap_give(block_);
}

void NAMES::reserve(size_t n) {
  if (n <= room_of(block_)) return;
  uint32_t room = checked_room(n);
  LIST_BLOCK* b = (LIST_BLOCK*)heap_take(sizeof(LIST_BLOCK) + (size_t)room * sizeof(TEXT));
  b->size = (uint32_t)size();
  b->room = room | (mixed(block_) ? MIXED : 0);
  TEXT* to = (TEXT*)(b + 1);
  for (uint32_t i = 0; i < b->size; i++) BUILDER::relocate(to + i, data()[i]);
  if (owned(block_)) heap_give(block_);
  block_ = b;
}

void NAMES::resize(size_t n) {
  while (size() > n) pop_back();
  if (n > size()) {
    reserve(n);
    while (block_->size < n) new (data() + block_->size++) TEXT();
  }
}

TEXT& NAMES::emplace_back(std::string_view name) {
  TEXT taken(name);  // name may view one of these very names
  if (size() == room_of(block_)) reserve(grown(size(), size() + 1));
  return *new (data() + block_->size++) TEXT(std::move(taken));
}

void NAMES::pop_back() {
  if (size()) data()[--block_->size].~TEXT();
}

void NAMES::clear() {
  while (size()) pop_back();
}

NAMES::NAMES(NAMES&& other) noexcept {
  if (!other.block_) return;
  if (owned(other.block_) && !mixed(other.block_)) {
    block_ = other.block_;
    other.block_ = nullptr;
    return;
  }
  size_t n = other.size();
  if (n) {
    block_ = (LIST_BLOCK*)heap_take(sizeof(LIST_BLOCK) + n * sizeof(TEXT));
    block_->size = 0;
    block_->room = (uint32_t)n;
    for (TEXT& t : other) new (data() + block_->size++) TEXT(std::move(t));
  }
  other.release();
}

NAMES& NAMES::operator=(NAMES&& other) noexcept {
  if (this == &other) return *this;
  NAMES taken(std::move(other));
  destroy();
  block_ = taken.block_;
  taken.block_ = nullptr;
  return *this;
}

// ---- Values ----

// The top value of a parsed tree hands over its arena whole; any other
// value moves member by member, which copies what was parsed.
VALUE::VALUE(VALUE&& other) noexcept {
  if (other.arena_) {
    BUILDER::take_fields(*this, other);
    BUILDER::forget(other);
    return;
  }
  kind = other.kind;
  boolean = other.boolean;
  number_value = other.number_value;
  text_value = std::move(other.text_value);
  items = std::move(other.items);
  names = std::move(other.names);
  other.kind = 0;
  other.boolean = false;
  other.number_value = 0;
}

VALUE& VALUE::operator=(VALUE&& other) noexcept {
  if (this == &other) return *this;
  VALUE taken(std::move(other));  // other may lie inside this tree
  this->~VALUE();
  new (this) VALUE();
  BUILDER::take_fields(*this, taken);
  BUILDER::forget(taken);
  return *this;
}

VALUE::~VALUE() {
  if (!arena_) return;
  // The members point into the arena: let them go before it goes.
  names.release();
  items.release();
  text_value.release();
  free_blocks(arena_);
}

const VALUE& null_value() {
  static const VALUE shared;
  return shared;
}

const VALUE& VALUE::get(const char* name) const {
  if (kind != 5 || !name) return null_value();
  size_t length = std::strlen(name);
  size_t n = std::min(names.size(), items.size());
  const TEXT* all = names.data();
  for (size_t i = 0; i < n; i++)
    if (all[i].size() == length && std::memcmp(all[i].data(), name, length) == 0) return items[i];
  return null_value();
}

double VALUE::number(const char* name, double fallback) const {
  const VALUE& member = get(name);
  return member.kind == 2 ? member.number_value : fallback;
}

const char* VALUE::text(const char* name, const char* fallback) const {
  const VALUE& member = get(name);
  return member.kind == 3 ? member.text_value.c_str() : fallback;
}

bool VALUE::truthy() const {
  switch (kind) {
    case 1: return boolean;
    case 2: return !(number_value == 0);
    case 3: return !text_value.empty();
    case 4:
    case 5: return true;
    default: return false;
  }
}

// ---- Parser ----

namespace {

constexpr int depth_limit = 65;
constexpr size_t number_limit = 63;
// What the measuring pass leaves for the parse: the count of items of each
// container that has any, in the order they open, with PACKED for an array
// of numbers only; and a string with escapes, decoded before it is placed.
struct SCRATCH {
  uint32_t* counts = nullptr;
  size_t count_room = 0;
  std::string escaped;
  ~SCRATCH() { heap_give(counts); }
};
thread_local SCRATCH scratch;
// Counts grown past this by a huge document are not kept for the next one.
constexpr size_t counts_keep = 1 << 16;

[[gnu::noinline]] void grow_counts(SCRATCH& s, size_t used) {
  size_t bigger = grown(s.count_room, 64);
  uint32_t* p = (uint32_t*)heap_take(bigger * sizeof(uint32_t));
  if (used) std::memcpy(p, s.counts, used * sizeof(uint32_t));
  heap_give(s.counts);
  s.counts = p;
  s.count_room = bigger;
}

inline size_t text_bytes(size_t n) { return n ? (sizeof(TEXT_BLOCK) + n + 1 + 7) & ~(size_t)7 : 0; }

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline bool is_digit_byte(char c) { return (unsigned)(c - '0') < 10; }

// The parse's steps for every byte or item are inlined whatever else is
// built in the same unit with them.

// The first double quote or backslash from at on, or end.
[[gnu::always_inline]] inline const char* plain_run_end(const char* at, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
  while (end - at >= 16) {
    __m128i chunk = _mm_loadu_si128((const __m128i*)at);
    int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)));
    if (mask) return at + __builtin_ctz((unsigned)mask);
    at += 16;
  }
#endif
  while (at < end && *at != '"' && *at != '\\') at++;
  return at;
}

// ---- Measuring ----

// One pass over the bytes that counts every container's items and bounds
// the arena the tree needs, without taking anything but the counts. It
// answers false for a text the parse would refuse anyway (brackets that do
// not pair, a string that does not end, nesting past the limit) and for
// one that would cost more than parse_cost_most; every text it lets
// through is refused or taken by the parse exactly as before.
struct OPEN_CONTAINER {
  size_t count_at;  // its place in the counts
  uint32_t commas;
  bool object, any, numbers;
};

// Bytes that end a run of a number or literal: white space, the structural
// bytes and the quote.
struct RUN_ENDS {
  bool ends[256] = {};
  RUN_ENDS() {
    for (unsigned char c : std::string_view(" \t\n\r,:[]{}\"")) ends[c] = true;
  }
};
const RUN_ENDS run_ends;

bool measure(const char* at, const char* end, size_t& arena_bytes, size_t& containers) {
  SCRATCH& s = scratch;
  size_t used = 0;
  OPEN_CONTAINER open[depth_limit];
  int depth = 0;
  bool item_next = false;  // the next byte that is not white space begins an item
  size_t arena = 0;
  const size_t most = parse_cost_most((size_t)(end - at));
  auto begin_item = [&](char c) {
    if (!item_next || depth == 0) return;
    item_next = false;
    OPEN_CONTAINER& o = open[depth - 1];
    o.any = true;
    if (!o.object && !(is_digit_byte(c) || c == '-' || c == '+' || c == '.')) o.numbers = false;
  };
  while (at < end) {
    const char c = *at;
    if (is_space(c)) {
      at++;
      continue;
    }
    switch (c) {
      case '"': {
        begin_item(c);
        const char* start = ++at;
        for (;;) {
          at = plain_run_end(at, end);
          if (at >= end) return false;
          if (*at == '"') break;
          at += 2;  // a backslash and the byte it takes
          if (at > end) return false;
        }
        // Escapes only shorten a string.
        arena += text_bytes((size_t)(at - start));
        at++;
        break;
      }
      case '[':
      case '{': {
        begin_item(c);
        if (depth >= depth_limit) return false;
        if (used == s.count_room) grow_counts(s, used);
        open[depth++] = OPEN_CONTAINER{used, 0, c == '{', false, true};
        s.counts[used++] = 0;
        item_next = true;
        at++;
        break;
      }
      case ']':
      case '}': {
        if (depth == 0 || open[depth - 1].object != (c == '}')) return false;
        const OPEN_CONTAINER& o = open[--depth];
        const uint64_t n = o.any ? (uint64_t)o.commas + 1 : 0;
        if (n >= MIXED - 1) return false;
        if (n == 0) {
          // An empty one has no block and no count; nothing opened inside it.
          used = o.count_at;
        } else {
          const bool packed = !o.object && o.numbers;
          arena += sizeof(LIST_BLOCK) + n * (packed ? sizeof(double) : sizeof(VALUE));
          if (o.object) arena += sizeof(LIST_BLOCK) + n * sizeof(TEXT);
          s.counts[o.count_at] = (uint32_t)n | (packed ? PACKED : 0);
        }
        item_next = false;
        at++;
        break;
      }
      case ',':
        if (depth > 0) {
          open[depth - 1].commas++;
          item_next = !open[depth - 1].object;
        }
        at++;
        break;
      case ':':
        at++;
        break;
      default:
        // A number, a literal or bytes the parse refuses: one run.
        begin_item(c);
        while (at < end && !run_ends.ends[(unsigned char)*at]) at++;
        break;
    }
    if (arena + used * sizeof(uint32_t) > most) return false;
  }
  if (depth != 0) return false;
  arena_bytes = arena;
  containers = used;
  return true;
}

// ---- Parsing ----

// A parse goes one of two ways. Most texts are read in one pass into one
// block of a few times their size: the members of the containers still
// open wait at the block's end, and a container's move down into place at
// their final size when it closes. A text whose tree and waiting members
// outgrow that block, or are seen early to be about to, is measured
// (above) and read again into a block of exactly its size, where a long
// list is not gathered twice.
struct PARSER {
  const char* begin;
  const char* at;
  const char* end;
  const uint32_t* counts;  // measured: the next container's
  const uint32_t* counts_end;
  std::string& escaped;
  ARENA_BLOCK* blocks;
  char* free_at;
  char* free_end;  // in one pass also where the waiting members begin
  size_t first_size;  // measured: the tree's
  size_t room;        // one pass: the block's
  bool one_pass;
  bool out_of_room;  // the one pass did not fit its block: measure instead
};

// One pass reads a text into a block of four times its bytes and 1 KiB
// more, or, under 64 KiB, of what its limit allows beyond four times its
// bytes, up to the block of a 64 KiB text: the world's messages fit (a
// full view takes three times its bytes, a long list of numbers four,
// small objects up to about ten), and a text whose tree does not fit costs no
// more than that block before its one pass is given up. What one pass
// takes would be taken after measuring too, the measure counting at most
// four times the bytes more than the tree. Texts past 64 MiB are measured
// first.
constexpr size_t one_pass_most = 64u << 20;
inline size_t one_pass_room(size_t length) {
  constexpr size_t most_small = (256u << 10) + 1024;
  const size_t room = std::max(length * 4 + 1024, std::min(length * 12 + (64u << 10), most_small));
  return (room + 7) & ~(size_t)7;
}

// The spare when it is of a fitting size, else one from the heap.
ARENA_BLOCK* take_block(size_t size, bool& was_spare) {
  ARENA_BLOCK* spare = spare_block.exchange(nullptr, std::memory_order_acq_rel);
  was_spare = spare && spare->size >= size && spare->size / 8 <= size;
  if (was_spare) return spare;
  if (spare) keep_or_free(spare);
  ARENA_BLOCK* b = (ARENA_BLOCK*)heap_take(sizeof(ARENA_BLOCK) + size);
  b->size = size;
  return b;
}

// A new block for a measured parse. The first is of the size measured, so
// one block holds the tree; any later one (never needed) doubles the last.
// One pass has only its own block.
[[gnu::noinline]] void* arena_grow(PARSER& p, size_t n) {
  if (p.one_pass) {
    p.out_of_room = true;
    return nullptr;
  }
  ARENA_BLOCK* b = nullptr;
  if (!p.blocks) {
    bool was_spare;
    b = take_block(std::max({n, p.first_size, (size_t)1024}), was_spare);
  } else {
    size_t size = std::max(n, p.blocks->size * 2);
    if (size > SIZE_MAX / 4) throw std::bad_alloc();
    b = (ARENA_BLOCK*)heap_take(sizeof(ARENA_BLOCK) + size);
    b->size = size;
  }
  b->next = p.blocks;
  p.blocks = b;
  p.free_at = (char*)(b + 1) + n;
  p.free_end = (char*)(b + 1) + b->size;
  return b + 1;
}

// Everything placed in the arena is a block of 8-byte alignment.
[[gnu::always_inline]] inline void* arena_take(PARSER& p, size_t n) {
  n = (n + 7) & ~(size_t)7;
  if ((size_t)(p.free_end - p.free_at) < n) return arena_grow(p, n);
  void* at = p.free_at;
  p.free_at += n;
  return at;
}

// Most items follow their separator directly: one look decides.
[[gnu::always_inline]] inline void skip_space(PARSER& p) {
  if (p.at < p.end && (unsigned char)*p.at > ' ') return;
  while (p.at < p.end && is_space(*p.at)) p.at++;
}

// The byte after an item and its white space, taken; 0 at the end.
[[gnu::always_inline]] inline char take_separator(PARSER& p) {
  skip_space(p);
  return p.at < p.end ? *p.at++ : 0;
}

inline int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool read_hex4(const char* at, uint32_t& out) {
  out = 0;
  for (int i = 0; i < 4; i++) {
    int d = hex_digit(at[i]);
    if (d < 0) return false;
    out = out * 16 + (uint32_t)d;
  }
  return true;
}

void append_utf8(std::string& out, uint32_t cp) {
  if (cp <= 0x7F) {
    out += (char)cp;
  } else if (cp <= 0x7FF) {
    out += (char)(0xC0 | (cp >> 6));
    out += (char)(0x80 | (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    out += (char)(0xE0 | (cp >> 12));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  } else {
    out += (char)(0xF0 | (cp >> 18));
    out += (char)(0x80 | ((cp >> 12) & 0x3F));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  }
}

bool place_text(PARSER& p, TEXT& out, const char* bytes, size_t n) {
  if (n == 0) return true;  // no block: the empty text
  TEXT_BLOCK* b = (TEXT_BLOCK*)arena_take(p, sizeof(TEXT_BLOCK) + n + 1);
  if (!b) return false;
  b->bits = n;
  char* copy = (char*)(b + 1);
  std::memcpy(copy, bytes, n);
  copy[n] = 0;
  BUILDER::set_text(out, b);
  return true;
}

// Decodes the rest of a string from its first backslash on.
bool parse_escaped(PARSER& p, std::string& out) {
  for (;;) {
    p.at++;  // the backslash
    if (p.at >= p.end) return false;
    char c = *p.at++;
    switch (c) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        uint32_t cp;
        if (p.end - p.at < 4 || !read_hex4(p.at, cp)) return false;
        p.at += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF && p.end - p.at >= 6 && p.at[0] == '\\' && p.at[1] == 'u') {
          uint32_t low;
          if (!read_hex4(p.at + 2, low)) return false;
          p.at += 6;
          // The low half is taken whatever its range, as the world's
          // encoder pairs them; the result stays within 21 bits.
          cp = (0x10000 + (cp - 0xD800) * 1024 + (low - 0xDC00)) & 0x1FFFFF;
        }
        append_utf8(out, cp);
        break;
      }
      default: out += c; break;
    }
    const char* run = p.at;
    p.at = plain_run_end(p.at, p.end);
    out.append(run, (size_t)(p.at - run));
    if (p.at >= p.end) return false;
    if (*p.at == '"') {
      p.at++;
      return true;
    }
  }
}

// The position is at the opening quote. Strings without escapes, nearly
// all of them, are copied straight from the input.
bool parse_string(PARSER& p, TEXT& out) {
  const char* start = ++p.at;
  p.at = plain_run_end(start, p.end);
  if (p.at >= p.end) return false;
  if (*p.at == '"') {
    p.at++;
    return place_text(p, out, start, (size_t)(p.at - 1 - start));
  }
  std::string& decoded = p.escaped;
  decoded.assign(start, (size_t)(p.at - start));
  return parse_escaped(p, decoded) && place_text(p, out, decoded.data(), decoded.size());
}

inline bool is_number_byte(char c) {
  return is_digit_byte(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Numbers read as strtod reads the run of number bytes (at most 63 of them)
// that starts here: an optional sign, digits with at most one point, an
// optional exponent; the bytes it leaves stay in the input. fast_float
// rounds correctly, as strtod does, so the value is the same to the bit.
[[gnu::noinline]] bool parse_number_run(PARSER& p, double& out) {
  size_t left = (size_t)(p.end - p.at), limit = left < number_limit ? left : number_limit;
  size_t run = 0;
  while (run < limit && is_number_byte(p.at[run])) run++;
  const char* s = p.at;
  size_t i = 0;
  bool negative = false;
  if (run && (s[0] == '+' || s[0] == '-')) negative = s[i++] == '-';
  // No digits, or a second sign, is no number; fast_float reads only '-'.
  if (i >= run || s[i] == '+' || s[i] == '-') return false;
  double number;
  fast_float::from_chars_result r = fast_float::from_chars(s + i, s + run, number);
  if (r.ec != std::errc() || r.ptr == s + i) return false;
  out = negative ? -number : number;
  p.at = r.ptr;
  return true;
}

// Whole numbers of up to 19 digits, most of what the world sends, convert
// exactly and need no second look.
[[gnu::always_inline]] inline bool parse_number(PARSER& p, double& out) {
  const char* q = p.at;
  const char* end = p.end;
  bool negative = false;
  if (q < end && (*q == '-' || *q == '+')) negative = *q++ == '-';
  const char* digits = q;
  const char* most = end - q > 19 ? q + 19 : end;
  uint64_t whole = 0;
  while (q < most && is_digit_byte(*q)) whole = whole * 10 + (uint64_t)(*q++ - '0');
  if (q == digits || (q < end && (is_digit_byte(*q) || *q == '.' || *q == 'e' || *q == 'E')))
    return parse_number_run(p, out);
  out = negative ? -(double)whole : (double)whole;
  p.at = q;
  return true;
}

[[gnu::always_inline]] inline bool parse_number(PARSER& p, VALUE& v) {
  if (!parse_number(p, v.number_value)) return false;
  v.kind = 2;
  return true;
}

template <bool ONE_PASS>
bool parse_value(PARSER& p, VALUE& v, int depth);

// A member or item; numbers and strings, most members, are read here
// without a call.
template <bool ONE_PASS>
[[gnu::always_inline]] inline bool parse_member(PARSER& p, VALUE& v, int depth) {
  skip_space(p);
  if (p.at < p.end && depth < depth_limit) {
    char c = *p.at;
    if (is_digit_byte(c) || c == '-') return parse_number(p, v);
    if (c == '"') {
      v.kind = 3;
      return parse_string(p, v.text_value);
    }
  }
  return parse_value<ONE_PASS>(p, v, depth);
}

// ---- Measured containers ----

// The count the measuring pass gave the container that opens here.
inline bool next_count(PARSER& p, uint32_t& count) {
  if (p.counts == p.counts_end) return false;
  count = *p.counts++;
  return true;
}

// The separator after an item: true with more to come, false at the end
// (closer read); fails on anything else or past the count.
[[gnu::always_inline]] inline int after_item(PARSER& p, char closer, uint32_t taken, uint32_t n) {
  char next = take_separator(p);
  if (next == ',') return taken < n ? 1 : -1;
  return next == closer && taken == n ? 0 : -1;
}

// An array of numbers only, laid out as its numbers.
bool parse_numbers(PARSER& p, VALUE& v, uint32_t n, int depth) {
  if (depth + 1 >= depth_limit) return false;
  LIST_BLOCK* b = (LIST_BLOCK*)arena_take(p, sizeof(LIST_BLOCK) + (size_t)n * sizeof(double));
  b->size = n;
  b->room = PACKED;
  double* numbers = (double*)(b + 1);
  for (uint32_t i = 0;;) {
    skip_space(p);
    if (!parse_number(p, numbers[i++])) return false;
    int more = after_item(p, ']', i, n);
    if (more < 0) return false;
    if (more == 0) break;
  }
  BUILDER::set_items(v.items, b);
  return true;
}

bool parse_counted_array(PARSER& p, VALUE& v, int depth) {
  uint32_t n;
  if (!next_count(p, n)) return false;
  if (n & PACKED) return parse_numbers(p, v, n & ~PACKED, depth);
  LIST_BLOCK* b = (LIST_BLOCK*)arena_take(p, sizeof(LIST_BLOCK) + (size_t)n * sizeof(VALUE));
  b->size = n;
  b->room = 0;
  VALUE* items = (VALUE*)(b + 1);
  // Every slot is a null value before any is read: a failed parse leaves
  // nothing that was not placed.
  for (uint32_t i = 0; i < n; i++) new (items + i) VALUE();
  for (uint32_t i = 0;;) {
    if (!parse_member<false>(p, items[i++], depth + 1)) return false;
    int more = after_item(p, ']', i, n);
    if (more < 0) return false;
    if (more == 0) break;
  }
  BUILDER::set_items(v.items, b);
  return true;
}

bool parse_counted_object(PARSER& p, VALUE& v, int depth) {
  uint32_t n;
  if (!next_count(p, n) || (n & PACKED)) return false;
  LIST_BLOCK* b = (LIST_BLOCK*)arena_take(p, sizeof(LIST_BLOCK) + (size_t)n * sizeof(VALUE));
  b->size = n;
  b->room = 0;
  VALUE* items = (VALUE*)(b + 1);
  LIST_BLOCK* nb = (LIST_BLOCK*)arena_take(p, sizeof(LIST_BLOCK) + (size_t)n * sizeof(TEXT));
  nb->size = n;
  nb->room = 0;
  TEXT* names = (TEXT*)(nb + 1);
  for (uint32_t i = 0; i < n; i++) {
    new (items + i) VALUE();
    new (names + i) TEXT();
  }
  for (uint32_t i = 0;;) {
    skip_space(p);
    if (p.at >= p.end || *p.at != '"' || !parse_string(p, names[i])) return false;
    skip_space(p);
    if (p.at >= p.end || *p.at != ':') return false;
    p.at++;
    if (!parse_member<false>(p, items[i++], depth + 1)) return false;
    int more = after_item(p, '}', i, n);
    if (more < 0) return false;
    if (more == 0) break;
  }
  BUILDER::set_items(v.items, b);
  BUILDER::set_names(v.names, nb);
  return true;
}

// ---- Gathered containers (one pass) ----

// The members of the open containers wait below the end of the block, each
// container's first highest; they hold only fields, pointing into the
// block, so they are moved as bytes and never destroyed.
constexpr size_t array_slot = sizeof(VALUE);
constexpr size_t object_slot = sizeof(VALUE) + sizeof(TEXT);  // the value, then its name

// A waiting slot of that size, its value null and its name empty.
[[gnu::always_inline]] inline char* gather(PARSER& p, size_t slot) {
  if ((size_t)(p.free_end - p.free_at) < slot) {
    p.out_of_room = true;
    return nullptr;
  }
  p.free_end -= slot;
  new (p.free_end) VALUE();
  if (slot == object_slot) new (p.free_end + sizeof(VALUE)) TEXT();
  return p.free_end;
}

// Moves the n members waiting below base into place.
bool place_gathered(PARSER& p, VALUE& v, char* base, uint32_t n, bool object) {
  LIST_BLOCK* b = (LIST_BLOCK*)arena_take(p, sizeof(LIST_BLOCK) + (size_t)n * sizeof(VALUE));
  LIST_BLOCK* nb = nullptr;
  if (!b || (object && !(nb = (LIST_BLOCK*)arena_take(p, sizeof(LIST_BLOCK) + (size_t)n * sizeof(TEXT)))))
    return false;
  const size_t slot = object ? object_slot : array_slot;
  b->size = n;
  b->room = 0;
  char* items = (char*)(b + 1);
  const char* from = base;
  for (uint32_t i = 0; i < n; i++) {
    from -= slot;
    std::memcpy(items + (size_t)i * sizeof(VALUE), from, sizeof(VALUE));
  }
  BUILDER::set_items(v.items, b);
  if (object) {
    nb->size = n;
    nb->room = 0;
    char* names = (char*)(nb + 1);
    from = base;
    for (uint32_t i = 0; i < n; i++) {
      from -= slot;
      std::memcpy(names + (size_t)i * sizeof(TEXT), from + sizeof(VALUE), sizeof(TEXT));
    }
    BUILDER::set_names(v.names, nb);
  }
  p.free_end = base;
  // A text denser than its block holds, judged once a sixteenth of it is
  // read, is measured at once rather than after filling the block.
  const size_t read = (size_t)(p.at - p.begin), length = (size_t)(p.end - p.begin);
  const size_t used = p.room - (size_t)(p.free_end - p.free_at);
  if (read >= length / 16 && used * length > p.room * read) {
    p.out_of_room = true;
    return false;
  }
  return true;
}

inline bool starts_number(char c) { return is_digit_byte(c) || c == '-' || c == '+' || c == '.'; }

// An array whose first item starts as a number does: its numbers go
// straight into place, as long as every item does so. Answers 1 when the
// array was read, 0 on failure, -1 when an item starts otherwise: the
// numbers before it then wait as values, `gathered` of them, and the
// position is at that item.
int parse_numbers_in_place(PARSER& p, VALUE& v, int depth, uint32_t& gathered) {
  if (depth + 1 >= depth_limit) return 0;
  LIST_BLOCK* b = (LIST_BLOCK*)arena_take(p, sizeof(LIST_BLOCK));
  if (!b) return 0;
  double* numbers = (double*)(b + 1);
  uint32_t n = 0;
  for (;;) {
    if ((size_t)(p.free_end - p.free_at) < sizeof(double)) {
      p.out_of_room = true;
      return 0;
    }
    if (!parse_number(p, numbers[n])) return 0;
    n++;
    p.free_at += sizeof(double);
    char next = take_separator(p);
    if (next == ']') break;
    if (next != ',') return 0;
    skip_space(p);
    if (p.at < p.end && !starts_number(*p.at)) {
      // The numbers leave the block's free room for waiting values.
      if ((size_t)(p.free_end - p.free_at) < (size_t)n * array_slot) {
        p.out_of_room = true;
        return 0;
      }
      for (uint32_t i = 0; i < n; i++) {
        VALUE* item = (VALUE*)gather(p, array_slot);
        item->kind = 2;
        item->number_value = numbers[i];
      }
      p.free_at = (char*)b;
      gathered = n;
      return -1;
    }
  }
  b->size = n;
  b->room = PACKED;
  BUILDER::set_items(v.items, b);
  return 1;
}

bool parse_gathered_array(PARSER& p, VALUE& v, int depth) {
  char* base = p.free_end;
  uint32_t n = 0;
  if (starts_number(*p.at)) {
    int read = parse_numbers_in_place(p, v, depth, n);
    if (read >= 0) return read == 1;
  }
  for (;;) {
    char* slot = gather(p, array_slot);
    if (!slot) return false;
    n++;
    if (!parse_member<true>(p, *(VALUE*)slot, depth + 1)) return false;
    char next = take_separator(p);
    if (next == ',') continue;
    return next == ']' && place_gathered(p, v, base, n, false);
  }
}

bool parse_gathered_object(PARSER& p, VALUE& v, int depth) {
  char* base = p.free_end;
  uint32_t n = 0;
  for (;;) {
    char* slot = gather(p, object_slot);
    if (!slot) return false;
    n++;
    skip_space(p);
    if (p.at >= p.end || *p.at != '"' || !parse_string(p, *(TEXT*)(slot + sizeof(VALUE)))) return false;
    skip_space(p);
    if (p.at >= p.end || *p.at != ':') return false;
    p.at++;
    if (!parse_member<true>(p, *(VALUE*)slot, depth + 1)) return false;
    char next = take_separator(p);
    if (next == ',') continue;
    return next == '}' && place_gathered(p, v, base, n, true);
  }
}

// ---- Values ----

template <bool ONE_PASS>
bool parse_container(PARSER& p, VALUE& v, int depth, bool object) {
  p.at++;
  v.kind = object ? 5 : 4;
  skip_space(p);
  if (p.at < p.end && *p.at == (object ? '}' : ']')) {
    p.at++;
    return true;
  }
  if constexpr (ONE_PASS) {
    if (p.at >= p.end) return false;
    return object ? parse_gathered_object(p, v, depth) : parse_gathered_array(p, v, depth);
  } else {
    return object ? parse_counted_object(p, v, depth) : parse_counted_array(p, v, depth);
  }
}

template <bool ONE_PASS>
bool parse_value(PARSER& p, VALUE& v, int depth) {
  skip_space(p);
  if (p.at >= p.end || depth >= depth_limit) return false;
  char c = *p.at;
  if (c == '"') {
    v.kind = 3;
    return parse_string(p, v.text_value);
  }
  if (c == '[' || c == '{') return parse_container<ONE_PASS>(p, v, depth, c == '{');
  size_t left = (size_t)(p.end - p.at);
  if (left >= 4 && std::memcmp(p.at, "true", 4) == 0) {
    v.kind = 1;
    v.boolean = true;
    p.at += 4;
    return true;
  }
  if (left >= 5 && std::memcmp(p.at, "false", 5) == 0) {
    v.kind = 1;
    p.at += 5;
    return true;
  }
  if (left >= 4 && std::memcmp(p.at, "null", 4) == 0) {
    p.at += 4;
    return true;
  }
  return parse_number(p, v);
}

template <bool ONE_PASS>
bool parse_text(PARSER& p, VALUE& root) {
  if (!parse_value<ONE_PASS>(p, root, 0)) return false;
  skip_space(p);
  return p.at == p.end;
}

}  // namespace

bool parse(const char* bytes, size_t length, VALUE& out) {
  SCRATCH& s = scratch;
  VALUE root;
  PARSER p{bytes, bytes, bytes + length, nullptr, nullptr, s.escaped, nullptr, nullptr, nullptr, 0, 0, false, false};
  bool ok = false;
  if (bytes && length <= one_pass_most) {
    bool was_spare;
    const size_t room = one_pass_room(length);
    ARENA_BLOCK* b = take_block(room, was_spare);
    b->next = nullptr;
    p.blocks = b;
    p.free_at = (char*)(b + 1);
    p.free_end = p.free_at + room;
    p.room = room;
    p.one_pass = true;
    ok = parse_text<true>(p, root);
    if (!ok && p.out_of_room) {
      // What one pass took goes before the measured parse takes its own.
      BUILDER::forget(root);
      if (was_spare)
        keep_or_free(b);
      else
        heap_give(b);
      p.at = bytes;
      p.blocks = nullptr;
      p.free_at = p.free_end = nullptr;
      p.one_pass = p.out_of_room = false;
    }
  }
  if (bytes && !ok && !p.one_pass) {
    size_t arena_bytes = 0, containers = 0;
    if (measure(bytes, bytes + length, arena_bytes, containers)) {
      p.counts = s.counts;
      p.counts_end = s.counts + containers;
      p.first_size = arena_bytes;
      ok = parse_text<false>(p, root);
    }
  }
  // The old value goes only now: the bytes may have been part of it.
  out.~VALUE();
  new (&out) VALUE();
  if (ok) {
    BUILDER::take_fields(out, root);
    BUILDER::arena(out) = p.blocks;
  } else if (p.blocks) {
    free_blocks(p.blocks);
  }
  BUILDER::forget(root);
  if (s.count_room > counts_keep) {
    heap_give(s.counts);
    s.counts = nullptr;
    s.count_room = 0;
  }
  return ok;
}

}  // namespace y3d::json
