// "The fight" panel through the real toolkit on a fake clock, fed by the
// real battle model: the turn's actions as moves, items and parts allow,
// the heading and the timer, a foe's choice revealed step by step, the
// folded strip, the lists with Back and Escape, the skill bar and the
// squares grid; every answer read as the chat line would get it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/settings.h"
#include "fight/fight_bar.h"
#include "fight/fight_bar_parts.h"
#include "fight_fixture.h"
#include "play/skill_bar.h"
#include "session/sheet.h"
#include "ui/ui_access.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;
using EVENTS = std::vector<std::pair<int32_t, std::string>>;

// Fighters one and two of every snapshot built from it, in this order, so Wren has dot 0 and Tobin
// dot 1. Wren's 64, 30 and 20 are the numbers the folded strip is checked for, and Tobin is the
// second living friend that makes an item ask for its target. The text is a bare run of objects:
// the caller supplies the brackets and the commas between runs.
const char* const PARTY = R"(
  {"id":"me","name":"Wren","side":1,"alive":true,"at":[0,0],"hp":64,"max_hp":80,"mp":30,"max_mp":40,"sp":20,
   "max_sp":25},
  {"id":"tobin","name":"Tobin","side":1,"alive":true,"at":[-1,1],"hp":40,"max_hp":70})";
// Two living foes with one name, so an attack has to ask for a target and then tell the twins
// apart by number. Only the second has parts, one near and one not, which gives the Parts list
// exactly one row.
const char* const WOLVES = R"(
  {"id":"wolf#1","name":"Grey Wolf","side":2,"alive":true,"mob":true,"at":[3,2],"hp":30,"max_hp":30,"hp_pct":100},
  {"id":"wolf#2","name":"Grey Wolf","side":2,"alive":true,"mob":true,"at":[2,-1],"hp":13,"max_hp":30,
   "parts":[{"name":"tail","near":true,"pct":60},{"name":"jaw","near":false}]})";
// Chosen to reach every level of the Skills list: two classes, a family of two ranks, one rank
// refused with a reason, and a skill that needs no target and has no cost. One test finds this
// exact text inside a snapshot and replaces it, so it must go in unchanged.
const char* const SKILLS = R"([
  {"name":"Firebolt","cls":"mage","family":"bolt","base":"Bolt","target":"enemy","ok":true,"cost":{"mp":5}},
  {"name":"Icebolt","cls":"mage","family":"bolt","base":"Bolt","target":"enemy","ok":false,"why":"Too cold."},
  {"name":"Ward","cls":"mage","target":"none","ok":true},
  {"name":"Cleave","cls":"warrior","target":"enemy","ok":true}])";

// Builds the "you" object of a snapshot. The items argument is raw JSON and goes in unquoted, so
// it must be a whole array. The reach list is the same whatever move and moved say; a test of the
// buttons therefore changes only those two values, not the squares.
std::string you(bool mine, int move, bool moved, const std::string& items, const std::string& row = "front") {
  return std::string(R"({"id":"me","my_turn":)") + (mine ? "true" : "false") + ",\"move\":" + std::to_string(move) +
         ",\"moved\":" + (moved ? "true" : "false") + ",\"row\":\"" + row +
         R"(","reach":["0,0","1,0","0,1","1,1","2,2","1,2","-1,0"],"skills":)" + SKILLS + ",\"items\":" + items + "}";
}

// Wraps a "you" object into a whole battle message with 65 of 90 seconds left. The text in more
// goes straight after that object, so it must start with its own comma, as in ,"thinking":{...}.
// The queue stays fixed and still names both wolves when a caller passes other fighters.
std::string snapshot(const std::string& you_text, const std::string& current = "me", const std::string& more = "",
                     const std::string& fighters = std::string(PARTY) + "," + WOLVES) {
  return R"({"t":"battle","round":2,"left":65,"turn_seconds":90,"current":")" + current +
         R"(","queue":[{"id":"me","name":"Wren","side":1,"now":true},{"id":"wolf#1","name":"Grey Wolf","side":2},)"
         R"({"id":"tobin","name":"Tobin","side":1},{"id":"wolf#2","name":"Grey Wolf","side":2}],"fighters":[)" +
         fighters + "],\"you\":" + you_text + more + "}";
}

// One item with a count and one without; only the first is expected to read "x3".
const std::string TWO_ITEMS = R"([{"name":"Healing Draught","count":3},{"name":"Smoke Pellet"}])";

// Runs the panel for one player on a clock the test moves by hand. A test offers a snapshot, draws
// frames, presses things by name and then reads the queued events. An event's kind says what
// becomes of its text: 0 is a finished command, 1 a start put in the chat line, 2 that start taken
// back, and 3 a hint for the player. Panel state, aim, settings and the event queue live outside
// the fixture, so each test resets them on both sides.
class FightBar : public test::FightTest {
 protected:
  h::UI_HARNESS ui{1280, 720};
  // The one time given to both the snapshots and the panel. It starts well above zero, so a moment
  // stamped from it, such as that of the Move hint, can be told from the zero of a fresh state.
  double now = 100;

