#include "play/joystick.h"

// No joystick is drawn yet, so it is never pushed.
namespace y3d {

bool joystick_vector(float& x, float& y) {
  x = y = 0;
  return false;
}

}  // namespace y3d
