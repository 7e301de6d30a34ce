// The graphic fight screen over the 3D world through the real toolkit, with
// a fake clock: the input gate, the banners, the order of turns and the
// round line, floating texts, the menus mode by mode and the commands they
// send, the preview panel and the plates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "fight/fight_blocks.h"
#include "fight_fixture.h"
#include "fight/fight_menu.h"
#include "fight/fight_screen.h"
#include "ui/ui_access.h"
#include "world/camera.h"
#include "world/scene_state.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// Drains the outbox, so a call returns just what was queued since the call before it. That is why
// a bare sent() with its result dropped is used to throw away messages a test does not care about.
std::vector<std::string> sent() {
  std::vector<std::string> out;
  for (std::string text; pop_outbox(text);) out.push_back(text);
  return out;
}

// The exact text of a command message. The words go in unescaped, so they must hold no quotes or
// backslashes, and the comparison is by whole string, key order included.
std::string command(const std::string& text) { return "{\"t\":\"cmd\",\"text\":\"" + text + "\"}"; }

// A run of fighters without the enclosing brackets, to be joined to others with a comma. Behind
// the two of the party, wolf1 has index 2 and the warden index 4, which the indexed ids below rely
// on. The warden can be shot but not hit, so it is missing from Attack's targets and present among
// Firebolt's.
const char* const foes = R"(
  {"id":"wolf1","name":"Grey Wolf","side":2,"alive":true,"mob":true,"at":[43,-18],"hp":30,"max_hp":30,"known":true,
   "status":["slow"]},
  {"id":"wolf2","name":"Grey Wolf","side":2,"alive":true,"mob":true,"at":[44,-20],"hp":26,"max_hp":30},
  {"id":"warden","name":"Grave Warden","side":2,"alive":true,"mob":true,"at":[44,-17],"hp":180,"max_hp":200,
   "known":true,"tier":"boss","reach":{"hit":false,"near":false,"shot":true}})";

const char* const party = R"(
  {"id":"me","name":"Wren","side":1,"alive":true,"at":[40,-20],"hp":64,"max_hp":80,"mp":30,"max_mp":40,"sp":20,
   "max_sp":25,"known":true,"status":["haste","poison"]},
  {"id":"p2","name":"Tobin","side":1,"alive":true,"at":[39,-19],"hp":40,"max_hp":70,"known":true})";

// One skill for each kind of target the menu tells apart: one enemy, none, an ally, and all
// enemies. The last is refused and carries its reason. Firebolt has an id unlike its name:
// previews are asked for by the id, casts are sent by the name.
const char* const skills = R"([
  {"name":"Firebolt","id":"firebolt","target":"enemy","ok":true,"cost":{"mp":5},"dtype":"fire"},
  {"name":"Rally","target":"none","ok":true},
  {"name":"Mend","target":"ally","ok":true},
  {"name":"Frost Nova","target":"enemies","ok":false,"why":"Not enough spirit."}])";

std::string you(bool mine, const std::string& more = "") {
  return std::string(R"({"id":"me","my_turn":)") + (mine ? "true" : "false") +
         R"(,"move":3,"reach":["41,-20","40,-20","40,-21"],"skills":)" + skills +
         R"(,"items":[{"name":"Healing Draught","count":2}])" + more + "}";
}

// A whole battle message. The fighters are a comma-joined run without brackets, and more must
// begin with a comma. Here more is added beside "you" at the top level, it is not handed on to
// you().
std::string snapshot(bool mine, const std::string& fighters = std::string(party) + "," + foes,
                     const std::string& more = "") {
  return std::string(R"({"t":"battle","round":2,"left":30,"turn_seconds":30,"current":)") +
         (mine ? "\"me\"" : "\"wolf1\"") + R"(,"objects":[{"id":"o2","name":"Brazier","x":42,"y":-22,"pct":40}],)" +
         R"("queue":[{"id":"me","name":"Wren","side":1,"now":true},{"id":"wolf1","name":"Grey Wolf","side":2}],)" +
         R"("fighters":[)" + fighters + R"(],"you":)" + you(mine) + more + "}";
}

// Runs the fight screen on a clock that moves only when a test moves it, so moments such as 3.8 s
// are met exactly and without waiting. A test offers a message, draws frames, then reads the
// declared controls, the drawn elements and the outbox.
class FightScreen : public test::FightTest {
 protected:
  h::UI_HARNESS ui{1280, 720};
  // The time handed to both the messages and the screen. Starting at 100 leaves room for -100 to
  // serve as a command sent long ago.
  double now = 100;