  void SetUp() override {
    FightTest::SetUp();
    ASSERT_TRUE(ui.use_built_fonts());
    ASSERT_TRUE(set_setting_number("side_shown", 0));
    // The panel's state and the aim outlive a test. An open list or a half-made aim left by the
    // one before would change which buttons the first frame shows.
    fight_bar_state() = FIGHT_BAR_STATE();
    clear_fight_aim();
    // Comes last, so that events queued by then are not read as the test's own.
    drain();
  }
  void TearDown() override {
    drain();
    clear_fight_aim();
    fight_bar_state() = FIGHT_BAR_STATE();
    // Undoes what was written to the settings, such as the fold that the Hide button stores;
    // otherwise the next test could start with a folded panel.
    reset_settings();
    FightTest::TearDown();
  }
  // Stamps the snapshot with the current fake time, from which the tests count the steps of a
  // foe's choice. A failed ASSERT here leaves only this helper; the test itself goes on.
  void offer(const std::string& text) { ASSERT_TRUE(test::offer(text, now)); }
  // Moves both clocks by the same step before drawing: now is what the panel is given, and
  // fake_time is what the toolkit reads. Moving only one would let the panel's timing drift from
  // that of clicks and hovering.
  void frame(double dt = 0.016) {
    now += dt;
    h::fake_time() += dt;
    ui.frame([&] {
      STYLE root = h::box(size_fixed(1280), size_fixed(720));
      root.align_main = 2;
      ui_open(0, &root);
      fight_bar(now);
      ui_close();
    });
  }
  void frames(int n) {
    for (int i = 0; i < n; i++) frame();
  }
  // Finds the control by its accessible name, so a label must be given in full, with its arrow
  // where it has one. The frames after the click let it take effect and the panel be drawn anew
  // before the test looks.
  void press(const char* name) {
    ASSERT_GE(h::access_index(name), 0) << name;
    h::click_named(name);
    frames(3);
  }
  void escape() {
    h::key(UI_KEY_ESCAPE);
    frames(3);
  }
  // Empties the queue and returns the events in the order they were made. Tests also call it just
  // to drop events they have already checked, since one left over would show up in the next
  // comparison.
  static EVENTS drain() {
    EVENTS out;
    int32_t kind = 0;
    for (std::string t; pop_fight_bar_event(kind, t);) out.emplace_back(kind, t);
    return out;
  }
  // The action buttons shown, in order, with "(off)" after a disabled one.
  static std::vector<std::string> actions() {
    // The order of the result is the order of this list, not of places on the screen. Wait and the
    // row switch have ids of their own, so a change from one to the other shows as a different
    // name.
    static const char* const IDS[] = {"fb_attack", "fb_skills", "fb_move",  "fb_guard", "fb_items",
                                      "fb_parts",  "fb_wait",   "fb_row",   "fb_flee"};
    std::vector<std::string> out;
    for (const char* id : IDS)
      if (const ELEMENT* e = h::element(ui_id(id)))
        out.push_back(e->name + ((ui_state(ui_id(id)) & UI_DISABLED) ? " (off)" : ""));
    // An absent button leaves no entry, while a disabled one keeps its place with "(off)".
    // Comparing the whole list thus tells hidden from disabled.
    return out;
  }
  // Copies the strings out of the elements, so a result can still be compared after more frames
  // have been drawn.
  static std::vector<std::string> texts_below(const char* id) {
    std::vector<std::string> out;
    for (const ELEMENT* e : h::texts_below(ui_id(id))) out.push_back(e->text);
    return out;
  }
};

// Declared in the last frame (kept rectangles outlive their elements).
bool drawn(UI_ID id) { return h::element(id) != nullptr; }

// Matches a whole text, not a part of one: "1:05" is not found inside a longer line.
bool has(const std::vector<std::string>& list, const std::string& text) {
  for (const std::string& t : list)
    if (t == text) return true;
  return false;
}

