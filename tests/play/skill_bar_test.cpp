// The ten slots: the setting, the commands, the skill bar's keys and
// gestures, the chooser, the text view's ability bar and the icons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "play/bars.h"
#include "play/hud_model.h"
#include "play/skill_bar.h"
#include "play/target_panel.h"
#include "session/sheet.h"
#include "ui/widgets.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// Feeds one parsed message first to the sheet and then to the HUD model, so player name and
// ability list come from the same text. A failed ASSERT in here leaves only this helper; the
// calling test runs on.
void hear(const std::string& text) {
  json::VALUE v;
  ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  on_sheet_message(v);
  hud_read_message(v);
}

// Drains the queue, so each call returns just what was sent since the last one. A bare call with
// its result dropped empties the queue for the next check.
std::vector<std::string> outbox() {
  std::vector<std::string> out;
  for (std::string text; pop_outbox(text);) out.push_back(text);
  return out;
}
// The text goes in unescaped: a quote or a backslash in it would break the expected JSON.
std::string cmd(const char* text) { return std::string(R"({"t":"cmd","text":")") + text + "\"}"; }

// Puts a comma after every slot, the last included, so an empty bar reads as ten commas and a
// name's place shows which slot holds it.
std::string joined(const SKILL_BAR& slots) {
  std::string out;
  for (const std::string& s : slots) out += s + ",";
  return out;
}

// Mend comes first here although the chooser lists Attack before Healing, and Hum has neither a
// type nor a rank, which puts it under OTHER and leaves its icon without a numeral.
const char* abilities = R"({"t":"abilities","list":[
    {"name":"Mend","type":"Healing","dtype":"holy","rank":9},
    {"name":"Fire Bolt","type":"Attack","dtype":"fire","rank":23},
    {"name":"Hum","type":"","rank":0},
    {"name":"Slash","type":"Attack","dtype":"odd","rank":14}]})";

// Gives each test the player Anna with four abilities and an empty outbox. The bar, the setting
// and the chooser live outside the fixture, so SetUp and TearDown have to put them back between
// tests.
class SkillBar : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  bool in_fight = false;
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    // The bar stands on the view's foot, as over a picture without the text
    // pane: a play screen run before may have left the pane's height.
    set_hud_bottom_inset(0);
    // The name has to be heard before a test fills the bar, since without a player name
    // set_skill_bar_slots stores nothing and returns false.
    reset_sheet();
    hear(R"({"t":"stats","name":"Anna"})");
    hear(abilities);
    outbox();
    // Close a chooser an earlier test left open.
    frames(1);
    // The open slot is -1 when the chooser is closed. Escape takes effect in the frames drawn
    // after the key, not at the key itself.
    if (skill_chooser_slot() >= 0) {
      h::key(5);  // Escape
      frames(2);
    }
  }
  // An abilities message without a list empties the abilities, and the settings are reset so that
  // no stored bar reaches the next test.
  void TearDown() override {
    reset_sheet();
    hear(R"({"t":"abilities"})");
    reset_settings();
    outbox();
  }
  // Moves the fake clock on by 16 ms before each frame, so frame counts stand for time: 40 frames
  // are 0.64 s. The flag in_fight is read at each draw, so a test may change it between calls.
  void frames(int n = 2) {
    for (int i = 0; i < n; i++) {
      h::fake_time() += 0.016;
      ui.frame([&] { draw_skill_bar(in_fight); });
    }
  }
  // Draws the text view's ability bar with the same clock step as frames(). in_fight plays no part
  // here, as draw_ability_bar takes no such argument.
  void text_frames(int n = 2) {
    for (int i = 0; i < n; i++) {
      h::fake_time() += 0.016;
      // The bar at the foot of a text pane, as the condition column has it.
      ui.frame([&] {
        STYLE pane = h::box(size_fixed(700), size_fixed(600));
        ui_open(0, &pane);
        STYLE story = h::box(size_grow(), size_grow());
        ui_open(0, &story);
        ui_close();
        draw_ability_bar();
        ui_close();
      });
    }
  }
  // Slots count from 0 while their keys start at 1: slot 0 answers to key 1, and slot 9 to key 0.
  static UI_ID slot(int i) { return ui_id_indexed("hud_slot", (uint32_t)i); }
};

