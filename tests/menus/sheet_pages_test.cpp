// The game menu's sheet pages with the real session records and the real
// outbox: the exact command each page's buttons send, the bag's categories
// and icons, the bag count, the notes before and after the first sheet,
// the doll's slot card, the attribute rows and the hired help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/json.h"
#include "base/outbox.h"
#include "menus/bag_blocks.h"
#include "menus/menu_pages.h"
#include "menus/menu_windows.h"
#include "menus/sound_settings.h"
#include "session/sheet.h"
#include "ui/font_pack.h"
#include "ui/lists.h"
#include "ui/chrome.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// The ASSERT inside a helper leaves only the helper. A text that does not parse marks the test as
// failed and never reaches the session records, but the calling test runs on with whatever sheet
// it had.
void tell(const std::string& text) {
  json::VALUE v;
  ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  on_sheet_message(v);
}

// Reading empties the queue, so each call returns, in order, only what was sent since the one
// before. Comparing the whole vector therefore also catches a command too many, and a second call
// right after the first finds nothing.
std::vector<std::string> outbox() {
  std::vector<std::string> out;
  for (std::string text; pop_outbox(text);) out.push_back(text);
  return out;
}

// The text goes between the quotes as it is, with no escaping, so it suits names without quotes or
// backslashes.
std::string cmd(const std::string& text) { return "{\"t\":\"cmd\",\"text\":\"" + text + "\"}"; }

// The whole text has to match, capitals included: "Empty" is not found in "Rusty dagger (empty
// slot)", and a title drawn in capitals must be asked for in capitals.
bool has_text(const std::string& text) {
  for (const ELEMENT* e : h::UI_HARNESS::texts())
    if (e->text == text) return true;
  return false;
}

// A bag of every kind the pages treat apart.
const char* const SHEET_TEXT =
    "{\"t\":\"sheet\",\"points\":1,"
    "\"inventory\":["
    "{\"name\":\"Rusty dagger\",\"slot\":\"weapon\",\"cat\":\"gear\",\"gain\":2,\"kept\":true,\"info\":\"A dull blade.\"},"
    "{\"name\":\"Trout\",\"cat\":\"food\",\"count\":4,\"food\":true,\"use\":true},"
    "{\"name\":\"Healing draught\",\"cat\":\"potions\",\"use\":true},"
    "{\"name\":\"Pebble\",\"cat\":\"junk\",\"junk\":true,\"count\":3},"
    "{\"name\":\"Leather cap\",\"slot\":\"head\",\"cat\":\"gear\",\"worn\":true,\"count\":9},"
    "{\"name\":\"Copper ring\",\"slot\":\"ring\",\"cat\":\"gear\",\"gain\":-2},"
    "{\"name\":\"Silver ring\",\"slot\":\"ring\",\"cat\":\"gear\"},"
    "{\"name\":\"Longbow\",\"cat\":\"weapons\"}],"
    "\"equipment\":[{\"slot\":\"head\",\"label\":\"Head\",\"item\":{\"name\":\"Leather cap\",\"slot\":\"head\",\"worn\":true}},"
    "{\"slot\":\"weapon\",\"label\":\"Main hand\"},{\"slot\":\"ring7\",\"label\":\"Seventh ring\"},"
    "{\"slot\":\"chest\",\"label\":\"Body\"}],"
    "\"recommend\":[{\"slot_name\":\"Main hand\",\"item\":\"Rusty dagger\",\"current\":\"\",\"gain\":2},"
    "{\"slot_name\":\"Head\",\"item\":\"Iron helm\",\"current\":\"Leather cap\",\"gain\":1.5}],"
    "\"attrs\":[{\"key\":\"str\",\"name\":\"Strength\",\"base\":10,\"total\":12},"
    "{\"key\":\"dex\",\"name\":\"Dexterity\",\"base\":10.5,\"total\":10.5}],"
    "\"vitals\":[[\"Health\",\"61/84\"]],\"derived\":[[\"Attack\",\"31\",\"+4\"]],"
    "\"known\":[{\"guild\":\"Rangers\",\"name\":\"Aimed shot\",\"kind\":\"skill\",\"text\":\"A careful shot.\",\"level\":3,\"have\":true},"
    "{\"guild\":\"Rangers\",\"name\":\"Volley\",\"kind\":\"skill\",\"text\":\"Many arrows.\",\"level\":9},"
    "{\"guild\":\"Mages\",\"name\":\"Spark\",\"kind\":\"spell\",\"level\":2}]}";

