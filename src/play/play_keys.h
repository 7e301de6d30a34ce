// What the play actions' bound keys do in the world: the windows they open
// and close, the view they zoom and turn, the chat line and the skill slots.
#pragma once

namespace y3d {

// A fresh key press the key capture and the target panel left: true when a
// play action bound to it acted. Nothing acts outside the world, while a
// text field is edited, or while a settings, report or Views window holds
// the screen.
bool play_keys(const char* key);

// Whether the interface has the keys rather than the world: the focus
// shows on an element on screen, or a window that takes the focus is open.
// Enter and Space then press what has the focus.
bool interface_has_keys();

// Whether the arrows move the interface's focus rather than walk: only when
// the player asked for the interface, by a window that takes the focus or
// their own keys (Tab) showing the focus, or while a fight is on. A focus
// that a reader moved or that the login form left behind keeps no arrow
// from walking.
bool interface_has_arrows();

}  // namespace y3d
