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

// What a list holds without asking for more: on the heap its room, in an
// arena its size.
size_t room_of(const LIST_BLOCK* b) { return !b ? 0 : b->room ? b->room & ~MIXED : b->size; }

// Whether the elements may point into an arena.
bool mixed(const LIST_BLOCK* b) { return b && (b->room ? (b->room & MIXED) != 0 : b->size != 0); }

bool owned(const LIST_BLOCK* b) { return b && b->room; }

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
  static bool holds_anything(const VALUE& v) {
    return v.arena_ || v.items.block_ || v.names.block_ || (v.text_value.block_ && (v.text_value.block_->bits & TEXT::OWNED));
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

void ITEMS::destroy() {
  if (!block_) return;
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

// The values and names of the containers still open, innermost last; a
// container's members move from here into the arena, at their final size,
// when it closes. Slots hold only fields, nothing they own, so they are
// raw storage that is overwritten and never destroyed.
struct STACK {
  VALUE* values = nullptr;
  size_t value_count = 0, value_room = 0;
  TEXT* names = nullptr;
  size_t name_count = 0, name_room = 0;
  std::string escaped;  // a string with escapes, decoded before it is placed
  ~STACK() {
    heap_give(values);
    heap_give(names);
  }
};
thread_local STACK stack;
// A stack grown past this by a huge document is not kept for the next one.
constexpr size_t stack_keep = 1 << 16;

template <class T>
[[gnu::noinline]] void grow_slots(T*& slots, size_t count, size_t& room) {
  size_t bigger = grown(room, 64);
  T* p = (T*)heap_take(bigger * sizeof(T));
  for (size_t i = 0; i < count; i++) BUILDER::relocate(p + i, slots[i]);
  heap_give(slots);
  slots = p;
  room = bigger;
}

inline size_t push_value(STACK& s) {
  if (s.value_count == s.value_room) grow_slots(s.values, s.value_count, s.value_room);
  new (s.values + s.value_count) VALUE();
  return s.value_count++;
}

inline TEXT& push_name(STACK& s) {
  if (s.name_count == s.name_room) grow_slots(s.names, s.name_count, s.name_room);
  return *new (s.names + s.name_count++) TEXT();
}

struct PARSER {
  const char* at;
  const char* end;
  STACK& stack;
  ARENA_BLOCK* blocks;
  char* free_at;
  char* free_end;
  size_t first_size;
};

// A new block: the spare when it is of a fitting size, else one from the
// heap; each new one doubles the last.
[[gnu::noinline]] void* arena_grow(PARSER& p, size_t n) {
  ARENA_BLOCK* b = nullptr;
  if (!p.blocks) {
    ARENA_BLOCK* spare = spare_block.exchange(nullptr, std::memory_order_acq_rel);
    if (spare && spare->size >= n && spare->size >= p.first_size && spare->size / 8 <= p.first_size)
      b = spare;
    else if (spare)
      keep_or_free(spare);
  }
  if (!b) {
    size_t size = std::max(n, p.blocks ? p.blocks->size * 2 : p.first_size);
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
inline void* arena_take(PARSER& p, size_t n) {
  n = (n + 7) & ~(size_t)7;
  if ((size_t)(p.free_end - p.free_at) < n) return arena_grow(p, n);
  void* at = p.free_at;
  p.free_at += n;
  return at;
}

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline void skip_space(PARSER& p) {
  while (p.at < p.end && is_space(*p.at)) p.at++;
}

// The first double quote or backslash from at on, or end.
inline const char* plain_run_end(const char* at, const char* end) {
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

void place_text(PARSER& p, TEXT& out, const char* bytes, size_t n) {
  if (n == 0) return;  // no block: the empty text
  TEXT_BLOCK* b = (TEXT_BLOCK*)arena_take(p, sizeof(TEXT_BLOCK) + n + 1);
  b->bits = n;
  char* copy = (char*)(b + 1);
  std::memcpy(copy, bytes, n);
  copy[n] = 0;
  BUILDER::set_text(out, b);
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
    place_text(p, out, start, (size_t)(p.at - start));
    p.at++;
    return true;
  }
  std::string& decoded = p.stack.escaped;
  decoded.assign(start, (size_t)(p.at - start));
  if (!parse_escaped(p, decoded)) return false;
  place_text(p, out, decoded.data(), decoded.size());
  return true;
}

inline bool is_digit(char c) { return (unsigned)(c - '0') < 10; }

inline bool is_number_byte(char c) {
  return is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Numbers read as strtod reads the run of number bytes (at most 63 of them)
// that starts here: an optional sign, digits with at most one point, an
// optional exponent; the bytes it leaves stay in the input. fast_float
// rounds correctly, as strtod does, so the value is the same to the bit.
[[gnu::noinline]] bool parse_number_run(PARSER& p, VALUE& v) {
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
  v.kind = 2;
  v.number_value = negative ? -number : number;
  p.at = r.ptr;
  return true;
}

// Whole numbers of up to 19 digits, most of what the world sends, convert
// exactly and need no second look.
inline bool parse_number(PARSER& p, VALUE& v) {
  const char* q = p.at;
  const char* end = p.end;
  bool negative = false;
  if (q < end && (*q == '-' || *q == '+')) negative = *q++ == '-';
  const char* digits = q;
  uint64_t whole = 0;
  while (q < end && q - digits < 19 && is_digit(*q)) whole = whole * 10 + (uint64_t)(*q++ - '0');
  if (q == digits || (q < end && (is_digit(*q) || *q == '.' || *q == 'e' || *q == 'E')))
    return parse_number_run(p, v);
  v.kind = 2;
  v.number_value = negative ? -(double)whole : (double)whole;
  p.at = q;
  return true;
}

bool parse_value(PARSER& p, size_t slot, int depth);

// A member or item into a new slot; numbers and strings, most members, are
// read here without a call.
inline bool parse_member(PARSER& p, int depth) {
  size_t slot = push_value(p.stack);
  skip_space(p);
  if (p.at < p.end && depth < depth_limit) {
    char c = *p.at;
    if (is_digit(c) || c == '-') return parse_number(p, p.stack.values[slot]);
    if (c == '"') {
      VALUE& v = p.stack.values[slot];
      v.kind = 3;
      return parse_string(p, v.text_value);
    }
  }
  return parse_value(p, slot, depth);
}

// Moves the members gathered from base on into the arena.
void close_container(PARSER& p, size_t slot, size_t base, size_t name_base, bool object) {
  STACK& s = p.stack;
  size_t count = s.value_count - base;
  LIST_BLOCK* items = (LIST_BLOCK*)arena_take(p, sizeof(LIST_BLOCK) + count * sizeof(VALUE));
  items->size = (uint32_t)count;
  items->room = 0;
  VALUE* to = (VALUE*)(items + 1);
  for (size_t i = 0; i < count; i++) BUILDER::relocate(to + i, s.values[base + i]);
  s.value_count = base;
  VALUE& v = s.values[slot];
  BUILDER::set_items(v.items, items);
  if (object) {
    LIST_BLOCK* names = (LIST_BLOCK*)arena_take(p, sizeof(LIST_BLOCK) + count * sizeof(TEXT));
    names->size = (uint32_t)count;
    names->room = 0;
    TEXT* to_names = (TEXT*)(names + 1);
    for (size_t i = 0; i < count; i++) BUILDER::relocate(to_names + i, s.names[name_base + i]);
    s.name_count = name_base;
    BUILDER::set_names(v.names, names);
  }
}

bool parse_array(PARSER& p, size_t slot, int depth) {
  p.at++;
  p.stack.values[slot].kind = 4;
  skip_space(p);
  if (p.at < p.end && *p.at == ']') {
    p.at++;
    return true;
  }
  const size_t base = p.stack.value_count;
  for (;;) {
    if (p.stack.value_count - base >= MIXED - 1 || !parse_member(p, depth + 1)) return false;
    skip_space(p);
    if (p.at >= p.end) return false;
    char next = *p.at++;
    if (next == ',') continue;
    if (next != ']') return false;
    close_container(p, slot, base, 0, false);
    return true;
  }
}

bool parse_object(PARSER& p, size_t slot, int depth) {
  p.at++;
  p.stack.values[slot].kind = 5;
  skip_space(p);
  if (p.at < p.end && *p.at == '}') {
    p.at++;
    return true;
  }
  const size_t base = p.stack.value_count, name_base = p.stack.name_count;
  for (;;) {
    skip_space(p);
    if (p.stack.value_count - base >= MIXED - 1) return false;
    if (p.at >= p.end || *p.at != '"' || !parse_string(p, push_name(p.stack))) return false;
    skip_space(p);
    if (p.at >= p.end || *p.at != ':') return false;
    p.at++;
    if (!parse_member(p, depth + 1)) return false;
    skip_space(p);
    if (p.at >= p.end) return false;
    char next = *p.at++;
    if (next == ',') continue;
    if (next != '}') return false;
    close_container(p, slot, base, name_base, true);
    return true;
  }
}

// The value goes into stack slot `slot`, looked up again after any nested
// parse since the stack may have moved.
bool parse_value(PARSER& p, size_t slot, int depth) {
  skip_space(p);
  if (p.at >= p.end || depth >= depth_limit) return false;
  char c = *p.at;
  if (c == '"') {
    VALUE& v = p.stack.values[slot];
    v.kind = 3;
    return parse_string(p, v.text_value);
  }
  if (c == '[') return parse_array(p, slot, depth);
  if (c == '{') return parse_object(p, slot, depth);
  size_t left = (size_t)(p.end - p.at);
  VALUE& v = p.stack.values[slot];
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

}  // namespace

bool parse(const char* bytes, size_t length, VALUE& out) {
  if (!bytes) {
    out = VALUE();
    return false;
  }
  STACK& s = stack;
  s.value_count = s.name_count = 0;
  // Numbers in arrays take the most room per byte of text.
  PARSER p{bytes, bytes + length, s, nullptr, nullptr, nullptr,
           std::min<size_t>(std::max<size_t>(length, 64) * 16, 4u << 20)};
  size_t root = push_value(s);
  bool ok = parse_value(p, root, 0);
  if (ok) {
    skip_space(p);
    ok = p.at == p.end;
  }
  // The old value goes only now: the bytes may have been part of it.
  out = VALUE();
  if (ok) {
    BUILDER::take_fields(out, s.values[root]);
    BUILDER::arena(out) = p.blocks;
  } else if (p.blocks) {
    free_blocks(p.blocks);
  }
  if (s.value_room > stack_keep || s.name_room > stack_keep) {
    heap_give(s.values);
    heap_give(s.names);
    s.values = nullptr;
    s.names = nullptr;
    s.value_room = s.name_room = 0;
  }
  s.value_count = s.name_count = 0;
  return ok;
}

}  // namespace y3d::json
