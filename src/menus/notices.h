// The notices of other people's work that the program carries.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ui/ui_frame.h"

namespace y3d {

void load_notices(const uint8_t* bytes, size_t length);
// True when the notices hold at least one entry.
bool notices_present();
// The notices as a back page of the game menu.
void notices_page(UI_ID page_id, UI_ID back_id);

}  // namespace y3d
