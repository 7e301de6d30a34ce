#include "fight/fight_bar.h"

#include <deque>

// The fight bar itself is not built yet: it draws nothing, never aims and
// never owns Escape. Its events to the chat line already travel.
namespace y3d {
namespace {

struct FIGHT_BAR_EVENT {
  int32_t kind;
  std::string text;
};

// The chat line drains it every frame it runs, so it needs no bound.
std::deque<FIGHT_BAR_EVENT>& fight_bar_events() {
  static std::deque<FIGHT_BAR_EVENT>* events = new std::deque<FIGHT_BAR_EVENT>();
  return *events;
}

}  // namespace

void fight_bar(double) {}
bool fight_bar_busy() { return false; }
void show_fight_squares() {}

void post_fight_bar_event(int32_t kind, const std::string& text) { fight_bar_events().push_back({kind, text}); }

bool pop_fight_bar_event(int32_t& kind, std::string& text) {
  std::deque<FIGHT_BAR_EVENT>& events = fight_bar_events();
  if (events.empty()) return false;
  kind = events.front().kind;
  text.swap(events.front().text);
  events.pop_front();
  return true;
}

void clear_fight_aim() {}
std::string resolve_typed_command(const std::string& text) { return text; }

}  // namespace y3d