  void SetUp() override {
    FightTest::SetUp();
    ASSERT_TRUE(ui.use_built_fonts());
    set_view_size(1280, 720);
    set_camera(42, 4, 19, -0.6f, 0.8f, 22, 40);
    set_fight_bar_shown(false);
    // Empties the outbox so that a message left from earlier cannot be counted as this test's.
    sent();
  }
  void TearDown() override {
    sent();
    reset_settings();
    FightTest::TearDown();
  }
  // Moves the clock first and then draws a single frame, however long the step. Times set by hand
  // before a call are therefore seen 0.016 s later unless another step is given.
  void frame(double dt = 0.016) {
    now += dt;
    ui.frame([&] { fight_screen(now); });
  }
  // The fight begins at now, on my turn, and the gate opens.
  void open_fight(const std::string& text = snapshot(true)) {
    // A failed assertion here leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(test::offer(text, now));
    // One step of 3.9 s clears the opening's 3.8 s, and the short frame after it draws once more
    // with the gate open.
    frame(3.9);
    frame();
  }
  // A click, the frame that takes it, the frame that answers, the frame after.
  void press(const char* name) {
    h::click_named(name);
    frame();
    frame();
    frame();
  }
  void escape() {
    h::key(UI_KEY_ESCAPE);
    frame();
    frame();
    frame();
  }
  // By id, for controls whose name is not unique: both wolves are called Grey Wolf.
  void press(UI_ID id) {
    h::click(id);
    frame();
    frame();
    frame();
  }
  static bool heard(const char* text) { return h::heard_anywhere(text); }
  // Looks for a declared window by its exact title. As the main menu is declared only while orders
  // are taken, window("Your turn") doubles as the test for an open gate.
  static bool window(const char* title) {
    for (int i = 0; i < ui_access_count(); i++)
      if (ui_access_item(i).role == ROLE_WINDOW && ui_access_item(i).name == title) return true;
    return false;
  }
};

TEST_F(FightScreen, TheInputGate) {
  ASSERT_TRUE(test::offer(snapshot(true), now));
  // Kept because frames move now, while the gate counts from the moment the fight was offered.
  const double start = now;
  // Shut for 3.8 s: no zones on foes, no marks, no menu.
  frame(3.7);
  EXPECT_FALSE(window("Your turn"));
  EXPECT_NE(h::access_named("Grey Wolf").role, ROLE_BUTTON) << "no click zone while shut";
  EXPECT_TRUE(h::shown(ui_id("fight_party"))) << "the plates show";
  // The frame adds 0.016, so it is drawn at 3.801 s, just past the limit.
  now = start + 3.8 - 0.015;
  frame();
  EXPECT_TRUE(window("Your turn"));
  EXPECT_EQ(h::access_with_id(ui_id_indexed("fight_tag", 2)).role, ROLE_BUTTON) << "a foe within reach";
  EXPECT_EQ(h::access_with_id(ui_id_indexed("fight_tag", 4)).role, 0) << "out of reach";
  // Until the latest effect has played.
  battle().effects_until = now + 1;
  // Drawn 0.016 s on, still before effects_until; the next step of a whole second passes it.
  frame();
  EXPECT_FALSE(window("Your turn"));
  frame(1);
  EXPECT_TRUE(window("Your turn"));
  // For 3 s after a command.
  press("Guard");
  EXPECT_EQ(sent(), std::vector<std::string>{command("guard")});
  EXPECT_FALSE(window("Your turn"));
  // The press itself took three frames, 0.048 s at most since the command, so this is no later
  // than 2.948 s and still shut. The next 0.2 s brings it to at least 3.1 s.
  frame(2.9);
  EXPECT_FALSE(window("Your turn"));
  frame(0.2);
  EXPECT_TRUE(window("Your turn"));
  // The next snapshot opens it at once.
  press("Guard");
  // Drops the second guard; what matters now is that a fresh snapshot ends the wait long before
  // the 3 s are up.
  sent();
  ASSERT_TRUE(test::offer(snapshot(true), now));
  frame();
  EXPECT_TRUE(window("Your turn"));
  EXPECT_TRUE(fight_input_open(now));
}

// A foe named with a megabyte is shown by its name's start, as every other
// foe is, in frames that cost what the others' do.
TEST_F(FightScreen, AFoeOfAMegabyteNameIsShownByItsStart) {
  std::string name = "Grave";
  while (name.size() < (1u << 20)) name += " Warden";
  // The ellipsis takes three bytes in UTF-8, so the shortened name is exactly FIGHT_NAME_MOST
  // bytes long, mark included.
  const std::string kept = name.substr(0, FIGHT_NAME_MOST - 3) + "\xE2\x80\xA6";
  open_fight(snapshot(true, std::string(party) + "," + foes + R"(,{"id":"huge","name":")" + name +
                                R"(","side":2,"alive":true,"mob":true,"at":[43,-19],"hp":30,"max_hp":30,"known":true})"));
  frame();
  EXPECT_NE(h::access_named(kept.c_str()).role, 0) << "its tag";
  for (int i = 0; i < ui_access_count(); i++) {
    const ACCESS_ITEM& item = ui_access_item(i);
    // Checks every declared item, not just the tag, since the full name could also leak into a
    // plate, a list row or a description.
    EXPECT_LT(item.name.size() + item.description.size() + item.text.size(), 1024u) << item.name.substr(0, 80);
  }
}