// The three companions differ so that each rule shows on one of them. Brann is with you, and his
// health of 89.5 needs rounding. Sela waits elsewhere, has no job, and has a stance that matches
// no button. Ode costs 61 an hour, one more than the 60 gold carried.
const char* const HIRES_TEXT =
    "{\"t\":\"page\",\"name\":\"hires\",\"gold\":60,\"most\":3,\"list\":["
    "{\"name\":\"Brann\",\"kind\":\"dwarf\",\"job\":\"guard\",\"stance\":\"defensive\",\"left\":\"2 hours\",\"level\":5,"
    "\"health\":89.5,\"per_hour\":60,\"with_you\":true,\"too_high\":true},"
    "{\"name\":\"Sela\",\"kind\":\"human\",\"stance\":\"guard\",\"level\":11,\"health\":100,\"per_hour\":30,"
    "\"waiting\":true,\"too_high\":true},"
    "{\"name\":\"Ode\",\"kind\":\"elf\",\"stance\":\"protect\",\"level\":2,\"health\":40,\"per_hour\":61}]}";

// The sheet, the menu state and the outbox are global and outlive a test, so they are cleared on
// both sides of every test here. The tests of this file that use plain TEST get none of this and
// must prepare for themselves.
class SheetPages : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1600, 1000};
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    reset_sheet();
    set_menu_open(0);
    menu_state() = MENU_STATE();
    set_audio_ready(false);
    // Emptied last, so that anything an earlier test or the resets above left in the queue is not
    // taken for a command of this test.
    outbox();
  }
  void TearDown() override {
    set_menu_open(0);
    menu_state() = MENU_STATE();
    reset_sheet();
    outbox();
    // The loop has no body because popping is the whole purpose: actions still queued would
    // otherwise be there for the next test.
    for (std::string a; pop_ui_action(a);) {
    }
  }
  // A told sheet or a click is judged by what the menu draws, so draw before looking at elements,
  // texts or the access list.
  void frames(int n = 1) { ui.frames(n, [] { draw_game_menu(); }); }
  // Opens the menu on a page the way a player does, and forgets what that sent.
  void open_page(const char* line) {
    set_menu_open(1);
    // The menu has to be drawn before its line can be found by name and clicked.
    frames(2);
    h::click_named(line);
    frames(3);
    // Opening a page sends requests of its own, such as the one for the sheet. Without this, the
    // first check of the outbox would find them before the button's command. It also drops
    // anything the test queued earlier, while a sheet told beforehand stays.
    outbox();
  }
  // A click, the frame that reads it, and the frame that shows what followed.
  void press(UI_ID id) {
    h::click(id);
    frames(3);
  }
  // The page's body scrolled by units from its top.
  void scroll_page(const char* page, float units) {
    ui_set_scroll(ui_id_part(ui_id(page)), units);
    frames(2);
  }
  // The index is the thing's place in the sheet's inventory list, not its place on the page.
  // Grouping and the missing tile of a worn thing do not shift it: the cap keeps 4 and the longbow
  // 7, whichever tiles are drawn.
  UI_ID thing(uint32_t index) { return ui_id_indexed("bag_thing", index); }
};

