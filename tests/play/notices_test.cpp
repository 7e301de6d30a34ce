// The notices of other people's work: small files read into headings and
// paragraphs, the file the build puts beside the program, and both forms
// as a screen reader hears them, with the menu line they bring.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "menus/menu_windows.h"
#include "menus/notices.h"
#include "session/sheet.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// "#" marks a heading, anything else a paragraph.
std::vector<std::string> read(const std::string& file) {
  // The bytes go in with their length, so nothing depends on a closing zero. Each call replaces
  // the whole list, which lets one test read many files in turn.
  load_notices(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  std::vector<std::string> out;
  // The mark is put in front of the text, so a paragraph that itself began with "#" would look
  // like a heading here; no case uses one.
  for (const NOTICE& n : notices()) out.push_back((n.heading ? "#" : "") + n.text);
  return out;
}

TEST(Notices, SmallFiles) {
  // A block's first line is a heading only when its second line is made of "=" alone, and one sign
  // is enough. Otherwise the block's lines are joined with one space each: "  indented" and "
  // more" give three blanks between the words. A "=" with no line above it in its block is plain
  // text.
  const struct {
    const char* what;
    std::string file;
    std::vector<std::string> entries;
  } cases[] = {
      {"headings and paragraphs",
       "Fonts\n=====\n\nThe letters come from a font family\nunder an open licence.\n\nSound\n==\n\nA tone.",
       {"#Fonts", "The letters come from a font family under an open licence.", "#Sound", "A tone."}},
      {"runs of blank lines, and lines of blanks and tabs, are one break",
       "\n\n  \t\nOne\n\n\n \n\t\nTwo  \t\n\n", {"One", "Two"}},
      {"CR LF, and a carriage return anywhere", "Head\r\n===\r\n\r\nA\rB\r\nC\r\n", {"#Head", "AB C"}},
      {"text under the underline is not used; leading blanks stay",
       "Title\n=\nlost line\n\n  indented\n  more", {"#Title", "  indented   more"}},
      {"a second line of other signs makes a paragraph", "A\n=-=\n\nB\n\n=\n", {"A =-=", "B", "="}},
      {"only blank lines", "\n\n\r\n  \n", {}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.file), c.entries) << c.what;

  // Only the first 256 KiB count, even inside a line.
  std::string big(262140, 'a');
  // 262140 letters and the next four, "bcde", make 262144 bytes, exactly 256 KiB. "fgh" and the
  // paragraph after it fall outside.
  big += "bcdefgh\n\nlost";
  const std::vector<std::string> cut = read(big);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].size(), 262144u);
  EXPECT_EQ(cut[0].substr(cut[0].size() - 4), "bcde");

  // A null pointer gives an empty list even with a size above 0. The long paragraph from the step
  // before must be gone too.
  load_notices(nullptr, 20);
  EXPECT_FALSE(notices_present());
  read("x");
  EXPECT_TRUE(notices_present());
  load_notices(nullptr, 0);
  EXPECT_FALSE(notices_present()) << "a load empties the list first";
}

TEST(Notices, TheFileTheBuildPutsBesideTheProgram) {
  // Binary mode hands the loader the file's bytes unchanged, line ends included.
  std::ifstream f(std::string(Y3D_BINARY_DIR) + "/third-party-notices.txt", std::ios::binary);
  ASSERT_TRUE(f.good());
  std::stringstream s;
  s << f.rdbuf();
  const std::vector<std::string> entries = read(s.str());
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0], "#Other people's work");
  bool fonts = false;
  for (const std::string& e : entries) fonts = fonts || e.find("DejaVu") != std::string::npos;
  EXPECT_TRUE(fonts) << "the letters the program draws with";
}

class NoticesShown : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    // The sheet, the menu and the notices outlive a single test, so they are set back before or
    // after each one.
    reset_sheet();
    set_menu_open(0);
    menu_state() = MENU_STATE();
  }
  void TearDown() override {
    load_notices(nullptr, 0);
    set_menu_open(0);
    menu_state() = MENU_STATE();
  }
};

TEST_F(NoticesShown, AsAWindowAndAsTheMenusPage) {
  load_notices(nullptr, 0);
  ui.frames(2, [] { notices_screen(ui_id("notices_window")); });
  ASSERT_GT(ui_access_count(), 0);
  EXPECT_EQ(ui_access_item(0).name, "Other people's work");
  EXPECT_EQ(ui_access_item(0).role, ROLE_WINDOW);
  EXPECT_TRUE(h::heard_anywhere("This program came without its file of notices."));

  // The paragraph is broken over two lines on purpose: the check below hears it as one sentence
  // only if the lines were joined.
  read("Fonts\n=====\n\nThe letters come from\na font family.\n");
  ui.frames(2, [] { notices_screen(ui_id("notices_window")); });
  EXPECT_FALSE(h::heard_anywhere("This program came without its file of notices."));
  EXPECT_EQ(h::access_named("Fonts").role, ROLE_HEADING);
  EXPECT_TRUE(h::heard_anywhere("The letters come from a font family."));

  // The menu shows its Notices line now, and the line opens the page.
  set_menu_open(1);
  ui.frames(2, [] { draw_game_menu(); });
  if (h::access_index("Notices") < 0) {
    // The lines' card scrolls: the wheel over it brings its end into view.
    const h::RECT card = h::rect(ui_id("menu"));
    // The pointer must be over the card before the wheel is pushed, and the frames after it apply
    // the scroll.
    h::move(card.cx(), card.cy());
    ui_push_wheel(-40);
    ui.frames(2, [] { draw_game_menu(); });
  }
  ASSERT_GE(h::access_index("Notices"), 0);
  h::click_named("Notices");
  ui.frames(3, [] { draw_game_menu(); });
  // Page 5 holds the notices: the same heading and paragraph must be heard there as in the window.
  EXPECT_EQ(menu_state().page, 5);
  EXPECT_EQ(h::access_named("Fonts").role, ROLE_HEADING);
  EXPECT_TRUE(h::heard_anywhere("The letters come from a font family."));
  EXPECT_GE(h::access_index("Back"), 0);
}

}  // namespace
