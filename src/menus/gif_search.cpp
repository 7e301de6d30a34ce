/*
 * Runs the picker's GIF search as one shared state: a page of results is fetched, its stills are
 * then loaded a few at a time, and the wall of tiles draws whatever has arrived. Polling once a
 * frame moves finished transfers into the results and starts the next loads. Drawing asks for
 * another page when the scroll nears the bottom, but not while the wall is empty, so the first
 * page must be asked for from outside. A reset lets go of running jobs but keeps counting them
 * until they finish.
 */
#include "menus/gif_search.h"

#include <cmath>
#include <cstdint>

#include "base/json.h"
#include "menus/gif_decoder.h"
#include "menus/picker.h"
#include "net/fetch_jobs.h"
#include "net/world_urls.h"
#include "ui/ui_access.h"
#include "ui/widget_look.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

struct GIF_SEARCH {
  std::vector<GIF_RESULT> results;
  // The page's own job; 0 means none is running. Each still's job is kept in its result.
  int job = 0;
  int offset = 0;
  // Set by a short page and also by an error, so a failed search is not asked again until a reset.
  bool end = false;
  std::string message;
  // Jobs of a forgotten search still on their way: forgotten by the fetch
  // jobs too, so their bytes are dropped as they finish, and counted against
  // the loads at once meanwhile.
  std::vector<int> abandoned;
};

GIF_SEARCH& search() {
  static GIF_SEARCH* s = new GIF_SEARCH;
  return *s;
}

// A reply's size read as 200 unless it is a finite positive number.
float size_member(const json::VALUE& result, const char* name) {
  const json::VALUE& v = result.get(name);
  if (v.kind != 2 || !std::isfinite(v.number_value) || v.number_value <= 0) return 200;
  // Kept inside float's range, so no ratio turns into zero or infinity.
  return (float)std::fmin(std::fmax(v.number_value, 1e-30), 1e30);
}

void take_reply() {
  GIF_SEARCH& s = search();
  std::vector<uint8_t> body;
  const bool took = net::take_fetch_job(s.job, body);
  // Cleared at once, so that each way out below leaves room for another request.
  s.job = 0;
  json::VALUE reply;
  // Stands for a transfer or parse that failed. A reply that parses replaces it with its own error
  // text, or with an empty one when it has none.
  std::string error = "down";
  if (took && json::parse((const char*)body.data(), body.size(), reply)) error = reply.text("error", "");
  if (!error.empty()) {
    s.end = true;
    if (error == "nokey")
      s.message = "GIF search is not switched on yet on this server.";
    else if (s.results.empty())
      s.message = error == "slow" ? "Slow down a little, then try again."
                                  : "Could not reach the GIF service. Try again in a moment.";
    return;
  }
  const json::VALUE& list = reply.get("results");
  const size_t n = list.kind == 4 ? list.items.size() : 0;
  // Counts what the server sent, before results without an address are dropped, so a full page
  // with a few unusable entries is not taken for the last.
  s.end = n < (size_t)GIF_PAGE;
  s.offset += GIF_PAGE;
  for (size_t i = 0; i < n; i++) {
    const json::VALUE& item = list.items[i];
    GIF_RESULT r;
    r.url = item.text("url", "");
    if (r.url.empty()) continue;
    r.title = item.text("title", "GIF");
    r.still = item.text("still", "");
    r.w = size_member(item, "w");
    r.h = size_member(item, "h");
    // Without a still there is nothing to load, and the mark keeps the poll from trying.
    r.failed = r.still.empty();
    s.results.push_back(std::move(r));
  }
  if (s.results.empty()) s.message = "No GIFs found. Try other words.";
}

// The still's picture, or -1: a screen over the tile limit is not decoded,
// whatever the decoder would take.
int still_picture(const std::vector<uint8_t>& bytes) {
  int w = 0, h = 0;
  // The header is enough to turn away a large screen before any canvas is allocated.
  if (!gif_screen_size(bytes.data(), bytes.size(), w, h) || w > GIF_STILL_MAX || h > GIF_STILL_MAX) return -1;
  std::vector<uint8_t> pixels;
  if (!decode_gif(bytes.data(), bytes.size(), w, h, pixels)) return -1;
  const int picture = api_create_picture(w, h, pixels.data());
  return picture < 0 ? -1 : picture;
}

// Whole units, the tile's arithmetic kept in floating point and clamped
// before it becomes a length.
float picture_height(const GIF_RESULT& r, float pw) {
  // Keeps the picture's proportions: 200 by 100 at a width of 96 gives 48. The division can still
  // leave float's range for extreme sizes, and the clamp to 1 to 4096 catches that.
  const float ph = std::round(r.h * pw / std::fmax(r.w, 1.0f));
  return std::isfinite(ph) ? std::fmin(std::fmax(ph, 1.0f), 4096.0f) : 4096.0f;
}

void tile(size_t index, float cw) {
  GIF_SEARCH& s = search();
  const GIF_RESULT& r = s.results[index];
  // Two units of padding on each side go to the outline, and the tile is 4 higher than its picture
  // for the same reason.
  const float pw = cw - 4;
  const float ph = picture_height(r, pw);
  const UI_ID id = ui_id_mix(ui_id("chat_gif"), (uint32_t)index);
  const uint32_t state = ui_state(id);
  STYLE t;
  t.width = size_fixed(cw);
  t.height = size_fixed(ph + 4);
  pad(t, 2, 2, 0, 0);
  t.role = ROLE_BUTTON;
  t.name = r.title.c_str();
  // The line being typed stays in edit, so Enter sends it with the GIF.
  t.keeps_focus = 1;
  fill(t, HUE_HEADING, 0.10f);
  outline(t, HUE_HEADING, (state & (UI_HOVERED | UI_FOCUSED)) ? 1 : 0, 2);
  t.radius = 8;
  ui_open(id, &t);
  // A still that is loading or has failed leaves just the tinted box at its final size, so the
  // wall does not move when the picture arrives.
  if (r.picture >= 0) ui_image(r.picture, pw, ph, 0, 0, 1, 1, UI_WHITE);
  ui_close();
  if (ui_clicked(id)) choose_gif(r.url, r.picture, r.w, r.h);
}

}  // namespace

