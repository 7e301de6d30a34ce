// The accessibility list as a screen reader hears it: the spoken lines of
// a real form, ids and the absorption of texts, the signature, window
// announcements, and the focus, activation and step requests that come
// back, also through the flat interface.
#include <gtest/gtest.h>

#include <set>

#include <cstdio>
#include <functional>

#include "frame/api.h"
#include "ui/chrome.h"
#include "ui/ui_access.h"
#include "ui/value_widgets.h"
#include "ui/widgets.h"
#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::harness;

// FNV-1a steps over 32-bit values, as the list forms its ids.
uint32_t fnv(uint32_t h, uint32_t v) { return (h ^ v) * 0x01000193u; }
uint32_t fnv_text(uint32_t h, const std::string& s) {
  for (unsigned char b : s) h = fnv(h, b);
  return fnv(h, 0xFF);
}

struct FORM {
  std::string name = "Ann";
  std::string password = "k\xC3\xB6nig7";  // "könig7": 6 characters, 7 bytes
  bool sound = true;
  float volume = 0.8f;

  void declare() {
    window_open(ui_id("form"), "Log in", 420, 0);
    text_field(ui_id("form_name"), name, "Your name", 32);
    password_field(ui_id("form_password"), password, "Your password", 128);
    if (on_off_choice(ui_id("form_sound"), "Sound", sound)) sound = !sound;
    char value[16];
    std::snprintf(value, sizeof value, "%d%%", (int)std::lround(volume * 100));
    slider(ui_id("form_volume"), "Volume", value, &volume, volume);
    button_row_open();
    ui_set_flags(ui_id("form_quit"), UI_DISABLED);
    small_button(ui_id("form_quit"), "Quit", false);
    small_button(ui_id("form_play"), "Play", true);
    button_row_close();
    window_close();
  }
};

TEST(UiAccess, AFormIsHeardInOrderAndThePasswordOnlyAsDots) {
  UI_HARNESS ui(1280, 720);
  ASSERT_TRUE(UI_HARNESS::use_built_fonts());
  FORM form;
  auto declare = [&] { form.declare(); };
  ui.frames(2, declare);
  std::string dots6;
  for (int i = 0; i < 6; i++) dots6 += "\xE2\x80\xA2";
  const std::vector<std::string> expected = {
      "Log in, window",
      "Log in",  // the title stands as a text of its own: a window takes no texts
      "Your name, box to type in, Ann",
      "Your password, box to type in, " + dots6,
      "Sound, switch, On, chosen",
      "Volume, slider, 80%",
      "Quit, button, not to be used now",
      "Play, button",
      "Close, button",
  };
  EXPECT_EQ(speech(), expected);
  EXPECT_EQ(ui_access_item(0).id, ui_id("form"));
  EXPECT_EQ(ui_access_item(2).id, ui_id("form_name"));
  EXPECT_EQ(ui_access_item(2).parent, 0);
  EXPECT_EQ(ui_access_item(8).id, window_close_id(ui_id("form")));
  // Focusable: the boxes, the switch, the slider and the enabled buttons.
  const uint8_t focusable[] = {0, 0, 1, 1, 1, 1, 0, 1, 1};
  for (int i = 0; i < 9; i++) EXPECT_EQ(ui_access_item(i).focusable, focusable[i]) << i;

  // Assistive technology opens the password box and the user types; the
  // list, the description and the on-screen keyboard's echo carry dots.
  ui_activate_id(ui_id("form_password"));
  ui.frame(declare);
  type("x");
  ui.frames(2, declare);
  EXPECT_EQ(form.password, "k\xC3\xB6nig7x");
  const ACCESS_ITEM& box = access_named("Your password");
  EXPECT_EQ(box.state & UI_FOCUSED, UI_FOCUSED);
  EXPECT_EQ(box.description, dots6 + "\xE2\x80\xA2");
  EXPECT_EQ(edit_echo().id, ui_id("form_password"));
  EXPECT_EQ(edit_echo().text, box.description);
  EXPECT_EQ(edit_echo().caret, 21u);
  for (const char* secret : {"k\xC3\xB6", "\xB6n", "nig", "7x"}) {
    EXPECT_FALSE(heard_anywhere(secret)) << secret;
    EXPECT_EQ(edit_echo().text.find(secret), std::string::npos);
    for (int i = 0; i < ui_element_count(); i++) {
      const ELEMENT* e = ui_element_at(i);
      for (const std::string* s : {&e->name, &e->description, &e->text})
        EXPECT_EQ(s->find(secret), std::string::npos) << "element " << i << ": " << *s;
    }
  }
}

