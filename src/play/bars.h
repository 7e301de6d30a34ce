// The two bars that frame the world while playing: along the top the main
// menu, the Near switch, the place and time, whispers, mail and the
// character; along the bottom level, gold, experience, hunger and sanity.
// Also the insets the HUD pieces place themselves by. Sizes are UI units.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>

#include "session/sheet.h"

namespace y3d {

// What draw_top_bar answers.
enum : int { BAR_NOTHING = 0, BAR_MENU = 1, BAR_NEAR = 2, BAR_WHISPERS = 3, BAR_MAIL = 4 };

// Reserves the bars' strips in the UI's view (34 on top, 26 below), or none.
void reserve_bar_space(bool on);
// The side column's width at the right edge; both bars end before it.
void set_bar_right_inset(float width);
// A fight view hides the time-of-day chip and the clock.
void set_bar_fight_mode(bool on);
// fallback_name is shown until the world names the character. When several
// were pressed in one frame the highest answer wins.
int draw_top_bar(const char* fallback_name, bool near_open, bool show_near);
void draw_bottom_bar();
// Whether the view is wide enough for the side column.
bool side_column_fits();
// 330 where the side column fits and is shown, else 0.
float side_column_width();
// The height the text pane takes at the bottom of the view.
void set_hud_bottom_inset(float height);
float hud_bottom_inset();
// "07:05" with the phase's emoji, then the weather when the clock has one.
std::string format_clock_weather(const CLOCK& clock);
// Whole number grouped by "," in threes, "-" in front when below 0.
std::string format_thousands(double x);
// snprintf(out, room, "%.0f", x) without the library's float printing for
// whole numbers; answers the length the whole text has, as snprintf does.
int format_whole(char* out, size_t room, double x);
// The parts one after the other in out (room bytes with the NUL), cut where
// snprintf would cut.
void join_texts(char* out, size_t room, std::initializer_list<const char*> parts);
// The icon and a space when the emoji table knows the whole icon, else "".
std::string emoji_or_nothing(const char* icon);
// The bars' pending view action; the bars offer none, so always 0.
int take_bar_view_action();

}  // namespace y3d