std::string percent_encode(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // Read as unsigned, or bytes from 0x80 up would be negative and the shift would index outside
  // hex. A space becomes "%20".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += (char)c;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

void gif_search() {
  GIF_SEARCH& s = search();
  if (s.job != 0 || s.end || picker_world().empty()) return;
  const std::string path = "api/gifs?q=" + percent_encode(picker_query()) + "&offset=" + std::to_string(s.offset);
  // A non-zero job is also the lock: drawing may call this every frame near the bottom and only
  // one page is under way.
  s.job = net::start_fetch_job(net::convert_world_address(picker_world().c_str(), path.c_str()), GIF_PAGE_BYTES);
}

void reset_gif_results() {
  GIF_SEARCH& s = search();
  const int chosen = chosen_gif_picture();
  for (GIF_RESULT& r : s.results) {
    // The chosen GIF's picture is still needed after its tile is gone, so it is spared. The
    // results no longer hold it afterwards, and gif_picture_in_use then answers false for it.
    if (r.picture >= 0 && r.picture != chosen) api_free_picture(r.picture);
    if (r.job != 0) {
      net::forget_fetch_job(r.job);
      s.abandoned.push_back(r.job);
    }
  }
  if (s.job != 0) {
    net::forget_fetch_job(s.job);
    s.abandoned.push_back(s.job);
  }
  s.results.clear();
  s.job = 0;
  s.offset = 0;
  s.end = false;
  s.message.clear();
}

void poll_gif_search() {
  GIF_SEARCH& s = search();
  int running = 0;
  for (size_t i = 0; i < s.abandoned.size();) {
    if (net::fetch_job_state(s.abandoned[i]) == net::FETCH_PENDING) {
      running++;
      i++;
      continue;
    }
    // The index stays put, because the next job has moved into this place.
    s.abandoned.erase(s.abandoned.begin() + (std::ptrdiff_t)i);
  }
  // The forgotten page was counted above; it is no picture load.
  if (s.job != 0 && net::fetch_job_state(s.job) != net::FETCH_PENDING) take_reply();
  for (GIF_RESULT& r : s.results) {
    if (r.job == 0) continue;
    if (net::fetch_job_state(r.job) == net::FETCH_PENDING) {
      running++;
      continue;
    }
    std::vector<uint8_t> bytes;
    if (net::take_fetch_job(r.job, bytes)) r.picture = still_picture(bytes);
    // The picture is still -1 when the transfer or the decoding failed. The mark keeps the loop
    // below from asking for the same still every frame.
    r.failed = r.picture < 0;
    r.job = 0;
  }
  for (GIF_RESULT& r : s.results) {
    // Two forgotten jobs and three stills under way leave room for one more load.
    if (running >= GIF_LOADS) break;
    if (r.job != 0 || r.picture >= 0 || r.failed) continue;
    const std::string path = "api/img?u=" + percent_encode(r.still);
    r.job = net::start_fetch_job(net::convert_world_address(picker_world().c_str(), path.c_str()), GIF_STILL_BYTES);
    running++;
  }
}

void draw_gif_results(float width) {
  GIF_SEARCH& s = search();
  if (!s.message.empty() && s.results.empty()) {
    picker_notice(s.message.c_str());
    return;
  }
  picker_section_title(picker_query().empty() ? "Trending" : "Results");
  if (s.results.empty()) {
    picker_notice("Loading\u2026");
    return;
  }
  // Two gaps of 6 lie between the three columns: a width of 312 gives columns of 100.
  const float cw = std::floor((width - 12) / 3);
  float height[3] = {0, 0, 0};
  std::vector<uint32_t> column(s.results.size());
  for (size_t i = 0; i < s.results.size(); i++) {
    // Each tile goes to the column that is lowest so far, the leftmost on a tie, so three equal
    // tiles fill the columns from left to right. Earlier tiles keep their columns when a page is
    // added, as long as the width is the same.
    int c = height[0] > height[1] ? 1 : 0;
    if (height[c] > height[2]) c = 2;
    column[i] = (uint32_t)c;
    const GIF_RESULT& r = s.results[i];
    height[c] += r.h * cw / std::fmax(r.w, 1.0f) + 6;
  }
  STYLE row;
  row.direction = 0;
  row.gap = 6;
  ui_open(0, &row);
  for (uint32_t c = 0; c < 3; c++) {
    STYLE col;
    col.width = size_fixed(cw);
    col.gap = 6;
    ui_open(0, &col);
    for (size_t i = 0; i < s.results.size(); i++)
      if (column[i] == c) tile(i, cw);
    ui_close();
  }
  ui_close();
  const UI_ID body = ui_id("chat_picker_body");
  // A wall too short to scroll also has less than 40 left, so pages keep coming until it fills up
  // or the search ends.
  if (ui_scroll_max_of(body) - ui_scroll_of(body) < 40) gif_search();
}

bool gif_picture_in_use(int picture) {
  for (const GIF_RESULT& r : search().results)
    if (r.picture == picture) return true;
  return false;
}

const std::vector<GIF_RESULT>& gif_results() { return search().results; }
const std::string& gif_message() { return search().message; }
bool gif_search_ended() { return search().end; }

}  // namespace y3d
