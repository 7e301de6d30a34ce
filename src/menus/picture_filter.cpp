#include "menus/picture_filter.h"

// The settings windows that own the filter are not built yet: the record
// stays as handed in.
namespace y3d {

void fill_picture_filter(POST_SETTINGS&) {}

}  // namespace y3d
