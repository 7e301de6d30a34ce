// The sample screens shown with "--ui=".
#pragma once

namespace y3d {

// Page 1: the UI fonts and sentences.
void letters_sample(float width, float height, float t);
// Pages 2 and above: the design samples.
void sample_screens(int page);
// The sample page the frame shows ("--ui="): 0 or below the game's screens,
// 1 and above a sample page.
void set_sample_page(int page);
int sample_page();

}  // namespace y3d
