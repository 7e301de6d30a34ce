// The text pane on the real toolkit, read back from the element tree, the
// draw list and the accessibility list: story lines by kind, clickable
// words and their commands, inline faces, the split and its limits, the
// ways out and the condition column.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/json.h"
#include "base/settings.h"
#include "play/story_words.h"
#include "play/text_view.h"
#include "play/ways_out.h"
#include "session/sheet.h"
#include "session/text_log.h"
#include "ui/chrome.h"
#include "ui/font_pack.h"
#include "ui/widget_look.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// Parses one JSON message and hands it to the sheet, which is where the tests for the ways out get
// their room from. The ASSERT leaves only this helper: after a parse failure the calling test is
// marked failed but runs on.
void tell(const std::string& text) {
  json::VALUE v;
  ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  on_sheet_message(v);
}

// The arguments of one draw_story_line call, kept so that frames() can declare the same line again
// in every frame. The sequence is also the number from which the ids of the line and its words are
// built.
struct LINE {
  std::string text;
  uint32_t colour = 0xFFFFFF;
  std::string kind;
  uint32_t sequence = 1;
  SPEAKER speaker;
};

// The ids below are rebuilt from the pane's id with fixed part numbers. They must match the ids
// the pane gives its own list, lines and handle, or the lookups in these tests find nothing.
const UI_ID PANE = ui_id("play_text");
UI_ID list_id() { return ui_part_id(PANE, 0x5BD1E995); }
// The sequence is mixed into one part id of the list, so a line keeps its id when lines before it
// are removed or new ones are added.
UI_ID line_id(uint32_t sequence) { return ui_id_mix(ui_part_id(list_id(), 0x1F3A), sequence); }
UI_ID handle_id() { return ui_part_id(PANE, 0x2F6A9D13); }

// Takes commands until the queue reports none left, so reading also empties it. A second call
// straight after a click's check sees only what was sent since.
std::vector<std::string> drain_commands() {
  std::vector<std::string> out;
  for (std::string c; take_text_command(c);) out.push_back(c);
  return out;
}

// Drives the whole pane from plain fields. A test sets lines, column, no_picture and so on, then
// calls frames(), whose callback reads the fields afresh in each frame. The settings, the sheet
// and the command queue outlive a test, so they are cleared on both sides of it.
class TextPane : public ::testing::Test {
 protected:
  // Owned by the fixture: use() deletes the old harness before making the next, and TearDown
  // deletes the last. It starts null so that the first use() has nothing to delete.
  h::UI_HARNESS* ui = nullptr;
  std::vector<LINE> lines;
  // Handed to draw_text_split: true gives the text the whole view, without a handle to drag.
  bool no_picture = false;
  // Handed to set_text_column_shown; false leaves the entry without the ways out and the
  // condition.
  bool column = true;
  bool numbered = true;  // false declares every line without a number (and so in full)
  std::string entry;
  // Ids of floating boxes to declare after the pane and register as overlays on the text.
  std::vector<UI_ID> overlays;

  // The resets come before the harness is built, so the first frame sees default settings, such as
  // the text share of 34 %, and a sheet without a room.
  void SetUp() override {
    reset_settings();
    reset_sheet();
    use(1280, 720);
    drain_commands();
  }
  void TearDown() override {
    delete ui;
    reset_sheet();
    reset_settings();
    drain_commands();
  }
  // Starts again with a fresh toolkit at another view size. The fixture's fields, the settings and
  // the sheet stay as they are, so the next frames() shows the same content in the new view.
  void use(int w, int hgt) {
    delete ui;
    ui = new h::UI_HARNESS(w, hgt);
    ASSERT_TRUE(ui->use_built_fonts());
  }
  // Declares the full pane n times, in the order the pane needs: open the split, then the lines,
  // then the bottom part, then close. Two frames are the usual number; a test that must catch a
  // wrong first frame asks for one.
  void frames(int n = 2) {
    ui->frames(n, [this] {
      draw_text_split(PANE, no_picture);
      for (const LINE& l : lines) draw_story_line(l.text, l.colour, l.kind, numbered ? l.sequence : 0, l.speaker);
      set_text_column_shown(column);
      draw_ways_and_condition(ui_id("play_chat_line"), entry, "Type a command, or click something");
      close_text_pane();
      for (UI_ID id : overlays) {
        STYLE s;
        s.width = size_fixed(200);
        s.height = size_fixed(120);
        // The offsets put the 200 by 120 box over the lower end of the pane at 1280 by 720, where
        // the newest lines lie.
        float_in_view(s, 2, 0, 1);
        s.offset_x = -400;
        s.offset_y = 500;
        ui_open(id, &s);
        ui_close();
        add_text_overlay(id);
      }
    });
  }
  // Shows a single line under the number 7. Callers therefore look it up as line_id(7), and its
  // clickable words start at index 7 * 64 = 448.
  void one(const char* kind, const char* text, uint32_t colour = 0xFFFFFF, const SPEAKER& speaker = SPEAKER()) {
    lines.clear();
    lines.push_back(LINE{text, colour, kind, 7, speaker});
    frames();
  }
};