// A button with one label text, declared with or without a name and id.
void labelled_box(UI_ID id, int role, const char* name, const char* label, float w = 120) {
  STYLE s = box(size_fixed(w), size_fixed(30));
  s.role = role;
  s.name = name;
  ui_open(id, &s);
  ui_text(label, nullptr);
  ui_close();
}

TEST(UiAccess, ItemsTakeTheirTextsAndIdsAsTheListFormsThem) {
  UI_HARNESS ui(640, 480);
  ASSERT_TRUE(UI_HARNESS::use_built_fonts());
  struct CASE {
    const char* what;
    std::function<void()> declare;
    std::vector<std::string> heard;
  };
  const std::vector<CASE> cases = {
      {"a named button keeps its label as its text", [] { labelled_box(ui_id("b"), ROLE_BUTTON, "Play", "Start"); },
       {"Play, button, Start"}},
      {"an unnamed button is named by its label", [] { labelled_box(ui_id("b"), ROLE_BUTTON, nullptr, "Start"); },
       {"Start, button"}},
      {"marks and punctuation say nothing; letters beyond ASCII do",
       [] {
         STYLE s = box(size_fixed(300), size_fixed(30), 0);
         s.role = ROLE_BUTTON;
         s.name = "Next";
         ui_open(ui_id("b"), &s);
         for (const char* t : {"\xE2\x86\x92", "...", "\xE2\x80\xA2 -", "NEXT", "\xC3\xA9"}) ui_text(t, nullptr);
         ui_close();
       },
       {"Next, button, \xC3\xA9"}},
      {"a switch's texts stay out of it",
       [] { labelled_box(ui_id("s"), ROLE_SWITCH, "Music", "Off"); },
       {"Music, switch"}},
      {"a window's and a list's texts stand alone, under them",
       [] {
         STYLE w = box(size_fixed(300), size_fit());
         w.role = ROLE_WINDOW;
         w.name = "Bag";
         ui_open(ui_id("w"), &w);
         ui_text("Gold 12", nullptr);
         STYLE l = box(size_grow(), size_fit());
         l.role = ROLE_LIST;
         ui_open(ui_id("l"), &l);
         ui_text("empty", nullptr);
         ui_close();
         ui_close();
       },
       {"Bag, window", "Gold 12", "list", "empty"}},
      {"a text outside any item, a picture and an empty text",
       [] {
         ui_text("Hello", nullptr);
         ui_text("", nullptr);
         ui_image(5, 10, 10, 0, 0, 1, 1, UI_WHITE);
       },
       {"Hello"}},
  };
  for (const CASE& c : cases) {
    auto declare = [&] { c.declare(); };
    ui.frames(2, declare);
    EXPECT_EQ(speech(), c.heard) << c.what;
  }

  // Ids: an element's own; FNV over the parent's id, the role and the
  // name (and, for a container, its place among the containers alike under
  // that parent); never two alike under one parent.
  auto declare = [&] {
    ui_text("Hello", nullptr);
    STYLE w = box(size_fixed(300), size_fit(), 0);
    w.role = ROLE_WINDOW;
    ui_open(ui_id("w"), &w);
    labelled_box(0, ROLE_BUTTON, "Twin", "a");
    labelled_box(0, ROLE_BUTTON, "Twin", "b");
    ui_text("Hello", nullptr);
    ui_close();
  };
  ui.frames(2, declare);
  ASSERT_EQ(ui_access_count(), 5);
  const uint32_t basis = 0x811C9DC5u, w = ui_id("w");
  EXPECT_EQ(ui_access_item(0).id, fnv_text(fnv(fnv(basis, 0), ROLE_TEXT), "Hello"));
  EXPECT_EQ(ui_access_item(1).id, w);
  EXPECT_EQ(ui_access_item(2).id, fnv(fnv_text(fnv(fnv(basis, w), ROLE_BUTTON), "Twin"), 0));
  EXPECT_EQ(ui_access_item(3).id, fnv(fnv_text(fnv(fnv(basis, w), ROLE_BUTTON), "Twin"), 1));
  EXPECT_NE(ui_access_item(2).id, ui_access_item(3).id);
  EXPECT_EQ(ui_access_item(4).id, fnv_text(fnv(fnv(basis, w), ROLE_TEXT), "Hello"));
  EXPECT_EQ(ui_access_item(4).parent, 1);
  EXPECT_EQ(ui_access_item(-1).id, 0u);
  EXPECT_EQ(ui_access_item(5).parent, -1);
}