TEST(SheetHelpers, CategoriesIconsAndSignedTexts) {
  h::UI_HARNESS ui;
  ASSERT_TRUE(ui.use_built_fonts());
  // category word, index
  const std::vector<std::pair<std::string, int>> categories = {
      {"gear", 0},  {"tools", 1},  {"food", 2},  {"potions", 3}, {"materials", 4}, {"quest", 5},
      {"books", 6}, {"other", 7},  {"junk", 8},  {"weapons", 7}, {"Gear", 7},      {"", 7}};
  // The words are matched exactly, case included. A word outside the table, such as "weapons",
  // "Gear" or the empty one, lands on 7, the same group as "other", so nothing in the bag goes
  // without a group.
  for (const auto& c : categories) EXPECT_EQ(bag_category(c.first), c.second) << c.first;
  // name, category, slot, the icon it takes
  const struct {
    // For things whose slot does not decide, words within the name come first, in any case:
    // "BLUEBERRY JAM" takes the berry. A name that tells nothing, like "Strange thing", falls back
    // on the category: a bone for junk, a pick for tools, a pouch for an unknown word.
    const char* name;
    const char* cat;
    const char* slot;
    const char* icon;
  } icons[] = {
      {"Carp fillet", "food", "", "it_fish"},
      {"Oakwood bow", "gear", "", "it_wood"},  // gear without a slot reads its name
      {"Key of the Tome", "quest", "", "it_key"},
      {"Iron helm", "gear", "head", "slot_head"},
      {"Iron helm", "other", "head", "it_pouch"},  // a slot counts for gear only
      {"Strange thing", "weapons", "", "it_pouch"},
      {"Strange thing", "junk", "", "it_bone"},
      {"Strange thing", "tools", "", "it_pick"},
      {"BLUEBERRY JAM", "food", "", "it_berry"},
      {"Salmon pie", "food", "", "it_fish"},
      {"\xC3\x85PPLE", "food", "", "it_bread"},  // only ASCII letters fold: no "apple" in it
  };
  for (const auto& c : icons) {
    INVENTORY_ITEM item;
    item.name = c.name;
    item.cat = c.cat;
    item.slot = c.slot;
    const int expected = image_index(c.icon);
    // item_icon gives -1 for an image the atlas lacks. If a name in the table were misspelt, both
    // sides could be negative and agree, so the expected image is proved to exist first.
    ASSERT_GE(expected, 0) << c.icon << " is in the built pack";
    EXPECT_EQ(item_icon(item), expected) << c.name << " / " << c.cat;
  }
  INVENTORY_ITEM unknown;
  unknown.cat = "gear";
  unknown.slot = "tail";
  // Gear with a slot takes the slot's image and does not fall back on a category icon when there
  // is none. Whoever draws the result has to allow for -1.
  EXPECT_EQ(item_icon(unknown), -1) << "an image the atlas lacks";
  // value, text
  const std::vector<std::pair<double, std::string>> signs = {
      {2, "+2"}, {1.5, "+1.5"}, {-3, "-3"}, {0, "+0"}, {-0.0, "+0"}, {-2.26, "-2.3"}, {1e6, "+1000000"}};
  // At most one decimal, and none when it would be zero: -2.26 becomes "-2.3" and 2 becomes "+2".
  // Zero counts as positive, even the negative zero, and large values are written out without an
  // exponent.
  for (const auto& s : signs) EXPECT_EQ(signed_text(s.first), s.second) << s.first;
}

TEST_F(SheetPages, TheBagBeforeAndAfterTheFirstSheet) {
  open_page("Items");
  EXPECT_TRUE(has_text("BAG (0)"));
  // Having no sheet yet and having a sheet with nothing to show are separate states with separate
  // notes. The count reads 0 in both, so only the note tells them apart.
  EXPECT_TRUE(h::heard_anywhere("Looking in your bag\xE2\x80\xA6"));
  tell("{\"t\":\"sheet\",\"inventory\":[{\"name\":\"Leather cap\",\"worn\":true,\"count\":2}]}");
  frames(2);
  EXPECT_TRUE(has_text("BAG (0)")) << "worn things are not in the bag";
  EXPECT_TRUE(h::heard_anywhere("Your bag is empty."));
  EXPECT_FALSE(h::shown(thing(0)));
  tell(SHEET_TEXT);
  frames(2);
  // The number adds up the counts and not the tiles, and a thing without a count is one. The worn
  // cap's 9 would make it 21.
  EXPECT_TRUE(has_text("BAG (12)")) << "1 + 4 + 1 + 3 + 1 + 1 + 1, the worn cap left out";
  EXPECT_FALSE(h::heard_anywhere("Your bag is empty."));
  // The groups in the table's order, each with its things.
  std::vector<std::string> headings;
  // The access list is walked in its own order and gives headings as worded, where the drawn title
  // is in capitals. Tools, materials, quest things and books have no heading here, because a group
  // without things is left out.
  for (int i = 0; i < ui_access_count(); i++)
    if (ui_access_item(i).role == ROLE_HEADING) headings.push_back(ui_access_item(i).name);
  EXPECT_EQ(headings, (std::vector<std::string>{"Bag (12)", "Gear", "Food", "Potions and remedies", "Other things",
                                                "Junk (to sell)"}));
  EXPECT_FALSE(h::shown(thing(4))) << "the worn cap has no tile";
  EXPECT_TRUE(h::shown(thing(7))) << "a longbow of an unknown category is among the other things";
  // Group order seen on the page itself: the draught among the potions, the longbow under it among
  // the other things, the pebble last with the junk.
  EXPECT_GT(h::rect(thing(7)).y, h::rect(thing(2)).y);
  EXPECT_LT(h::rect(thing(7)).y, h::rect(thing(3)).y);
}

