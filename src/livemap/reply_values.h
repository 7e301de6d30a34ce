// Lenient reading of the live map's replies: a member of the wrong kind reads
// as its default, and a list given as an object reads as its member values.
#pragma once
#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/text_start.h"
#include "session/world_store.h"

namespace y3d {

// A number beyond float's range has no float to cast to; it saturates.
inline float to_f32(double v) {
  if (!(v == v)) return 0;
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return (float)v;
}

// The items of an array, or the member values of an object; else none.
inline const json::ITEMS& list_items(const json::VALUE& v) {
  return v.kind == 4 || v.kind == 5 ? v.items : json::null_value().items;
}

// Texts keep every byte, zero bytes included.
inline std::string text_or(const json::VALUE& v, const char* fallback) {
  return v.kind == 3 ? v.text_value : std::string(fallback);
}
inline std::string member_text(const json::VALUE& object, const char* name, const char* fallback) {
  return text_or(object.get(name), fallback);
}
inline float member_f32(const json::VALUE& object, const char* name, float fallback) {
  const json::VALUE& v = object.get(name);
  return v.kind == 2 ? to_f32(v.number_value) : fallback;
}
inline int32_t member_i32(const json::VALUE& object, const char* name, int32_t fallback) {
  const json::VALUE& v = object.get(name);
  return v.kind == 2 ? trunc32(v.number_value) : fallback;
}
// A text the map shows on one line (a world's, zone's, level's or place's
// name, a label, a kind), kept as names from the world are.
inline std::string member_line(const json::VALUE& object, const char* name, const char* fallback) {
  const json::VALUE& v = object.get(name);
  return world_name(v.kind == 3 ? v.text_value.view() : std::string_view(fallback));
}
inline std::vector<std::string> member_lines(const json::VALUE& object, const char* name) {
  std::vector<std::string> lines;
  const json::ITEMS& items = list_items(object.get(name));
  lines.reserve(items.size());
  for (const json::VALUE& item : items) lines.push_back(item.kind == 3 ? world_name(item.text_value.view()) : "");
  return lines;
}
// The texts of a list member; an element that is no text reads as empty.
inline std::vector<std::string> member_texts(const json::VALUE& object, const char* name) {
  std::vector<std::string> texts;
  const json::ITEMS& items = list_items(object.get(name));
  texts.reserve(items.size());
  for (const json::VALUE& item : items) texts.push_back(text_or(item, ""));
  return texts;
}

}  // namespace y3d