TEST_F(SkillBar, SettingReadAndWritten) {
  // The owner must match exactly, so "Anna" stored is not "anna" asked for. Names past the tenth
  // are dropped, missing ones read as empty, and an empty field keeps its place: "anna||Heal" puts
  // Heal in slot 1. An empty owner matches only an empty owner field.
  const struct {
    const char* stored;
    const char* owner;
    const char* slots;
  } reads[] = {
      {"anna|Fire Bolt|Heal", "anna", "Fire Bolt,Heal,,,,,,,,,"},
      {"anna|Fire Bolt|Heal", "bert", ",,,,,,,,,,"},
      {"anna|1|2|3|4|5|6|7|8|9|10|11|12", "anna", "1,2,3,4,5,6,7,8,9,10,"},
      {"anna", "anna", ",,,,,,,,,,"},
      {"", "", ",,,,,,,,,,"},
      {"|x", "", "x,,,,,,,,,,"},
      {"Anna|x", "anna", ",,,,,,,,,,"},
      {"anna||Heal", "anna", ",Heal,,,,,,,,,"},
  };
  for (const auto& r : reads) {
    ASSERT_TRUE(set_setting_text("skill_bar", r.stored));
    EXPECT_EQ(joined(load_skill_bar(r.owner)), r.slots) << r.stored << " for " << r.owner;
  }

  SKILL_BAR slots;
  EXPECT_TRUE(save_skill_bar("anna", slots));
  EXPECT_EQ(setting_text("skill_bar"), "anna||||||||||") << "the owner and ten bars";
  slots[0] = "Fire Bolt";
  slots[3] = "Heal";
  EXPECT_TRUE(save_skill_bar("anna", slots));
  // One bar precedes each slot: Fire Bolt is slot 0, slots 1 and 2 are empty, Heal is slot 3, and
  // the last six bars stand for slots 4 to 9.
  EXPECT_EQ(setting_text("skill_bar"), "anna|Fire Bolt|||Heal||||||");

  // The current player: "Anna" owns the bar as "anna"; Bert's first change
  // replaces it.
  EXPECT_EQ(skill_bar_slots()[3], "Heal");
  hear(R"({"t":"stats","name":"Bert"})");
  EXPECT_EQ(joined(skill_bar_slots()), ",,,,,,,,,,");
  // A list shorter than ten is filled up with empty slots, hence the nine bars after Guard.
  EXPECT_TRUE(set_skill_bar_slots({"Guard"}));
  EXPECT_EQ(setting_text("skill_bar"), "bert|Guard|||||||||");
  // The eleventh name is cut off and the call still succeeds; a surplus is not a reason to refuse.
  EXPECT_TRUE(set_skill_bar_slots({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
  EXPECT_EQ(setting_text("skill_bar"), "bert|1|2|3|4|5|6|7|8|9|10");
  hear(R"({"t":"stats","name":""})");
  EXPECT_FALSE(set_skill_bar_slots({"x"})) << "no player name: nothing stored";
  EXPECT_EQ(setting_text("skill_bar"), "bert|1|2|3|4|5|6|7|8|9|10");
}

TEST_F(SkillBar, RefusedBarsChangeNothing) {
  ASSERT_TRUE(set_skill_bar_slots({"Heal"}));
  const std::string before = setting_text("skill_bar");
  // "Fire|Bolt" would read back as two slots and push Heal from slot 1 to slot 2. In the length
  // case the two names alone are exactly 400 bytes; the owner "anna" and ten bars add 14, and 414
  // is too long.
  const struct {
    const char* what;
    std::vector<std::string> slots;
  } cases[] = {
      {"a bar in a slot would shift the later slots", {"Fire|Bolt", "Heal"}},
      {"over 400 bytes", {std::string(200, 'a'), std::string(200, 'b')}},
      {"an equals sign", {"a=b"}},
      {"a control byte", {"a\tb"}},
  };
  for (const auto& c : cases) {
    // A refusal must leave the stored text as it was, not cut short or half written, so both the
    // result and the setting are checked.
    EXPECT_FALSE(set_skill_bar_slots(c.slots)) << c.what;
    EXPECT_EQ(setting_text("skill_bar"), before) << c.what;
  }
  EXPECT_TRUE(set_skill_bar_slots({std::string(190, 'a'), std::string(190, 'b')})) << "395 bytes fit";
}

TEST_F(SkillBar, SlotCommands) {
  // The built-in names have commands of their own in a fight and, as Wait and Attack show, send
  // nothing outside one. Other names go out as "skill" in a fight and "cast" outside. Case
  // matters: "wait" is not Wait, so it is sent as a skill.
  const struct {
    const char* slot;
    bool in_fight;
    const char* sent;  // null: nothing
  } cases[] = {
      {"Attack", true, "attack"},   {"Guard", true, "guard"},       {"Wait", true, "endturn"},
      {"Flee", true, "flee"},       {"Wait", false, nullptr},       {"Attack", false, nullptr},
      {"Fire Bolt", true, "skill Fire Bolt"}, {"Fire Bolt", false, "cast Fire Bolt"},
      {"", true, nullptr},          {"wait", true, "skill wait"},
  };
  for (const auto& c : cases) {
    use_skill_slot(c.slot, c.in_fight);
    std::vector<std::string> want;
    // With a null command the expected list stays empty, so the comparison also proves that
    // nothing was sent.
    if (c.sent) want.push_back(cmd(c.sent));
    EXPECT_EQ(outbox(), want) << c.slot << (c.in_fight ? " in a fight" : "");
  }
}

TEST_F(SkillBar, Initials) {
  // Takes the first character of each word, up to three, and skips leading spaces. Plain letters
  // are raised to capitals; a multi-byte UTF-8 character is kept whole and unchanged, as cutting
  // it would leave invalid text.
  const struct {
    const char* text;
    const char* initials;
  } cases[] = {
      {"fire bolt", "FB"},
      {"  ice", "I"},
      {"", ""},
      {"a b c d", "ABC"},
      {"\xC3\xA9lan vital", "\xC3\xA9V"},
      {"\xE2\x9C\xA8 star", "\xE2\x9C\xA8S"},
      {"\xC3", "\xC3"},  // a broken sequence stays one byte
      {"x \xF0\x9F\x94\xA5", "X\xF0\x9F\x94\xA5"},
  };
  for (const auto& c : cases) EXPECT_EQ(ability_initials(c.text), c.initials) << c.text;
}

TEST_F(SkillBar, DigitKeysInAndOutOfAFight) {
  ASSERT_TRUE(set_skill_bar_slots({"Fire Bolt", "", "", "", "Wait", "", "", "", "", "Mend"}));
  frames();
  // Key 5 reaches Wait, which sends nothing outside a fight and "endturn" inside one. Key 2 finds
  // an empty slot, and a letter is no slot key.
  const struct {
    const char* typed;
    bool in_fight;
    std::vector<std::string> sent;
  } cases[] = {
      {"1", false, {cmd("cast Fire Bolt")}},
      {"0", false, {cmd("cast Mend")}},
      {"5", false, {}},
      {"5", true, {cmd("endturn")}},
      {"1", true, {cmd("skill Fire Bolt")}},
      {"2", true, {}},
      {"a", false, {}},
  };
  for (const auto& c : cases) {
    in_fight = c.in_fight;
    h::type(c.typed);
    frames(2);
    EXPECT_EQ(outbox(), c.sent) << c.typed;
  }
  // A digit typed into a text field uses no slot.
  std::string line;
  auto with_field = [&] {
    text_field(ui_id("field"), line, "", 40);
    draw_skill_bar(false);
  };
  ui.frames(2, with_field);
  // The click gives the field the keyboard. Slot 0 still holds Fire Bolt, so a 1 that reached the
  // bar would queue a cast and fail the empty outbox check.
  h::click(ui_id("field"));
  ui.frames(2, with_field);
  h::type("1");
  ui.frames(2, with_field);
  EXPECT_EQ(line, "1");
  EXPECT_TRUE(outbox().empty());
}

TEST_F(SkillBar, BarPlaceIconsAndNames) {
  ASSERT_TRUE(set_skill_bar_slots({"Fire Bolt", "Unknown Art", "", "", "", "", "", "", "", "Hum"}));
  frames();
  const ELEMENT* bar = h::element(ui_id("hud_skill_bar"));
  ASSERT_NE(bar, nullptr);
  // The bar's middle is at 475, which is 165 left of the view's middle at 640. Once side_shown is
  // 0, the end of this test finds it back at 640.
  EXPECT_NEAR(bar->x + bar->w / 2, 640 - 165, 0.6f) << "beside the side column";
  EXPECT_NEAR(bar->y + bar->h, 720 - 8, 0.6f);
  EXPECT_EQ(h::access_with_id(ui_id("hud_skill_bar")).name, "Skill bar");
  EXPECT_EQ(h::element(slot(0))->name, "Fire Bolt");
  EXPECT_EQ(h::element(slot(2))->name, "Empty: press to choose a skill");
  // A known ability shows its icon with the rank; an unknown one its initials.
  std::vector<std::string> texts;
  // The icon's text comes before the key label: Fire Bolt has rank 23 and key 1. Slot 9 has a
  // known ability of rank 0, so only its key is left.
  for (const ELEMENT* t : h::texts_below(slot(0))) texts.push_back(t->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"XXIII", "1"}));
  texts.clear();
  for (const ELEMENT* t : h::texts_below(slot(1))) texts.push_back(t->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"UA", "2"}));
  texts.clear();
  for (const ELEMENT* t : h::texts_below(slot(9))) texts.push_back(t->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"0"})) << "rank 0: no numeral";
  bool fire = false;
  for (const ELEMENT* e : h::below(h::element(slot(0))))
    fire |= h::same_colour(e->style.background, 0xE0603A, 1);
  EXPECT_TRUE(fire) << "the damage type's colour";

  set_setting_number("side_shown", 0);
  frames();
  // The middle is worked out from the left edge and a width of 347, so this also fails if a
  // centred bar grows or shrinks by more than about 1.2 units.
  EXPECT_NEAR(h::element(ui_id("hud_skill_bar"))->x + 347 / 2.0f, 640, 0.6f);
}