TEST_F(SheetPages, EveryBagButtonSendsItsCommand) {
  tell(SHEET_TEXT);
  open_page("Items");
  // thing, the buttons its menu offers, the button pressed, what is sent
  const struct {
    uint32_t thing;
    // The first button follows the kind of thing: Equip for the dagger with its slot, Eat for the
    // trout although it can also be used, Use for the draught, and none of these for the pebble or
    // the longbow. Drop all comes only with a count above one, as for 4 trout and 3 pebbles.
    std::vector<std::string> offered;
    const char* pressed;
    std::string sent;
  } cases[] = {
      {0, {"Equip", "Look", "Drop", "Mark as junk", "Discard"}, "bag_equip", cmd("equip Rusty dagger")},
      {1, {"Eat", "Look", "Drop", "Drop all", "Mark as junk", "Discard"}, "bag_eat", cmd("eat Trout")},
      {1, {"Eat", "Look", "Drop", "Drop all", "Mark as junk", "Discard"}, "bag_drop_all", cmd("drop all Trout")},
      {2, {"Use", "Look", "Drop", "Mark as junk", "Discard"}, "bag_use", cmd("use Healing draught")},
      {2, {"Use", "Look", "Drop", "Mark as junk", "Discard"}, "bag_look", cmd("look Healing draught")},
      {3, {"Look", "Drop", "Drop all", "Not junk", "Discard"}, "bag_junk", cmd("unjunk Pebble")},
      {7, {"Look", "Drop", "Mark as junk", "Discard"}, "bag_junk", cmd("junk Longbow")},
      {7, {"Look", "Drop", "Mark as junk", "Discard"}, "bag_drop", cmd("drop Longbow")},
  };
  for (const auto& c : cases) {
    // This must find the menu closed, since pressing the chosen tile again would close it. Rows
    // that repeat a thing work because the command sent by the row before has closed the menu.
    press(thing(c.thing));
    ASSERT_TRUE(h::shown(ui_id("bag_menu"))) << c.pressed;
    std::vector<std::string> offered;
    const ELEMENT* menu = h::element(ui_id("bag_menu"));
    for (const ELEMENT* e : h::below(menu))
      if (e->style.role == ROLE_BUTTON) offered.push_back(e->name);
    EXPECT_EQ(offered, c.offered) << c.pressed;
    EXPECT_TRUE(outbox().empty());
    press(ui_id(c.pressed));
    EXPECT_EQ(outbox(), std::vector<std::string>{c.sent}) << c.pressed;
    EXPECT_EQ(menu_state().bag_selection, "") << "a sent command closes the menu";
    EXPECT_EQ(h::element(ui_id("bag_menu")), nullptr);
  }
}

// The armed state belongs to the menu as a whole and not to one thing, so choosing another tile
// has to clear it. Otherwise one click meant as a question for the trout would throw it away.
TEST_F(SheetPages, DiscardTakesTwoClicksAndAnotherTileDisarmsIt) {
  tell(SHEET_TEXT);
  open_page("Items");
  press(thing(3));
  press(ui_id("bag_discard"));
  EXPECT_TRUE(outbox().empty());
  EXPECT_TRUE(menu_state().discard_armed);
  EXPECT_GE(h::access_index("Really discard?"), 0);
  EXPECT_TRUE(h::shown(ui_id("bag_menu"))) << "the first click keeps the menu open";
  // Another tile in between disarms it.
  press(thing(1));
  EXPECT_EQ(menu_state().bag_selection, "Trout");
  EXPECT_FALSE(menu_state().discard_armed);
  EXPECT_GE(h::access_index("Discard"), 0);
  // The earlier click on the pebble counts for nothing now: the trout needs both of its own, and
  // only the second sends the command.
  press(ui_id("bag_discard"));
  press(ui_id("bag_discard"));
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("discard confirm Trout")});
  EXPECT_EQ(menu_state().bag_selection, "");
  EXPECT_FALSE(menu_state().discard_armed);
  // The same tile twice closes its menu.
  press(thing(2));
  press(thing(2));
  EXPECT_EQ(menu_state().bag_selection, "");
  EXPECT_TRUE(outbox().empty());
}

