#include "world/picture_pack.h"

// No picture pack is read yet: every look-up finds nothing.
namespace y3d {

int picture_by_name(const char*, PICTURE_REF*) { return 0; }

bool picture_part(const char*, int, int, int, int, PICTURE_REF*) { return false; }

}  // namespace y3d
