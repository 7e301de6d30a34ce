// A text's start within a bound of bytes, cut where a character begins:
// how a line, a name or a kind from the world is kept short.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace y3d {

// How many bytes of text fit in most without ending inside a character.
inline size_t cut_at(std::string_view text, size_t most) {
  if (text.size() <= most) return text.size();
  size_t end = most;
  for (int i = 0; i < 3 && end > 0 && ((unsigned char)text[end] & 0xC0) == 0x80; i++) end--;
  return end;
}

// The first most bytes at most, cut at a character; a fresh copy, so that
// nothing of a longer text's buffer is kept.
inline std::string start_of(std::string_view text, size_t most) { return std::string(text.substr(0, cut_at(text, most))); }

// The text whole when it fits in most bytes, else its start, cut at a
// character and ended in "…", within most.
inline std::string text_start(std::string_view text, size_t most) {
  constexpr std::string_view MORE = "\xE2\x80\xA6";
  if (text.size() <= most) return std::string(text);
  if (most < MORE.size()) return start_of(text, most);
  return start_of(text, most - MORE.size()).append(MORE);
}

// The most bytes of a name the world sends that the program keeps: a
// being's, a place's, a thing's. Every plate, card, list and line that
// shows one lays it out and draws it each frame; no honest name comes near.
constexpr size_t WORLD_NAME_MOST = 64;

// A name from the world as the program keeps it: whole when it fits, else
// its start, cut at a character and ended in "…". The same name always
// gives the same result, so names cut in two messages still match.
inline std::string world_name(std::string_view name) { return text_start(name, WORLD_NAME_MOST); }

}  // namespace y3d