// Elements that stay keep their ids from frame to frame: an anonymous
// button after one that came in, a story line that moves up, a countdown
// whose words change in place.
TEST(UiAccess, IdsStayWhileTheirElementsStay) {
  UI_HARNESS ui(640, 480);
  ASSERT_TRUE(UI_HARNESS::use_built_fonts());
  std::vector<std::string> lines = {"The door opens.", "A wolf howls."};
  std::string countdown = "5 s";
  bool extra = false;
  auto declare = [&] {
    STYLE w = box(size_fixed(400), size_fit(), 1);
    w.role = ROLE_WINDOW;
    ui_open(ui_id("w"), &w);
    if (extra) labelled_box(0, ROLE_BUTTON, "Help", "?");
    labelled_box(0, ROLE_BUTTON, "Flee", "f");
    STYLE l = box(size_fixed(380), size_fit(), 1);
    l.role = ROLE_LIST;
    ui_open(ui_id("story"), &l);
    for (const std::string& line : lines) ui_text(line.c_str(), nullptr);
    ui_close();
    ui_text(countdown.c_str(), nullptr);
    ui_close();
  };
  ui.frames(2, declare);
  const uint32_t flee = access_named("Flee").id, door = access_named("The door opens.").id,
                 wolf = access_named("A wolf howls.").id, count = access_named("5 s").id;
  extra = true;
  lines.erase(lines.begin());
  lines.push_back("Rain falls.");
  countdown = "4 s";
  ui.frames(1, declare);
  EXPECT_EQ(access_named("Flee").id, flee);
  EXPECT_EQ(access_named("A wolf howls.").id, wolf);
  EXPECT_NE(access_named("Rain falls.").id, wolf);
  EXPECT_NE(access_named("Rain falls.").id, door);
  EXPECT_EQ(access_named("4 s").id, count);
  countdown = "3 s";
  ui.frames(1, declare);
  EXPECT_EQ(access_named("3 s").id, count);
  // Never two alike, however the words repeat.
  lines = {"Rain falls.", "Rain falls.", "Rain falls."};
  ui.frames(2, declare);
  std::set<uint32_t> ids;
  for (int i = 0; i < ui_access_count(); i++) EXPECT_TRUE(ids.insert(ui_access_item(i).id).second) << i;
}