// The first text of a line, its font, size and colour.
const ELEMENT* first_text(uint32_t sequence) {
  std::vector<const ELEMENT*> texts = h::texts_below(line_id(sequence));
  return texts.empty() ? nullptr : texts.front();
}
// The line's accent bar: its first box 3 units wide.
const ELEMENT* accent_bar(uint32_t sequence) {
  // The bar is known by its shape alone: a box (kind 0) whose width is 3 within 0.01. Kinds
  // without an accent still have this box, fully transparent, so finding it does not mean that a
  // colour is seen.
  for (const ELEMENT* e : h::below(h::element(line_id(sequence))))
    if (e->kind == 0 && std::fabs(e->w - 3) < 0.01f) return e;
  return nullptr;
}

TEST_F(TextPane, LinesByKind) {
  // kind, text, the line's own colour; text shown, font, size, colour
  const struct {
    // The kind is split at the bars. For fight lines the second field and the element decide the
    // font: crit and down are bold, fire and poison hits italic, a frost hit upright. The third
    // gives the colour, and an unknown one such as "odd" falls back to 0xE9E6DC, the colour of a
    // bare "battle" line.
    const char* kind;
    const char* text;
    // A marker colour. 0x111111 must not appear in the result, because these kinds choose their
    // own colour; the line with an empty kind keeps the colour it was given, 0x123456.
    uint32_t own;
    // Differs from the text only for the round header: "Round 3." alone becomes "ROUND 3" in the
    // title font, while "Round 3 begins." is no header and stays an ordinary fight line.
    const char* shown;
    const char* font;
    float size;
    uint32_t colour;
  } cases[] = {
      {"say", "Tobin says: hi", 0x111111, "Tobin says: hi", "body", 16, 0xF1E4B4},
      {"story", "Long ago.", 0x111111, "Long ago.", "title", 18, 0xF1EEE6},
      {"sky", "Rain falls.", 0x111111, "Rain falls.", "body_italic", 16, 0x8FB7C9},
      {"emote", "Tobin waves.", 0x111111, "Tobin waves.", "body_italic", 16, 0xAAA6B8},
      {"move", "Mira leaves.", 0x111111, "Mira leaves.", "body_italic", 16, 0xAAA6B8},
      {"", "Saved.", 0x123456, "Saved.", "body", 16, 0x123456},
      {"gather", "You pick herbs.", 0x111111, "You pick herbs.", "body", 16, 0xCFE8A6},
      {"room_title", "Mossy Clearing", 0x111111, "Mossy Clearing", "title", 22, 0xF1EEE6},
      {"room_exits", "Exits: none.", 0x111111, "Exits: none.", "body", 16, 0xDAD7D0},
      {"battle|crit|fire", "Wren burns it.", 0x111111, "Wren burns it.", "body_bold", 16, 0xFF8A3D},
      {"battle|hit|poison", "It sickens.", 0x111111, "It sickens.", "body_italic", 16, 0x9BE22D},
      {"battle|hit|fire", "It scorches.", 0x111111, "It scorches.", "body_italic", 16, 0xFF8A3D},
      {"battle|miss", "Wren misses.", 0x111111, "Wren misses.", "body_italic", 16, 0x8B9490},
      {"battle|down|phys", "It falls.", 0x111111, "It falls.", "body_bold", 16, 0xFF6A5A},
      {"battle|hit|frost", "Ice bites.", 0x111111, "Ice bites.", "body", 16, 0x8FD8FF},
      {"battle|hit|odd", "Something.", 0x111111, "Something.", "body", 16, 0xE9E6DC},
      {"battle", "Round 3.", 0x111111, "ROUND 3", "title", 15, 0xE6C675},
      {"battle", "Round 3 begins.", 0x111111, "Round 3 begins.", "body", 16, 0xE9E6DC},
  };
  for (const auto& c : cases) {
    one(c.kind, c.text, c.own);
    const ELEMENT* t = first_text(7);
    ASSERT_NE(t, nullptr) << c.kind;
    EXPECT_EQ(t->text, c.shown) << c.kind;
    EXPECT_EQ(t->text_style.font, font_index(c.font)) << c.kind << " " << c.font;
    EXPECT_FLOAT_EQ(t->text_style.size, c.size) << c.kind;
    EXPECT_TRUE(h::same_colour(t->text_style.colour, c.colour, 1)) << c.kind;
  }
}

TEST_F(TextPane, AccentBarsRoundHeaderAndCritTint) {
  const struct {
    const char* kind;
    uint32_t rgb;
    // An alpha of 0 marks a kind whose bar is there but invisible; its rgb is then not compared.
    float alpha;
  } bars[] = {{"room", 0xFFFFFF, 0.08f}, {"say", 0xE8D9A8, 1},   {"room_exits", 0xD08A3C, 1},
              {"error", 0xC4574A, 1},    {"", 0x000000, 0},      {"sky", 0x000000, 0},
              {"battle|crit|fire", 0xFF8A3D, 1}};
  for (const auto& b : bars) {
    one(b.kind, "Some words.");
    const ELEMENT* bar = accent_bar(7);
    ASSERT_NE(bar, nullptr) << b.kind;
    if (b.alpha == 0)
      EXPECT_EQ(bar->style.background.a, 0) << b.kind;
    else
      EXPECT_TRUE(h::same_colour(bar->style.background, b.rgb, b.alpha)) << b.kind;
  }
  // A crit is tinted 0.07 white, other fight lines 0.03: the bar's parent row.
  for (const auto& [kind, alpha] : {std::pair{"battle|crit|fire", 0.07f}, std::pair{"battle|hit|fire", 0.03f}}) {
    one(kind, "Hit.");
    const ELEMENT* row = ui_element_at(accent_bar(7)->parent);
    EXPECT_TRUE(h::same_colour(row->style.background, 0xFFFFFF, alpha)) << kind;
  }
  // The round header stands between two gold rules, no accent bar.
  one("battle", "Round 12.");
  int rules = 0;
  // Adds one for every box that is 1 unit high and has the gold at 0.45, so the count is right
  // wherever the rules stand in the line's tree.
  for (const ELEMENT* e : h::below(h::element(line_id(7))))
    rules += e->kind == 0 && std::fabs(e->h - 1) < 0.01f && h::same_colour(e->style.background, 0xE6C675, 0.45f);
  EXPECT_EQ(rules, 2);
  EXPECT_EQ(first_text(7)->text, "ROUND 12");
}