TEST_F(SkillBar, RomanRanks) {
  // Only I, V and X are used. Tens are repeated X's, so 40 is XXXX and 58 is five X's and VIII;
  // the units follow the usual IV and IX.
  const struct {
    int rank;
    const char* numeral;
  } cases[] = {{1, "I"}, {4, "IV"}, {9, "IX"}, {14, "XIV"}, {23, "XXIII"}, {40, "XXXX"}, {58, "XXXXXVIII"}};
  for (const auto& c : cases) {
    hear(std::string(R"({"t":"abilities","list":[{"name":"A","rank":)") + std::to_string(c.rank) + "}]}");
    ui.frames(1, [] { draw_ability_icon(hud_model().abilities[0]); });
    std::vector<std::string> texts;
    for (const ELEMENT* t : ui.texts()) texts.push_back(t->text);
    EXPECT_EQ(texts, std::vector<std::string>{c.numeral}) << c.rank;
  }
  // One X for every ten would make 200 million letters here; the numeral stops at ten.
  hear(R"({"t":"abilities","list":[{"name":"A","rank":2000000000}]})");
  ui.frames(1, [] { draw_ability_icon(hud_model().abilities[0]); });
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0]->text, std::string(10, 'X')) << "a huge rank stays a short numeral";
}

TEST_F(SkillBar, HoldEmptiesOnce) {
  ASSERT_TRUE(set_skill_bar_slots({"Fire Bolt", "Mend"}));
  frames();
  const h::RECT r = h::rect(slot(0));
  h::move(r.cx(), r.cy());
  h::press(r.cx(), r.cy());
  // The slot is emptied while the button is still down, so the check comes before the release.
  frames(40);  // 0.64 s held still
  EXPECT_EQ(skill_bar_slots()[0], "") << "emptied by the hold";
  h::release(r.cx(), r.cy());
  frames();
  EXPECT_TRUE(outbox().empty()) << "the release is no click";
  EXPECT_EQ(skill_chooser_slot(), -1) << "nor does it open the chooser";

  // Refilled, a short press uses it.
  ASSERT_TRUE(set_skill_bar_slots({"Fire Bolt", "Mend"}));
  frames();
  h::press(r.cx(), r.cy());
  // Three frames are 0.048 s, well short of the hold, so the release counts as a click.
  frames(3);
  h::release(r.cx(), r.cy());
  frames();
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("cast Fire Bolt")});
  EXPECT_EQ(skill_bar_slots()[0], "Fire Bolt");

  // Moving more than 10 units cancels the emptying; the release uses it.
  const h::RECT m = h::rect(slot(1));
  h::move(m.cx(), m.cy());
  h::press(m.cx(), m.cy());
  frames(3);
  // A drift of 11 units is just over the limit. The 40 frames after it would otherwise be long
  // enough to empty the slot.
  h::move(m.cx() + 11, m.cy());
  frames(40);
  EXPECT_EQ(skill_bar_slots()[1], "Mend");
  h::release(m.cx(), m.cy());
  frames();
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("cast Mend")});
}

