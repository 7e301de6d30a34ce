// The program's wiring: the lower areas offer tables and hooks, and the
// areas above them register into those here, once, in the order each is
// run. The program installs them first thing at start; a test or benchmark
// that drives the session, the world view or the screens installs the same.
#pragma once

namespace y3d {

// Fills every table and hook; installing again changes nothing.
void install_hooks();

// The game's screens in their order: the play screen, then the game menu,
// the Near window and the settings window.
void declare_game_screens();

}  // namespace y3d
