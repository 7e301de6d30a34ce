#include "base/outbox.h"

#include <cstdio>
#include <cstring>
#include <deque>

namespace y3d {
namespace {

constexpr size_t outbox_limit = 256;
constexpr size_t command_limit = 400;

std::deque<std::string> outbox;

void queue(std::string text) {
  // Under a flood the newest texts are the ones worth keeping.
  while (outbox.size() >= outbox_limit) outbox.pop_front();
  outbox.push_back(std::move(text));
}

void escape_into(std::string& out, const char* text, size_t length) {
  for (size_t i = 0; i < length; i++) {
    unsigned char c = (unsigned char)text[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += (char)c;
    } else if (c < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out += (char)c;
    }
  }
}

// The cut must not split a UTF-8 sequence: a world drops a frame that is not
// valid UTF-8. Step back over continuation bytes to the start of the
// character that would be split.
size_t utf8_cut(const char* text, size_t length, size_t limit) {
  if (length <= limit) return length;
  size_t cut = limit;
  while (cut > 0 && ((unsigned char)text[cut] & 0xC0) == 0x80) cut--;
  return cut;
}

}  // namespace

void send_command(const char* text) {
  if (!text || !*text) return;
  size_t length = utf8_cut(text, std::strlen(text), command_limit);
  std::string envelope = "{\"t\":\"cmd\",\"text\":\"";
  escape_into(envelope, text, length);
  envelope += "\"}";
  queue(std::move(envelope));
}

void send_text(const char* json_text) {
  if (!json_text || !*json_text) return;
  queue(json_text);
}

bool pop_outbox(std::string& out) {
  if (outbox.empty()) return false;
  out = std::move(outbox.front());
  outbox.pop_front();
  return true;
}

void json_escape_into(std::string& out, const std::string& text) { escape_into(out, text.data(), text.size()); }

std::string json_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  escape_into(out, text.data(), text.size());
  return out;
}

}  // namespace y3d
