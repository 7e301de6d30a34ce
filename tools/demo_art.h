// The demo pack's art beyond the plain pictures: the people (figure sheets,
// their body fittings and the look layers drawn for the reference body) and
// the zone props (data files and a picture for every path a prop takes).
#pragma once
#include <vector>

#include "picture_pack_maker.h"

namespace y3d {

void add_demo_people(std::vector<NAMED_PICTURE>& out);
void add_demo_props(std::vector<NAMED_PICTURE>& out);

}  // namespace y3d