TEST_F(TextPane, TurnBannerChunksAndWordCommands) {
  // The sentence is taken apart: the colon, the word "skill", the commas and the full stop
  // disappear, and a dot stands between the items. "Fireball (3 spirit)" becomes a button and a
  // note, while "Heal (not enough spirit)" stays one dim plain text, as it cannot be used.
  one("battle_turn", "Your turn (Wren): skill Strike, Fireball (3 spirit), Heal (not enough spirit).");
  std::vector<std::string> shown;
  for (const ELEMENT* t : h::texts_below(line_id(7))) shown.push_back(t->text);
  // Plain words that share a row are one text.
  const std::vector<std::string> want = {"Your turn (Wren)", "Strike",   "\xC2\xB7 ", "Fireball",
                                         "(3 spirit) ",      "\xC2\xB7 ", "Heal (not enough spirit) "};
  EXPECT_EQ(shown, want);
  const std::vector<const ELEMENT*> texts = h::texts_below(line_id(7));
  EXPECT_EQ(texts[0]->text_style.font, font_index("title"));
  EXPECT_TRUE(h::same_colour(texts[0]->text_style.colour, 0xE6C675, 1));
  EXPECT_TRUE(h::same_colour(texts[2]->text_style.colour, 0x5F6A63, 1)) << "the dot between items";
  EXPECT_TRUE(h::same_colour(texts[4]->text_style.colour, 0x8B9490, 1)) << "a note";
  EXPECT_TRUE(h::same_colour(texts[6]->text_style.colour, 0x6F736C, 1)) << "a skill with too little";
  EXPECT_EQ(texts[1]->text_style.font, font_index("body_bold"));
  EXPECT_EQ(h::access_named("Strike").role, ROLE_BUTTON);
  // A negative index means that the accessibility list has no entry of this name.
  EXPECT_LT(h::access_index("Heal"), 0) << "not clickable";
  h::click_named("Fireball");
  frames(2);
  // The command repeats "skill" although the sentence has it only once, before the first item of
  // the list.
  EXPECT_EQ(drain_commands(), std::vector<std::string>{"skill Fireball"});
}

TEST_F(TextPane, RoomListsAsClickableWords) {
  // kind, text, the words' spoken names and their commands
  const struct {
    // Exits and people are split at commas, things at semicolons, which is why "Old well, mossy"
    // stays one word. A note in brackets is not part of the word: "north (a narrow path)" is
    // spoken as "north" and sends "go north".
    const char* kind;
    const char* text;
    std::vector<std::string> words, commands;
    // Chooses the expected word colour: green for people, orange for exits and things.
    bool person;
  } cases[] = {
      {"room_exits", "Exits: north (a narrow path), south, up.", {"north", "south", "up"},
       {"go north", "go south", "go up"}, false},
      {"room_people", "Here: Mira, Tobin (resting).", {"Mira", "Tobin"}, {"look Mira", "look Tobin"}, true},
      {"room_things", "In sight: Fallen log; Old well, mossy.", {"Fallen log", "Old well, mossy"},
       {"walkto Fallen log", "walkto Old well, mossy"}, false},
  };
  for (const auto& c : cases) {
    // Parks the pointer in the top left corner, outside the pane, so that no word lies under it
    // when the colours are read.
    h::move(1, 1);
    one(c.kind, c.text);
    for (size_t i = 0; i < c.words.size(); i++) {
      const UI_ID word = ui_id_indexed("text_word", 7 * 64 + (uint32_t)i);
      ASSERT_NE(h::element(word), nullptr) << c.kind << " " << i;
      EXPECT_EQ(h::element(word)->name, c.words[i]);
      const ELEMENT* label = h::texts_below(word).front();
      EXPECT_TRUE(h::same_colour(label->text_style.colour, c.person ? 0x4FBF8A : 0xD08A3C, 1)) << c.kind;
      h::click(word);
      // Frames must run between the click and the drain, so that the pane has handled the input
      // before its queue is read.
      frames(2);
      EXPECT_EQ(drain_commands(), std::vector<std::string>{c.commands[i]});
      h::move(1, 1);
      frames(1);
    }
  }
  // "none" is no list.
  one("room_exits", "Exits: none.");
  // Index 448 would be the line's first word, so its absence shows that no word was made
  // clickable.
  EXPECT_EQ(h::element(ui_id_indexed("text_word", 7 * 64)), nullptr);
}