// A command sent by a click on the stage (a lit square, a fighter) shuts
// the gate at once: the turn's menu is neither declared nor given the
// focus in the frame that sends it.
TEST_F(FightScreen, ACommandSentFromTheStageShutsTheMenuInTheSameFrame) {
  open_fight();
  press("Move");
  // Clicked without press(), whose third frame would come after the one that sends the command.
  // The menu must already be absent in that very frame.
  h::click_named("1 east, 0 north");
  frame();  // the click is taken
  frame();  // and answered
  // The square 41,-20 less my own 40,-20 gives 1 and 0.
  EXPECT_EQ(sent(), std::vector<std::string>{command("stride 1 0")});
  EXPECT_FALSE(window("Your turn"));
  EXPECT_NE(ui_focus_holder(), ui_id("fight_attack"));

  // Puts the last command far in the past, which reopens the gate without drawing 3 s of frames.
  // The tests below do the same between orders.
  battle().command_sent_at = -100;
  frame();
  press("Attack");
  press(ui_id_indexed("fight_tag", 2));  // a foe's tag: its odds are asked for
  ASSERT_EQ(battle().menu_mode, 7);
  // Drops the request for the odds, so that only the attack is compared below.
  sent();
  h::click(ui_id_indexed("fight_tag", 2));  // and again: the attack goes
  frame();
  frame();
  EXPECT_EQ(sent(), std::vector<std::string>{command("attack wolf1")});
  EXPECT_FALSE(window("Your turn"));
  EXPECT_NE(ui_focus_holder(), ui_id("fight_attack"));
}

TEST_F(FightScreen, OpeningBannerRoundLineAndQueue) {
  ASSERT_TRUE(test::offer(snapshot(true), now));
  // Half of the 0.9 s fade has passed, hence the tint's 0.5 below.
  frame(0.45);
  EXPECT_EQ(h::access_named("Battle!").role, ROLE_HEADING);
  // Foes of the same name are gathered under a count, while a single one is named without it.
  EXPECT_TRUE(heard("Against 2 Grey Wolf and Grave Warden"));
  EXPECT_TRUE(ui.drew_colour(0x000000, 0.5f)) << "the tint fades over 0.9 s";
  // 0.45 and 3.4 make 3.85 s, just over the banner's time.
  frame(3.4);
  EXPECT_EQ(h::access_named("Battle!").role, 0) << "gone after 3.8 s";

  // The cases show what outranks what: a pause replaces the turn and its countdown, no time left
  // drops the countdown alone, and a foe's turn has no countdown even with time left.
  const struct {
    bool mine, paused, thinking;
    double left, read_ago;
    const char* line;
  } rounds[] = {
      {true, false, false, 12.2, 0.5, "Round 2  \xC2\xB7  Your turn  \xC2\xB7  12s"},
      {true, false, false, 0, 0.5, "Round 2  \xC2\xB7  Your turn"},
      {true, true, false, 12.2, 0.5, "Round 2  \xC2\xB7  Paused"},
      {false, false, true, 12.2, 0.5, "Round 2  \xC2\xB7  Grey Wolf is acting"},
      {false, false, false, 12.2, 0.5, "Round 2  \xC2\xB7  Grey Wolf's turn"},
  };
  for (const auto& r : rounds) {
    ASSERT_TRUE(test::offer(snapshot(r.mine, std::string(party) + "," + foes,
                                     r.thinking ? R"(,"thinking":{"cmd":"Attack"})" : ""),
                            now));
    // These fields are set after the offer because the snapshot brings its own values, such as 30
    // seconds left.
    battle().paused = r.paused;
    battle().left = r.left;
    // The 0.016 makes up for the step frame() takes, so the screen sees a snapshot exactly 0.5 s
    // old. Of 12.2 s, 11.7 remain, shown as 12s.
    battle().received_at = now + 0.016 - r.read_ago;
    frame();
    EXPECT_TRUE(heard(r.line)) << r.line;
  }

  // Twelve entries show nine; the marker stands before the first later
  // entry of the next round, never before the first.
  std::string queue;
  // Entry 0 and entries 5 to 11 belong to the next round. Entry 0 tests that no marker is put at
  // the very front.
  for (int i = 0; i < 12; i++)
    queue += std::string(i ? "," : "") + R"({"id":"q)" + std::to_string(i) + R"(","name":"Q)" + std::to_string(i) +
             R"(","side":2,"next_round":)" + (i == 0 || i >= 5 ? "true" : "false") + "}";
  std::string text = snapshot(true);
  // The 9 is the length of the key, its colon and the bracket, so the replaced span is only what
  // stands inside the list.
  const size_t from = text.find("\"queue\":[") + 9, to = text.find("],\"fighters\"");
  text.replace(from, to - from, queue);
  ASSERT_TRUE(test::offer(text, now));
  frame();
  std::vector<std::string> names;
  const ELEMENT* strip = h::element(ui_id("fight_strip"));
  int marker_after = -1;
  // The marker has no name and is known by its shape, 2 wide and 34 high. The count of names
  // passed so far gives its place, and a further marker later in the strip would overwrite it and
  // fail the check for 5.
  for (const ELEMENT* e : h::below(strip)) {
    if (!e->name.empty() && e->name[0] == 'Q') names.push_back(e->name);
    if (e->kind == 0 && e->w == 2 && e->h == 34) marker_after = (int)names.size();
  }
  EXPECT_EQ(names.size(), 9u);
  EXPECT_EQ(marker_after, 5);
}