TEST_F(SkillBar, LongPressEmptiesAFilledSlot) {
  ASSERT_TRUE(set_skill_bar_slots({"Fire Bolt", "Mend"}));
  frames();
  const h::RECT r = h::rect(slot(1));
  // Posts a long press at a point, which the bar picks up when next drawn. Taking a press uses it
  // up, so take_long_press_in afterwards tells whether the bar took it: false for the filled slot,
  // true for the empty one.
  note_long_press(r.cx(), r.cy());
  frames();
  EXPECT_EQ(joined(skill_bar_slots()), "Fire Bolt,,,,,,,,,,");
  EXPECT_FALSE(take_long_press_in(slot(1))) << "taken";
  const h::RECT empty = h::rect(slot(4));
  note_long_press(empty.cx(), empty.cy());
  frames();
  EXPECT_TRUE(take_long_press_in(slot(4))) << "an empty slot leaves the press to others";
}

TEST_F(SkillBar, ChooserGroupsAndChoice) {
  ASSERT_TRUE(set_skill_bar_slots({"Fire Bolt"}));
  frames();
  h::click(slot(3));
  frames();
  ASSERT_EQ(skill_chooser_slot(), 3);
  std::vector<std::string> texts;
  for (const ELEMENT* t : h::texts_below(ui_id("hud_chooser"))) texts.push_back(t->text);
  // Group headings are in capitals, with untyped abilities last under OTHER, and each group keeps
  // the order of the message. The title names the slot by its key, so index 3 is "slot 4" and
  // index 9 is "slot 0".
  EXPECT_EQ(texts, (std::vector<std::string>{"Put in slot 4", "ATTACK", "Fire Bolt", "Slash", "HEALING", "Mend", "OTHER",
                                             "Hum"}));
  h::click(slot(3));
  frames();
  EXPECT_EQ(skill_chooser_slot(), -1) << "the same slot again closes it";
  h::click(slot(9));
  frames();
  h::click(slot(2));
  frames();
  EXPECT_EQ(skill_chooser_slot(), 2) << "another empty slot moves it";
  EXPECT_EQ(h::texts_below(ui_id("hud_chooser"))[0]->text, "Put in slot 3");

  // Lines are numbered through all groups without counting the headings: Fire Bolt 0, Slash 1,
  // Mend 2, Hum 3.
  h::click(ui_id_indexed("hud_chooser_line", 2));  // Attack: 0 and 1, then Mend
  frames();
  EXPECT_EQ(joined(skill_bar_slots()), "Fire Bolt,,Mend,,,,,,,,");
  EXPECT_EQ(skill_chooser_slot(), -1);

  // A choice the store refuses leaves the bar and keeps the chooser open.
  hear(R"({"t":"abilities","list":[{"name":"Sly|Cut","type":"Attack"},{"name":"Long","type":"Attack"}]})");
  h::click(slot(9));
  frames();
  ASSERT_EQ(skill_chooser_slot(), 9);
  EXPECT_EQ(h::texts_below(ui_id("hud_chooser"))[0]->text, "Put in slot 0");
  // "Sly|Cut" holds the setting's own separator, so the save is refused.
  h::click(ui_id_indexed("hud_chooser_line", 0));
  frames();
  EXPECT_EQ(joined(skill_bar_slots()), "Fire Bolt,,Mend,,,,,,,,");
  EXPECT_EQ(skill_chooser_slot(), 9);
  h::key(5);  // Escape
  frames();
  EXPECT_EQ(skill_chooser_slot(), -1);

  hear(R"({"t":"abilities"})");
  h::click(slot(9));
  frames();
  texts.clear();
  for (const ELEMENT* t : h::texts_below(ui_id("hud_chooser"))) texts.push_back(t->text);
  EXPECT_EQ(texts, std::vector<std::string>{"No skills yet: join a guild to learn some."});
  EXPECT_TRUE(h::shown(slot(0))) << "the skill bar keeps its ten slots";
}