// The rules behind the table: Move needs moves left and no move made yet; Wait gives way to the
// row switch at 0 moves; Items stays but is off when the bag is empty; Parts is there only with a
// part to aim at; Attack is off without a living foe. On another's turn the same buttons stay, all
// of them off.
TEST_F(FightBar, ActionsFollowMovesItemsAndParts) {
  struct CASE {
    const char* what;
    std::string snapshot;
    std::vector<std::string> shown;
  } cases[] = {
      {"moves left", snapshot(you(true, 2, false, TWO_ITEMS)),
       {"Attack", "Skills \xE2\x80\xBA", "Move", "Guard", "Items \xE2\x80\xBA", "Parts \xE2\x80\xBA", "Wait", "Flee"}},
      {"moved already", snapshot(you(true, 2, true, "[]")),
       {"Attack", "Skills \xE2\x80\xBA", "Guard", "Items \xE2\x80\xBA (off)", "Parts \xE2\x80\xBA", "Wait", "Flee"}},
      {"no moves, front row", snapshot(you(true, 0, false, TWO_ITEMS)),
       {"Attack", "Skills \xE2\x80\xBA", "Guard", "Items \xE2\x80\xBA", "Parts \xE2\x80\xBA", "Back row", "Flee"}},
      {"no moves, back row", snapshot(you(true, 0, false, TWO_ITEMS, "back")),
       {"Attack", "Skills \xE2\x80\xBA", "Guard", "Items \xE2\x80\xBA", "Parts \xE2\x80\xBA", "Front row", "Flee"}},
      {"no living foe, no parts",
       snapshot(you(true, 1, false, TWO_ITEMS), "me", "",
                std::string(PARTY) + R"(,{"id":"wolf#1","name":"Grey Wolf","side":2,"alive":false,"at":[3,2]})"),
       {"Attack (off)", "Skills \xE2\x80\xBA", "Move", "Guard", "Items \xE2\x80\xBA", "Wait", "Flee"}},
      {"an ally acts", snapshot(you(false, 2, false, TWO_ITEMS), "tobin"),
       {"Attack (off)", "Skills \xE2\x80\xBA (off)", "Move (off)", "Guard (off)", "Items \xE2\x80\xBA (off)",
        "Parts \xE2\x80\xBA (off)", "Wait (off)", "Flee (off)"}},
  };
  // Every case runs on the same panel, so each snapshot must fully replace what the one before it
  // showed.
  for (const CASE& c : cases) {
    offer(c.snapshot);
    frames(2);
    EXPECT_EQ(actions(), c.shown) << c.what;
  }
}

// With 65 seconds left the clock reads 1:05, one minute and five seconds. The heading has three
// forms: my turn, the named fighter's turn, and plain watching when nobody is current.
TEST_F(FightBar, HeadingTimerAndWatching) {
  offer(snapshot(you(true, 2, false, TWO_ITEMS)));
  frames(2);
  EXPECT_TRUE(has(texts_below("fb_mid"), "YOUR TURN"));
  EXPECT_TRUE(has(texts_below("fb_mid"), "1:05"));
  EXPECT_EQ(h::access_index("The fight") >= 0, true);
  // The timer's fill is 65 of 90 seconds of the track.
  const ELEMENT* mid = h::element(ui_id("fb_mid"));
  ASSERT_NE(mid, nullptr);
  const std::vector<const ELEMENT*> below = h::below(mid);
  // Relies on the timer's fill being the last element below the middle page. Anything declared
  // after the timer would be taken for the fill, and the search for its parent would then measure
  // the wrong pair.
  const ELEMENT* fill = below.back();
  const ELEMENT* track = nullptr;
  for (const ELEMENT* e : below)
    if (e->first_child >= 0 && ui_element_at(e->first_child) == fill) track = e;
  ASSERT_NE(track, nullptr);
  // 65 / 90 is about 0.722 of the track; the tolerance of 0.02 stands for 1.8 seconds of the 90,
  // far more than the two short frames drawn since the offer.
  EXPECT_NEAR(fill->w / track->w, 65.0 / 90, 0.02);

  // Watching a fight without a limit: no time, an empty timer, no buttons.
  const std::string watcher = R"(,"you":{"id":"","my_turn":false}})";
  // The empty id makes the player a watcher, and zero for both times means a turn without a limit.
  // The closing brace of the message is part of the watcher text.
  ASSERT_TRUE(test::offer(R"({"t":"battle","round":2,"left":0,"turn_seconds":0,"current":"wolf#1","fighters":[)" +
                              std::string(PARTY) + "," + WOLVES + "]" + watcher,
                          now));
  frames(2);
  const std::vector<std::string> watching = texts_below("fb_mid");
  EXPECT_TRUE(has(watching, "GREY WOLF'S TURN")) << "a watcher reads the current fighter's turn";
  EXPECT_FALSE(has(watching, "1:05"));
  EXPECT_FALSE(drawn(ui_id("fb_attack"))) << "no buttons while watching";
  const std::vector<const ELEMENT*> after = h::below(h::element(ui_id("fb_mid")));
  EXPECT_EQ(after.back()->style.width.kind, 1) << "the empty timer has no fill: its track is last";
  // No current fighter at all, so there is no name to build a heading from.
  ASSERT_TRUE(test::offer(R"({"t":"battle","round":2,"current":"","fighters":[)" + std::string(WOLVES) + "]" + watcher,
                          now));
  frames(2);
  EXPECT_TRUE(has(texts_below("fb_mid"), "WATCHING"));
  EXPECT_TRUE(has(texts_below("fb_mid"), "Watching\xE2\x80\xA6"));
}

// The light moves through the words until it rests on the foe's choice. For Guard it is on Attack
// at 0.5 s, Skill at 1.8 s and Guard at 2.2 s, and the ground there deepens from 0.18 to 0.4 by
// 3.1 s. For a skill it stops on Skill, and the skill's name then takes over from the ground.
TEST_F(FightBar, AFoesChoiceIsRevealedStepByStep) {
  struct STEP {
    double at;
    const char* lit;  // the highlighted word
    float alpha;      // of its ground; 0 none
    bool skill_line;
  };
  struct CASE {
    const char* thinking;
    std::vector<STEP> steps;
  } cases[] = {
      {R"({"cmd":"Guard"})",
       {{0.5, "Attack", 0.18f, false}, {1.8, "Skill", 0.18f, false}, {2.2, "Guard", 0.18f, false},
        {3.1, "Guard", 0.4f, false}}},
      {R"({"cmd":"Skill","skill":"Howl"})",
       {{1.0, "Attack", 0.18f, false}, {2.0, "Skill", 0.18f, false}, {2.7, "Skill", 0, true}, {3.2, "Skill", 0, true}}},
  };
  for (const CASE& c : cases) {
    // The clock is not set back between cases, so each case counts its steps from its own start.
    const double start = now;
    offer(snapshot(you(false, 2, false, TWO_ITEMS), "wolf#1", std::string(",\"thinking\":") + c.thinking));
    // Steps must be listed in rising order, as time only goes forward. A frame is 0.05 s, so a
    // look can come that much later than the step says; keep the times at least that far before a
    // change.
    for (const STEP& s : c.steps) {
      while (now - start < s.at) frame(0.05);
      const std::vector<const ELEMENT*> words = h::texts_below(ui_id("fb_mid"));
      const ELEMENT* white = nullptr;
      // The skill line is left out because it turns white too, and would otherwise be taken for
      // the lit word.
      for (const ELEMENT* e : words)
        if (h::same_colour(e->text_style.colour, 0xFFFFFF, 1) && e->text != "\xE2\x80\xBA Howl") white = e;
      ASSERT_NE(white, nullptr) << c.thinking << " at " << s.at;
      EXPECT_EQ(white->text, s.lit) << c.thinking << " at " << s.at;
      // The highlight is the background of the cell around the word, not of the text itself.
      const ELEMENT* cell = ui_element_at(white->parent);
      EXPECT_TRUE(h::same_colour(cell->style.background, s.alpha > 0 ? 0xFF7864 : 0, s.alpha))
          << c.thinking << " at " << s.at << ": the ground goes once the skill shows";
      EXPECT_EQ(has(texts_below("fb_mid"), "\xE2\x80\xBA Howl"), s.skill_line) << c.thinking << " at " << s.at;
    }
  }
  // The skill line turns white once settled (2.12 + 0.45 + 0.5).
  bool white_line = false;
  // Reads the last frame of the loop above, drawn at 3.2 s or just after, past the 3.07 s at which
  // the line settles. The case with the skill must therefore stay last in the table.
  for (const ELEMENT* e : h::texts_below(ui_id("fb_mid")))
    if (e->text == "\xE2\x80\xBA Howl") white_line = h::same_colour(e->text_style.colour, 0xFFFFFF, 1);
  EXPECT_TRUE(white_line);
}

// With two living foes a press on Attack sends no command. It puts "attack " in the chat line,
// trailing space included, and waits for a target. Cancelling must name the very same text, so
// that the chat line can take back what was put there.
TEST_F(FightBar, AttackAimsAtOneOfTwoFoesAndBackTakesItBack) {
  offer(snapshot(you(true, 2, false, TWO_ITEMS)));
  frames(2);
  press("Attack");
  EXPECT_EQ(drain(), (EVENTS{{1, "attack "}}));
  const std::vector<std::string> prompt = texts_below("fb_mid");
  EXPECT_TRUE(has(prompt, "Attack: press a foe in the list or on the map, or type the name"));
  EXPECT_TRUE(fight_bar_busy());
  press("Back");
  EXPECT_EQ(drain(), (EVENTS{{2, "attack "}}));
  EXPECT_FALSE(fight_aim().aiming);

  // Aiming again, a foe's row in the list answers it.
  press("Attack");
  drain();
  ASSERT_EQ(h::access_named("Grey Wolf").role, ROLE_BUTTON) << "a targetable row is a button";
  // Pressed by place because both rows bear the same name. Rows count from 0 and commands from 1,
  // so row 1 gives "attack 2".
  h::click(ui_id_indexed("fb_foe", 1));
  frames(3);
  EXPECT_EQ(drain(), (EVENTS{{0, "attack 2"}})) << "twins go by their place";

  // Escape with no list open cancels the aim.
  press("Attack");
  drain();
  escape();
  EXPECT_EQ(drain(), (EVENTS{{2, "attack "}}));
}

// Guard, Wait, the row switch and Flee each send one finished command. Move sends none: it only
// gives the hint, and the walk itself comes from a square or from typed words.
TEST_F(FightBar, ButtonsAnswerWithTheirCommands) {
  struct CASE {
    const char* press;
    int move;
    EVENTS events;
  } cases[] = {
      {"Guard", 2, {{0, "guard"}}},
      {"Wait", 2, {{0, "endturn"}}},
      {"Back row", 0, {{0, "position"}}},
      {"Flee", 2, {{0, "flee"}}},
      {"Move", 2, {{3, "Press a lit square on the map, or type the way and how far: north 2."}}},
  };
  // The row switch needs a snapshot with 0 moves, since Wait stands in its place otherwise; hence
  // the move count in each case.
  for (const CASE& c : cases) {
    offer(snapshot(you(true, c.move, false, TWO_ITEMS)));
    frames(2);
    press(c.press);
    EXPECT_EQ(drain(), c.events) << c.press;
  }
  // The one living foe is attacked at once.
  offer(snapshot(you(true, 2, false, TWO_ITEMS), "me", "",
                 std::string(PARTY) + R"(,{"id":"wolf#1","name":"Grey Wolf","side":2,"alive":true,"mob":true})"));
  frames(2);
  press("Attack");
  // A foe whose name is his alone is attacked by that name in lower case, without a number and
  // without an aim in between.
  EXPECT_EQ(drain(), (EVENTS{{0, "attack grey wolf"}}));
}

// A skill of no class has no class row to be chosen through: it stands
// beside the class rows, and is used from there.
TEST_F(FightBar, ASkillOfNoClassIsReachedBesideTheClasses) {
  std::string mine = you(true, 2, false, TWO_ITEMS);
  const std::string classless = R"([
  {"name":"Firebolt","cls":"mage","target":"enemy","ok":true},
  {"name":"Focus","target":"none","ok":true},
  {"name":"Cleave","cls":"warrior","target":"enemy","ok":true}])";
  // The search must succeed: with no match, find gives npos and replace throws, ending the test
  // there.
  mine.replace(mine.find(SKILLS), std::string(SKILLS).size(), classless);
  offer(snapshot(mine));
  frames(2);
  press("Skills \xE2\x80\xBA");
  EXPECT_GE(h::access_index("mage"), 0);
  EXPECT_GE(h::access_index("warrior"), 0);
  // A negative index means that nothing of that name can be reached by a screen reader in the last
  // frame.
  EXPECT_LT(h::access_index("Firebolt"), 0) << "a classed skill waits behind its class";
  ASSERT_GE(h::access_index("Focus"), 0) << "the skill of no class stands at the first level";
  press("Focus");
  EXPECT_EQ(drain(), (EVENTS{{0, "skill Focus"}}));

  // With one class beside it, that class is not chosen for the player:
  // the skill of no class would be out of reach.
  mine = you(true, 2, false, TWO_ITEMS);
  // One class and one skill without a class: still two rows at the first level, so the choice of
  // class must stay with the player.
  mine.replace(mine.find(SKILLS), std::string(SKILLS).size(),
               R"([{"name":"Firebolt","cls":"mage","target":"enemy","ok":true},{"name":"Focus","target":"none","ok":true}])");
  offer(snapshot(mine));
  frames(2);
  press("Skills \xE2\x80\xBA");
  EXPECT_GE(h::access_index("mage"), 0);
  EXPECT_GE(h::access_index("Focus"), 0);
  press("mage");
  EXPECT_GE(h::access_index("Firebolt"), 0);
  EXPECT_LT(h::access_index("Focus"), 0);
  press("Back");
  EXPECT_GE(h::access_index("Focus"), 0) << "Back returns to the classes and the skill of no class";
}

// Walks the levels down, from classes to a class to a family, and back up with both Back and
// Escape. Each step up leaves one level only, and the walk itself sends nothing to the chat line.
TEST_F(FightBar, ListsStepBackWithBackAndEscape) {
  offer(snapshot(you(true, 2, false, TWO_ITEMS)));
  frames(2);
  press("Skills \xE2\x80\xBA");
  ASSERT_TRUE(drawn(ui_id("fb_menu")));
  EXPECT_GE(h::access_index("mage"), 0);
  // Firebolt, Icebolt and Ward: the count takes in a skill that cannot be used now.
  EXPECT_EQ(h::access_named("mage").description, "3 known");
  press("mage");
  EXPECT_GE(h::access_index("Bolt \xE2\x80\xBA"), 0) << "two ranks of one family fold into one row";
  EXPECT_EQ(h::access_named("Bolt \xE2\x80\xBA").description, "2 ranks");
  EXPECT_EQ(h::access_named("Ward").description, "free");
  press("Bolt \xE2\x80\xBA");
  EXPECT_TRUE(h::heard_anywhere("SKILLS \xE2\x80\xBA MAGE \xE2\x80\xBA BOLT")) << "the heading follows the choices";
  EXPECT_EQ(h::access_named("Icebolt").description, "Too cold.");
  // A refused skill keeps its row and tells the reason in place of its cost, but cannot be
  // pressed.
  EXPECT_TRUE(ui_state(h::access_named("Icebolt").id) & UI_DISABLED);
  escape();
  EXPECT_GE(h::access_index("Bolt \xE2\x80\xBA"), 0) << "Escape steps back one level";
  press("Back");
  EXPECT_GE(h::access_index("warrior"), 0) << "Back steps back to the classes";
  escape();
  EXPECT_FALSE(drawn(ui_id("fb_menu"))) << "and Escape at the first level closes the list";
  EXPECT_TRUE(drain().empty());

  // A skill with two foes aims; the list closes.
  press("Skills \xE2\x80\xBA");
  press("mage");
  press("Bolt \xE2\x80\xBA");
  press("Firebolt");
  // The start ends in " on ", ready for the target's name. The two wolves are what makes the skill
  // ask.
  EXPECT_EQ(drain(), (EVENTS{{1, "skill Firebolt on "}}));
  EXPECT_FALSE(drawn(ui_id("fb_menu")));
  // Escape while the Other button's list is open over an aim: the list
  // closes and the same Escape cancels the aim.
  press("Other");
  ASSERT_TRUE(drawn(ui_id("fb_menu")));
  escape();
  EXPECT_FALSE(drawn(ui_id("fb_menu")));
  EXPECT_EQ(drain(), (EVENTS{{2, "skill Firebolt on "}}));

  // Items: several in my party aim at a friend; Parts name the foe and part.
  press("Items \xE2\x80\xBA");
  EXPECT_EQ(h::access_named("Healing Draught").description, "x3");
  press("Healing Draught");
  EXPECT_EQ(drain(), (EVENTS{{1, "use Healing Draught on "}}));
  press("Back");
  // Drops the event of the cancelled item, so that the check on the tail below sees its own event
  // alone.
  drain();
  press("Parts \xE2\x80\xBA");
  EXPECT_EQ(h::access_named("tail").description, "Grey Wolf \xC2\xB7 60% whole");
  EXPECT_LT(h::access_index("jaw"), 0) << "a part out of reach is no row";
  press("tail");
  // The 2 is the wolf's place among its twins, as in a plain attack, with the part's name after
  // it. Foe and part are both known from the row, so no aim is needed.
  EXPECT_EQ(drain(), (EVENTS{{0, "attack 2 tail"}}));
  EXPECT_FALSE(drawn(ui_id("fb_menu")));
}

// My turn can end while a list lies open over an aim. Both must go together: the list closes, the
// typed start is taken back, and the panel no longer counts as busy.
TEST_F(FightBar, TheListClosesWhenMyTurnEnds) {
  offer(snapshot(you(true, 2, false, TWO_ITEMS)));
  frames(2);
  press("Attack");
  EXPECT_FALSE(drawn(ui_id("fb_items"))) << "while aiming the prompt stands in for the buttons";
  press("Other");
  ASSERT_TRUE(drawn(ui_id("fb_menu"))) << "the skill bar's Other opens the Skills list over an aim";
  // Drops the event that put "attack " in the chat line, so that only its taking back is left to
  // compare.
  drain();
  offer(snapshot(you(false, 2, false, TWO_ITEMS), "wolf#1"));
  frames(2);
  EXPECT_EQ(drain(), (EVENTS{{2, "attack "}})) << "the end of my turn takes the typed start back";
  EXPECT_FALSE(drawn(ui_id("fb_menu")));
  EXPECT_FALSE(fight_bar_busy());
}

// Folding closes an open list, drops the pages and leaves a strip with the heading, the time and
// my three numbers, while the skill bar stays. The choice is stored as a setting, which is why
// both the setting and the drawing are checked.
TEST_F(FightBar, FoldedStripAndUnfolding) {
  offer(snapshot(you(true, 2, false, TWO_ITEMS)));
  frames(2);
  press("Skills \xE2\x80\xBA");
  ASSERT_TRUE(drawn(ui_id("fb_menu")));
  press("Hide \xE2\x96\xBE");
  EXPECT_TRUE(setting_on("fight_bar_folded"));
  EXPECT_FALSE(drawn(ui_id("fb_menu"))) << "folding closes the list";
  EXPECT_FALSE(drawn(ui_id("fb_pages")));
  const std::vector<std::string> strip = texts_below("fb_bar");
  for (const char* t : {"YOUR TURN", "1:05", "64", "30", "20"}) EXPECT_TRUE(has(strip, t)) << t;
  EXPECT_TRUE(drawn(ui_id_indexed("fb_slot", 0))) << "the skill bar stays";
  press("Show \xE2\x96\xB4");
  EXPECT_FALSE(setting_on("fight_bar_folded"));
  EXPECT_TRUE(drawn(ui_id("fb_pages")));
}

// A lit square's walk: straight, diagonal, or along the longer axis.
TEST(FightBarWalk, OneCommandForEverySquare) {
  // From (fx, fy) to (x, y), with y growing northwards. Equal distances on both axes give a
  // diagonal: 0,0 to 2,2 is "northeast 2". Otherwise the longer axis wins and the shorter one is
  // dropped: 0,0 to 1,3 is "north 3". The same square gives no command. The last row is a distance
  // of 4294967295, which 32 signed bits cannot hold.
  struct CASE {
    int32_t fx, fy, x, y;
    const char* walk;
  } cases[] = {
      {0, 0, 0, 2, "north 2"},        {0, 0, -1, 0, "west 1"},       {0, 0, 2, 2, "northeast 2"},
      {0, 0, -3, -3, "southwest 3"},  {0, 0, 1, 3, "north 3"},       {0, 0, -3, 1, "west 3"},
      {5, 5, 4, 1, "south 4"},        {0, 0, 2, -1, "east 2"},       {7, 7, 7, 7, ""},
      {INT32_MIN, 0, INT32_MAX, 1, "east 4294967295"},
  };
  for (const CASE& c : cases)
    EXPECT_EQ(walk_command(c.fx, c.fy, c.x, c.y), c.walk) << c.x - (int64_t)c.fx << "," << c.y - (int64_t)c.fy;
}

TEST_F(FightBar, SquaresGridAroundMySquare) {
  // Fighters between x -1 and 3, y -1 and 2: columns -2..4, rows 3..-2.
  offer(snapshot(you(true, 2, false, TWO_ITEMS)));
  frames(2);
  // Dots are numbered by the fighters' order in the snapshot, and Wren is first.
  const h::RECT dot_me = h::rect(ui_id_indexed("fb_dot", 0));
  EXPECT_EQ(dot_me.w, 16) << "floor(min(170/7, 113/6)) = 18, clamped to 16";
  // A square off the eight lines is walked to along its longer axis.
  struct CASE {
    int x, y;
    const char* walk;
  } cases[] = {{1, 0, "east 1"}, {0, 1, "north 1"}, {1, 1, "northeast 1"}, {2, 2, "northeast 2"},
               {-1, 0, "west 1"}, {1, 2, "north 2"}};
  for (const CASE& c : cases) {
    // Packs a square into one number the same way as the panel, and must change with it. Adding
    // 512 keeps squares west and south of the origin from going negative: (-1, 0) gives 511 * 1024
    // + 512 = 523776.
    const UI_ID id = ui_id_indexed("fb_square", (uint32_t)((c.x + 512) * 1024 + (c.y + 512)));
    ASSERT_TRUE(drawn(id)) << c.walk;
    // No new snapshot answers the walk, so my square stays 0,0 and every case is measured from
    // there.
    h::click(id);
    frames(3);
    EXPECT_EQ(drain(), (EVENTS{{0, c.walk}}));
  }
  // The Move hint blinks the lit squares for 2.4 s.
  const UI_ID square = ui_id_indexed("fb_square", (uint32_t)((1 + 512) * 1024 + (0 + 512)));
  press("Move");
  drain();
  // The moment of the press as the panel stored it; the blinking is timed from here, not from the
  // frames that press has drawn since.
  const double pressed = fight_bar_state().move_hint_at;
  ASSERT_GT(pressed, 0);
  while (now - pressed < 0.1) frame(0.05);
  // Two looks at one blink: bright at 0.1 s, back to the usual lit colour at 0.5 s.
  EXPECT_TRUE(h::same_colour(h::element(square)->style.background, 0x6A7A3A, 1));
  while (now - pressed < 0.5) frame(0.05);
  EXPECT_TRUE(h::same_colour(h::element(square)->style.background, 0x2C3A24, 1));
  while (now - pressed < 2.5) frame(0.05);
  // Twenty frames of 0.05 s cover a full second after the hint has run out, long enough to catch a
  // bright phase that came back.
  for (int i = 0; i < 20; i++, frame(0.05))
    EXPECT_TRUE(h::same_colour(h::element(square)->style.background, 0x2C3A24, 1));

  // Aiming: no square is lit, and a foe's dot answers the aim.
  press("Attack");
  drain();
  EXPECT_FALSE(drawn(square));
  h::click(ui_id_indexed("fb_dot", 2));
  frames(3);
  // Dot 2 follows Wren and Tobin, so it is the first wolf, which the command calls 1.
  EXPECT_EQ(drain(), (EVENTS{{0, "attack 1"}}));
  // On another fighter's turn nothing is lit.
  offer(snapshot(you(false, 2, false, TWO_ITEMS), "wolf#1"));
  frames(2);
  EXPECT_FALSE(drawn(square));
}

// The grid is the span of the counted squares plus one on every side: x 0..3 and y 0..2 give 6 by
// 5. It stops at 13 by 9, where min(170/13, 113/9) is 12.55 and the cell becomes 12. Smaller grids
// would allow larger cells but are held to 16. In the third case the lit square 1,0 counts as well
// as mine, giving columns -1..2 and rows -1..1.
TEST_F(FightBar, SquaresBoundsAndCellSize) {
  struct CASE {
    const char* what;
    std::string fighters;
    std::string reach;
    int columns, rows;
    float cell;
  } cases[] = {
      {"within x 0..3, y 0..2",
       R"({"id":"me","name":"Wren","side":1,"alive":true,"at":[0,0]},{"id":"w","name":"W","side":2,"alive":true,"at":[3,2]})",
       "[]", 6, 5, 16},
      {"spread over 20 columns and 12 rows",
       R"({"id":"me","name":"Wren","side":1,"alive":true,"at":[5,5]},{"id":"w","name":"W","side":2,"alive":true,"at":[19,11]},)"
       R"({"id":"v","name":"V","side":2,"alive":true,"at":[0,0]})",
       "[]", 13, 9, 12},
      {"the dead and fled are not counted",
       R"({"id":"me","name":"Wren","side":1,"alive":true,"at":[0,0]},{"id":"w","name":"W","side":2,"alive":false,"at":[40,2]},)"
       R"({"id":"f","name":"F","side":2,"alive":true,"fled":true,"at":[0,30]})",
       R"(["1,0"])", 4, 3, 16},
  };
  for (const CASE& c : cases) {
    offer(R"({"t":"battle","round":1,"current":"me","fighters":[)" + c.fighters +
          R"(],"you":{"id":"me","my_turn":true,"move":1,"reach":)" + c.reach + "}}");
    frames(2);
    const ELEMENT* grid = h::named("The squares of the fight");
    ASSERT_NE(grid, nullptr) << c.what;
    // The grid holds one column element, whose children are the rows, and each row's children are
    // its squares. A wrapper added in between would break the counting.
    const ELEMENT* column = ui_element_at(grid->first_child);
    int rows = 0, columns = 0;
    // Children are linked by index, and a negative index ends the chain.
    for (int r = column->first_child; r >= 0; r = ui_element_at(r)->next_sibling) {
      rows++;
      int n = 0;
      for (int k = ui_element_at(r)->first_child; k >= 0; k = ui_element_at(k)->next_sibling) n++;
      columns = n;
    }
    EXPECT_EQ(columns, c.columns) << c.what;
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_EQ(h::rect(ui_id_indexed("fb_dot", 0)).w, c.cell) << c.what;
  }
  // My square is the centre when the fight is wide: columns 5 +- 6.
  offer(R"({"t":"battle","round":1,"current":"me","fighters":[{"id":"me","name":"Wren","side":1,"alive":true,)"
        R"("at":[5,5]},{"id":"w","name":"W","side":2,"alive":true,"at":[11,5]},{"id":"v","name":"V","side":2,)"
        R"("alive":true,"at":[-2,5]},{"id":"u","name":"U","side":2,"alive":true,"at":[12,5]}],)"
        R"("you":{"id":"me","my_turn":true}})");
  // The fighters span x -2..12, which with the margins would be 17 columns. That is over 13, so
  // the grid is cut around my own square instead.
  frames(2);
  EXPECT_TRUE(drawn(ui_id_indexed("fb_dot", 1))) << "x 11 is within 5 + 6";
  EXPECT_FALSE(drawn(ui_id_indexed("fb_dot", 3))) << "x 12 is not";
  EXPECT_FALSE(drawn(ui_id_indexed("fb_dot", 2))) << "x -2 is not";
}

// The same grid drawn alone, without the rest of the panel: it can be looked at but not used. It
// draws nothing unless there is a battle whose fighters have squares.
TEST_F(FightBar, SquaresForDisplayOnly) {
  auto grid_frame = [&] {
    ui.frame([&] {
      STYLE root = h::box(size_fixed(400), size_fixed(200));
      ui_open(0, &root);
      show_fight_squares();
      ui_close();
    });
  };
  // Runs before any snapshot is offered, so it depends on the fixture starting without a battle.
  grid_frame();
  EXPECT_EQ(h::named("The squares of the fight"), nullptr) << "nothing outside a battle";
  offer(R"({"t":"battle","round":1,"current":"me","fighters":[{"id":"me","name":"Wren","side":1,"alive":true}],)"
        R"("you":{"id":"me","my_turn":true}})");
  // This fighter has no "at", which is what marks a fight off the squares.
  grid_frame();
  EXPECT_EQ(h::named("The squares of the fight"), nullptr) << "nothing in a fight off the squares";
  offer(snapshot(you(true, 2, false, TWO_ITEMS)));
  grid_frame();
  grid_frame();
  EXPECT_NE(h::named("The squares of the fight"), nullptr);
  // The grid is drawn, yet its dot cannot be found by id and no square is offered as a place to
  // walk to.
  EXPECT_FALSE(drawn(ui_id_indexed("fb_dot", 0))) << "no ids for display";
  EXPECT_LT(h::access_index("A square to walk to"), 0);
}

// Foe rows are numbered among the foes alone, so the warden is row 0 although he is third among
// the fighters. The card joins his level, side, tier and the spell he is casting into one line.
TEST_F(FightBar, HoverCardDescribesTheFighter) {
  offer(snapshot(you(true, 2, false, TWO_ITEMS), "me", "",
                 std::string(PARTY) + R"(,{"id":"warden","name":"Grave Warden","side":2,"alive":true,"mob":true,)"
                                      R"("level":9,"tier":"boss","cast":{"skill":"Grave Chill","target":"Wren"}})"));
  frames(2);
  const h::RECT row = h::rect(ui_id_indexed("fb_foe", 0));
  // The pointer goes to where the row lay in the last frame, so the panel must have been drawn
  // before the row's rectangle is read.
  h::move(row.cx(), row.cy());
  frames(2);
  EXPECT_TRUE(h::heard_anywhere("level 9 \xC2\xB7 your foe \xC2\xB7 boss \xC2\xB7 casting Grave Chill at Wren"));
  bool tip = false;
  // Looks for the role as well as the words, since the same text could be heard from something
  // that is not a tool tip.
  for (int i = 0; i < ui_access_count(); i++) tip = tip || ui_access_item(i).role == ROLE_TOOL_TIP;
  EXPECT_TRUE(tip);
}

// Ends each slot with a bar, so an empty slot shows as two bars side by side and a swap can be
// read from one string.
std::string slots_text() {
  std::string out;
  for (const std::string& t : skill_bar_slots()) out += t + "|";
  return out;
}

// Covers what a slot shows, how it is rearranged by dragging and what a click on it sends. Slots
// are numbered from 0 here but bear the keys 1 to 9 and then 0, so index 9 shows "0".
TEST_F(FightBar, SkillBarSlotsDragsAndClicks) {
  json::VALUE stats;
  const std::string me = R"({"t":"stats","name":"Wren"})";
  ASSERT_TRUE(json::parse(me.data(), me.size(), stats));
  on_sheet_message(stats);
  // Ten slots, with gaps left on purpose. The last name starts with a letter of two bytes, so
  // initials cut by bytes instead of letters would come out broken.
  ASSERT_TRUE(set_skill_bar_slots({"Guard", "", "Fire Bolt", "Howl", "", "", "Mend", "", "", "\xC3\x89lan vital"}));
  offer(snapshot(you(true, 2, false, TWO_ITEMS)));
  frames(2);
  auto slot = [](uint32_t i) { return ui_id_indexed("fb_slot", i); };
  struct LOOK {
    uint32_t slot;
    const char* name;
    std::vector<std::string> texts;
  } looks[] = {{0, "Guard", {"1", "G"}},       {1, "Empty slot", {"2"}},
               {2, "Fire Bolt", {"3", "FB"}},  {9, "\xC3\x89lan vital", {"0", "\xC3\x89V"}}};
  // The first text is the key, the second the initials: one letter for one word, two for two, made
  // upper case, as "vital" gives V.
  for (const LOOK& l : looks) {
    const ELEMENT* e = h::element(slot(l.slot));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, l.name);
    std::vector<std::string> texts;
    for (const ELEMENT* t : h::texts_below(slot(l.slot))) texts.push_back(t->text);
    EXPECT_EQ(texts, l.texts) << l.name;
  }
  EXPECT_TRUE(h::same_colour(h::element(slot(1))->style.background, 0x0D2419, 0.55f)) << "an empty slot is dimmer";

  // A drag from (source) to (target) in pointer steps; the label's text shows while it is under way.
  auto count = [](const char* text) {
    int n = 0;
    for (const ELEMENT* e : h::UI_HARNESS::texts()) n += e->text == text;
    return n;
  };
  auto drag = [&](const h::RECT& from, const h::RECT& to, const char* label) {
    // Counted before the drag because the words may already be on the screen: the Attack button
    // shows its own. Only the one extra copy is the label under the pointer.
    const int steady_count = count(label);
    h::move(from.cx(), from.cy());
    frame();
    h::press(from.cx(), from.cy());
    frames(2);
    // A move of 5 units is within the 8 allowed to a click, so nothing may start to drag yet.
    h::move(from.cx() + 5, from.cy());
    frames(2);
    EXPECT_EQ(count(label), steady_count) << "no label within 8 units: " << label;
    EXPECT_FALSE(fight_bar_state().drag.dragging);
    // Far enough to begin the drag, and above the bar, so that the label is carried over open
    // ground before it reaches the target.
    h::move((from.cx() + to.cx()) / 2, to.cy() - 40);
    frames(2);
    h::move(to.cx(), to.cy());
    frames(2);
    EXPECT_EQ(count(label), steady_count + 1) << "the label follows the pointer: " << label;
    // The slots change on release, judged by where the pointer is then. The frames after it let
    // the drop be handled before the slots are read.
    h::release(to.cx(), to.cy());
    frames(3);
  };
  drag(h::rect(slot(2)), h::rect(slot(6)), "Fire Bolt");
  EXPECT_EQ(slots_text(), "Guard||Mend|Howl|||Fire Bolt|||\xC3\x89lan vital|") << "slots 3 and 7 swap";
  drag(h::rect(ui_id("fb_attack")), h::rect(slot(6)), "Attack");
  EXPECT_EQ(slots_text(), "Guard||Mend|Howl|||Attack|||\xC3\x89lan vital|") << "a button replaces slot 7 alone";
  const std::string steady = slots_text();
  const h::RECT third = h::rect(slot(2));
  // The same slot's rectangle moved 60 down, clear of the bar: a drop there must leave all slots
  // as they were.
  drag(third, h::RECT{third.x, third.y + 60, third.w, third.h}, "Mend");
  EXPECT_EQ(slots_text(), steady) << "dropped off the bar";
  drag(third, third, "Mend");
  EXPECT_EQ(slots_text(), steady) << "dropped on its own slot";
  EXPECT_EQ(drain(), EVENTS{}) << "a drag is no click";

  // A short press is a click; an empty slot does nothing.
  h::click(slot(0));
  frames(3);
  // The slot holds the name "Guard", but what is sent is the button's own command, not a skill of
  // that name.
  EXPECT_EQ(drain(), (EVENTS{{0, "guard"}}));
  h::click(slot(1));
  frames(3);
  EXPECT_TRUE(drain().empty());
  h::click(slot(3));
  frames(3);
  EXPECT_EQ(drain(), (EVENTS{{0, "skill Howl"}})) << "a name no skill of mine has is sent as it is";
  EXPECT_EQ(slots_text(), steady);
  // Off my turn the slots answer nothing.
  offer(snapshot(you(false, 2, false, TWO_ITEMS), "wolf#1"));
  frames(2);
  h::click(slot(0));
  frames(3);
  EXPECT_TRUE(drain().empty());
}