TEST_F(TextPane, SpeakerCardsAndFaces) {
  SPEAKER s;
  s.who.letter = 'T';
  s.target.letter = 'W';
  // arrival flag, portrait flag; the faces' sizes in order
  const struct {
    // In speech the speaker's face is 30 wide and the target's 26. An arrival shows one large
    // picture instead and leaves the target out, 100 wide, or 76 when the face has the portrait
    // flag.
    bool arrival, portrait;
    std::vector<float> sizes;
  } cases[] = {{false, false, {30, 26}}, {true, false, {100}}, {true, true, {76}}};
  for (const auto& c : cases) {
    s.arrival = c.arrival;
    s.who.person = c.portrait;
    one("say", "Tobin says: welcome.", 0xFFFFFF, s);
    std::vector<float> sizes;
    for (const ELEMENT* e : h::below(h::element(line_id(7))))
      if (e->kind == 0 && e->style.role == ROLE_PICTURE) sizes.push_back(e->w);
    EXPECT_EQ(sizes, c.sizes) << c.arrival << c.portrait;
  }
  // A portrait with a picture draws as a circle from its kept copy.
  s.arrival = 0;
  s.who.person = 1;
  s.who.letter = 0;
  s.who.picture = 3;
  // The search below keeps the last picture it meets, so the target's face is emptied to leave the
  // speaker's as the only one.
  s.target = FACE();
  one("say", "Tobin says: welcome.", 0xFFFFFF, s);
  const ELEMENT* frame = nullptr;
  for (const ELEMENT* e : h::below(h::element(line_id(7))))
    if (e->style.role == ROLE_PICTURE) frame = e;
  ASSERT_NE(frame, nullptr);
  // 15 is half of the 30 wide face, which makes the frame a full circle.
  EXPECT_FLOAT_EQ(frame->style.radius, 15);
  EXPECT_TRUE(h::same_colour(frame->style.background, 0x123326, 1));
}

TEST_F(TextPane, OverlaysPadTheLinesBesideThem) {
  // Enough lines to run past the pane's height, so that some lie beside the overlay and others do
  // not.
  for (uint32_t i = 1; i <= 40; i++) lines.push_back(LINE{"A line of the story.", 0xFFFFFF, "say", i, SPEAKER()});
  overlays.push_back(ui_id("probe_overlay"));
  frames(4);
  const h::RECT over = h::rect(ui_id("probe_overlay"));
  ASSERT_GT(over.w, 0);
  int padded = 0;
  for (uint32_t i = 1; i <= 40; i++) {
    const ELEMENT* e = h::element(line_id(i));
    ASSERT_NE(e, nullptr);
    // A line counts as beside the overlay when their vertical spans meet, with 4 units of margin
    // above and below.
    const bool beside = e->y + e->h > over.y - 4 && e->y < over.y + over.h + 4;
    if (beside) {
      padded++;
      // The right padding reaches from the line's right edge back to 12 units before the overlay.
      // With a line ending at 1260 and an overlay starting at 1000 it is 1260 - 1000 + 12 = 272.
      // It never goes below 0, for a line that ends well to the left.
      EXPECT_NEAR(e->style.padding[2], std::max(0.0f, e->x + e->w - over.x + 12), 1.01f) << i;
    } else {
      EXPECT_EQ(e->style.padding[2], 0) << i;
    }
  }
  // Without this the loop could pass with no line beside the overlay at all.
  EXPECT_GT(padded, 0);
  EXPECT_GT(h::element(line_id(40))->style.padding[2], 200) << "the last line lies beside it";
}

TEST_F(TextPane, SplitHeightsAndDragLimits) {
  // no picture: the whole view on an opaque ground, no handle
  no_picture = true;
  frames();
  EXPECT_FLOAT_EQ(h::rect(PANE).h, 720);
  EXPECT_TRUE(h::same_colour(h::element(PANE)->style.background, 0x060B09, 1));
  EXPECT_FALSE(h::shown(handle_id()));
  no_picture = false;
  frames();
  // The default share is 34 % of the view: 720 * 0.34 = 244.8.
  EXPECT_NEAR(h::rect(PANE).h, 720 * 0.34f, 0.5f);
  EXPECT_TRUE(h::same_colour(h::element(PANE)->style.background, 0x060B09, 0.97f));
  EXPECT_EQ(h::access_named("The split between the picture and the text: drag it up or down").role, ROLE_SLIDER);

  use(1280, 600);
  // pointer y to drag to, then the share it leaves
  for (const float y : {-300.0f, 560.0f, 2000.0f, 400.0f}) {
    // Lays the pane out again first, because the previous drag moved the handle and the press has
    // to land on its new place.
    frames();
    const h::RECT handle = h::rect(handle_id());
    h::move(handle.cx(), handle.cy());
    h::press(handle.cx(), handle.cy());
    // Press, move and release each get a frame of their own, so the handle sees the drag as
    // separate steps.
    frames(1);
    h::move(handle.cx(), y);
    frames(1);
    h::release(handle.cx(), y);
    frames(1);
    // 600 - 220 = 380 of 600 is 63.3 %, on the step of 2; below 90 units
    // the share's own 20 % holds.
    const double want = y < 0 ? 64 : y > 600 ? 20 : std::floor(((600 - y) / 600 * 100) / 2 + 0.5) * 2;
    EXPECT_DOUBLE_EQ(setting_number("view_text_share"), std::max(20.0, want)) << y;
  }
  // Only the second key press may move the split, by one step: 40 + 2 = 42. Were the first press
  // to count as well, the share would be 44.
  set_setting_number("view_text_share", 40);
  ui_set_focus(handle_id());
  h::key(UI_KEY_RIGHT);  // the first key shows the focus
  frames(1);
  h::key(UI_KEY_RIGHT);
  frames(2);
  EXPECT_DOUBLE_EQ(setting_number("view_text_share"), 42);
}

