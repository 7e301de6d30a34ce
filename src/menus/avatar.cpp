// The uploaded avatar picture of the open profile: one fetch per name and
// version, decoded on the main thread in the frame it is found finished.
#include <cstdio>
#include <vector>

#include "menus/png_decoder.h"
#include "menus/profile_window.h"
#include "menus/profiles.h"
#include "net/fetch_jobs.h"
#include "net/world_urls.h"
#include "world/scene_state.h"

namespace y3d {

namespace {

std::string& avatar_key() {
  static std::string* key = new std::string();
  return *key;
}
PICTURE_ID picture = -1;
int32_t job = 0;

std::string version_text(double version) {
  char small[64];
  const int n = std::snprintf(small, sizeof small, "%.0f", version);
  if (n >= 0 && (size_t)n < sizeof small) return small;
  std::string big((size_t)(n > 0 ? n : 0) + 1, '\0');
  std::snprintf(big.data(), big.size(), "%.0f", version);
  big.resize(big.size() - 1);
  return big;
}

}  // namespace

std::string avatar_path(const std::string& name, double version) {
  static const char hex[] = "0123456789ABCDEF";
  std::string path = "api/avatar?n=";
  for (unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      path += (char)c;
    } else {
      path += '%';
      path += hex[c >> 4];
      path += hex[c & 15];
    }
  }
  return path + "&v=" + version_text(version);
}

void update_avatar() {
  const PROFILE& p = current_profile();
  std::string wanted;
  if (profile_is_open() && p.av > 0) wanted = p.name + "@" + version_text(p.av);
  if (wanted != avatar_key()) {
    if (picture >= 0) api_free_picture(picture);
    picture = -1;
    // A job still running is abandoned; its bytes are never taken, so they
    // are not kept either.
    if (job != 0) net::forget_fetch_job(job);
    job = 0;
    avatar_key() = wanted;
    if (!wanted.empty() && !profile_world().empty())
      job = net::start_fetch_job(
          net::convert_world_address(profile_world().c_str(), avatar_path(p.name, p.av).c_str()), AVATAR_BYTES);
  }
  if (job != 0 && net::fetch_job_state(job) != net::FETCH_PENDING) {
    std::vector<uint8_t> body, rgba;
    int w = 0, h = 0;
    if (net::take_fetch_job(job, body) && decode_png(body.data(), body.size(), w, h, rgba))
      picture = api_create_picture(w, h, rgba.data());
    job = 0;
  }
}

PICTURE_ID avatar_picture() { return picture; }

}  // namespace y3d