// The pages are opened by setting their number, 1 for skills, 2 for items and 3 for parts. The
// buttons cannot lead here: with nothing to list, Items is off and Parts is not shown. Back must
// still be there, or the player would be stuck in an empty list.
TEST_F(FightBar, EmptyListsShowOnlyBack) {
  struct CASE {
    int32_t page;
    const char* heading;
    bool note;
  } cases[] = {{1, "SKILLS", false}, {2, "ITEMS", true}, {3, "PARTS", false}};
  const std::string bare = R"({"id":"me","my_turn":true,"move":1,"skills":[],"items":[]})";
  offer(snapshot(bare, "me", "", std::string(PARTY) + R"(,{"id":"rat","name":"Rat","side":2,"alive":true,"mob":true})"));
  frames(2);
  for (const CASE& c : cases) {
    fight_bar_state().page = c.page;
    frames(2);
    ASSERT_TRUE(drawn(ui_id("fb_menu"))) << c.heading;
    std::vector<std::string> rows;
    // Gathers only the buttons, so the heading and the note do not count as rows.
    for (const ELEMENT* e : h::below(h::element(ui_id("fb_menu"))))
      if (e->style.role == ROLE_BUTTON) rows.push_back(e->name);
    EXPECT_EQ(rows, std::vector<std::string>{"Back"}) << c.heading;
    EXPECT_TRUE(h::heard_anywhere(c.heading));
    EXPECT_EQ(h::heard_anywhere("You carry nothing you can use."), c.note) << c.heading;
    press("Back");
    EXPECT_FALSE(drawn(ui_id("fb_menu"))) << c.heading;
  }
}

