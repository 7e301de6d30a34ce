// What the session asks of the live map.
#pragma once

namespace y3d {

bool live_map_is_open();
void drop_live_map_data();

}  // namespace y3d