TEST_F(TextPane, FollowsOnlyAtTheBottom) {
  for (uint32_t i = 1; i <= 60; i++) lines.push_back(LINE{"A line of the story.", 0xFFFFFF, "say", i, SPEAKER()});
  frames(3);
  const float max1 = ui_scroll_max_of(list_id());
  // The list must have well over 50 units to scroll, or the position set further down would
  // already count as its end.
  ASSERT_GT(max1, 100);
  EXPECT_NEAR(ui_scroll_of(list_id()), max1, 0.5f);
  lines.push_back(LINE{"A new line.", 0xFFFFFF, "say", 61, SPEAKER()});
  frames(3);
  EXPECT_GT(ui_scroll_max_of(list_id()), max1);
  EXPECT_NEAR(ui_scroll_of(list_id()), ui_scroll_max_of(list_id()), 0.5f) << "at the end it follows";
  // Far enough from the end that the list must not follow: the next line makes the content taller,
  // but the position stays at 50.
  ui_set_scroll(list_id(), 50);
  frames(1);
  lines.push_back(LINE{"Another line.", 0xFFFFFF, "say", 62, SPEAKER()});
  frames(3);
  EXPECT_NEAR(ui_scroll_of(list_id()), 50, 0.5f) << "scrolled up it stays";
}

// A long log of every kind of line, faces and a text beyond ASCII among them.
std::vector<LINE> long_log(uint32_t n) {
  // Kinds of very different heights, from one short row to a wrapped paragraph and a large arrival
  // card, so that a wrongly remembered height would shift what comes after it.
  const struct {
    const char* kind;
    const char* text;
  } kinds[] = {
      {"room_title", "Mossy Clearing"},
      {"room", "Old oaks lean over a clearing of soft moss; a path winds away north between the trees and ferns."},
      {"room_exits", "Exits: north, east (a narrow path), south, down."},
      {"room_people", "Here: Mira, Tobin (resting), the old warden."},
      {"room_things", "In sight: a fallen log; an old well, mossy; a cart."},
      {"say", "Mira says: the wind turns over the meadow and the reeds bow low."},
      {"battle|crit|fire", "Wren burns the wolf."},
      {"battle", "Round 3."},
      {"battle_turn", "Your turn (Wren): skill Strike, Guard (not enough stamina), Fire Bolt (2 mana)."},
      {"move", "Tobin arrives from the south."},
      {"echo", "> look"},
      {"sky", "Rain falls on the caf\xC3\xA9."},
      {"", "Saved."},
  };
  std::vector<LINE> out;
  for (uint32_t i = 1; i <= n; i++) {
    const auto& k = kinds[i % (sizeof kinds / sizeof kinds[0])];
    LINE line{k.text, 0xE9E5D8, k.kind, i, SPEAKER()};
    if (std::string(k.kind) == "say") line.speaker.who = face_of("Mira", false);
    if (std::string(k.kind) == "move") {
      line.speaker.who = face_of("Tobin", false);
      line.speaker.arrival = i % 2;
    }
    out.push_back(line);
  }
  return out;
}

