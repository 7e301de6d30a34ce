#include "world/picture_pack.h"

// No picture pack is read yet: it never opens and every look-up finds
// nothing.
namespace y3d {

bool open_picture_pack(PACK_READER, void*) { return false; }
void close_picture_pack() {}
int picture_count() { return 0; }
void forget_page_pictures() {}
int find_picture(const char*, PICTURE_REF*) { return 0; }
bool find_picture_part(const char*, int, int, int, int, PICTURE_REF*) { return false; }

}  // namespace y3d
