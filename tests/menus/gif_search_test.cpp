// GIF search as the picker's GIF tab drives it, against the scripted world
// over HTTPS on loopback: the paths and offsets asked, the end of paging,
// the replies that leave a message, six stills at once as the world counts
// them, what a forgotten search may still deliver, the still size limit,
// sizes that are no sizes, and choosing a tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "../session/world_peer.h"
#include "../ui/ui_harness.h"
#include "menus/gif_search.h"
#include "menus/picker.h"
#include "net/fetch_jobs.h"
#include "render/recording_ops.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

const UI_ID line_field = ui_id("chat_test_line");

class GifSearch : public ::testing::Test {
 protected:
  static WORLD_PEER world;
  h::UI_HARNESS ui{1280, 720};
  std::string line;

  static void SetUpTestSuite() { world = start_world(y3d::test::tls_arguments("localhost")); }
  static void TearDownTestSuite() { stop_world(world); }
  void SetUp() override {
    ASSERT_GT(world.port, 0) << "the scripted world did not start";
    ASSERT_TRUE(ui.use_built_fonts());
    set_picker_world(("wss://localhost:" + std::to_string(world.port) + "/play/ws?fight=3").c_str());
    stats(true);
    while (!world_line(world, 20).empty()) {
    }
  }
  void TearDown() override {
    // Stills still on their way when the process ends would hold their
    // TLS records past it: let every test's stills arrive first.
    frames_until([] { return stills_settled(); });
    // The first Escape may only leave the search field.
    for (int i = 0; i < 3 && picker_is_open(); i++) {
      h::key(UI_KEY_ESCAPE);
      frames(3);
    }
    attach_chosen_gif("");
    reset_gif_results();
    // Stills still on their way are taken and dropped, and their threads
    // end, before the next test (or the process) goes on.
    for (int i = 0; i < 500; i++) {
      poll_gif_search();
      if (stats().number("in_flight", 1) == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (int i = 0; i < 30; i++) {
      poll_gif_search();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    set_picker_world(nullptr);
  }
  void frames(int n = 1) {
    for (int i = 0; i < n; i++) {
      h::fake_time() += 0.016;
      ui.frame([this] {
        // The entry row stands at the bottom of the view, as the play screen's do.
        STYLE bottom;
        bottom.width = size_grow();
        bottom.height = size_grow();
        bottom.align_main = 2;
        ui_open(0, &bottom);
        chat_picker(line_field, line, "Say something", 240);
        ui_close();
      });
    }
  }
  bool frames_until(const std::function<bool()>& done, int seconds = 20) {
    for (int i = 0; i < seconds * 200; i++) {
      frames();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // The world's own counts, fetched over the same HTTPS.
  json::VALUE stats(bool reset = false) {
    json::VALUE v;
    const int job = net::start_fetch_job("https://localhost:" + std::to_string(world.port) + "/play/api/gifs/stats" +
                                         (reset ? "?reset=1" : ""));
    while (net::fetch_job_state(job) == net::FETCH_PENDING) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<uint8_t> body;
    EXPECT_TRUE(net::take_fetch_job(job, body));
    EXPECT_TRUE(json::parse((const char*)body.data(), body.size(), v));
    return v;
  }
  std::vector<std::string> searches() {
    std::vector<std::string> out;
    json::VALUE s = stats();
    for (const json::VALUE& q : s.get("searches").items) out.push_back(std::string(q.text_value));
    return out;
  }
  // Search paths as the world received them.
  std::vector<std::string> paths_asked() {
    std::vector<std::string> out;
    for (std::string l; !(l = world_line(world, 100)).empty();) {
      json::VALUE v;
      if (json::parse(l.data(), l.size(), v) && std::string(v.text("event", "")) == "http") {
        std::string path = v.text("path", "");
        if (path.find("/api/gifs?") != std::string::npos || path.find("/api/img?") != std::string::npos)
          out.push_back(path);
      }
    }
    return out;
  }
  void open_gifs() {
    frames(3);
    h::click_named("GIFs");
    frames(3);
    ASSERT_TRUE(picker_is_open());
  }
  // Typed into the search field, then the pause passes.
  void search_for(const char* words) {
    h::click_named("Search GIFs");
    frames(3);
    for (size_t i = 0; i < 40; i++) h::key(UI_KEY_BACKSPACE);
    frames(1);
    h::type(words);
    // Typed in one frame, taken by the field in the next.
    frames(3);
    h::fake_time() += 0.5;
    frames(3);
  }
  void scroll_to_end() {
    const h::RECT body = h::rect(ui_id("chat_picker_body"));
    h::move(body.cx(), body.cy());
    ui_push_wheel(-400);
  }
  static bool stills_settled() {
    for (const GIF_RESULT& r : gif_results())
      if (r.job != 0 || (r.picture < 0 && !r.failed)) return false;
    return true;
  }
  static bool text_shown(const char* text) {
    for (const ELEMENT* e : h::UI_HARNESS::texts())
      if (e->text == text) return true;
    return false;
  }
};

WORLD_PEER GifSearch::world;

TEST_F(GifSearch, TrendingPagesComeUnderTheWorldsFolderUntilAShortPage) {
  open_gifs();
  ASSERT_TRUE(frames_until([] { return gif_results().size() >= 24; }));
  EXPECT_TRUE(text_shown("TRENDING"));
  EXPECT_EQ(h::access_named("GIF 0").role, ROLE_BUTTON) << "tiles are named by their titles";
  // The frame before the first page had nothing to scroll, so the second
  // page is asked at once; then none until the wall nears its end.
  ASSERT_TRUE(frames_until([] { return gif_results().size() == 48; }));
  frames(20);
  EXPECT_EQ(searches().size(), 2u);
  ASSERT_TRUE(frames_until([this] {
    scroll_to_end();
    return gif_search_ended();
  }));
  frames(20);
  EXPECT_EQ(gif_results().size(), 58u);
  std::vector<std::string> paths;
  for (const std::string& p : paths_asked())
    if (p.find("/api/gifs?") != std::string::npos) paths.push_back(p);
  EXPECT_EQ(paths, (std::vector<std::string>{"/play/api/gifs?q=&offset=0", "/play/api/gifs?q=&offset=24",
                                             "/play/api/gifs?q=&offset=48"}));
  // Results keep reply order.
  EXPECT_EQ(gif_results()[57].title, "GIF 57");
}

TEST_F(GifSearch, AQueryIsEscapedByteByByteAndStillsAreAskedThroughTheWorld) {
  open_gifs();
  search_for("Zo\u00eb ~a-b_c.d");
  ASSERT_TRUE(frames_until([] { return !gif_results().empty() && stills_settled(); }));
  std::vector<std::string> paths = paths_asked();
  ASSERT_FALSE(paths.empty());
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/play/api/gifs?q=Zo%C3%AB%20~a-b_c.d&offset=0"), paths.end());
  const std::string still = gif_results()[0].still;
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/play/api/img?u=" + percent_encode(still)), paths.end()) << still;
  for (const GIF_RESULT& r : gif_results()) EXPECT_GE(r.picture, 0) << r.title;
  EXPECT_TRUE(text_shown("RESULTS"));
}

TEST_F(GifSearch, RepliesThatLeaveAMessageEndThePaging) {
  struct CASE {
    const char* words;
    const char* message;
  };
  const CASE cases[] = {
      {"nothing", "No GIFs found. Try other words."},
      {"nokey", "GIF search is not switched on yet on this server."},
      {"slow", "Slow down a little, then try again."},
      {"odd", "Could not reach the GIF service. Try again in a moment."},
      {"broken", "Could not reach the GIF service. Try again in a moment."},
      {"fail", "Could not reach the GIF service. Try again in a moment."},
  };
  open_gifs();
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.words);
    search_for(c.words);
    ASSERT_TRUE(frames_until([] { return gif_search_ended(); }));
    frames(3);
    EXPECT_EQ(gif_message(), c.message);
    EXPECT_TRUE(text_shown(c.message));
    EXPECT_TRUE(gif_results().empty());
    stats(true);
    frames(30);
    EXPECT_TRUE(searches().empty()) << "an ended search asks no more";
  }
}

TEST_F(GifSearch, ALaterPageRefusedKeepsTheEarlierResultsOnScreen) {
  open_gifs();
  search_for("later_nokey");
  ASSERT_TRUE(frames_until([] { return gif_results().size() == 24; }));
  ASSERT_TRUE(frames_until([this] {
    scroll_to_end();
    return gif_search_ended();
  }));
  frames(3);
  EXPECT_EQ(gif_results().size(), 24u);
  EXPECT_EQ(gif_message(), "GIF search is not switched on yet on this server.");
  EXPECT_FALSE(text_shown("GIF search is not switched on yet on this server."));
  EXPECT_EQ(h::access_named("GIF 23").role, ROLE_BUTTON);
  std::vector<std::string> asked;
  for (const std::string& q : searches())
    if (q.rfind("q=later_nokey", 0) == 0) asked.push_back(q);
  EXPECT_EQ(asked, (std::vector<std::string>{"q=later_nokey&offset=0", "q=later_nokey&offset=24"}));
}

TEST_F(GifSearch, NoMoreThanSixStillsAreInFlightEvenAcrossANewSearch) {
  open_gifs();
  search_for("slowstills");
  ASSERT_TRUE(frames_until([] { return gif_results().size() >= 24; }));
  frames(10);
  // A new search while six stills are still on their way: its own stills
  // wait for the forgotten ones.
  search_for("later_nokey");
  ASSERT_TRUE(frames_until([] { return gif_results().size() == 24 && stills_settled(); }));
  // The new search's quick stills may pass through the first freed slots
  // while forgotten slow ones are still on their way: draw on until the
  // world has answered every one of them, so their replies have come back
  // (and been dropped) before the results are checked.
  int polls = 0;
  ASSERT_TRUE(frames_until([&] { return ++polls % 20 == 0 && stats().number("in_flight", -1) == 0; }))
      << "stills still on their way at the world";
  frames(10);
  for (const GIF_RESULT& r : gif_results()) {
    EXPECT_NE(r.still.find("/later_nokey/"), std::string::npos) << "a forgotten reply reached the new search";
    EXPECT_GE(r.picture, 0);
  }
  json::VALUE s = stats();
  EXPECT_EQ(s.number("max_in_flight", 0), 6);
  EXPECT_EQ(s.number("in_flight", -1), 0);

  // All 30 of a search, across its two pages, each asked once, six at a time.
  stats(true);
  search_for("slowstills");
  ASSERT_TRUE(frames_until([this] {
    scroll_to_end();
    return gif_results().size() == 30 && stills_settled();
  }, 40));
  s = stats();
  EXPECT_EQ(s.number("max_in_flight", 0), 6);
  EXPECT_EQ(s.number("requests", 0), 30);
}

TEST_F(GifSearch, StillsLargerThanTheTileLimitOrBrokenLeaveEmptyTiles) {
  open_gifs();
  search_for("screens");
  ASSERT_TRUE(frames_until([] { return gif_results().size() == 5 && stills_settled(); }));
  const std::vector<GIF_RESULT>& r = gif_results();
  EXPECT_GE(r[0].picture, 0) << "1024 x 1024 is still a tile";
  EXPECT_TRUE(r[1].failed) << "1025 wide is not";
  EXPECT_TRUE(r[2].failed) << "2000 x 2000 is not";
  EXPECT_TRUE(r[3].failed) << "the world had no such still";
  EXPECT_TRUE(r[4].failed) << "no GIF";
  frames(30);
  int asked = 0;
  const json::VALUE counts = stats();
  for (const json::VALUE& u : counts.get("stills").items) {
    const std::string still(u.text_value);
    asked += still.find("/screen/") != std::string::npos || still.find("/gone.gif") != std::string::npos ||
             still.find("/text.gif") != std::string::npos;
  }
  EXPECT_EQ(asked, 5) << "a failed still is not asked again";
}

// A still's answer is bounded by what a still can need: one padded past it
// is not fetched whole and its tile stays empty, one within it shows.
TEST_F(GifSearch, StillsPastTheirByteBoundLeaveEmptyTiles) {
  open_gifs();
  search_for("heavy");
  ASSERT_TRUE(frames_until([] { return gif_results().size() == 2 && stills_settled(); }));
  EXPECT_GE(gif_results()[0].picture, 0) << "3 MiB";
  EXPECT_TRUE(gif_results()[1].failed) << "5 MiB";
}

// The stills of a forgotten search are forgotten by the fetch jobs too: once
// they end nothing of them is kept, even with nobody polling the search.
TEST_F(GifSearch, AForgottenSearchKeepsNoStills) {
  open_gifs();
  search_for("slowstills");
  std::vector<int> jobs;
  ASSERT_TRUE(frames_until([&jobs] {
    jobs.clear();
    for (const GIF_RESULT& r : gif_results())
      if (r.job != 0) jobs.push_back(r.job);
    return jobs.size() == (size_t)GIF_LOADS;
  }));
  for (int job : jobs) ASSERT_EQ(net::fetch_job_state(job), net::FETCH_PENDING);
  reset_gif_results();
  // No frame runs from here on, so nothing polls the forgotten stills.
  int ended = 0;
  for (int waited = 0; waited < 30000 && ended < GIF_LOADS; waited += 5) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ended = 0;
    for (int job : jobs) ended += net::fetch_job_state(job) != net::FETCH_PENDING;
  }
  ASSERT_EQ(ended, GIF_LOADS) << "the world answers every still in well under a second";
  for (int job : jobs) EXPECT_EQ(net::fetch_job_state(job), 0) << "a forgotten still was kept";
}

TEST_F(GifSearch, SizesThatAreNoSizesReadAsTwoHundredAndTilesStayBounded) {
  open_gifs();
  search_for("sizes");
  ASSERT_TRUE(frames_until([] { return gif_results().size() == 7; }));
  frames(3);
  struct SIZE {
    float w, h;
  };
  const SIZE expected[7] = {{200, 200}, {200, 200}, {200, 300}, {200, 200}, {1e30f, 1e30f}, {200, 200}, {1e-30f, 1e30f}};
  for (size_t i = 0; i < 7; i++) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(gif_results()[i].w, expected[i].w);
    EXPECT_FLOAT_EQ(gif_results()[i].h, expected[i].h);
    EXPECT_NE(gif_results()[i].url.find("https://gifs.example/g/sizes/"), std::string::npos);
  }
  EXPECT_EQ(gif_results()[5].title, "GIF 6") << "the result without a url is dropped";
  EXPECT_TRUE(gif_results()[5].failed) << "no still, no picture";
  const float cw = std::floor((std::fmin(1280 - 20, 400) - 20 - 12) / 3);
  const h::RECT square = h::rect(ui_id_mix(ui_id("chat_gif"), 0));
  EXPECT_FLOAT_EQ(square.w, cw);
  EXPECT_FLOAT_EQ(square.h, cw);
  EXPECT_FLOAT_EQ(h::rect(ui_id_mix(ui_id("chat_gif"), 2)).h, std::round(300 * (cw - 4) / 200) + 4);
  EXPECT_FLOAT_EQ(h::rect(ui_id_mix(ui_id("chat_gif"), 6)).h, 4096 + 4) << "clamped before it became a length";
}

TEST_F(GifSearch, ATileChosenClosesThePickerAndGoesWithTheNextLine) {
  frames(1);
  ui_start_editing(line_field);
  open_gifs();
  ASSERT_TRUE(frames_until([] { return gif_results().size() >= 24 && stills_settled(); }));
  const int picture = gif_results()[1].picture;
  ASSERT_GE(picture, 0);
  h::click_named("GIF 1");
  frames(3);
  EXPECT_TRUE(ui_editing(line_field)) << "Enter sends the line being typed with the GIF";
  EXPECT_FALSE(picker_is_open());
  ASSERT_TRUE(gif_is_chosen());
  EXPECT_EQ(chosen_gif_url(), "https://gifs.example/g/trending/1");
  EXPECT_EQ(chosen_gif_picture(), picture);
  EXPECT_EQ(h::access_named("Remove the GIF").role, ROLE_BUTTON);
  EXPECT_TRUE(text_shown("GIF ready. "));
  auto alive = [](int id) { return id >= 0 && (size_t)id < recording().pictures.size() && recording().pictures[(size_t)id].in_use; };
  // Removed while its tile still shows it: the picture stays.
  h::click_named("Remove the GIF");
  frames(3);
  EXPECT_FALSE(gif_is_chosen());
  EXPECT_TRUE(alive(picture));
  EXPECT_TRUE(ui_editing(line_field)) << "typing goes on in the line";
  h::click_named("GIFs");
  frames(3);
  ASSERT_TRUE(frames_until([] { return gif_results().size() >= 24 && stills_settled(); }));
  const int other = gif_results()[0].picture;
  const int chosen = gif_results()[1].picture;
  h::click_named("GIF 1");
  frames(3);
  // Forgetting the search frees its pictures but the chosen one.
  reset_gif_results();
  frames(3);
  EXPECT_FALSE(alive(other));
  EXPECT_TRUE(alive(chosen));
  EXPECT_EQ(chosen_gif_picture(), chosen);
  EXPECT_EQ(attach_chosen_gif("  two words "), "say two words https://gifs.example/g/trending/1");
  EXPECT_FALSE(gif_is_chosen());
  EXPECT_EQ(attach_chosen_gif("  two words "), "  two words ") << "the GIF goes with one line only";
}

}  // namespace