// Lines out of sight are declared as boxes of their laid-out height: what
// is drawn and what a screen reader hears must be what laying every line
// out gives, frame by frame, while the list follows, scrolls, grows and
// loses its oldest line, at a whole and at an uneven scale.
TEST_F(TextPane, LinesOutOfSightChangeNothingShown) {
  // All that is compared at one step: the draw list, what a screen reader would say, and the
  // list's position and range.
  struct SHOT {
    std::vector<FLAT_VERTEX> vertices;
    std::vector<std::string> speech;
    float scroll, scroll_max;
  };
  const struct {
    bool no_picture;
    double interface_size;
  } cases[] = {{false, 100}, {true, 100}, {true, 90}, {false, 125}};
  for (const auto& c : cases) {
    int elements[2] = {0, 0};
    std::vector<SHOT> shots[2];
    // Run 0 declares the lines without numbers, which lays every one out and serves as the
    // reference; run 1 gives the numbers and may use boxes for lines out of sight. Both start from
    // a fresh harness, so no scroll position or remembered height passes from one to the other.
    for (int run = 0; run < 2; run++) {
      use(1280, 720);
      set_setting_number("interface_size", c.interface_size);
      no_picture = c.no_picture;
      numbered = run == 1;
      lines = long_log(300);
      auto shot = [&] {
        shots[run].push_back(SHOT{ui->vertices, h::speech(), ui_scroll_of(list_id()), ui_scroll_max_of(list_id())});
      };
      // Each step is seen in the first frame after it.
      frames(3);
      shot();
      // Counted with the list at its end and 300 lines, before the steps below change anything.
      elements[run] = ui_element_count();
      lines.push_back(LINE{"A new line at the end.", 0xFFFFFF, "say", 301, SPEAKER()});
      // One frame only: a mistake that the following frame would put right must still show up in
      // the shot.
      frames(1);
      shot();
      // A jump up, a small move that cuts lines at other places, a long jump and the very top.
      // Each brings in lines that were out of sight in the frame before.
      for (const float scroll : {300.0f, 357.0f, 2000.0f, 0.0f}) {
        ui_set_scroll(list_id(), scroll);
        frames(1);
        shot();
      }
      // The remaining lines keep their numbers, now 2 to 301, so what is remembered for a line
      // must follow its number and not its place in the list.
      lines.erase(lines.begin());
      ui_set_scroll(list_id(), 120);
      frames(1);
      shot();
      ui_set_scroll(list_id(), 1000000);
      frames(1);
      shot();
      lines.push_back(LINE{"Exits: west.", 0xFFFFFF, "room_exits", 302, SPEAKER()});
      frames(1);
      shot();
    }
    const std::string what = std::string(c.no_picture ? "no picture" : "picture") + " at " +
                             std::to_string((int)c.interface_size) + "%";
    ASSERT_EQ(shots[0].size(), shots[1].size());
    for (size_t i = 0; i < shots[0].size(); i++) {
      const SHOT &a = shots[0][i], &b = shots[1][i];
      EXPECT_EQ(a.scroll, b.scroll) << what << ", step " << i;
      EXPECT_EQ(a.scroll_max, b.scroll_max) << what << ", step " << i;
      EXPECT_EQ(a.speech, b.speech) << what << ", step " << i;
      // The loop below reads both lists by one index, so the sizes have to agree before it starts.
      ASSERT_EQ(a.vertices.size(), b.vertices.size()) << what << ", step " << i;
      // Holds the index of the first vertex that differs; the list's size stands for none. The
      // loop stops as soon as it is set. Bytes are compared, so even 0.0 and -0.0 would count as
      // different.
      size_t differ = a.vertices.size();
      for (size_t v = 0; v < a.vertices.size() && differ == a.vertices.size(); v++)
        if (std::memcmp(&a.vertices[v], &b.vertices[v], sizeof(FLAT_VERTEX)) != 0) differ = v;
      EXPECT_EQ(differ, a.vertices.size()) << what << ", step " << i << ": the first vertex that differs";
    }
    EXPECT_GT(shots[0][0].scroll_max, 1000) << what;
    // The numbered run must need less than a third of the elements; with 3000 for the full layout
    // it would have to stay below 1000. This shows that the saving really takes place, since equal
    // pictures alone would not.
    EXPECT_LT(elements[1] * 3, elements[0]) << what << ": lines out of sight are one box";
  }
}

// A word clicked keeps its focus when its line scrolls out of sight, so
// Enter still sends its command, as it did with every line laid out.
TEST_F(TextPane, AClickedWordOutOfSightKeepsItsFocus) {
  for (uint32_t i = 1; i <= 80; i++) lines.push_back(LINE{"A line of the story.", 0xFFFFFF, "say", i, SPEAKER()});
  lines[78] = LINE{"Exits: north, east.", 0xFFFFFF, "room_exits", 79, SPEAKER()};
  frames(3);
  const UI_ID north = ui_id_indexed("text_word", 79 * 64);
  ASSERT_TRUE(h::shown(north));
  h::click(north);
  frames(2);
  EXPECT_EQ(drain_commands(), std::vector<std::string>{"go north"});
  ui_set_scroll(list_id(), 0);
  frames(3);
  // Makes sure that the line really is out of sight; otherwise the checks on focus and Enter would
  // prove nothing.
  ASSERT_FALSE(h::shown(line_id(79)));
  EXPECT_EQ(ui_focus_holder(), north);
  h::key(UI_KEY_ENTER);
  frames(2);
  EXPECT_EQ(drain_commands(), std::vector<std::string>{"go north"});
}

// With the focus shown, keys walk into lines out of sight and scroll them in.
TEST_F(TextPane, KeyFocusWalksIntoLinesOutOfSight) {
  for (uint32_t i = 1; i <= 60; i++) lines.push_back(LINE{"A line of the story.", 0xFFFFFF, "say", i, SPEAKER()});
  lines[4] = LINE{"Exits: north, east.", 0xFFFFFF, "room_exits", 5, SPEAKER()};
  lines[57] = LINE{"Exits: up.", 0xFFFFFF, "room_exits", 58, SPEAKER()};
  frames(3);
  const UI_ID up = ui_id_indexed("text_word", 58 * 64), east = ui_id_indexed("text_word", 5 * 64 + 1);
  ASSERT_TRUE(h::shown(up));
  // The target has to start out of sight, so that reaching it also requires the list to scroll.
  ASSERT_FALSE(h::shown(line_id(5)));
  ui_focus_id(up);
  frames(2);
  h::key(UI_KEY_BACK_TAB);
  frames(2);
  EXPECT_EQ(ui_focused_id(), east);
  EXPECT_TRUE(h::shown(east));
}

