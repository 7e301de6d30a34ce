// The fight screen over the fight stage through the real toolkit, with a
// small figure pack and a fake clock: the facing compass as a screen reader
// and the keyboard reach it, its turn with the stage camera and a foe's
// turn shown for display only; the floating texts over the figures; the
// squares to move to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "../world/pack_memory.h"
#include "base/outbox.h"
#include "fight/fight_blocks.h"
#include "fight/fight_menu.h"
#include "fight/fight_screen.h"
#include "fight/fight_stage.h"
#include "fight_fixture.h"
#include "session/world_store.h"
#include "stage_fixture.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/ui_input.h"
#include "world/picture_pack.h"

namespace y3d::test {
namespace {

namespace h = y3d::harness;

const char* const WORDS[8] = {"east", "northeast", "north", "northwest", "west", "southwest", "south", "southeast"};
const char* const SHORT_WORDS[8] = {"E", "NE", "N", "NW", "W", "SW", "S", "SE"};
constexpr float PI = 3.14159265f;

NAMED_PICTURE filled(const std::string& name, uint32_t w, uint32_t hgt) {
  return NAMED_PICTURE{name, w, hgt, std::vector<uint8_t>((size_t)w * hgt * 4, 200)};
}

PACK_MEMORY& figure_pack() {
  static PACK_MEMORY* memory = new PACK_MEMORY();
  return *memory;
}

std::vector<std::string> sent() {
  std::vector<std::string> out;
  for (std::string text; pop_outbox(text);) out.push_back(text);
  return out;
}

std::string command(const std::string& text) { return "{\"t\":\"cmd\",\"text\":\"" + text + "\"}"; }

// The text element of this exact text, last of the frame; null when none.
const ELEMENT* text_element(const std::string& text) {
  const ELEMENT* found = nullptr;
  for (int i = 0; i < ui_element_count(); i++)
    if (ui_element_at(i)->kind == 1 && ui_element_at(i)->text == text) found = ui_element_at(i);
  return found;
}

float angle_between(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 2 * PI);
  return d > PI ? 2 * PI - d : d;
}

class FightOnStage : public FightTest {
 protected:
  h::UI_HARNESS ui{1280, 720};
  double now = 100;