// The selection is kept as the thing's name, so equal names cannot be told apart: both stacks
// open, close and anchor the same menu.
TEST_F(SheetPages, TwoStacksShareOneSelectionAndAVanishedThingClosesItsMenu) {
  tell("{\"t\":\"sheet\",\"inventory\":[{\"name\":\"Rope\",\"cat\":\"tools\"},{\"name\":\"Rope\",\"cat\":\"tools\",\"count\":2}]}");
  open_page("Items");
  press(ui_id_indexed("bag_thing", 1));
  EXPECT_EQ(menu_state().bag_selection, "Rope");
  // The menu may still move after its first frame, once its size is known, so it gets time to
  // settle before it is measured.
  frames(2);
  // Anchored to the first stack, though the second was clicked.
  const h::RECT first = h::rect(ui_id_indexed("bag_thing", 0)), menu = h::rect(ui_id("bag_menu"));
  EXPECT_NEAR(menu.x, std::max(first.cx() - menu.w / 2, 15.5f), 1.5f) << "centred on it, or kept off the edge";
  // Wholly under the tile or wholly over it, whichever side it took, so the tile stays visible.
  EXPECT_TRUE(menu.y > first.y + first.h || menu.y + menu.h < first.y);
  press(ui_id_indexed("bag_thing", 1));
  EXPECT_EQ(menu_state().bag_selection, "") << "either stack toggles the one selection";
  // The press before closed the menu, so this one opens it again. The empty sheet then has an open
  // menu to close.
  press(ui_id_indexed("bag_thing", 0));
  // The world says the rope was used up.
  tell("{\"t\":\"sheet\",\"inventory\":[]}");
  frames(2);
  EXPECT_EQ(menu_state().bag_selection, "");
  EXPECT_EQ(h::element(ui_id("bag_menu")), nullptr);
}

TEST_F(SheetPages, EscapeClosesTheBagMenuThenThePageThenTheMenu) {
  tell(SHEET_TEXT);
  open_page("Items");
  press(thing(1));
  ASSERT_TRUE(h::shown(ui_id("bag_menu")));
  h::key(UI_KEY_ESCAPE);
  frames(2);
  EXPECT_EQ(h::element(ui_id("bag_menu")), nullptr);
  // Each Escape takes away one layer only. Page 1 is Items, and page 0 is the open menu with no
  // page chosen.
  EXPECT_EQ(menu_state().page, 1);
  h::key(UI_KEY_ESCAPE);
  frames(2);
  EXPECT_EQ(menu_state().page, 0);
  EXPECT_TRUE(menu_is_open());
  h::key(UI_KEY_ESCAPE);
  frames(2);
  EXPECT_FALSE(menu_is_open());
  EXPECT_TRUE(outbox().empty());
}