// Equal lines of a list, each in a row of its own id, keep their own ids
// when the oldest leaves: the newest equal one gets an id that was never
// on screen, so a reader hears it come.
TEST(UiAccess, EqualLinesInRowsOfTheirOwnKeepTheirIdsWhenTheOldestLeaves) {
  UI_HARNESS ui(640, 480);
  ASSERT_TRUE(UI_HARNESS::use_built_fonts());
  std::vector<uint32_t> rows = {1, 2};
  auto declare = [&] {
    STYLE l = box(size_fixed(380), size_fit(), 1);
    l.role = ROLE_LIST;
    ui_open(ui_id("story"), &l);
    for (uint32_t row : rows) {
      STYLE r = box(size_grow(), size_fit());
      ui_open(ui_id_indexed("line", row), &r);
      ui_text("Wren takes 4 from the poison.", nullptr);
      ui_close();
    }
    ui_close();
  };
  auto ids = [] {
    std::vector<uint32_t> out;
    for (int i = 0; i < ui_access_count(); i++)
      if (ui_access_item(i).role == ROLE_TEXT) out.push_back(ui_access_item(i).id);
    return out;
  };
  ui.frames(2, declare);
  const std::vector<uint32_t> before = ids();
  ASSERT_EQ(before.size(), 2u);
  rows = {2, 3};
  ui.frames(1, declare);
  const std::vector<uint32_t> after = ids();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], before[1]);
  EXPECT_NE(after[1], before[0]);
  EXPECT_NE(after[1], before[1]);
}

TEST(UiAccess, AListHoldsItsRowsAndNothingScrolledOutOfIt) {
  UI_HARNESS ui(640, 480);
  ASSERT_TRUE(UI_HARNESS::use_built_fonts());
  const UI_ID list = ui_id("near");
  auto declare = [&] {
    STYLE l = box(size_fixed(200), size_fixed(100));
    l.role = ROLE_LIST;
    l.name = "Near";
    l.scroll = 1;
    ui_open(list, &l);
    for (uint32_t i = 0; i < 5; i++) {
      char label[16];
      std::snprintf(label, sizeof label, "Row %u", i);
      labelled_box(ui_id_indexed("row", i), ROLE_ITEM, nullptr, label, 180);
    }
    ui_close();
  };
  ui.frames(2, declare);
  EXPECT_EQ(speech(), (std::vector<std::string>{"Near, list", "Row 0", "Row 1", "Row 2", "Row 3"}));
  EXPECT_EQ(ui_access_item(0).text, "");
  EXPECT_EQ(ui_access_item(4).parent, 0);
  // Row 3 is cut by the list's bottom edge: its rectangle is the part shown.
  EXPECT_EQ(ui_access_item(4).rect[3], 10);
  ui_set_scroll(list, 40);
  ui.frames(2, declare);
  EXPECT_EQ(speech(), (std::vector<std::string>{"Near, list", "Row 1", "Row 2", "Row 3", "Row 4"}));
}

// One frame's signature for a small screen with a few knobs.
struct KNOBS {
  const char* label = "Play";
  bool disabled = false, chosen = false;
  float x = 20;
};

void knob_screen(const KNOBS& k) {
  STYLE row = box(size_grow(), size_fixed(40), 0);
  row.padding[0] = k.x;
  ui_open(0, &row);
  ui_set_flags(ui_id("go"), k.disabled ? UI_DISABLED : 0);
  STYLE s = box(size_fixed(100), size_fixed(30));
  s.role = ROLE_BUTTON;
  s.chosen = k.chosen;
  ui_open(ui_id("go"), &s);
  ui_text(k.label, nullptr);
  ui_close();
  labelled_box(ui_id("other"), ROLE_BUTTON, "Other", "Other");
  ui_close();
}

