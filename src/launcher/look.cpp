/*
 * Holds the single appearance record of the entry doors and turns a LOOK into the JSON object sent
 * for it. write_look_json appends member by member through add_text, which escapes, and add_size,
 * which rounds to two decimals. Callers edit the record in place through the reference look()
 * returns.
 */
#include "launcher/look.h"

#include "base/outbox.h"

#include <charconv>
#include <cmath>

namespace y3d {

LOOK& look() {
  // Never deleted, so references to it stay good until the process ends.
  static LOOK* l = new LOOK();
  return *l;
}

int32_t& look_facing() {
  static int32_t facing = 0;
  return facing;
}

namespace {

// member brings its own punctuation, such as the opening brace or the comma, since nothing is
// added between members here.
void add_text(std::string& out, const char* member, const std::string& text) {
  out += member;
  out += '"';
  json_escape_into(out, text);
  out += '"';
}

// "%.2f" without the C locale's decimal comma. A size that is not finite
// would make the object unreadable, so it goes as the default.
void add_size(std::string& out, const char* member, float size) {
  out += member;
  double v = std::isfinite(size) ? (double)size : 0.5;
  char digits[64];
  auto result = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 2);
  out.append(digits, result.ptr);
}

}  // namespace

std::string write_look_json(const LOOK& l, const std::string& people) {
  std::string out;
  out.reserve(360 + people.size());
  add_text(out, "{\"outfit\":", l.outfit);
  add_text(out, ",\"gender\":", l.gender);
  add_size(out, ",\"height\":", l.sizes[0]);
  add_size(out, ",\"muscle\":", l.sizes[1]);
  add_size(out, ",\"arms\":", l.sizes[2]);
  add_size(out, ",\"hands\":", l.sizes[3]);
  add_size(out, ",\"feet\":", l.sizes[4]);
  add_text(out, ",\"skin\":", l.skin);
  add_text(out, ",\"hair_style\":", l.hair_style);
  add_text(out, ",\"hair\":", l.hair);
  add_text(out, ",\"highlights\":", l.highlights);
  add_text(out, ",\"highlight_style\":", l.highlight_style);
  add_text(out, ",\"eyes\":", l.eyes);
  add_text(out, ",\"face\":", l.face);
  add_text(out, ",\"facial_hair\":", l.facial_hair);
  add_text(out, ",\"marks\":", l.marks);
  out += ",\"features\":[";
  for (size_t i = 0; i < l.features.size(); i++) add_text(out, i ? "," : "", l.features[i]);
  // This prefix also closes the features array.
  add_text(out, "],\"people\":", people);
  out += '}';
  return out;
}

}  // namespace y3d
