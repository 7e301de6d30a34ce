/*
 * Holds two constant tables, the keyboard actions and the gamepad buttons, and answers look-ups in
 * them. A caller walks a table by asking for its count and then for each row by index, or turns an
 * action's name into an index and fetches that row. Nothing here changes at run time or is
 * allocated, so the references and strings handed out stay valid for the whole run.
 */
#include "base/actions.h"

#include <cstring>

namespace y3d {
namespace {

// Rows of one group share one of these strings, so a caption is reworded in one place; the groups
// outside "play" spell theirs out in the rows.
constexpr const char* windows = "Windows";
constexpr const char* walking = "Walking";
constexpr const char* doing = "Doing things";
constexpr const char* view = "The view";
constexpr const char* skills = "Skill bar (with Shift: the second row)";

// A row gives the name, the description, the key, the mode and the group caption. A key is unique
// only within its mode: "r" is rise in "play", piece_across in "build", walk_slow in "three" and
// voice_replay in "voice". A row's position is its index, so a row put in the middle shifts the
// index of those after it.
const ACTION actions[] = {
    {"map", "Open or close the map", "m", "play", windows},
    {"inventory", "Open or close your bag", "i", "play", windows},
    {"equipment", "Open or close your gear", "g", "play", windows},
    {"character", "Open or close your character", "c", "play", windows},
    {"menu", "Open the menu (or close what is open)", "Escape", "play", windows},
    {"chat", "Start typing in the view's chat", "Enter", "play", windows},
    {"north", "Walk north (up)", "w", "play", walking},
    {"south", "Walk south (down)", "s", "play", walking},
    {"west", "Walk west (left)", "a", "play", walking},
    {"east", "Walk east (right)", "d", "play", walking},
    {"jump", "Leap (held for a higher leap)", " ", "play", walking},
    {"rise", "Swim, climb or fly up", "r", "play", walking},
    {"sink", "Swim, climb or fly down", "z", "play", walking},
    {"interact", "The obvious thing: fight, talk, gather, fish, pull, take", "f", "play", doing},
    {"build", "Open build mode", "b", "play", doing},
    {"photo", "Photo mode on or off", "F9", "play", doing},
    {"turn_left", "Turn the view left (Isometric, the battle board, the globe)", "q", "play", view},
    {"turn_right", "Turn the view right (Isometric, the battle board, the globe)", "e", "play", view},
    {"zoom_in", "Zoom in", "=", "play", view},
    {"zoom_out", "Zoom out", "-", "play", view},
    {"slot_1", "Skill bar, slot 1", "Digit1", "play", skills},
    {"slot_2", "Skill bar, slot 2", "Digit2", "play", skills},
    {"slot_3", "Skill bar, slot 3", "Digit3", "play", skills},
    {"slot_4", "Skill bar, slot 4", "Digit4", "play", skills},
    {"slot_5", "Skill bar, slot 5", "Digit5", "play", skills},
    {"slot_6", "Skill bar, slot 6", "Digit6", "play", skills},
    {"slot_7", "Skill bar, slot 7", "Digit7", "play", skills},
    {"slot_8", "Skill bar, slot 8", "Digit8", "play", skills},
    {"slot_9", "Skill bar, slot 9", "Digit9", "play", skills},
    {"slot_10", "Skill bar, slot 10", "Digit0", "play", skills},
    {"piece_left", "Turn the piece left", "q", "build", "Build mode"},
    {"piece_right", "Turn the piece right", "e", "build", "Build mode"},
    {"piece_across", "A wall across the square, or on its side", "r", "build", "Build mode"},
    {"photo_names", "Names on or off", "n", "photo", "Photo mode"},
    {"photo_save", "Save the picture", "s", "photo", "Photo mode"},
    {"crouch", "Crouch", "c", "three", "The 3D view"},
    {"walk_slow", "Walk or run", "r", "three", "The 3D view"},
    {"recenter", "The camera behind you", "z", "three", "The 3D view"},
    {"camera", "The camera from above, or behind you", "v", "three", "The 3D view"},
    {"target_next", "The next target", "Tab", "three", "The 3D view"},
    {"voice_replay", "Hear the last words again", "r", "voice", "Voice Mode"},
    {"voice_skip", "Skip what is being read", "n", "voice", "Voice Mode"},
};

const PAD_BUTTON buttons[] = {
    {"a", "A", "The obvious thing; chooses in menus; in the 3D view, jump"},
    {"b", "B", "Close, go back; in the 3D view, crouch or dodge"},
    {"x", "X", "Keyboard and quick phrases; in a fight, guard"},
    {"y", "Y", "The keyboard to chat (with the text off); again, it closes"},
    {"lb", "LB", "Held: the command wheel; in a fight, the foe before"},
    {"rb", "RB", "In a fight, the next foe; in build mode, the next side"},
    {"lt", "LT", "Zoom out; in the 3D view, held: skill slots 1 to 4"},
    {"rt", "RT", "Zoom in; in the 3D view, held: skill slots 5 to 8"},
    {"back", "Back", "Select: the next part of the screen; B goes back to the world; on the keyboard, Shift"},
    {"start", "Start", "Show what the buttons do"},
    {"l3", "L3 (left stick pressed)", "Jump the way you face; in the 3D view, walk or run"},
    {"r3", "R3 (right stick pressed)", "In the 3D view, the next target"},
    {"up", "D-pad up", "Walk north; in menus, up"},
    {"down", "D-pad down", "Walk south; in menus, down"},
    {"left", "D-pad left", "Walk west; in menus, left"},
    {"right", "D-pad right", "Walk east; in menus, right"},
};

constexpr int n_actions = (int)(sizeof actions / sizeof actions[0]);
constexpr int n_buttons = (int)(sizeof buttons / sizeof buttons[0]);
// A row added or removed stops the build until the number here is changed too.
static_assert(n_actions == 42 && n_buttons == 16);

}  // namespace

int action_count() { return n_actions; }

// An index out of range gets row 0, "map", instead of reading past the table. The -1 that
// action_index answers for an unknown name would thus pass as "map", so test for it first.
const ACTION& action_row(int index) { return actions[index >= 0 && index < n_actions ? index : 0]; }

int pad_button_count() { return n_buttons; }

// Falls back in the same way, to the "a" button.
const PAD_BUTTON& pad_button_row(int index) { return buttons[index >= 0 && index < n_buttons ? index : 0]; }

// Compares the text, not the pointer. "play", null and unknown modes get an empty string, never
// null; a new mode in the table needs its line here to have a caption.
const char* mode_caption(const char* mode) {
  if (!mode) return "";
  if (!std::strcmp(mode, "build")) return "In build mode";
  if (!std::strcmp(mode, "photo")) return "In photo mode";
  if (!std::strcmp(mode, "three")) return "In the 3D view";
  if (!std::strcmp(mode, "voice")) return "In Voice Mode";
  return "";
}

// Scans from the top for an exact match, case included: "menu" gives 4, "Menu" gives -1, as does
// null.
int action_index(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < n_actions; i++)
    if (!std::strcmp(actions[i].name, name)) return i;
  return -1;
}

}  // namespace y3d
