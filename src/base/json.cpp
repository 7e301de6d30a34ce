#include "base/json.h"

#include <cstdlib>
#include <cstring>

namespace y3d::json {

// Moved-from strings and vectors are empty; only the plain members need
// resetting to leave the source a fresh null.
VALUE::VALUE(VALUE&& other) noexcept
    : kind(other.kind),
      boolean(other.boolean),
      number_value(other.number_value),
      text_value(std::move(other.text_value)),
      items(std::move(other.items)),
      names(std::move(other.names)) {
  other.kind = 0;
  other.boolean = false;
  other.number_value = 0;
}

VALUE& VALUE::operator=(VALUE&& other) noexcept {
  if (this == &other) return *this;
  kind = other.kind;
  boolean = other.boolean;
  number_value = other.number_value;
  text_value = std::move(other.text_value);
  items = std::move(other.items);
  names = std::move(other.names);
  other.kind = 0;
  other.boolean = false;
  other.number_value = 0;
  other.text_value.clear();
  other.items.clear();
  other.names.clear();
  return *this;
}

const VALUE& null_value() {
  static const VALUE shared;
  return shared;
}

const VALUE& VALUE::get(const char* name) const {
  if (kind != 5 || !name) return null_value();
  size_t length = std::strlen(name);
  for (size_t i = 0; i < names.size() && i < items.size(); i++)
    if (names[i].size() == length && std::memcmp(names[i].data(), name, length) == 0) return items[i];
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

namespace {

constexpr int depth_limit = 65;
constexpr size_t number_limit = 63;

struct PARSER {
  const char* at;
  const char* end;
};

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline void skip_space(PARSER& p) {
  while (p.at < p.end && is_space(*p.at)) p.at++;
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

// The position is at the opening quote.
bool parse_string(PARSER& p, std::string& out) {
  p.at++;
  for (;;) {
    // Copy the plain run up to the next quote or backslash in one piece.
    const char* run = p.at;
    while (p.at < p.end && *p.at != '"' && *p.at != '\\') p.at++;
    out.append(run, (size_t)(p.at - run));
    if (p.at >= p.end) return false;
    if (*p.at == '"') {
      p.at++;
      return true;
    }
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
  }
}

inline bool is_number_byte(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Exact powers of ten: a mantissa below 2^53 divided by one of these is
// correctly rounded, so the fast path gives the same double as strtod.
const double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Plain decimals without exponent, the world's usual numbers, skip strtod.
// Answers the bytes taken, or 0 when strtod must decide.
size_t fast_number(const char* s, size_t n, double& out) {
  size_t i = 0;
  bool negative = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  uint64_t mantissa = 0;
  int digits = 0, fraction = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') {
    if (digits >= 18) return 0;
    mantissa = mantissa * 10 + (uint64_t)(s[i++] - '0');
    digits++;
  }
  if (i < n && s[i] == '.') {
    i++;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
      if (digits >= 18) return 0;
      mantissa = mantissa * 10 + (uint64_t)(s[i++] - '0');
      digits++;
      fraction++;
    }
  }
  if (digits == 0) return 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) return 0;
  if (mantissa > (1ull << 53) || fraction > 22) return 0;
  // Whole numbers, most of what the world sends, need no division.
  double v = fraction ? (double)mantissa / exact_powers[fraction] : (double)mantissa;
  out = negative ? -v : v;
  return i;
}

bool parse_number(PARSER& p, double& out) {
  size_t run = 0;
  while (p.at + run < p.end && run < number_limit && is_number_byte(p.at[run])) run++;
  if (run == 0) return false;
  size_t taken = fast_number(p.at, run, out);
  if (taken == 0) {
    char buffer[number_limit + 1];
    std::memcpy(buffer, p.at, run);
    buffer[run] = 0;
    char* stop = nullptr;
    out = std::strtod(buffer, &stop);
    taken = (size_t)(stop - buffer);
    if (taken == 0) return false;
  }
  p.at += taken;
  return true;
}

// Members of the open container at each depth gather here first, so that a
// container's vectors are allocated once at their exact size; the slots are
// reused from message to message.
struct SCRATCH {
  std::vector<VALUE> items;
  std::vector<std::string> names;

  VALUE& slot(size_t i) {
    if (i == items.size()) items.emplace_back();
    VALUE& v = items[i];
    v.kind = 0;
    v.boolean = false;
    v.number_value = 0;
    // Empty unless an earlier parse failed halfway through this slot.
    v.text_value.clear();
    v.items.clear();
    v.names.clear();
    return v;
  }
  std::string& name_slot(size_t i) {
    if (i == names.size()) names.emplace_back();
    names[i].clear();
    return names[i];
  }
  void take_items(VALUE& v, size_t count) {
    v.items.reserve(count);
    for (size_t i = 0; i < count; i++) v.items.push_back(std::move(items[i]));
  }
  void take_names(VALUE& v, size_t count) {
    v.names.reserve(count);
    for (size_t i = 0; i < count; i++) v.names.push_back(std::move(names[i]));
  }
};

thread_local SCRATCH scratch[depth_limit];

bool parse_value(PARSER& p, VALUE& v, int depth) {
  skip_space(p);
  if (p.at >= p.end || depth >= depth_limit) return false;
  char c = *p.at;
  if (c == '"') {
    v.kind = 3;
    return parse_string(p, v.text_value);
  }
  if (c == '[') {
    v.kind = 4;
    p.at++;
    skip_space(p);
    if (p.at < p.end && *p.at == ']') {
      p.at++;
      return true;
    }
    SCRATCH& s = scratch[depth];
    size_t count = 0;
    for (;;) {
      if (!parse_value(p, s.slot(count), depth + 1)) return false;
      count++;
      skip_space(p);
      if (p.at >= p.end) return false;
      char next = *p.at++;
      if (next == ',') continue;
      if (next != ']') return false;
      s.take_items(v, count);
      return true;
    }
  }
  if (c == '{') {
    v.kind = 5;
    p.at++;
    skip_space(p);
    if (p.at < p.end && *p.at == '}') {
      p.at++;
      return true;
    }
    SCRATCH& s = scratch[depth];
    size_t count = 0;
    for (;;) {
      skip_space(p);
      if (p.at >= p.end || *p.at != '"' || !parse_string(p, s.name_slot(count))) return false;
      skip_space(p);
      if (p.at >= p.end || *p.at != ':') return false;
      p.at++;
      if (!parse_value(p, s.slot(count), depth + 1)) return false;
      count++;
      skip_space(p);
      if (p.at >= p.end) return false;
      char next = *p.at++;
      if (next == ',') continue;
      if (next != '}') return false;
      s.take_items(v, count);
      s.take_names(v, count);
      return true;
    }
  }
  size_t left = (size_t)(p.end - p.at);
  if (left >= 4 && std::memcmp(p.at, "true", 4) == 0) {
    v.kind = 1;
    v.boolean = true;
    p.at += 4;
    return true;
  }
  if (left >= 5 && std::memcmp(p.at, "false", 5) == 0) {
    v.kind = 1;
    v.boolean = false;
    p.at += 5;
    return true;
  }
  if (left >= 4 && std::memcmp(p.at, "null", 4) == 0) {
    p.at += 4;
    return true;
  }
  v.kind = 2;
  return parse_number(p, v.number_value);
}

}  // namespace

bool parse(const char* bytes, size_t length, VALUE& out) {
  out = VALUE();
  if (!bytes) return false;
  PARSER p{bytes, bytes + length};
  if (parse_value(p, out, 0)) {
    skip_space(p);
    if (p.at == p.end) return true;
  }
  out = VALUE();
  return false;
}

}  // namespace y3d::json
