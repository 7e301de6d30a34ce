#include "fight/fight_bar.h"

// The fight bar is not built yet: it draws nothing and never owns Escape.
namespace y3d {

void fight_bar(double) {}
bool fight_bar_busy() { return false; }
void show_fight_squares() {}

}  // namespace y3d
