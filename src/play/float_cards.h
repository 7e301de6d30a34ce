// The side column's cards taken out into windows of their own: which cards
// float and where is the text setting "card_float" (here:40,120;map:500,60),
// read afresh whenever it is needed.
#pragma once
#include <string>
#include <vector>

namespace y3d {

struct FLOAT_CARD {
  std::string key;  // "here", "near", "map" or "you"
  float x, y;       // UI units from the usable view's left and the top bar's top
};

std::vector<FLOAT_CARD> read_card_floats();
void write_card_floats(const std::vector<FLOAT_CARD>& cards);
// Holds the position within the window limits and stores it for key,
// adding the key when it is missing.
void set_card_float(const std::string& key, float x, float y);
// Opens the card's window and its body (the caller fills them and closes
// both) and answers true; false with nothing declared when the card was
// just put back. The position is written once per drag, at its end.
bool draw_float_window(const FLOAT_CARD& card, const char* title);

}  // namespace y3d
