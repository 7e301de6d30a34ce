// The one appearance that the entry doors edit and send, and the appearance
// object the world reads from it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace y3d {

struct LOOK {
  std::string outfit = "Knight";
  std::string gender = "neutral";
  float sizes[5] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f};  // height, muscle, arms, hands, feet
  std::string skin;
  std::string hair_style = "short";
  std::string hair;
  std::string highlights;  // empty for none
  std::string highlight_style = "streaks";
  std::string eyes;
  std::string face = "oval";
  std::string facial_hair = "none";
  std::string marks = "none";
  std::vector<std::string> features;  // in the order chosen
};

// The record being edited (main thread only).
LOOK& look();
// Turns of the preview, 0..7.
int32_t& look_facing();

// The appearance object for that look and people, members in a fixed order.
std::string write_look_json(const LOOK& look, const std::string& people);
inline std::string write_look_json(const std::string& people) { return write_look_json(look(), people); }

}  // namespace y3d
