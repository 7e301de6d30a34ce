// The program's one JSON value and its parser. Members of the wrong kind
// read as the reader's fallback; the parser never throws.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace y3d::json {

struct VALUE {
  uint32_t kind = 0;  // 0 null, 1 bool, 2 number, 3 string, 4 array, 5 object
  bool boolean = false;
  double number_value = 0;
  std::string text_value;
  std::vector<VALUE> items;
  std::vector<std::string> names;  // of an object, one per item

  VALUE() = default;
  VALUE(VALUE&&) noexcept;
  VALUE& operator=(VALUE&&) noexcept;
  VALUE(const VALUE&) = delete;
  VALUE& operator=(const VALUE&) = delete;

  // The first member of that name, or the shared null value.
  const VALUE& get(const char* name) const;
  double number(const char* name, double fallback) const;
  const char* text(const char* name, const char* fallback) const;
  bool truthy() const;
};

// The shared null value; never written.
const VALUE& null_value();

bool parse(const char* bytes, size_t length, VALUE& out);

}  // namespace y3d::json