TEST_F(FightScreen, FloatingTextsRiseFadeAndGo) {
  open_fight();
  BATTLE& b = battle();
  auto add = [&](const char* anchor, double born, int kind, int severity) {
    FLOAT_TEXT t;
    t.anchor = anchor;
    t.text = "-7";
    t.born = born;
    t.kind = kind;
    t.severity = severity;
    t.colour = 0xff5040;
    b.float_texts.push_back(t);
  };
  add("Grey Wolf", now + 5, 0, 0);   // born in the future: gone at once
  add("Nobody", now, 0, 0);          // no fighter: kept, not drawn
  // With the frame's 0.016 it is 1.216 s old: too old for kind 0, while the same age on the next
  // line is within kind 1's 1.5 s.
  add("Grey Wolf", now - 1.2, 0, 0); // past 1.15 s
  add("Grey Wolf", now - 1.2, 1, 0); // kind 1 lasts 1.5 s
  add("Tobin", now, 2, 2);           // 1.15 + 0.5 s
  frame();
  // Nobody, the wolf's kind 1 text and Tobin's are left, in the order they were added. Only two of
  // them are drawn, as Nobody has no place to stand.
  ASSERT_EQ(b.float_texts.size(), 3u);
  EXPECT_EQ(b.float_texts[0].anchor, "Nobody");
  auto drawn = [] {
    std::vector<const ELEMENT*> out;
    for (const ELEMENT* e : h::UI_HARNESS::texts())
      if (e->text == "-7") out.push_back(e);
    return out;
  };
  std::vector<const ELEMENT*> first = drawn();
  ASSERT_EQ(first.size(), 2u);
  // Copied as plain numbers before the next frame, because first holds pointers into the elements
  // of the frame just drawn.
  const float tobin_y = first[1]->y, tobin_alpha = first[1]->text_style.colour.a;
  // The wolf's text is now 1.816 s old and gone. Tobin's, at 0.616 s of its 1.65, is the only one
  // left to compare.
  frame(0.6);
  std::vector<const ELEMENT*> later = drawn();
  ASSERT_EQ(later.size(), 1u) << "the kind 1 text is gone after 1.5 s";
  EXPECT_LT(later[0]->y, tobin_y) << "it rises";
  EXPECT_LT(later[0]->text_style.colour.a, tobin_alpha) << "and fades";
  // Tobin's text reaches 1.716 s, past its 1.65, and the undrawn one is past 1.15 by the same age.
  frame(1.1);
  EXPECT_TRUE(drawn().empty());
  EXPECT_TRUE(b.float_texts.empty()) << "the one without a fighter ends in time too";
}

TEST_F(FightScreen, EndBannerLines) {
  open_fight();
  ASSERT_TRUE(test::offer(R"({"t":"battle_end","winner":1})", now));
  // The end comes in two messages: the first names the winner, this page fills the spoils shown
  // under the banner.
  ASSERT_TRUE(test::offer(R"({"t":"page","name":"fight_end","you":"Wren","rows":[{"name":"Wren","xp":140,"gold":35,
      "loot":["a","b","c","d","e"]}],"notes":["n1","n2","n3"]})",
                          now));
  // Nine lines are held, one more than the banner draws, so n2 is the last one told and n3 falls
  // off.
  ASSERT_EQ(battle().spoils.lines.size(), 9u);
  frame(0.5);
  EXPECT_EQ(h::access_named("Victory!").role, ROLE_HEADING);
  EXPECT_TRUE(heard("+140 experience"));
  EXPECT_TRUE(heard("n2"));
  EXPECT_FALSE(heard("n3")) << "eight lines at most";
  EXPECT_FALSE(window("Your turn"));
  EXPECT_EQ(h::element(ui_id("fight_party")), nullptr) << "no plates after the end";
  EXPECT_EQ(h::element(ui_id("fight_strip")), nullptr);
  // 0.5 and 6.6 make 7.1 s since the end.
  frame(6.6);
  EXPECT_EQ(h::access_named("Victory!").role, 0) << "gone after 7 s";
}