// Without the split's handle the first key gives focus to the list's
// first word, however far up its line lies.
TEST_F(TextPane, WithoutTheHandleTheFirstKeyFindsTheFirstWord) {
  // Without a picture there is no handle, which would otherwise be there to take the first focus.
  no_picture = true;
  for (uint32_t i = 1; i <= 90; i++) lines.push_back(LINE{"A line of the story.", 0xFFFFFF, "say", i, SPEAKER()});
  lines[2] = LINE{"Exits: north, east.", 0xFFFFFF, "room_exits", 3, SPEAKER()};
  frames(3);
  ASSERT_FALSE(h::shown(line_id(3)));
  h::key(UI_KEY_DOWN);
  frames(2);
  EXPECT_EQ(ui_focused_id(), ui_id_indexed("text_word", 3 * 64));
  EXPECT_TRUE(h::shown(ui_id_indexed("text_word", 3 * 64)));
}

// ---- Words ----

TEST(StoryWords, SplitsAndFields) {
  // Separators inside brackets do not split, even when a bracket is never closed. Spaces before a
  // piece are dropped and those after it kept: "  a ,  b" gives "a " and "b". An empty piece
  // between two separators is kept, but nothing follows a final one, so "log;;" gives "log" and
  // one empty piece.
  const struct {
    const char* text;
    char separator;
    std::vector<std::string> pieces;
  } lists[] = {
      {"north, east (a path, steep), down", ',', {"north", "east (a path, steep)", "down"}},
      {"a,,b", ',', {"a", "", "b"}},
      {"  a ,  b", ',', {"a ", "b"}},
      {"log; well; ", ';', {"log", "well"}},
      {"log;;", ';', {"log", ""}},
      {"", ',', {}},
      {"x (a; b); y", ';', {"x (a; b)", "y"}},
      {"(((", ',', {"((("}},
  };
  for (const auto& c : lists) EXPECT_EQ(split_list(c.text, c.separator), c.pieces) << c.text;
  // Fields are cut at the bars and counted from 0. An empty field keeps its place, so field 2 of
  // "a||b" is "b", and a number past the last field gives an empty text.
  const struct {
    const char* text;
    int n;
    const char* field;
  } fields[] = {{"battle|hit", 1, "hit"}, {"battle|hit", 2, ""},       {"battle|hit|fire", 2, "fire"},
                {"battle|hit|fire", 0, "battle"}, {"battle", 1, ""}, {"a||b", 1, ""}, {"a||b", 2, "b"}};
  for (const auto& c : fields) EXPECT_EQ(text_field_of(c.text, c.n), c.field) << c.text << " " << c.n;
}

// Each row of a wrapped word list as text: [word] a clickable word, _ a
// space after one, 'text' a plain word.
std::vector<std::string> rows_of(const ELEMENT* column) {
  std::vector<std::string> rows;
  const int top = (int)(column - ui_element_at(0));
  // Children are linked by index into the element list, and a negative index ends the chain.
  for (int r = column->first_child; r >= 0; r = ui_element_at(r)->next_sibling) {
    std::string row;
    for (int c = ui_element_at(r)->first_child; c >= 0; c = ui_element_at(c)->next_sibling) {
      const ELEMENT* e = ui_element_at(c);
      if (e->kind == 1)
        row += "'" + e->text + "'";
      else if (e->style.role == ROLE_BUTTON)
        row += "[" + e->name + "]";
      else
        row += "_";
    }
    rows.push_back(row);
  }
  (void)top;
  return rows;
}

TEST(StoryWords, WrappingAndIds) {
  h::UI_HARNESS ui(1280, 720);
  ASSERT_TRUE(ui.use_built_fonts());
  // Pairs of text and command; an empty command makes a plain piece that cannot be clicked.
  auto links = [](std::vector<std::pair<std::string, std::string>> l) {
    std::vector<WORD_LINK> out;
    for (auto& [text, command] : l) out.push_back(WORD_LINK{text, command, 0, 0});
    return out;
  };
  const std::vector<WORD_LINK> exits =
      links({{"Exits:", ""}, {"north", "go north"}, {",", ""}, {"east", "go east"}, {" (a  path).", ""}});
  TEXT_STYLE style = text_look("body", 16, 0xDAD7D0);
  // At 1000 everything fits in one row; at 1 nothing does, so every piece must break. The box
  // around it stays 1200 wide, which shows that the wrapping follows the width it is given.
  const float wide = 1000, narrow = 1;
  for (float width : {wide, narrow}) {
    ui.frame([&] {
      STYLE s;
      s.width = size_fixed(1200);
      ui_open(ui_id("probe"), &s);
      wrap_word_links(exits, style, width, 3);
      ui_close();
    });
    const ELEMENT* column = ui_element_at(h::element(ui_id("probe"))->first_child);
    const std::vector<std::string> rows = rows_of(column);
    if (width == wide) {
      // The double space in " (a  path)." is reduced to one, and the space before the bracket
      // becomes a gap behind "east", so that it is not part of plain text.
      EXPECT_EQ(rows, std::vector<std::string>{"'Exits: '[north]', '[east]_'(a path). '"});
    } else {
      // A piece wider than the row still goes into a fresh row, alone.
      EXPECT_EQ(rows, (std::vector<std::string>{"'Exits: '", "[north]", "', '", "[east]_", "'(a '", "'path). '"}));
    }
  }
  EXPECT_EQ(h::element(ui_id_indexed("text_word", 3 * 64 + 1))->name, "east");
  // The 65th word of a line shares its id with the next line's first.
  std::vector<WORD_LINK> many;
  for (int i = 0; i < 65; i++) many.push_back(WORD_LINK{"w" + std::to_string(i), "look", 0, 0});
  ui.frame([&] { wrap_word_links(many, style, 1000, 1); });
  EXPECT_EQ(h::element(ui_id_indexed("text_word", 2 * 64))->name, "w64");
}

