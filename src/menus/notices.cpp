#include "menus/notices.h"

// The notices page is not built yet; the text is not kept.
namespace y3d {

void load_notices(const uint8_t*, size_t) {}

}  // namespace y3d