TEST_F(FightScreen, MainMenuAndItsCommands) {
  open_fight();
  for (const char* name : {"Attack", "Skills", "Move", "Wait", "Guard", "Items", "Flee"})
    EXPECT_EQ(h::access_named(name).role, ROLE_BUTTON) << name;
  // The count includes Frost Nova, which cannot be used now. Items counts kinds, so two Healing
  // Draughts make 1.
  EXPECT_EQ(h::access_named("Skills").description, "4");
  EXPECT_EQ(h::access_named("Items").description, "1");
  EXPECT_EQ(menu_style(), 1) << "a card beside my fighter";
  const struct {
    const char* button;
    const char* sent;
  } answers[] = {{"Wait", "endturn"}, {"Flee", "flee"}};
  for (const auto& a : answers) {
    press(a.button);
    EXPECT_EQ(sent(), std::vector<std::string>{command(a.sent)}) << a.button;
    // Sending must stamp the time, or the gate would not shut; the stamp is then cleared for the
    // next answer.
    EXPECT_NE(battle().command_sent_at, -100);
    battle().command_sent_at = -100;
    frame();
  }

  // Moved: Move is disabled with the note done; no items: Items disabled;
  // no skills: no Skills; no squares: no Move or Wait.
  std::string text = snapshot(true, std::string(party) + "," + foes);
  // Must be the very text that snapshot() put in, byte for byte. If it were not found, the replace
  // below would throw.
  const std::string plain_you = you(true);
  text.replace(text.find(plain_you), plain_you.size(), R"({"id":"me","my_turn":true,"move":3,"moved":true})");
  ASSERT_TRUE(test::offer(text, now));
  frame();
  frame();
  // The tests read bit 8 of the state as disabled.
  EXPECT_TRUE(h::access_named("Move").state & 8);
  EXPECT_EQ(h::access_named("Move").description, "done");
  EXPECT_TRUE(h::access_named("Items").state & 8);
  EXPECT_EQ(h::access_named("Items").description, "0");
  EXPECT_EQ(h::access_named("Skills").role, 0);
  press("Move");
  EXPECT_EQ(battle().menu_mode, 0) << "a disabled control refuses";
}

TEST_F(FightScreen, TargetListsBackAndEscape) {
  open_fight();
  press("Attack");
  EXPECT_EQ(battle().menu_mode, 1) << "three foes: a list";
  EXPECT_TRUE(window("Attack: choose a foe"));
  // The number in the id is the fighter's place in the whole list, not the row in this menu, so
  // wolf1 is 2 here as it is for its tag.
  EXPECT_EQ(h::access_with_id(ui_id_indexed("fight_aim", 2)).description, "30/30");
  EXPECT_EQ(h::access_with_id(ui_id_indexed("fight_aim", 4)).role, 0) << "the warden is out of reach";
  escape();
  EXPECT_EQ(battle().menu_mode, 0);

  press("Skills");
  EXPECT_TRUE(window("Skills"));
  EXPECT_TRUE(h::access_named("Frost Nova").state & 8);
  EXPECT_TRUE(heard("Not enough spirit."));
  press("Rally");
  EXPECT_EQ(sent(), std::vector<std::string>{command("skill Rally")}) << "a skill without a target goes at once";
  battle().command_sent_at = -100;
  frame();
  press("Skills");
  press("Firebolt");
  EXPECT_EQ(battle().menu_mode, 3);
  EXPECT_TRUE(window("Firebolt: choose a foe"));
  // The same fighter that Attack's list left out: a skill goes by the shot flag of its reach, a
  // plain attack by the hit flag.
  EXPECT_EQ(h::access_with_id(ui_id_indexed("fight_aim", 4)).name, "Grave Warden") << "within a shot";
  press("Back");
  EXPECT_EQ(battle().menu_mode, 2) << "back to the skills";
  press("Mend");
  EXPECT_TRUE(window("Mend: choose a friend"));
  press("Back");
  press("Back");
  EXPECT_EQ(battle().menu_mode, 0);

  press("Items");
  EXPECT_TRUE(window("Items (one takes your whole turn)"));
  EXPECT_EQ(h::access_named("Healing Draught").description, "x2");
  press("Healing Draught");
  EXPECT_TRUE(window("Healing Draught: choose a friend"));
  EXPECT_EQ(h::access_with_id(ui_id_indexed("fight_aim", 0)).name, "Yourself");
  EXPECT_EQ(h::access_with_id(ui_id_indexed("fight_aim", 2)).role, 0) << "only my side";
  press("Tobin");
  // A friend is served at once, while choosing a foe opens a preview first.
  EXPECT_EQ(sent(), std::vector<std::string>{command("use Healing Draught on p2")}) << "sent at once";
  EXPECT_EQ(battle().menu_mode, 0);
  battle().command_sent_at = -100;
  frame();
  press("Items");
  press("Healing Draught");
  press("Yourself");
  // Used on myself, the command carries no target at all.
  EXPECT_EQ(sent(), std::vector<std::string>{command("use Healing Draught")});

  // Nobody within reach says so.
  battle().command_sent_at = -100;
  // The flag is cleared by hand for everyone and the list opened directly, as no snapshot here
  // leaves all foes out of reach.
  for (FIGHTER& f : battle().fighters) f.reach_hit = false;
  battle().menu_mode = 1;
  frame();
  frame();
  EXPECT_TRUE(heard("Nobody is within reach. Move closer first."));
}

