// The notices of other people's work that the program carries, read from its
// own "third-party-notices.txt" and shown as a window or a game menu page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/ui_frame.h"

namespace y3d {

struct NOTICE {
  bool heading = false;
  std::string text;
};

// Only the file's first 256 KiB are read.
constexpr size_t NOTICES_READ_MOST = 262144;

// Replaces the notices by those in the bytes (null: none). Blocks of lines
// are paragraphs; a block whose second line is all "=" is a heading.
void load_notices(const uint8_t* bytes, size_t length);
// True when the notices hold at least one entry.
bool notices_present();
const std::vector<NOTICE>& notices();
// The notices in a window of their own.
void notices_screen(UI_ID window_id);
// The notices as a back page of the game menu.
void notices_page(UI_ID page_id, UI_ID back_id);

}  // namespace y3d
