// The sample screens shown with "--ui=".
#pragma once

namespace y3d {

// Page 1: the UI fonts and sentences.
void letters_sample(float width, float height, float t);
// Pages 2 and above: the design samples.
void sample_screens(int page);

}  // namespace y3d