TEST_F(FightScreen, MovingAndTheObjectsStrikeMenu) {
  open_fight();
  press("Move");
  EXPECT_EQ(battle().menu_mode, 6);
  EXPECT_TRUE(window("Click a lit square to move (up to 3), or step one way"));
  // The lit squares, my own left out, by their spoken directions.
  EXPECT_EQ(h::access_named("1 east, 0 north").role, ROLE_BUTTON);
  // The square 40,-21 lies south of 40,-20, so y grows towards the north.
  EXPECT_EQ(h::access_named("0 east, 1 south").role, ROLE_BUTTON);
  EXPECT_EQ(h::access_named("0 east, 0 north").role, 0);
  press("1 east, 0 north");
  EXPECT_EQ(sent(), std::vector<std::string>{command("stride 1 0")});
  battle().command_sent_at = -100;
  frame();
  press("Move");
  press("North");
  EXPECT_EQ(sent(), std::vector<std::string>{command("north 1")});
  EXPECT_EQ(battle().menu_mode, 0);

  battle().command_sent_at = -100;
  // Stands in for choosing the brazier on the stage: the aimed object and mode 8 belong together
  // and are both set by hand.
  aim_at_object("o2");
  battle().menu_mode = 8;
  frame();
  frame();
  EXPECT_TRUE(window("Brazier 40%"));
  EXPECT_TRUE(heard("burns it"));
  EXPECT_EQ(menu_style(), 0) << "no stage: the docked panel";
  EXPECT_TRUE(h::access_named("Frost Nova").state & 8);
  // Mend is for an ally and is left out, whereas Frost Nova is aimed at foes and stays, though
  // disabled.
  EXPECT_EQ(h::access_named("Mend").role, 0) << "only skills aimed at foes";
  press("Strike it");
  EXPECT_EQ(sent(), std::vector<std::string>{command("attack o2")});
  // An object that is gone closes its menu.
  battle().command_sent_at = -100;
  // No object in the snapshot has this id, so the frame has to drop both the menu and the aim.
  aim_at_object("o9");
  battle().menu_mode = 8;
  frame();
  EXPECT_EQ(battle().menu_mode, 0);
  EXPECT_EQ(aimed_object_id(), "");
}

TEST_F(FightScreen, PreviewPanelAndItsGoButton) {
  // One foe: Attack goes straight to its preview.
  open_fight(snapshot(true, std::string(party) + R"(,{"id":"wolf1","name":"Grey Wolf","side":2,"alive":true,
      "at":[43,-18],"hp":30,"max_hp":50,"known":true})"));
  press("Attack");
  EXPECT_EQ(battle().menu_mode, 7);
  // Asking for the odds is a message of its own kind and not a command, so it does not shut the
  // gate: the panel stays open.
  EXPECT_EQ(sent(), std::vector<std::string>{R"({"t":"preview","act":"attack","target":"wolf1"})"});
  EXPECT_TRUE(window("Attack \xE2\x86\x92 Grey Wolf"));
  EXPECT_EQ(h::access_with_id(ui_id("fight_preview_go")).name, "Attack") << "before the odds";
  EXPECT_FALSE(heard("To hit"));

  // The act and target repeat those of the request, and the name given here replaces the plain
  // Attack in the title.
  ASSERT_TRUE(test::offer(R"({"t":"preview","act":"attack","target":"wolf1","name":"Lunge","target_name":"Grey Wolf",
      "hit":72,"least":8,"most":12,"crit":5,"hp":30,"max_hp":50,"left":[12,18],
      "reasons":[{"what":"from above","pct":15},{"what":"flanked","pct":-10}],"counter":{"least":4,"most":4,"hit":40}})",
                          now));
  frame();
  frame();
  EXPECT_TRUE(window("Lunge \xE2\x86\x92 Grey Wolf"));
  // Some literals are cut in two after an escape, since digits following \x93 or \x92 would be
  // read as part of the hex number.
  for (const char* text : {"To hit", "72%", "8\xE2\x80\x93" "12", "5%", "Elevation: higher ground", "+15%",
                           "Flanked", "\xE2\x88\x92" "10%", "Health 30 / 50 \xE2\x86\x92 12\xE2\x80\x93" "18",
                           "Counter: they strike back, 4\xE2\x80\x93" "4 (40% to hit)"})
    EXPECT_TRUE(heard(text)) << text;
  // The bar keeps 24% of its width green and shows 36% in red.
  float bar = 0, kept = 0, lost = 0;
  for (int i = 0; i < ui_element_count(); i++) {
    const ELEMENT* e = ui_element_at(i);
    // The parts of the bar have no ids and are known by colour; the height of 6 tells the green
    // and red pieces from other things in similar colours.
    if (h::same_colour(e->style.background, 0x08060E, 0.6f)) bar = e->w;
    if (h::same_colour(e->style.background, 0x4FD16A, 1) && e->h == 6) kept = e->w;
    if (e->style.background.r > 0.9f && e->style.background.g < 0.3f && e->h == 6) lost = e->w;
  }
  ASSERT_GT(bar, 0);
  // The bar is split by the worst outcome: 12 of 50 stay, 0.24, and the loss from 30 to 12 is 18
  // of 50, 0.36.
  EXPECT_NEAR(kept / bar, 0.24f, 0.02f);
  EXPECT_NEAR(lost / bar, 0.36f, 0.02f);

  // Go sends the command and closes the menu like every command...
  press("Attack");
  EXPECT_EQ(sent(), std::vector<std::string>{command("attack wolf1")});
  EXPECT_EQ(battle().menu_mode, 0);
  // ...so a snapshot within the same turn opens the main menu, not the armed
  // preview, and the same attack cannot leave twice.
  ASSERT_TRUE(test::offer(snapshot(true, std::string(party) + R"(,{"id":"wolf1","name":"Grey Wolf","side":2,
      "alive":true,"at":[43,-18],"hp":22,"max_hp":50})"),
                          now));
  frame();
  frame();
  EXPECT_TRUE(window("Your turn"));
  EXPECT_EQ(h::element(ui_id("fight_preview")), nullptr);
  press("Guard");
  EXPECT_EQ(sent(), std::vector<std::string>{command("guard")});
}