TEST_F(SkillBar, AbilityBarOfTheTextView) {
  ASSERT_TRUE(set_skill_bar_slots({"Fire Bolt", "Wait", "Mend", "Hum"}));
  text_frames();
  const UI_ID other = ui_id("text_slot_other");
  ASSERT_TRUE(h::shown(other));
  EXPECT_EQ(h::element(ui_id_indexed("text_slot", 4))->name, "Empty slot 5");
  h::click(ui_id_indexed("text_slot", 0));
  text_frames();
  h::click(ui_id_indexed("text_slot", 1));
  text_frames();
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("cast Fire Bolt")}) << "Wait does nothing outside the fight bar";

  h::click(other);
  text_frames();
  // Slots 0 to 3 are filled, so the first free one is 4.
  ASSERT_EQ(skill_chooser_slot(), 4) << "the first empty slot";
  // The chooser stands 8 units above the bar's top.
  const ELEMENT* chooser = h::element(ui_id("hud_chooser"));
  ASSERT_NE(chooser, nullptr);
  EXPECT_NEAR(chooser->y + chooser->h, h::rect(ui_id("text_skill_bar")).y - 8, 0.6f);
  h::click(other);
  text_frames();
  EXPECT_EQ(skill_chooser_slot(), -1);

  ASSERT_TRUE(set_skill_bar_slots({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
  text_frames();
  h::click(other);
  text_frames();
  EXPECT_EQ(skill_chooser_slot(), 0) << "all filled: slot 0";
  // Closes the chooser again before the long press below.
  h::click(other);
  text_frames();

  const h::RECT r = h::rect(ui_id_indexed("text_slot", 2));
  note_long_press(r.cx(), r.cy());
  text_frames();
  EXPECT_EQ(skill_bar_slots()[2], "");

  hear(R"({"t":"abilities"})");
  text_frames();
  // Unlike the skill bar, which keeps its ten slots without any abilities, this bar goes away
  // altogether.
  EXPECT_FALSE(h::shown(ui_id("text_skill_bar"))) << "no abilities: no ability bar";
}

// A hovered slot offers its hint once the pointer has rested on it: a
// filled slot names what is in it and how to empty it.
TEST_F(SkillBar, HoveredSlotsOfferTheirHints) {
  ASSERT_TRUE(set_skill_bar_slots({"Fire Bolt"}));
  // A hint is found among the declared elements by its role, 12, and its text is read from the
  // element's name.
  auto tips = [] {
    std::vector<std::string> out;
    for (int i = 0; i < ui_element_count(); i++)
      if (ui_element_at(i)->style.role == 12) out.push_back(ui_element_at(i)->name);
    return out;
  };
  const struct {
    bool text_view;
    int slot;
    const char* hint;
  } cases[] = {
      {false, 0, "Fire Bolt (right-click to empty)"},
      {false, 1, "Empty: click to choose a skill"},
      {true, 0, "Fire Bolt\n\nRight-click (or hold) to empty this slot."},
      {true, 1, "Empty: click to choose what goes here"},
  };
  for (const auto& c : cases) {
    auto some = [&](int n) { c.text_view ? text_frames(n) : frames(n); };
    some(2);
    const h::RECT r = h::rect(ui_id_indexed(c.text_view ? "text_slot" : "hud_slot", (uint32_t)c.slot));
    h::move(r.cx(), r.cy());
    some(2);
    EXPECT_TRUE(tips().empty()) << c.hint << ": not at once";
    // Two frames are only 0.032 s of rest, too short for a hint. The clock is pushed on directly
    // instead of drawing some 44 more frames.
    h::fake_time() += 0.7;
    some(2);
    EXPECT_EQ(tips(), std::vector<std::string>{c.hint});
    // Takes the pointer off the slot, so the next case starts without a hint showing.
    h::move(2, 2);
    some(2);
  }
}

}  // namespace