TEST_F(SheetPages, TheDollAndTheChosenSlotsCard) {
  tell(SHEET_TEXT);
  open_page("Equipment");
  // At first the weapon slot is chosen: its card shows, empty, with what fits.
  EXPECT_TRUE(h::access_named("Main hand").state & UI_CHOSEN);
  EXPECT_TRUE(has_text("Empty"));
  // The index is again the thing's place in the inventory: 0 for the dagger here, 5 and 6 for the
  // rings further down. Things that do not fit leave gaps instead of moving the others up.
  EXPECT_TRUE(h::shown(ui_id_indexed("place_fits", 0))) << "the dagger fits the weapon slot";
  EXPECT_FALSE(h::shown(ui_id("place_off")));
  // Every slot of the doll has a button; those the sheet lacks are named by their slot.
  EXPECT_EQ(h::access_with_id(ui_id_indexed("place_left", 1)).name, "neck");
  EXPECT_EQ(h::access_with_id(ui_id_indexed("place_left", 0)).name, "Head");
  // The index of a ring button is the number in its slot's name, so 7 is "ring7" and takes the
  // label the sheet gives it.
  EXPECT_EQ(h::access_with_id(ui_id_indexed("place_ring", 7)).name, "Seventh ring");
  EXPECT_EQ(h::access_with_id(ui_id_indexed("place_ring", 10)).name, "ring10");
  // Recommended: the empty weapon slot by its label, the head by what it wears.
  EXPECT_EQ(h::texts_below(ui_id_indexed("place_foot", 0)).size(), 1u);
  EXPECT_EQ(h::texts_below(ui_id_indexed("place_left", 0)).size(), 1u);
  EXPECT_EQ(h::texts_below(ui_id_indexed("place_left", 4)).size(), 0u) << "Body has no recommendation";

  // button pressed, what is sent
  const struct {
    UI_ID pressed;
    // Advice sends "equip" with the name alone, while the card sends "equipat" with the chosen
    // slot as well. The slot matters where several would take the same thing, as with rings.
    std::vector<std::string> sent;
  } cases[] = {
      {ui_id_indexed("advice", 0), {cmd("equip Rusty dagger")}},
      {ui_id_indexed("advice", 1), {cmd("equip Iron helm")}},
      {ui_id("advice_all"), {cmd("recommend equip")}},
      {ui_id_indexed("place_fits", 0), {cmd("equipat weapon Rusty dagger")}},
  };
  for (const auto& c : cases) {
    // Nothing answers the commands here, so the sheet stays as told. The dagger is still in the
    // bag for the last row although the first has already asked to equip it.
    press(c.pressed);
    EXPECT_EQ(outbox(), c.sent);
  }
  EXPECT_TRUE(has_text("Rusty dagger (empty slot)"));
  EXPECT_TRUE(has_text("Iron helm instead of Leather cap"));
  EXPECT_TRUE(has_text("\xE2\x96\xB4 +1.5"));

  // The seventh ring lists the rings; Unequip there is no button while empty.
  press(ui_id_indexed("place_ring", 7));
  EXPECT_EQ(menu_state().doll_slot, "ring7");
  EXPECT_TRUE(has_text("SEVENTH RING"));
  // The rings carry the slot "ring" and the place is called "ring7": a ring fits any numbered ring
  // place, and the command below names the exact one.
  EXPECT_TRUE(h::shown(ui_id_indexed("place_fits", 5)));
  EXPECT_TRUE(h::shown(ui_id_indexed("place_fits", 6)));
  EXPECT_FALSE(h::shown(ui_id_indexed("place_fits", 0)));
  EXPECT_EQ(h::texts_below(ui_id_indexed("place_fits", 6)).size(), 1u) << "no gain, no chip";
  EXPECT_TRUE(has_text("\xE2\x96\xBE -2"));
  press(ui_id_indexed("place_fits", 6));
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("equipat ring7 Silver ring")});

  // The head wears the cap: Unequip sends remove.
  press(ui_id_indexed("place_left", 0));
  EXPECT_TRUE(has_text("Leather cap"));
  press(ui_id("place_off"));
  // The command names the slot and not the cap worn in it.
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("remove head")});

  // A slot the sheet does not list: no card.
  press(ui_id_indexed("place_left", 1));
  EXPECT_EQ(menu_state().doll_slot, "neck");
  // A slot listed without an item shows a card saying "Empty"; a slot the sheet leaves out shows
  // no card, though its button can still be chosen.
  EXPECT_FALSE(has_text("Empty"));
  EXPECT_FALSE(h::shown(ui_id("place_off")));
  // The chosen slot outlives closing the menu.
  set_menu_open(0);
  open_page("Equipment");
  EXPECT_EQ(menu_state().doll_slot, "neck");
}

TEST_F(SheetPages, SkillsAndStats) {
  tell(SHEET_TEXT);
  open_page("Skills & stats");
  // Known skills, then what comes next, dimmed with its level.
  EXPECT_GE(h::access_index("Aimed shot"), 0);
  EXPECT_TRUE(has_text("Coming next:"));
  EXPECT_TRUE(has_text("RANGERS, LEVEL 9"));
  EXPECT_TRUE(has_text("MAGES, LEVEL 2")) << "a kind with nothing had yet still lists what comes";
  EXPECT_TRUE(h::heard_anywhere("None yet.")) << "passives and class commands are empty";
  EXPECT_TRUE(has_text("1 point to place: press + beside an attribute for one, or All for every one."));
  EXPECT_TRUE(has_text("12"));
  // The brackets split the total into base and difference, 12 being 10 and 2. Dexterity has equal
  // base and total, so its 10.5 stands alone.
  EXPECT_TRUE(has_text(" (10 +2)"));
  EXPECT_TRUE(has_text("10.5"));
  EXPECT_TRUE(has_text("61/84"));
  EXPECT_TRUE(has_text("31"));
  EXPECT_FALSE(has_text("+4")) << "the third text of a row is not shown";
  const UI_ID strength = ui_id_indexed("attribute", 0), dexterity = ui_id_indexed("attribute", 1);
  // The buttons of a row have no names of their own; their ids are derived from the row's id. Part
  // A places one point and part B places all of them.
  press(ui_part_id(strength, PART_SALT_A));
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("assign str 1")});
  press(ui_part_id(dexterity, PART_SALT_B));
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("assign dex all")});
  // Points: plural, and none at 0, with no buttons.
  tell("{\"t\":\"sheet\",\"points\":2,\"attrs\":[{\"key\":\"str\",\"name\":\"Strength\",\"base\":10,\"total\":10}]}");
  frames(2);
  EXPECT_TRUE(has_text("2 points to place: press + beside an attribute for one, or All for every one."));
  tell("{\"t\":\"sheet\",\"points\":0,\"attrs\":[{\"key\":\"str\",\"name\":\"Strength\",\"base\":10,\"total\":10}]}");
  frames(2);
  EXPECT_FALSE(h::shown(ui_part_id(strength, PART_SALT_A)));
  // These words are common to the singular and the plural line, so one check covers both.
  EXPECT_FALSE(h::heard_anywhere("to place"));
  EXPECT_TRUE(h::heard_anywhere("None yet. Join a guild to learn some."));
}