TEST_F(FightScreen, SkillPreviewCastAndBack) {
  open_fight();
  press("Skills");
  press("Firebolt");
  press(ui_id_indexed("fight_aim", 2));
  EXPECT_EQ(battle().menu_mode, 7);
  EXPECT_EQ(sent(), std::vector<std::string>{R"({"t":"preview","act":"firebolt","target":"wolf1"})"});
  // The reply leaves out both hit and counter. The first turns the button into Cast and drops the
  // To hit row, the second gives the words No counter.
  ASSERT_TRUE(test::offer(R"({"t":"preview","act":"firebolt","target":"wolf1","least":5,"most":5,"hp":30,
      "max_hp":30,"left":[25,25]})",
                          now));
  frame();
  frame();
  EXPECT_EQ(h::access_with_id(ui_id("fight_preview_go")).name, "Cast") << "no hit chance: a spell";
  EXPECT_FALSE(heard("To hit"));
  EXPECT_TRUE(heard("No counter"));
  escape();
  EXPECT_EQ(battle().menu_mode, 3) << "back to the skill's targets";
  EXPECT_TRUE(window("Firebolt: choose a foe"));
  // Choosing the foe again previews again; go sends the skill.
  press(ui_id_indexed("fight_aim", 2));
  // Drops the renewed request for the odds before the cast itself is checked.
  sent();
  press(ui_id("fight_preview_go"));
  EXPECT_EQ(sent(), std::vector<std::string>{command("skill Firebolt wolf1")});
  // A target that died while the panel was open sends the menu back.
  battle().command_sent_at = -100;
  battle().menu_mode = 7;
  // No fighter has this id, so the panel has nothing to show and falls back to the mode set on the
  // next line.
  battle().preview_target = "gone";
  set_preview_return_mode(1);
  frame();
  EXPECT_EQ(battle().menu_mode, 1);
}

TEST_F(FightScreen, Plates) {
  const std::string fighters = R"(
    {"id":"me","name":"Wren","side":1,"alive":true,"at":[40,-20],"hp":12500,"max_hp":20000,"mp":30,"max_mp":40,
     "sp":20,"max_sp":25},
    {"id":"p2","name":"Tobin","side":1,"alive":false,"at":[39,-19],"hp":0,"max_hp":70},
    {"id":"cat","name":"Cat","side":1,"alive":true,"pet":true,"hp":9999,"max_hp":10000,"mp":5,"max_mp":10,
     "sp":35,"max_sp":40},
    {"id":"a","name":"Shade","side":2,"alive":true,"hp":147,"max_hp":200,"tier":"raid"},
    {"id":"b","name":"Shade B","side":2,"alive":true,"hp":147,"max_hp":200,"known":true,"tier":"boss"},
    {"id":"c","name":"Dead Shade","side":2,"alive":false,"hp":0,"max_hp":200})";
  open_fight(snapshot(true, fighters));
  EXPECT_TRUE(heard("2 / 3")) << "party with one down";
  EXPECT_EQ(h::access_with_id(ui_id("fight_party")).name, "Party");
  // From 10000 on, values are shortened to thousands with one decimal. The cat's 9999/10.0k shows
  // both sides of that limit.
  EXPECT_EQ(h::access_named("Wren").description, "12.5k/20.0k");
  EXPECT_EQ(h::access_named("Tobin").description, "down");
  EXPECT_EQ(h::access_named("Cat").description, "9999/10.0k");
  // 147 of 200 is 73.5 percent, rounded up. Shade B has the same health, but it is known and so
  // shown in numbers.
  EXPECT_EQ(h::access_named("Shade").description, "74%") << "unknown health in percent";
  EXPECT_EQ(h::access_named("Shade B").description, "147/200");
  EXPECT_EQ(h::access_named("Dead Shade").role, 0) << "no plate for a dead foe";
  EXPECT_TRUE(heard("Spirit 30/40 \xC2\xB7 Stamina 20/25"));
  EXPECT_TRUE(heard("Stamina 35/40")) << "a pet shows no spirit";
  EXPECT_FALSE(heard("Spirit 5/10"));
  EXPECT_TRUE(ui.drew_colour(0xC0303A)) << "RAID";
  EXPECT_TRUE(ui.drew_colour(0xFFB020)) << "BOSS";
  EXPECT_EQ(h::access_named("Buffs and debuffs").role, 0) << "no effects, no strip";

  // Easing: health 1.0 to 0.5 shows about 0.89 after a 30 ms frame.
  BATTLE& b = battle();
  // Put back to full by hand so that one frame has a way to go. The bar covers 1 - exp(-8 dt) of
  // the gap: at 0.03 s about 0.213 of the 0.265 down to 0.735, leaving some 0.943.
  b.plate_memory["b"].shown_hp = 1.0f;
  frame(0.03);
  EXPECT_NEAR(b.plate_memory["b"].shown_hp, 1 + (0.735f - 1) * (1 - std::exp(-0.24f)), 2e-3f);
  EXPECT_NEAR(b.plate_memory["me"].shown_mp, 0.75f, 1e-5);
  // A lost spirit bar drops at once.
  b.fighters[0].max_mp = 0;
  frame();
  // The -1 stands for no bar, so the value must jump there and not ease down from 0.75.
  EXPECT_EQ(b.plate_memory["me"].shown_mp, -1);

  // Enemies all dead: the title with 0 and no plates; no enemies at all: no column.
  open_fight(snapshot(true, std::string(party) + R"(,{"id":"x","name":"X","side":2,"alive":false})"));
  EXPECT_EQ(h::access_with_id(ui_id("fight_foes")).name, "Enemies");
  std::vector<std::string> header;
  for (const ELEMENT* e : h::texts_below(ui_id("fight_foes"))) header.push_back(e->text);
  EXPECT_EQ(header, (std::vector<std::string>{"Enemies", "0"}));
  ASSERT_TRUE(test::offer(snapshot(true, party), now));
  frame();
  EXPECT_EQ(h::element(ui_id("fight_foes")), nullptr);
}

}  // namespace