  void SetUp() override {
    FightTest::SetUp();
    ASSERT_TRUE(ui.use_built_fonts());
    ASSERT_TRUE(open_memory_pack(figure_pack(), {filled("creatures2/wolf", 40, 20),
                                                 filled("players/humans_neutral/sheet", 6 * 64, 5 * 64)}));
    reset_world_store();
    stage_view() = STAGE_VIEW();
    forget_stage_textures();
    // Cells of a letter without ground pictures: the stage's texture lists
    // live for the whole run, and this pack has none to offer.
    send_stage_view(6, 100, 200, 'j');
    set_fight_bar_shown(false);
    sent();
  }
  void TearDown() override {
    sent();
    close_picture_pack();
    forget_stage_textures();
    reset_world_store();
    FightTest::TearDown();
  }
  void frame(double dt = 0.016) {
    now += dt;
    ui.frame([&] { fight_screen(now); });
  }
  void frames(int n) {
    for (int i = 0; i < n; i++) frame();
  }
  // Wren at the view's centre facing north-east, a wolf at (wx, wy).
  void fight(bool mine, bool facing, int wx = 102, int wy = 200, const char* wolf_face = "w") {
    const std::string you = std::string("{\"id\":\"me\",\"my_turn\":") + (mine ? "true" : "false") +
                            ",\"facing\":" + (facing ? "true" : "false") + ",\"move\":2,\"reach\":[\"101,200\"]}";
    const std::string fighters = fighter("me", 1, 100, 200, "\"name\":\"Wren\",\"face\":\"ne\"") + "," +
                                 fighter("wolf#1", 2, wx, wy,
                                         std::string("\"name\":\"Grey Wolf\",\"mob\":true,\"face\":\"") + wolf_face +
                                             "\"");
    ASSERT_TRUE(offer(snapshot(fighters, you, "\"round\":1,\"current\":\"me\""), now));
  }
  // The fight opens at now and the input gate opens after its banner.
  void open_fight(bool facing = true, int wx = 102, int wy = 200) {
    fight(true, facing, wx, wy);
    frame(3.9);
    frames(2);
  }
  static const FIGHTER& fighter_named(const char* id) {
    for (const FIGHTER& f : battle().fighters)
      if (f.id == id) return f;
    static const FIGHTER none;
    return none;
  }
  static float centre_x(const h::RECT& r) { return r.x + r.w / 2; }
  static float centre_y(const h::RECT& r) { return r.y + r.h / 2; }
};

TEST_F(FightOnStage, TheRingAsksWhichWayAndSendsTheChosenOne) {
  open_fight();
  const ACCESS_ITEM& ring = h::access_named("Face which way?");
  EXPECT_EQ(ring.role, ROLE_WINDOW);
  const ELEMENT* ring_box = h::named("Face which way?");
  ASSERT_NE(ring_box, nullptr);
  // The interface pack's ring picture first, the buttons drawn over it.
  const ELEMENT* picture = h::below(ring_box).at(0);
  EXPECT_GE(picture->style.image, 0);
  EXPECT_EQ(picture->style.image, image_index("compass_ring"));
  EXPECT_NEAR(picture->w, ring_box->w, 0.5f);
  for (uint32_t i = 0; i < 8; i++) {
    const UI_ID id = ui_id_indexed("fight_way", i);
    const ACCESS_ITEM& way = h::access_with_id(id);
    EXPECT_EQ(way.role, ROLE_BUTTON) << WORDS[i];
    EXPECT_EQ(way.name, std::string("Face ") + WORDS[i]);
    EXPECT_TRUE(way.focusable) << WORDS[i];
    const std::vector<const ELEMENT*> label = h::texts_below(id);
    ASSERT_EQ(label.size(), 1u) << WORDS[i];
    EXPECT_EQ(label[0]->text, SHORT_WORDS[i]);
    EXPECT_EQ(label[0]->text_style.font, font_index("title"));
  }
  EXPECT_FALSE(h::shown(ui_id("fight_attack"))) << "the ring replaces the menu";
  const std::vector<std::string> heard = h::announcements();
  EXPECT_NE(std::find(heard.begin(), heard.end(), "Face which way?"), heard.end());

  // Focus went to my own way (Wren faces north-east), told; Enter answers
  // with it, once.
  h::key(UI_KEY_ENTER);
  frames(4);
  EXPECT_EQ(sent(), std::vector<std::string>{command("face northeast")});
  EXPECT_EQ(battle().menu_mode, 0);
  EXPECT_NEAR(battle().command_sent_at, now, 0.1);
  h::key(UI_KEY_ENTER);
  frames(4);
  EXPECT_TRUE(sent().empty()) << "the gate closed after the answer";
  EXPECT_LT(h::access_index("Face which way?"), 0);

  // Asked again, a click on west answers west.
  fight(true, true);
  frames(2);
  h::click(ui_id_indexed("fight_way", 4));
  frames(3);
  EXPECT_EQ(sent(), std::vector<std::string>{command("face west")});
}

// The way that holds the focus is the one lit, and no focus pointer is
// drawn beside it: on the ring it would lie on the next way round.
TEST_F(FightOnStage, TheFocusedWayIsLitAndNoPointerLiesOnAnother) {
  open_fight();
  frames(2);
  // The ring gave my own way, north-east, the focus, shown.
  ASSERT_EQ(ui_focused_id(), ui_id_indexed("fight_way", 1));
  const ELEMENT* own = text_element("NE");
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(h::same_colour(ui_element_at(own->parent)->style.background, 0x2A2210, 0.96f));
  // The glove is a picture drawn first as a black shadow at 0.6.
  int glove_shadow = 0;
  for (const FLAT_VERTEX& v : ui.vertices)
    glove_shadow += v.place[2] == FLAT_PICTURE && v.tint[0] == 0 && std::fabs(v.see_through - 0.6f) < 0.004f;
  EXPECT_EQ(glove_shadow, 0);
}

// While the facing is asked the keys go round the ring: from my own way
// (north-east), where the ring shows the focus, Right, Down and Tab go on
// clockwise, Left, Up and Shift+Tab back, past north either way; Enter
// answers the way that shows the focus.
TEST_F(FightOnStage, TheArrowsAndTabGoRoundTheRing) {
  open_fight();
  frames(2);
  ASSERT_EQ(ui_focused_id(), ui_id_indexed("fight_way", 1));
  const struct {
    int key;
    const char* way;
  } steps[] = {{UI_KEY_RIGHT, "east"},     {UI_KEY_DOWN, "southeast"},
               {UI_KEY_TAB, "south"},       {UI_KEY_LEFT, "southeast"}, {UI_KEY_UP, "east"},
               {UI_KEY_BACK_TAB, "northeast"}, {UI_KEY_LEFT, "north"}, {UI_KEY_LEFT, "northwest"},
               {UI_KEY_TAB, "north"},       {UI_KEY_BACK_TAB, "northwest"}, {UI_KEY_UP, "west"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.way);
    h::key(step.key);
    frames(2);
    EXPECT_EQ(h::speech_of(ui_focused_id()).rfind(std::string("Face ") + step.way + ", button", 0), 0u)
        << h::speech_of(ui_focused_id());
  }
  EXPECT_TRUE(sent().empty());
  h::key(UI_KEY_ENTER);
  frames(4);
  EXPECT_EQ(sent(), std::vector<std::string>{command("face west")});
}

TEST_F(FightOnStage, TheRingStandsOverMyFigureAndTurnsWithTheStage) {
  struct CASE {
    const char* what;
    int wx, wy;  // the wolf: the stage turns to put it on the right
  } cases[] = {{"foe east, the stage unturned", 102, 200}, {"foe north-west, a quarter turn", 98, 202}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    battle() = BATTLE();
    reset_fight_stage();
    open_fight(true, c.wx, c.wy);
    STAGE_ANCHOR a;
    ASSERT_TRUE(stage_fighter_anchor(fighter_named("me"), a));
    // The ring's own rectangle: the window the screen reader finds.
    const ACCESS_ITEM& ring = h::access_named("Face which way?");
    const float k = ui_scale();
    const float w = std::max(1.7f * (6 * a.scale + a.foot - a.top) / k, 132.0f) * k;
    EXPECT_NEAR(ring.rect[2], w, 1.5f);
    EXPECT_NEAR(ring.rect[0] + ring.rect[2] / 2, a.x, 1.5f * k);
    EXPECT_NEAR(ring.rect[1] + ring.rect[3] / 2, (a.top + a.foot + 6 * a.scale) / 2, 1.5f * k);
    const float cx = ring.rect[0] + ring.rect[2] / 2, cy = ring.rect[1] + ring.rect[3] / 2;
    for (uint32_t i = 0; i < 8; i++) {
      const h::RECT r = h::rect(ui_id_indexed("fight_way", i));
      EXPECT_NEAR(r.w, 28 * k, 0.5f);
      const float bx = centre_x(r) - cx, by = centre_y(r) - cy;
      EXPECT_NEAR(std::hypot(bx, by), w / 2 - 16 * k, 1.5f) << WORDS[i];
      // Each button lies the way its direction points on the stage, within
      // half a button's step.
      float vx, vy;
      ASSERT_TRUE(stage_compass_vector(i, vx, vy));
      EXPECT_LT(angle_between(std::atan2(by, bx), std::atan2(vy, vx)), PI / 8) << WORDS[i];
    }
  }
  EXPECT_NE(stage_view().sin_a, 0.0f) << "the last case turned the stage";
}

TEST_F(FightOnStage, AFoesNewFacingIsShownForAMomentWithoutButtons) {
  fight(false, false, 102, 200, "w");
  frame(3.9);
  fight(false, false, 102, 200, "sw");
  ASSERT_EQ(battle().turned_foe_id, "wolf#1");
  frame();
  frame(0.5);
  // The wolf's new facing lit, the ring silent to a screen reader.
  const ELEMENT* south_west = text_element("SW");
  ASSERT_NE(south_west, nullptr);
  const ELEMENT* disc = ui_element_at(south_west->parent);
  EXPECT_TRUE(h::same_colour(disc->style.background, 0x46100E, 0.96f));
  EXPECT_TRUE(h::same_colour(south_west->text_style.colour, 0xFFF1C2, 1));
  const ELEMENT* west = text_element("W");
  ASSERT_NE(west, nullptr);
  EXPECT_TRUE(h::same_colour(ui_element_at(west->parent)->style.background, 0x06120C, 0.96f));
  EXPECT_EQ(disc->id, 0u);
  EXPECT_EQ(disc->style.role, ROLE_NONE);
  EXPECT_LT(h::access_index("Face which way?"), 0);
  EXPECT_LT(h::access_index("Face south"), 0);
  // Gone after its 1.1 s.
  frame(0.7);
  EXPECT_TRUE(battle().turned_foe_id.empty());
  frame();
  EXPECT_EQ(text_element("SW"), nullptr);
}

TEST_F(FightOnStage, FloatingTextsRiseFromTheFiguresWithTheirLabels) {
  open_fight(false);
  STAGE_ANCHOR wolf, me;
  ASSERT_TRUE(stage_fighter_anchor(fighter_named("wolf#1"), wolf));
  ASSERT_TRUE(stage_fighter_anchor(fighter_named("me"), me));
  ASSERT_GT(wolf.x, me.x);
  const float s = wolf.scale;
  struct CASE {
    const char* what;
    FLOAT_TEXT text;
    float age;
    float size;       // of the number, in stage units x 7.4
    bool rightward;   // drifts to the right of the figure
    uint32_t label_colour;
  } cases[] = {
      // A plain blow from me: away from me, to the right.
      {"a blow", {"Grey Wolf", "Wren", "-24", "", 0xFF5040, 0, 0, 0, 0}, 0.5f, 1.25f * 1.25f, true, 0},
      // A critical: heavy, labelled, and drifting away from me.
      {"a critical", {"Grey Wolf", "Wren", "-7", "CRITICAL!", 0xFF5040, 0, 1, 1, 0}, 0.8f,
       std::clamp(1.9f * 0.8f * 1.25f, 0.4f, 3.6f), true, 0xFFF2A0},
      // A crushing blow with no known source drifts behind the wolf, which
      // faces west (left): to the right.
      {"crushing", {"Grey Wolf", "", "-30", "CRUSHING!", 0xFF5040, 0, 1, 2, 0}, 1.0f,
       std::clamp(2.3f * 0.8f * 1.25f, 0.4f, 3.6f), true, 0xFFB070},
      // The wolf's blow on me drifts away from the wolf: to the left.
      {"a blow on me", {"Wren", "Grey Wolf", "-5", "", 0xFF5040, 0, 0, 0, 0}, 0.5f, 1.25f * 1.25f, false, 0},
      // A miss slides back toward the one who swung.
      {"a miss", {"Wren", "Grey Wolf", "Miss", "", 0xFFFFFF, 0, 5, 0, 0}, 0.6f, 0.95f * 1.25f, true, 0},
  };
  for (CASE& c : cases) {
    SCOPED_TRACE(c.what);
    battle().float_texts.clear();
    c.text.born = now - c.age;
    battle().float_texts.push_back(c.text);
    frame(0);
    const STAGE_ANCHOR& a = c.text.anchor == "Wren" ? me : wolf;
    const ELEMENT* number = text_element(c.text.text);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text_style.font, font_index("numbers"));
    EXPECT_NEAR(number->text_style.size, c.size * 7.4f * s, 0.05f);
    const float x = number->x + number->w / 2, y = number->y + number->h / 2;
    EXPECT_EQ(x > a.x + 0.5f, c.rightward) << x << " against " << a.x;
    EXPECT_LT(std::fabs(x - a.x), 30 * s) << "over its own figure";
    EXPECT_LT(y, a.foot) << "above the feet";
    const ELEMENT* label = c.text.label.empty() ? nullptr : text_element(c.text.label);
    if (c.text.label.empty()) continue;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text_style.font, font_index("numbers"));
    EXPECT_TRUE(h::same_colour(label->text_style.colour, c.label_colour, label->text_style.colour.a));
    EXPECT_LT(label->y + label->h / 2, y) << "the label stands over the number";
    EXPECT_NEAR(label->x + label->w / 2, x, 1.0f);
  }
  // Its time over, a text goes.
  battle().float_texts.clear();
  FLOAT_TEXT old{"Grey Wolf", "", "-3", "", 0xFF5040, now - 1.2, 0, 0, 0};
  battle().float_texts.push_back(old);
  frame(0);
  EXPECT_TRUE(battle().float_texts.empty());
  EXPECT_EQ(text_element("-3"), nullptr);
}