TEST(UiAccess, TheSignatureChangesWithWhatIsHeardAndNothingElse) {
  UI_HARNESS ui(640, 480);
  ASSERT_TRUE(UI_HARNESS::use_built_fonts());
  KNOBS base;
  ui.frames(2, [&] { knob_screen(base); });
  const uint32_t first = ui_access_signature();
  ASSERT_NE(first, 0x811C9DC5u);

  struct CASE {
    const char* what;
    std::function<void(KNOBS&)> change;
    std::function<void()> input;
    bool heard;
  };
  const std::vector<CASE> cases = {
      {"nothing", [](KNOBS&) {}, [] {}, false},
      {"the pointer hovers the button", [](KNOBS&) {}, [] { move(70, 15); }, false},
      {"a pointer press and release elsewhere", [](KNOBS&) {}, [] { click_at(600, 400); }, false},
      {"the label", [](KNOBS& k) { k.label = "Play!"; }, [] {}, true},
      {"disabled", [](KNOBS& k) { k.disabled = true; }, [] {}, true},
      {"chosen", [](KNOBS& k) { k.chosen = true; }, [] {}, true},
      {"one pixel to the right", [](KNOBS& k) { k.x = 21; }, [] {}, true},
      {"focus shown on it", [](KNOBS&) {}, [] { ui_focus_id(ui_id("go")); }, true},
  };
  for (const CASE& c : cases) {
    ui_reset_context();
    ui_set_metrics(1, 1, 0, 0, 0, 0);
    KNOBS k;
    ui.frames(2, [&] { knob_screen(k); });
    ASSERT_EQ(ui_access_signature(), first) << c.what << ": the same screen is heard alike";
    c.change(k);
    c.input();
    ui.frames(2, [&] { knob_screen(k); });
    EXPECT_EQ(ui_access_signature() != first, c.heard) << c.what;
  }
}

TEST(UiAccess, WindowsAreAnnouncedOnceWhenOpenedOrRenamed) {
  UI_HARNESS ui(640, 480);
  ASSERT_TRUE(UI_HARNESS::use_built_fonts());
  const char* title = nullptr;
  auto declare = [&] {
    labelled_box(ui_id("under"), ROLE_BUTTON, "Menu", "Menu");
    if (title) {
      STYLE w = box(size_fixed(200), size_fixed(100));
      w.role = ROLE_WINDOW;
      w.name = title;
      ui_open(ui_id("bag"), &w);
      ui_close();
    }
  };
  struct STEP {
    const char* title;
    std::vector<std::string> heard;
  };
  const std::vector<STEP> steps = {
      {nullptr, {}}, {"Bag", {"Bag"}}, {"Bag", {}}, {"Bag (2)", {"Bag (2)"}}, {nullptr, {}}, {"", {}}, {"Bag", {"Bag"}},
  };
  for (size_t i = 0; i < steps.size(); i++) {
    title = steps[i].title;
    ui.frames(3, declare);
    EXPECT_EQ(announcements(), steps[i].heard) << "step " << i;
  }
  EXPECT_EQ(api_take_announcement(), nullptr);

  // At most 16 wait: the oldest go first; empty texts are not queued.
  for (int i = 0; i < 20; i++) ui_announce(std::to_string(i).c_str());
  ui_announce("");
  ui_announce(nullptr);
  const std::vector<std::string> waiting = announcements();
  ASSERT_EQ(waiting.size(), 16u);
  EXPECT_EQ(waiting.front(), "4");
  EXPECT_EQ(waiting.back(), "19");
  ui_announce("Hello");
  const char* taken = api_take_announcement();
  ASSERT_NE(taken, nullptr);
  EXPECT_STREQ(taken, "Hello");
  EXPECT_EQ(api_take_announcement(), nullptr);
}

// A window with nothing in it and no name, which only stops the pointer, is
// no item: a reader would find an empty, nameless window.
TEST(UiAccess, ABareNamelessWindowIsNoItem) {
  UI_HARNESS ui(640, 480);
  ASSERT_TRUE(UI_HARNESS::use_built_fonts());
  ui.frames(2, [] {
    labelled_box(ui_id("under"), ROLE_BUTTON, "Menu", "Menu");
    STYLE veil = box(size_fixed(200), size_fixed(100));
    veil.role = ROLE_WINDOW;
    ui_open(ui_id("veil"), &veil);
    ui_close();
    STYLE named = veil;
    named.name = "Bag";
    ui_open(ui_id("bag"), &named);
    ui_close();
    STYLE holding = veil;
    ui_open(ui_id("holding"), &holding);
    labelled_box(ui_id("inside"), ROLE_BUTTON, "Sell", "Sell");
    ui_close();
  });
  int windows = 0;
  for (int i = 0; i < ui_access_count(); i++) windows += ui_access_item(i).role == ROLE_WINDOW;
  EXPECT_EQ(windows, 2);
  EXPECT_GE(access_index("Bag"), 0);
  EXPECT_GE(access_index("Sell"), 0);
}

