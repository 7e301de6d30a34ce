// The program's one JSON value and its parser. Members of the wrong kind
// read as the reader's fallback; the parser never throws.
//
// A parse lays the whole tree out in one arena block that the top value
// owns: parsing asks the heap for one block instead of once per member,
// and what a text may cost is bounded before anything is taken. Most texts
// are read in one pass into a block of a few times their bytes; a text
// whose tree does not fit there is measured and read again into a block of
// the size measured (a text whose tree would cost more than
// parse_cost_most allows is refused). Texts, items and names read like
// std::string and std::vector; what is parsed is read in place, and writing
// to a parsed member gives it its own copy first. A member moved out of a
// parsed tree is copied, so it may outlive the tree.
//
// An array of numbers only is kept as its numbers, 8 bytes each: its items
// are laid out as values (48 bytes each) the first time they are reached,
// and numbers() reads them without. A tree is read by one thread at a time,
// as that first reach changes it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace y3d::json {

struct VALUE;
struct ARENA_BLOCK;
struct BUILDER;

// Where a text, items or names keep their elements: a count (and, on the
// heap, the room), then the elements. Parsed ones sit in an arena.
struct TEXT_BLOCK {
  uint64_t bits;  // size, and OWNED; the bytes and a NUL follow
};
struct LIST_BLOCK {
  uint32_t size;
  uint32_t room;  // 0 in an arena, PACKED for numbers in an arena; else the room, and MIXED
};

// A byte string; always followed by a NUL for c_str.
class TEXT {
 public:
  TEXT() noexcept = default;
  explicit TEXT(std::string_view s) { assign(s); }
  TEXT(const TEXT& other) : TEXT(other.view()) {}
  TEXT(TEXT&& other) noexcept;
  TEXT& operator=(const TEXT& other) { return assign(other.view()); }
  TEXT& operator=(TEXT&& other) noexcept;
  TEXT& operator=(std::string_view s) { return assign(s); }
  TEXT& operator=(const std::string& s) { return assign(std::string_view(s)); }
  TEXT& operator=(const char* s) { return assign(std::string_view(s ? s : "")); }
  ~TEXT() { destroy(); }

  const char* data() const { return block_ ? (const char*)(block_ + 1) : ""; }
  const char* c_str() const { return data(); }
  size_t size() const { return block_ ? (size_t)(block_->bits & ~OWNED) : 0; }
  size_t length() const { return size(); }
  bool empty() const { return size() == 0; }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }
  char operator[](size_t i) const { return data()[i]; }
  std::string_view view() const { return std::string_view(data(), size()); }
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(data(), size()); }

  TEXT& assign(std::string_view s);
  TEXT& assign(const char* s, size_t n) { return assign(std::string_view(s, n)); }
  TEXT& append(std::string_view s);
  TEXT& operator+=(std::string_view s) { return append(s); }
  TEXT& operator+=(char c) { return append(std::string_view(&c, 1)); }
  void clear() { release(); }

  friend bool operator==(const TEXT& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const TEXT& a, const TEXT& b) { return a.view() == b.view(); }

 private:
  friend struct BUILDER;
  friend struct VALUE;
  static constexpr uint64_t OWNED = 1ull << 63;  // on the heap, freed here
  void destroy();
  void release() {
    destroy();
    block_ = nullptr;
  }
  TEXT_BLOCK* block_ = nullptr;  // none: empty
};
std::ostream& operator<<(std::ostream& out, const TEXT& text);

// The items of an array or the member values of an object.
class ITEMS {
 public:
  ITEMS() noexcept = default;
  ITEMS(ITEMS&& other) noexcept;
  ITEMS& operator=(ITEMS&& other) noexcept;
  ITEMS(const ITEMS&) = delete;
  ITEMS& operator=(const ITEMS&) = delete;
  ~ITEMS() { destroy(); }

  VALUE* data() { return block_ ? values() : nullptr; }
  const VALUE* data() const { return block_ ? values() : nullptr; }
  size_t size() const { return block_ ? block_->size : 0; }
  bool empty() const { return size() == 0; }
  // The numbers of an array of numbers only, while its items were not
  // reached; else null.
  const double* numbers() const { return block_ && block_->room == PACKED ? (const double*)(block_ + 1) : nullptr; }
  VALUE* begin() { return data(); }
  VALUE* end();
  const VALUE* begin() const { return data(); }
  const VALUE* end() const;
  VALUE& operator[](size_t i);
  const VALUE& operator[](size_t i) const;
  VALUE& front() { return (*this)[0]; }
  VALUE& back() { return (*this)[size() - 1]; }
  const VALUE& front() const { return (*this)[0]; }
  const VALUE& back() const { return (*this)[size() - 1]; }