TEST_F(SheetPages, HiredHelp) {
  open_page("Hired help");
  EXPECT_TRUE(h::heard_anywhere(
      "You have no hired help. Hire someone at a tavern: the Dragon's Muse in Ridorudu is one."));
  tell(HIRES_TEXT);
  frames(2);
  EXPECT_TRUE(has_text("3 on your roster"));
  // 89.5 is rounded up to 90. Sela has no job, so in her line the comma and the job go together.
  EXPECT_TRUE(has_text("LEVEL 5 DWARF, GUARD. HEALTH 90%."));
  EXPECT_TRUE(has_text("LEVEL 11 HUMAN. HEALTH 100%."));
  EXPECT_TRUE(has_text("2 hours left"));
  EXPECT_TRUE(has_text("Waiting at the tavern"));
  EXPECT_TRUE(has_text("You carry 60 gold, and can lead 3 at once. Take someone back on at a tavern. In a fight, "
                       "click a hire to give them an order."));
  // The stance buttons: the companion's own in the primary look; "guard" is none of them.
  auto primary = [](UI_ID id) { return h::same_colour(h::element(id)->style.border_colour, 0xE6C675, 1); };
  // Rows are companions, columns the buttons aggressive, defensive and protect. Brann lights the
  // second, Ode the third, and Sela's "guard" lights none.
  const bool looks[3][3] = {{false, true, false}, {false, false, false}, {false, false, true}};
  // The buttons are numbered through the whole roster, three to a companion: Sela's protect is 3 *
  // 1 + 2 = 5, the number pressed further down.
  for (uint32_t i = 0; i < 3; i++)
    for (uint32_t s = 0; s < 3; s++) EXPECT_EQ(primary(ui_id_indexed("hire_stance", 3 * i + s)), looks[i][s]);
  // +1 hour: gold 60 pays Brann's 60 (with you, though too high), not Sela
  // (too high and away) nor Ode's 61.
  EXPECT_TRUE(h::shown(ui_id_indexed("hire_more", 0)));
  EXPECT_FALSE(h::shown(ui_id_indexed("hire_more", 1)));
  EXPECT_FALSE(h::shown(ui_id_indexed("hire_more", 2)));
  EXPECT_GE(h::access_index("+1 hour (60 gold)"), 0);

  // button pressed, what is sent
  const struct {
    UI_ID pressed;
    // Changing a stance, adding an hour and dismissing each send a second command, "hires", after
    // their own. Renaming, tested below, sends its one command only.
    std::vector<std::string> sent;
  } cases[] = {
      {ui_id_indexed("hire_stance", 0), {cmd("stance Brann aggressive"), cmd("hires")}},
      {ui_id_indexed("hire_stance", 5), {cmd("stance Sela protect"), cmd("hires")}},
      {ui_id_indexed("hire_more", 0), {cmd("rehire Brann for 1"), cmd("hires")}},
      {ui_id_indexed("hire_rename", 1), {}},  // an empty name sends nothing
      {ui_id_indexed("hire_dismiss", 2), {}},  // the first click only asks
      {ui_id_indexed("hire_dismiss", 2), {cmd("hires dismiss Ode"), cmd("hires")}},
  };
  // The rows depend on their order: the first dismiss row arms the button and the second confirms
  // it. No new roster arrives in between, so all three companions keep their indices.
  for (const auto& c : cases) {
    press(c.pressed);
    EXPECT_EQ(outbox(), c.sent);
  }
  EXPECT_EQ(menu_state().dismiss_pending, "");
  // Dismiss re-arms away from another companion.
  press(ui_id_indexed("hire_dismiss", 0));
  EXPECT_GE(h::access_index("Really dismiss?"), 0);
  press(ui_id_indexed("hire_dismiss", 1));
  // Only one name can be pending, so asking about Sela withdraws the question about Brann, and his
  // button reads "Dismiss" again.
  EXPECT_EQ(menu_state().dismiss_pending, "Sela");
  EXPECT_EQ(h::access_with_id(ui_id_indexed("hire_dismiss", 0)).name, "Dismiss");
  EXPECT_TRUE(outbox().empty());

  // Renaming: typed, then Rename; then typed and Enter.
  const UI_ID field = ui_id_indexed("hire_new_name", 1);
  // The click gives the field the focus, without which the typed text would not go into it.
  press(field);
  h::type("Selwyn the Bold");
  frames(2);
  press(ui_id_indexed("hire_rename", 1));
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("hires rename Sela as Selwyn the Bold")});
  // Sending clears the field, so a second press would not send the same name again.
  EXPECT_EQ(menu_state().hire_new_names[1], "");
  press(ui_id_indexed("hire_new_name", 0));
  h::type("Stonebeard");
  h::key(UI_KEY_ENTER);
  frames(3);
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("hires rename Brann as Stonebeard")});
  // The rename fields follow the roster's length.
  tell("{\"t\":\"page\",\"name\":\"hires\",\"gold\":0,\"most\":1,\"list\":[{\"name\":\"Brann\"}]}");
  frames(2);
  // There is one typed name for each companion, matched by index, so the list has to shrink from
  // three to one with the roster.
  EXPECT_EQ(menu_state().hire_new_names.size(), 1u);
  EXPECT_EQ(menu_state().dismiss_pending, "Sela") << "kept until confirmed, replaced, Back or a page";
}