// The window on top is told as it opens: one that comes on top again when
// a later window closes was heard already; one that opened under another
// is heard when it first comes on top.
TEST(UiAccess, AWindowComingOnTopAgainIsNotToldAgain) {
  UI_HARNESS ui(640, 480);
  ASSERT_TRUE(UI_HARNESS::use_built_fonts());
  bool bar = false, bag = false, trade = false;
  auto window = [](const char* name, const char* id) {
    STYLE w = box(size_fixed(200), size_fixed(100));
    w.role = ROLE_WINDOW;
    w.name = name;
    ui_open(ui_id(id), &w);
    ui_close();
  };
  auto declare = [&] {
    if (bar) window("The bar along the bottom", "bar");
    if (bag) window("Bag", "bag");
    if (trade) window("Trade", "trade");
  };
  struct STEP {
    bool bar, bag, trade;
    std::vector<std::string> heard;
  } steps[] = {
      {true, false, false, {"The bar along the bottom"}},
      {true, true, false, {"Bag"}},
      {true, true, true, {"Trade"}},
      {true, true, false, {}},
      {true, false, false, {}},
      {true, false, true, {"Trade"}},
      {true, true, true, {}},  // Bag opened under Trade
      {true, true, false, {"Bag"}},
  };
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
    bar = steps[i].bar, bag = steps[i].bag, trade = steps[i].trade;
    ui.frames(3, declare);
    EXPECT_EQ(announcements(), steps[i].heard) << "step " << i;
  }
}

TEST(UiAccess, FocusActivationAndStepsFromAssistiveTechnology) {
  UI_HARNESS ui(640, 480);
  ASSERT_TRUE(UI_HARNESS::use_built_fonts());
  const UI_ID list = ui_id("list"), field = ui_id("field"), slide = ui_id("slide"), off = ui_id("off"),
              go = ui_id("go"), under = ui_id("under");
  std::string text;
  float value = 0.5f;
  int clicks = 0, key_clicks = 0;
  bool cover = false;
  auto declare = [&] {
    bool clicked = false;
    if (ui_clicked_by_key(go, &clicked)) key_clicks++;
    if (clicked) clicks++;
    STYLE l = box(size_fixed(200), size_fixed(100));
    l.scroll = 1;
    ui_open(list, &l);
    for (uint32_t i = 0; i < 10; i++) labelled_box(ui_id_indexed("row", i), ROLE_ITEM, "Row", "Row", 180);
    scroll_bar(list);
    ui_close();
    text_field(field, text, "Say", 40);
    slider(slide, "Volume", "", &value, value);
    ui_set_flags(off, UI_DISABLED);
    labelled_box(off, ROLE_BUTTON, "Off", "Off");
    labelled_box(go, ROLE_BUTTON, "Go", "Go");
    labelled_box(under, ROLE_BUTTON, "Under", "Under");
    if (cover) {
      STYLE w = box(size_fixed(640), size_fixed(480));
      w.role = ROLE_WINDOW;
      w.floating = 1;
      ui_open(ui_id("cover"), &w);
      labelled_box(ui_id("on_top"), ROLE_BUTTON, "On top", "On top");
      ui_close();
    }
  };
  ui.frames(2, declare);
  EXPECT_EQ(ui_focused_id(), 0u);

  // Focus on a row out of view scrolls it in.
  const UI_ID row8 = ui_id_indexed("row", 8);
  api_focus_id(row8);
  EXPECT_EQ(api_focused_id(), row8);
  EXPECT_TRUE(ui_input_arrived());
  ui.frame(declare);
  RECT r = rect(row8), l = rect(list);
  EXPECT_GE(r.y, l.y);
  EXPECT_LE(r.y + r.h, l.y + l.h);
  EXPECT_EQ(access_with_id(row8).state, UI_FOCUSED);
  EXPECT_EQ(access_with_id(ui_id_indexed("row", 7)).state, 0u);
  EXPECT_EQ(access_with_id(ui_part_id(list, 0x5BD1E995u)).name, "Scroll");

  // Requests for what cannot take focus change nothing.
  for (UI_ID id : {off, ui_id("nowhere"), ui_part_id(list, 0x5BD1E995u), UI_ID(0)}) {
    ui_focus_id(id);
    ui_activate_id(id);
    ui_step_id(id, 1);
    EXPECT_EQ(ui_focused_id(), row8);
  }

  // Activating the box to type in starts editing; typing goes into it.
  api_activate_id(field);
  EXPECT_TRUE(ui_editing(field));
  ui.frame(declare);
  type("hi");
  ui.frames(2, declare);
  EXPECT_EQ(text, "hi");
  EXPECT_EQ(access_named("Say").description, "hi");
  key(UI_KEY_ESCAPE);
  ui.frame(declare);

  // Activating a button clicks it by key, reported in the next frame.
  api_activate_id(go);
  ui.frame(declare);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(key_clicks, 1);
  ui.frame(declare);
  EXPECT_EQ(clicks, 1);

  // A step moves the slider one step either way; 0 is no step.
  struct {
    int direction;
    float expect;
  } steps[] = {{1, 0.55f}, {0, 0.55f}, {-7, 0.5f}};
  for (const auto& s : steps) {
    api_step_id(slide, s.direction);
    ui.frame(declare);
    EXPECT_NEAR(value, s.expect, 1e-5) << s.direction;
  }
  EXPECT_EQ(ui_focused_id(), slide);

  // A button under a window layer cannot be focused through it.
  ui_hide_focus();
  cover = true;
  ui.frames(2, declare);
  ui_focus_id(under);
  EXPECT_EQ(ui_focused_id(), 0u);
  ui_focus_id(ui_id("on_top"));
  EXPECT_EQ(ui_focused_id(), ui_id("on_top"));
}