TEST_F(FightOnStage, SquaresToMoveToAreHalfTheirBoxAndStride) {
  open_fight(false);
  battle().menu_mode = 6;
  frames(2);
  int32_t x, y;
  float box[4];
  ASSERT_TRUE(stage_square(0, x, y, box));
  EXPECT_EQ(x, 101);
  const UI_ID id = ui_id_indexed("fight_mark", 0);
  const ACCESS_ITEM& item = h::access_with_id(id);
  EXPECT_EQ(item.name, "1 east, 0 north");
  EXPECT_EQ(item.role, ROLE_BUTTON);
  const h::RECT r = h::rect(id);
  EXPECT_NEAR(r.w, box[2] / 2, 1.0f);
  EXPECT_NEAR(r.h, box[3] / 2, 1.0f);
  EXPECT_NEAR(centre_x(r), box[0] + box[2] / 2, 1.0f);
  // A click at the box's corner, outside the middle half, is no stride.
  h::click_at(box[0] + box[2] * 0.1f, box[1] + box[3] / 2);
  frames(3);
  EXPECT_TRUE(sent().empty());
  h::click(id);
  frames(3);
  EXPECT_EQ(sent(), std::vector<std::string>{command("stride 1 0")});
}

// The menu's card stands beside my figure, away from the foes, or on the
// free side when there are none.
TEST_F(FightOnStage, TheMenuCardStandsBesideMyFigureAwayFromTheFoes) {
  struct CASE {
    const char* what;
    bool wolf_alive;
    bool right;
  } cases[] = {{"a foe to my right: the card on my left", true, false},
               {"no living foe: the card on my right", false, true}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    battle() = BATTLE();
    reset_fight_stage();
    const std::string wolf = fighter("wolf#1", 2, 102, 200,
                                     std::string("\"name\":\"Grey Wolf\",\"mob\":true,\"alive\":") +
                                         (c.wolf_alive ? "true" : "false"));
    ASSERT_TRUE(offer(snapshot(fighter("me", 1, 100, 200, "\"name\":\"Wren\"") + "," + wolf,
                               "{\"id\":\"me\",\"my_turn\":true}"),
                      now));
    frame(3.9);
    frames(3);
    ASSERT_EQ(menu_style(), 1) << "a card, not the docked panel";
    STAGE_ANCHOR me;
    ASSERT_TRUE(stage_fighter_anchor(fighter_named("me"), me));
    const h::RECT card = h::rect(ui_id("fight_tip"));
    ASSERT_GT(card.w, 0);
    const float g = 34 * ui_scale();
    if (c.right)
      EXPECT_GE(card.x, me.x + g - 1);
    else
      EXPECT_LE(card.x + card.w, me.x - g + 1);
  }
}

}  // namespace
}  // namespace y3d::test
