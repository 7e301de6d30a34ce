// The GIF tab's search: pages of results asked of the world's own host
// ("api/gifs"), their still pictures ("api/img") loaded six at a time, and
// the three-column wall of tiles that grows page by page as it scrolls.
// Main thread only; the transfers run on fetch jobs polled once a frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace y3d {

struct GIF_RESULT {
  std::string title = "GIF";  // the tile's accessible name
  std::string still;          // the still picture's address; empty: none
  std::string url;            // what goes into the chat line
  float w = 200, h = 200;     // the tile's proportions
  int job = 0;                // the still's fetch job; 0 none
  int picture = -1;
  bool failed = false;  // no picture will come
};

// Results of one page; a shorter page is the last.
constexpr int GIF_PAGE = 24;
// Stills loading at once, at most.
constexpr int GIF_LOADS = 6;
// A still whose screen is larger in either direction is not decoded.
constexpr int GIF_STILL_MAX = 1024;
// What a still's answer may hold: one 1024 x 1024 picture in 12-bit codes is
// about 1.6 MB; the rest is room for what a GIF carries besides.
constexpr uint64_t GIF_STILL_BYTES = 4194304;
// What a page's answer may hold: 24 results of a title and two addresses
// each come to some KiB.
constexpr uint64_t GIF_PAGE_BYTES = 1048576;

// Asks for the next page, unless one is asked already, the last came, or
// there is no world to ask.
void gif_search();
// Forgets the search and its pictures; replies still on their way are
// never read.
void reset_gif_results();
// Once a frame before drawing: takes a finished page and finished stills,
// and starts the next still requests.
void poll_gif_search();
// The tab's body for an inner width in UI units.
void draw_gif_results(float width);
bool gif_picture_in_use(int picture);
// Letters, digits, "-", ".", "_" and "~" kept; every other byte as "%XX".
std::string percent_encode(const std::string& text);

const std::vector<GIF_RESULT>& gif_results();
// Shown in place of an empty wall.
const std::string& gif_message();
bool gif_search_ended();

}  // namespace y3d