// ---- Ways out and condition ----

TEST_F(TextPane, WaysOutInOrderWithTheirNamesAndCommands) {
  // The known directions come first in a fixed order, whatever order the message has, and a
  // repeated one is kept. Other names follow in the order given. "North" with a capital is not
  // taken for the direction: it sorts after "gate" and keeps its whole name as its label.
  tell(R"({"t":"room","name":"Clearing","exits":["gate","south","North","north","up","south"]})");
  frames();
  std::vector<std::string> spoken, labels;
  for (int i = 0; i < 6; i++) {
    const UI_ID id = ui_id_indexed("text_exit", (uint32_t)i);
    ASSERT_NE(h::element(id), nullptr) << i;
    spoken.push_back(h::element(id)->name);
    labels.push_back(h::texts_below(id).front()->text);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"N", "S", "S", "U", "Gate", "North"}));
  EXPECT_EQ(spoken, (std::vector<std::string>{"Go north", "Go south", "Go south", "Go up", "Go gate", "Go North"}));
  EXPECT_EQ(h::texts_below(ui_id_indexed("text_exit", 0)).front()->text_style.font, font_index("body_bold"));
  EXPECT_EQ(h::texts_below(ui_id_indexed("text_exit", 5)).front()->text_style.font, font_index("title"));
  EXPECT_FLOAT_EQ(h::element(ui_id_indexed("text_exit", 5))->style.padding[0], 10);
  EXPECT_GE(h::rect(ui_id_indexed("text_exit", 0)).w, 26);
  h::click(ui_id_indexed("text_exit", 1));
  frames(2);
  // These buttons send the bare direction, unlike the words of an exits line, which send "go
  // south".
  EXPECT_EQ(drain_commands(), std::vector<std::string>{"south"});
  EXPECT_GE(h::access_index("Your condition"), 0);

  // No exits.
  tell(R"({"t":"room","name":"Cell","exits":[]})");
  frames();
  EXPECT_TRUE(h::heard_anywhere("no obvious way out"));
  EXPECT_EQ(h::element(ui_id_indexed("text_exit", 0)), nullptr);

  // A battle shows the entry alone.
  tell(R"({"t":"room","name":"Clearing","exits":["north"]})");
  column = false;
  frames();
  EXPECT_LT(h::access_index("Ways out"), 0);
  EXPECT_LT(h::access_index("Your condition"), 0);
  EXPECT_GE(h::access_index("Type a command, or click something"), 0);
  column = true;

  // Narrow: the ways out and the entry, no condition column.
  use(500, 600);
  frames();
  // The room message from above is still in the sheet, as use() replaces only the harness, so
  // there is still a way out to show.
  EXPECT_GE(h::access_index("Ways out"), 0);
  EXPECT_LT(h::access_index("Your condition"), 0);
}

TEST_F(TextPane, ConditionBars) {
  // value, maximum; spoken name, value text, share filled
  const struct {
    double value, maximum;
    const char* spoken;
    const char* shown;
    // The filled share is limited to 0 to 1, while the spoken and shown numbers stay as given: 150
    // of 100 fills the bar but still reads "150/100". A maximum of 0 or less gives an empty bar.
    float fill;
  } cases[] = {
      {0, 0, "HEALTH 0 of 0", "0/0", 0},        {150, 100, "HEALTH 150 of 100", "150/100", 1},
      {-5, 100, "HEALTH -5 of 100", "-5/100", 0}, {25, 100, "HEALTH 25 of 100", "25/100", 0.25f},
      {40, -10, "HEALTH 40 of -10", "40/-10", 0},
  };
  for (const auto& c : cases) {
    ui->frame([&] {
      STYLE s;
      s.width = size_fixed(300);
      ui_open(ui_id("probe"), &s);
      draw_condition_bar("HEALTH", 0xC9463C, c.value, c.maximum);
      ui_close();
    });
    // The same bar in a second frame; the checks below read the elements of this one.
    ui->frame([&] {
      STYLE s;
      s.width = size_fixed(300);
      ui_open(ui_id("probe"), &s);
      draw_condition_bar("HEALTH", 0xC9463C, c.value, c.maximum);
      ui_close();
    });
    EXPECT_GE(h::access_index(c.spoken), 0) << c.spoken;
    EXPECT_TRUE(h::heard_anywhere(c.spoken));
    const std::vector<const ELEMENT*> texts = h::texts_below(ui_id("probe"));
    // The label comes first and the value second, which the index below relies on.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1]->text, c.shown);
    // The track is the box 8 high; its fill is its only child.
    const ELEMENT* track = nullptr;
    for (const ELEMENT* e : h::below(h::element(ui_id("probe"))))
      if (e->kind == 0 && std::fabs(e->h - 8) < 0.01f && e->style.clip) track = e;
    ASSERT_NE(track, nullptr);
    const ELEMENT* filled = ui_element_at(track->first_child);
    EXPECT_NEAR(filled->w / track->w, c.fill, 0.01f) << c.spoken;
  }
}

}  // namespace