TEST(UiAccess, TheFlatInterfaceCopiesItemsAndRefusesWhatIsNotThere) {
  UI_HARNESS ui(640, 480);
  ASSERT_TRUE(UI_HARNESS::use_built_fonts());
  auto declare = [&] {
    STYLE row = box(size_grow(), size_fit(), 0);
    row.padding[0] = 10.6f;
    ui_open(0, &row);
    ui_set_flags(ui_id("b"), UI_CHOSEN);
    STYLE s = box(size_fixed(100.4f), size_fixed(30));
    s.role = ROLE_BUTTON;
    s.name = "Play";
    s.description = "Starts";
    ui_open(ui_id("b"), &s);
    ui_text("now", nullptr);
    ui_close();
    ui_close();
  };
  ui.frames(2, declare);
  ASSERT_EQ(api_access_count(), 1);
  EXPECT_EQ(api_access_signature(), ui_access_signature());
  API_ACCESS_RECORD record{};
  ASSERT_TRUE(api_access_item(0, &record));
  EXPECT_EQ(record.id, ui_id("b"));
  EXPECT_EQ(record.role, ROLE_BUTTON);
  EXPECT_EQ(record.state, UI_CHOSEN);
  EXPECT_EQ(record.parent, -1);
  EXPECT_EQ(record.x, 11);
  EXPECT_EQ(record.width, 100);
  EXPECT_EQ(record.focusable, 1);
  EXPECT_STREQ(api_access_name(0), "Play");
  EXPECT_STREQ(api_access_description(0), "Starts");
  EXPECT_STREQ(api_access_text(0), "now");
  for (int index : {-1, 1, 1000}) {
    API_ACCESS_RECORD untouched{};
    untouched.id = 77;
    EXPECT_FALSE(api_access_item(index, &untouched)) << index;
    EXPECT_EQ(untouched.id, 77u);
    EXPECT_STREQ(api_access_name(index), "");
    EXPECT_STREQ(api_access_text(index), "");
  }
  EXPECT_FALSE(api_access_item(0, nullptr));
}

}  // namespace
