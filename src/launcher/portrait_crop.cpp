#include "launcher/portrait_crop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "world/picture_pack.h"

namespace y3d::launcher {
namespace {

std::map<std::string, PORTRAIT_RECT> crops;

constexpr PORTRAIT_RECT DEFAULT_CROP = {0.3f, 0.05f, 0.7f, 0.45f};

// The fitting's header and first two boxes are all that is read; the
// payload is unpacked here rather than through the fitting loader, whose
// rules on frame counts would refuse files this needs only the start of.
bool crop_from_fitting(const std::vector<uint8_t>& data, PORTRAIT_RECT& out) {
  size_t header;
  if (data.size() < 22) return false;
  if (std::memcmp(data.data(), "FIT2", 4) == 0)
    header = 12;
  else if (std::memcmp(data.data(), "FIT1", 4) == 0)
    header = 8;
  else
    return false;
  int size = data[4] | data[5] << 8;
  const uint8_t* box = data.data() + header;
  const uint8_t* head = box + 4;
  if (size == 0 || box[0] == 255) return false;
  double f = box[3] - box[1] + 1, w, h, cx, top;
  if (head[0] != 255) {
    w = head[2] - head[0] + 1;
    h = head[3] - head[1] + 1;
    cx = head[0] + 0.5 * w;
    top = head[1];
  } else {
    w = 0.5 * (box[2] - box[0] + 1);
    cx = 0.5 * (box[0] + box[2] + 1);
    h = 0.15 * f;
    top = box[1];
  }
  double side = std::round(2 * std::max({0.1 * f, h, w}));
  double x = std::round(cx - side / 2), y = std::round(top + 0.4 * h - side / 2);
  out = {(float)(x / size), (float)(y / size), (float)((x + side) / size), (float)((y + side) / size)};
  return true;
}

}  // namespace

PORTRAIT_RECT portrait_crop(const std::string& name) {
  auto known = crops.find(name);
  if (known != crops.end()) return known->second;
  PORTRAIT_RECT crop = DEFAULT_CROP;
  std::vector<uint8_t> data;
  bool later = false;
  if (read_picture_payload(("data/fits/" + name).c_str(), data, &later)) crop_from_fitting(data, crop);
  // A fitting whose page is still being unpacked is read again when asked for.
  if (!later) crops[name] = crop;
  return crop;
}

}  // namespace y3d::launcher
