// Turns terrain chunks into triangles; the ground shape it draws is also
// what figures stand on and what the camera collides with.
#pragma once

namespace y3d {

// The height of the drawn ground at (px, pz) in vertex space (z is minus
// the cell row); 0 where the cell is unknown.
float surface_height(float px, float pz);

}  // namespace y3d
