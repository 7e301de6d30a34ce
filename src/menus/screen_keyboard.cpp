#include "menus/screen_keyboard.h"

// The on-screen keyboard is not drawn yet: it keeps the rows it is given
// and no key is ever pressed.
namespace y3d {
namespace {

struct SUGGESTIONS {
  UI_ID owner = 0;
  std::vector<std::vector<std::string>> rows;
};

SUGGESTIONS& suggestions() {
  static SUGGESTIONS* s = new SUGGESTIONS();
  return *s;
}

}  // namespace

void set_screen_keyboard_rows(UI_ID owner, const std::vector<std::vector<std::string>>& rows) {
  suggestions().owner = owner;
  suggestions().rows = rows;
}

int take_screen_keyboard_choice() { return -1; }

}  // namespace y3d