namespace {

TEST_F(FightScreen, TheTurnAnsweredWithKeysAlone) {
  open_fight();
  auto keys = [&](std::initializer_list<int> list) {
    for (int k : list) {
      h::key(k);
      frame();
      frame();
    }
  };
  // The menu's first control has the focus, shown so that a reader hears
  // it, and the first key goes on from it.
  EXPECT_EQ(ui_focused_id(), ui_id("fight_attack"));
  keys({UI_KEY_DOWN});
  EXPECT_EQ(ui_focused_id(), ui_id("fight_skills"));
  keys({UI_KEY_DOWN, UI_KEY_DOWN, UI_KEY_DOWN});
  EXPECT_EQ(ui_focused_id(), ui_id("fight_guard"));
  keys({UI_KEY_ENTER});
  frame();
  EXPECT_EQ(sent(), std::vector<std::string>{command("guard")});
  // The next turn's menu takes the focus again, once.
  ASSERT_TRUE(test::offer(snapshot(true), now));
  frame();
  frame();
  keys({UI_KEY_ENTER});
  EXPECT_EQ(battle().menu_mode, 1) << "Enter on the focused Attack";
}

}  // namespace

// Stands outside the unnamed namespace, yet may use its names, as both are in the same translation
// unit.
TEST_F(FightScreen, AScreenReaderHearsEachOfMyTurnsBeginOnceAndNoCountdown) {
  auto turns_told = [] {
    std::vector<std::string> told;
    // Takes everything waiting to be announced but keeps only the turn lines, so banners and other
    // news do not disturb the comparison.
    for (std::string text; ui_take_announcement(&text);)
      if (text.find("Round") == 0) told.push_back(text);
    return told;
  };
  using TOLD = std::vector<std::string>;
  // Discards what earlier tests left to be announced.
  turns_told();
  // The screen tells a turn once per fight, round and fighter; the other
  // tests' fights all begin at the fixture's hour.
  now = 5000;
  open_fight();
  EXPECT_EQ(turns_told(), TOLD({"Round 2  \xC2\xB7  Your turn"}));
  // Three seconds change the countdown on the round line three times, and none of that may be
  // announced.
  for (int second = 0; second < 3; second++) frame(1.0);
  EXPECT_EQ(turns_told(), TOLD()) << "the countdown is not told";
  ASSERT_TRUE(test::offer(snapshot(false), now));
  frame();
  EXPECT_EQ(turns_told(), TOLD()) << "a foe's turn is not";
  std::string next = snapshot(true);
  // Old and new text are both 9 characters long; only the round's digit changes, so the fighter
  // stays the same and the round alone makes the turn new.
  next.replace(next.find("\"round\":2"), 9, "\"round\":3");
  ASSERT_TRUE(test::offer(next, now));
  frame();
  EXPECT_EQ(turns_told(), TOLD({"Round 3  \xC2\xB7  Your turn"}));
  // A new fight's first turn is told though its round and fighter match.
  ASSERT_TRUE(test::offer(R"({"t":"battle_end","winner":1})", now));
  // Longer than the 7 s the end banner stands, so the next fight opens on a clear screen.
  frame(8);
  open_fight();
  EXPECT_EQ(turns_told(), TOLD({"Round 2  \xC2\xB7  Your turn"}));
}