// The row of faces follows the queue, but each face is drawn from the fighter its id leads to.
// Entry 2 leads to none and is skipped; "m0" leads to two, and the later one, Zed, gives the
// letter Z.
TEST_F(FightBar, FacesSideListsAndHeaders) {
  // Twelve entries in the order of turns; the third names no fighter; the
  // last fighter with a doubled id counts.
  std::string queue, fighters = R"({"id":"me","name":"wren","side":1,"alive":true})";
  for (int i = 0; i < 12; i++) {
    const std::string id = "m" + std::to_string(i);
    queue += std::string(i ? "," : "") + R"({"id":")" + (i == 2 ? "ghost" : id) + R"(","name":"Foe )" +
             std::to_string(i) + R"(","side":2})";
    fighters += R"(,{"id":")" + id + R"(","name":")" + std::string(1, (char)('A' + i)) + R"( foe","side":2,)" +
                (i == 5 ? R"("alive":false)" : R"("alive":true)") + "}";
  }
  // A second fighter with the id "m0", placed after the first so that the two can be told apart by
  // their letters.
  fighters += R"(,{"id":"m0","name":"Zed","side":2,"alive":true})";
  const std::string text = R"({"t":"battle","round":1,"current":"m1","queue":[)" + queue + R"(],"fighters":[)" +
                           fighters + R"(],"you":{"id":"me","my_turn":false,"move":1}})";
  offer(text);
  frames(2);
  std::vector<std::string> faces;
  // Asks for all twelve ids and passes over those not drawn. The fallen F still has a face, while
  // the last two entries, m10 and m11, have none.
  for (uint32_t i = 0; i < 12; i++)
    if (const ELEMENT* e = h::element(ui_id_indexed("fb_card", i))) {
      const std::vector<const ELEMENT*> letters = h::texts_below(e->id);
      faces.push_back(letters.empty() ? "" : letters[0]->text);
    }
  EXPECT_EQ(faces, (std::vector<std::string>{"Z", "B", "D", "E", "F", "G", "H", "I", "J"}))
      << "nine faces, the ghost skipped, the later m0 shown";
  EXPECT_TRUE(h::heard_anywhere("B FOE'S TURN"));
  // Party: my own fighter's disc keeps its lower-case letter.
  const std::vector<const ELEMENT*> mine = h::texts_below(ui_id_indexed("fb_friend", 0));
  ASSERT_FALSE(mine.empty());
  // A disc in the party list takes the letter as written, unlike a face in the queue, which makes
  // it a capital.
  EXPECT_EQ(mine[0]->text, "w");
  // Aiming at a foe: the fallen F is no button and its name is faded.
  begin_fight_aim(true, "attack", "Attack");
  frames(2);
  drain();
  // The fallen keep their place in the list, so F is still row 5 and the rows after it do not move
  // up.
  const ELEMENT* fallen = h::element(ui_id_indexed("fb_foe", 5));
  ASSERT_NE(fallen, nullptr);
  EXPECT_EQ(fallen->name, "F foe");
  EXPECT_EQ(fallen->style.role, ROLE_ITEM);
  EXPECT_EQ(h::element(ui_id_indexed("fb_foe", 4))->style.role, ROLE_BUTTON);
  for (const ELEMENT* e : h::texts_below(fallen->id)) {
    // The row also holds other texts, such as the disc's letter; the fading is checked on the name
    // alone.
    if (e->text == "F foe") {
      EXPECT_NEAR(e->text_style.colour.a, 0.4f, 0.01f);
    }
  }
  clear_fight_aim();

  // No friends at all: the Party header counts 0; a foe named with a
  // letter past ASCII heads the page unchanged but for a-z.
  offer(R"({"t":"battle","round":1,"current":"a","fighters":[{"id":"a","name":"Ålind","side":2,"alive":true}],)"
        R"("you":{"id":"","my_turn":false}})");
  frames(2);
  EXPECT_TRUE(h::heard_anywhere("ÅLIND'S TURN"));
  bool party_zero = false;
  const std::vector<const ELEMENT*> all = h::UI_HARNESS::texts();
  // The count is known only by coming right after its header. Writing the bound as i + 1 < size
  // keeps it right for an empty list too, where size - 1 would wrap round.
  for (size_t i = 0; i + 1 < all.size(); i++)
    party_zero = party_zero || (all[i]->text == "PARTY" && all[i + 1]->text == "0");
  EXPECT_TRUE(party_zero);
  EXPECT_EQ(h::element(ui_id_indexed("fb_friend", 0)), nullptr);
}

}  // namespace

// The start of my turn is announced when the turn comes to me, not with every frame in which it is
// mine.
TEST_F(FightBar, AScreenReaderHearsMyTurnBeginOnce) {
  // Takes every waiting announcement off the queue but counts only the exact words, so each call
  // tells what was said since the last one.
  auto turns_told = [] {
    int told = 0;
    for (std::string text; ui_take_announcement(&text);) told += text == "Your turn";
    return told;
  };
  // Drops whatever was announced before the first snapshot.
  turns_told();
  offer(snapshot(you(true, 2, false, TWO_ITEMS)));
  frames(2);
  EXPECT_EQ(turns_told(), 1);
  // Two frames of a whole second each, so the shown time changes while the turn stays the same.
  frame(1.0);
  frame(1.0);
  EXPECT_EQ(turns_told(), 0) << "nor the timer as it runs";
  offer(snapshot(you(false, 2, false, TWO_ITEMS), "wolf#1"));
  frames(2);
  EXPECT_EQ(turns_told(), 0) << "a foe's turn is not told";
  offer(snapshot(you(true, 2, false, TWO_ITEMS)));
  frames(2);
  // Told again, because a foe's turn lay in between.
  EXPECT_EQ(turns_told(), 1);
}