TEST_F(SheetPages, WithoutRecommendationsTheDollComesFirst) {
  tell("{\"t\":\"sheet\",\"equipment\":[{\"slot\":\"weapon\",\"label\":\"Main hand\"}]}");
  open_page("Equipment");
  EXPECT_FALSE(h::shown(ui_id("advice_all"))) << "Equip all comes only with the recommendations";
  // A negative index means the name is not in the access list: the heading goes along with the
  // button when the sheet recommends nothing.
  EXPECT_LT(h::access_index("Recommended gear"), 0);
  EXPECT_TRUE(h::shown(ui_id_indexed("place_left", 0)));
  EXPECT_TRUE(has_text("MAIN HAND"));
  EXPECT_TRUE(has_text("Empty"));
}

// On a narrow view the page fills the screen without the lines, and the
// third stance button starts a row of its own.
TEST(SheetPagesNarrow, TheThirdStanceWrapsAndTheLinesAreLeftOut) {
  // This test builds its own narrow view instead of using the fixture, so it makes the same resets
  // itself before and after.
  h::UI_HARNESS ui{500, 900};
  ASSERT_TRUE(ui.use_built_fonts());
  reset_sheet();
  menu_state() = MENU_STATE();
  tell(HIRES_TEXT);
  set_menu_open(1);
  // Page 4 is Hired help, set directly instead of by clicking its line as open_page does.
  menu_state().page = 4;
  ui.frames(3, [] { draw_game_menu(); });
  const h::RECT first = h::rect(ui_id_indexed("hire_stance", 0)), second = h::rect(ui_id_indexed("hire_stance", 1)),
                third = h::rect(ui_id_indexed("hire_stance", 2));
  EXPECT_NEAR(first.y, second.y, 0.5f);
  // The third button starts no higher than the bottom of the first, with half a unit allowed for
  // rounding, and at the same left edge: a new row and not a shifted one.
  EXPECT_GT(third.y, first.y + first.h - 0.5f);
  EXPECT_NEAR(third.x, first.x, 0.5f);
  EXPECT_LT(h::access_index("Quests"), 0) << "no menu lines beside a page on a narrow view";
  EXPECT_NEAR(h::rect(ui_id_indexed("hire_new_name", 0)).w, 100, 0.5f);
  set_menu_open(0);
  menu_state() = MENU_STATE();
  reset_sheet();
  for (std::string sent; pop_outbox(sent);) {
  }
}

}  // namespace
