#include "play/bars.h"

// No bars are drawn yet, so none asks for a view.
namespace y3d {

int take_bar_view_action() { return 0; }

}  // namespace y3d
