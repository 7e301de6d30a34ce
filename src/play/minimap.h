// The picture view's minimap.
#pragma once

namespace y3d {

void shrink_picture_minimap();

}  // namespace y3d