  void reserve(size_t n);
  void resize(size_t n);
  void push_back(VALUE&& v);
  VALUE& emplace_back();
  void pop_back();
  void clear();

  static constexpr uint32_t PACKED = 1u << 30;  // of a block's room

 private:
  friend struct BUILDER;
  friend struct VALUE;
  VALUE* values() const { return block_->room == PACKED ? unpack() : (VALUE*)(block_ + 1); }
  // Lays packed numbers out as values of their own.
  VALUE* unpack() const;
  void destroy();
  void release() {
    destroy();
    block_ = nullptr;
  }
  mutable LIST_BLOCK* block_ = nullptr;  // none: empty
};

// The member names of an object, one per item.
class NAMES {
 public:
  NAMES() noexcept = default;
  NAMES(NAMES&& other) noexcept;
  NAMES& operator=(NAMES&& other) noexcept;
  NAMES(const NAMES&) = delete;
  NAMES& operator=(const NAMES&) = delete;
  ~NAMES() { destroy(); }

  TEXT* data() { return block_ ? (TEXT*)(block_ + 1) : nullptr; }
  const TEXT* data() const { return block_ ? (const TEXT*)(block_ + 1) : nullptr; }
  size_t size() const { return block_ ? block_->size : 0; }
  bool empty() const { return size() == 0; }
  TEXT* begin() { return data(); }
  TEXT* end() { return data() + size(); }
  const TEXT* begin() const { return data(); }
  const TEXT* end() const { return data() + size(); }
  TEXT& operator[](size_t i) { return data()[i]; }
  const TEXT& operator[](size_t i) const { return data()[i]; }
  TEXT& back() { return data()[size() - 1]; }
  const TEXT& back() const { return data()[size() - 1]; }

  void reserve(size_t n);
  void resize(size_t n);
  void push_back(std::string_view name) { emplace_back(name); }
  TEXT& emplace_back(std::string_view name = std::string_view());
  TEXT& emplace_back(const char* name) { return emplace_back(std::string_view(name ? name : "")); }
  void pop_back();
  void clear();

 private:
  friend struct BUILDER;
  friend struct VALUE;
  void destroy();
  void release() {
    destroy();
    block_ = nullptr;
  }
  LIST_BLOCK* block_ = nullptr;  // none: empty
};

struct VALUE {
  uint32_t kind = 0;  // 0 null, 1 bool, 2 number, 3 string, 4 array, 5 object
  bool boolean = false;
  double number_value = 0;
  TEXT text_value;
  ITEMS items;
  NAMES names;  // of an object, one per item

  VALUE() = default;
  VALUE(VALUE&&) noexcept;
  VALUE& operator=(VALUE&&) noexcept;
  VALUE(const VALUE&) = delete;
  VALUE& operator=(const VALUE&) = delete;
  ~VALUE();

  // The first member of that name, or the shared null value.
  const VALUE& get(const char* name) const;
  double number(const char* name, double fallback) const;
  const char* text(const char* name, const char* fallback) const;
  bool truthy() const;

 private:
  friend struct BUILDER;
  ARENA_BLOCK* arena_ = nullptr;  // of a parsed tree's top value
};

inline VALUE* ITEMS::end() { return data() + size(); }
inline const VALUE* ITEMS::end() const { return data() + size(); }
inline VALUE& ITEMS::operator[](size_t i) { return data()[i]; }
inline const VALUE& ITEMS::operator[](size_t i) const { return data()[i]; }

// The shared null value; never written.
const VALUE& null_value();

// The most a parse of length bytes may take: its tree and its own working
// room together. The costliest texts the world sends, objects of short
// members, take about ten times their bytes; numbers in arrays four.
constexpr size_t PARSE_COST_PER_BYTE = 16;
constexpr size_t parse_cost_most(size_t length) {
  return length > (SIZE_MAX >> 5) ? SIZE_MAX : length * PARSE_COST_PER_BYTE + (64u << 10);
}

bool parse(const char* bytes, size_t length, VALUE& out);

}  // namespace y3d::json
