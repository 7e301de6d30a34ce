#include "session/text_log.h"

#include "play/chat_tabs.h"
#include "session/session.h"

namespace y3d {
namespace {

constexpr size_t log_limit = 400;
// Runs on across cleared logs so a reader can tell new lines from old.
uint32_t next_sequence = 1;

}  // namespace

uint32_t colour_of_kind(const std::string& kind) {
  if (kind == "room_title") return 0xE6C675;
  if (kind == "system" || kind == "room_exits") return 0xA9AE9C;
  return 0xE9E5D8;
}

void add_log_line(const std::string& text, uint32_t colour, const std::string& kind, const SPEAKER* speaker) {
  if (text.empty()) return;
  SESSION& s = session();
  LOG_LINE line;
  line.text = text;
  line.colour = colour;
  line.kind = kind;
  line.sequence = next_sequence++;
  if (speaker) line.speaker = *speaker;
  s.log.push_back(std::move(line));
  mark_chat_tab_unread(kind, text);
  while (s.log.size() > log_limit) s.log.pop_front();
}

void log_line(const char* text) { add_log_line(text ? text : "", 0xE6C675, std::string(), nullptr); }

void clear_log() { session().log.clear(); }

void add_text_message(const json::VALUE& message) {
  const json::VALUE& text = message.get("text");
  if (text.kind != 3) return;
  const json::VALUE& k = message.get("kind");
  std::string kind = k.kind == 3 ? k.text_value : std::string();
  std::string stored = kind;
  const json::VALUE& fx = message.get("fx");
  if (kind == "battle" && fx.kind == 5) {
    const json::VALUE& event = fx.get("k");
    const json::VALUE& element = fx.get("d");
    stored = "battle|" + (event.kind == 3 ? event.text_value : std::string()) + "|" +
             (element.kind == 3 ? element.text_value : std::string());
  }
  add_log_line(text.text_value, colour_of_kind(kind), stored, nullptr);
}

}  // namespace y3d
