// The text-first fight bar inside the text pane, and what it hands the chat
// line: every answer goes there as an event, typed in before it leaves.
#pragma once
#include <cstdint>
#include <string>

namespace y3d {

// now: the frame time in seconds.
void fight_bar(double now);
// True while a sub-list or aiming owns Escape.
bool fight_bar_busy();
// The squares grid for display only, while a fight on squares is on.
void show_fight_squares();

// kind 0 type and send, 1 type, 2 take back, 3 echo.
void post_fight_bar_event(int32_t kind, const std::string& text);
// The oldest event; false (outputs untouched) when none waits.
bool pop_fight_bar_event(int32_t& kind, std::string& text);
// Ends any aiming; the chat line calls it after every submit.
void clear_fight_aim();
// A typed fight command with its target named the way the world knows it.
std::string resolve_typed_command(const std::string& text);

}  // namespace y3d
