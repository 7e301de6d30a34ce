// The profile window, as far as the session reaches it.
#pragma once

namespace y3d {

// The world address the profile pictures are fetched from.
void set_profile_world(const char* address);

}  // namespace y3d
