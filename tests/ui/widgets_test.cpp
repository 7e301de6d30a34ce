// The text, button and value widgets driven by scripted pointer, keys and
// assistive technology: what a choice picks, where a slider goes, how a
// small button looks in each state, and how a field keeps its end and its
// caret in view, its placeholder, and a password's caret among dots.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ui/chrome.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/value_widgets.h"
#include "ui/widgets.h"
#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::harness;

// A fresh toolkit with the built fonts at scale 1.
struct WIDGETS : UI_HARNESS {
  // A failed font load is reported with EXPECT_TRUE because gtest's ASSERT macros return from the
  // function they stand in, which a constructor does not allow.
  explicit WIDGETS(int w = 1280, int h = 720) : UI_HARNESS(w, h) { EXPECT_TRUE(use_built_fonts()); }
  // Called between table cases so that focus, editing or a held pointer from one case does not
  // decide the next. The metrics are set after the reset, and the fonts loaded by the constructor
  // are not loaded again.
  void restart() {
    ui_reset_context();
    ui_set_metrics(1, 1, 0, 0, 0, 0);
  }
};

// Opens a column of the given width at the top-left for a widget under test.
void column_of(float width) {
  STYLE s = box(size_fixed(width), size_fit());
  // Left and top padding only: a child that fills the column is 20 narrower than the column, which
  // is why the wide button further down is expected at 400 - 20.
  s.padding[0] = s.padding[1] = 20;
  // The column is left open. The caller declares its widget inside it and must close it with its
  // own ui_close().
  ui_open(0, &s);
}

// Each case lays the choice out, feeds one input, then records what choice() returns in the three
// frames after it. The whole sequence is compared, so a pick that comes late, twice or not at all
// fails as surely as a wrong one.
TEST(Widgets, AChoicePicksBySegmentKeyStepAndActivation) {
  WIDGETS ui;
  const UI_ID id = ui_id("size");
  const char* sizes[] = {"Small", "Medium", "Large"};
  std::vector<int> results;
  // The declaration reads both by reference, so later steps can change them without a new lambda.
  // A pick is not written back to current here, so the three results of a case are judged against
  // the same chosen option.
  int count = 3, current = 1;
  auto declare = [&] {
    column_of(500);
    results.push_back(choice(id, "Size", sizes, count, current));
    ui_close();
  };
  // Queued input lands at the end of a frame and is read in the next one;
  // assistive technology acts between frames, so the next frame reads it.
  struct CASE {
    const char* what;
    int current;
    std::function<void()> input;
    // The index choice() must return once, or -1 where the input picks nothing.
    int picked;
    bool between_frames = false;
  };
  // With three options the steps wrap: Space at 2 gives 0, and Left at 0 gives 2. A current of 5
  // lies outside 0 to 2, and Enter must then give the first option. Picking the option that is
  // already current counts as no pick, for pointer and reader alike.
  const std::vector<CASE> cases = {
      {"pointer on the first segment", 1, [&] { click(ui_id_mix(id, 0)); }, 0},
      {"pointer on the last segment", 1, [&] { click(ui_id_mix(id, 2)); }, 2},
      {"pointer on the current segment", 1, [&] { click(ui_id_mix(id, 1)); }, -1},
      {"pointer on the label", 1, [&] { click_at(rect(id).x + 20, rect(id).cy()); }, -1},
      {"Enter with focus", 1, [&] { ui_focus_id(id); key(UI_KEY_ENTER); }, 2},
      {"Space with focus", 2, [&] { ui_focus_id(id); ui_push_char(' '); }, 0},
      {"Right with focus", 1, [&] { ui_focus_id(id); key(UI_KEY_RIGHT); }, 2},
      {"Left with focus, wrapping", 0, [&] { ui_focus_id(id); key(UI_KEY_LEFT); }, 2},
      {"activated", 1, [&] { ui_activate_id(id); }, 2, true},
      {"stepped down", 1, [&] { ui_step_id(id, -1); }, 0, true},
      {"Enter with no option current", 5, [&] { ui_focus_id(id); key(UI_KEY_ENTER); }, 0},
      {"a reader picks the first option", 1, [&] { ui_activate_id(ui_id_mix(id, 0)); }, 0, true},
      {"a reader picks the last option", 0, [&] { ui_activate_id(ui_id_mix(id, 2)); }, 2, true},
      {"a reader picks the current option", 1, [&] { ui_activate_id(ui_id_mix(id, 1)); }, -1, true},
  };
  for (const CASE& c : cases) {
    ui.restart();
    current = c.current;
    // The inputs look up the rectangles of segments, so the widget must have been laid out before
    // c.input() runs.
    ui.frames(2, declare);
    c.input();
    // Drops the results of the settling frames, leaving exactly one entry for each of the three
    // frames that follow.
    results.clear();
    ui.frames(3, declare);
    // For example, Right from 1 is queued, so it gives -1, 2, -1, while an activation from 1 gives
    // 2, -1, -1. The closing -1 shows that a pick is reported for one frame only.
    const std::vector<int> expected =
        c.between_frames ? std::vector<int>{c.picked, -1, -1} : std::vector<int>{-1, c.picked, -1};
    EXPECT_EQ(results, expected) << c.what;
  }

  // On/Off: both steps and Enter reach the other one; a release on the
  // current segment does nothing.
  bool on = true;
  // The value on stays true through all the cases, so each flip is a request to go from On to Off.
  // Segment 0 is On and segment 1 is Off, which is why only the click on segment 1 flips.
  std::vector<bool> flips;
  const UI_ID music = ui_id("music");
  auto on_off = [&] {
    column_of(500);
    flips.push_back(on_off_choice(music, "Music", on));
    ui_close();
  };
  struct FLIP {
    std::function<void()> input;
    bool flipped;
  } flip_cases[] = {
      {[&] { ui_focus_id(music); key(UI_KEY_LEFT); }, true},
      {[&] { ui_focus_id(music); key(UI_KEY_RIGHT); }, true},
      {[&] { ui_focus_id(music); key(UI_KEY_ENTER); }, true},
      {[&] { click(ui_id_mix(music, 1)); }, true},
      {[&] { click(ui_id_mix(music, 0)); }, false},
  };
  for (const FLIP& f : flip_cases) {
    ui.restart();
    ui.frames(2, on_off);
    // Checks the starting state before the input, so that a later flip is known to have started
    // from On.
    EXPECT_EQ(speech(), (std::vector<std::string>{"Music, switch, On, chosen"}));
    f.input();
    flips.clear();
    ui.frames(2, on_off);
    // The input is queued during the first frame and read in the second, so the first entry must
    // be false whatever the case expects.
    EXPECT_EQ(flips, (std::vector<bool>{false, f.flipped}));
  }

  // No options: only the label, nothing to pick; a current out of range
  // has no description.
  ui.restart();
  count = 0;
  ui.frames(2, declare);
  EXPECT_EQ(speech(), (std::vector<std::string>{"Size, switch"}));
  EXPECT_FALSE(shown(ui_id_mix(id, 0)));
  // The options come back but current is 7, past the last index of 2. The switch then speaks its
  // label alone and no option is called chosen.
  count = 3;
  current = 7;
  ui.frames(2, declare);
  EXPECT_EQ(speech(), (std::vector<std::string>{"Size, switch", "Small, radio button", "Medium, radio button",
                                                "Large, radio button"}));
}

// Here the pick is written back to current, as a real caller would do, so the spoken list can be
// followed as the choice moves from option to option.
TEST(Widgets, AChoicesOptionsAreRadioButtonsAndTheChosenOneMovesWithIt) {
  WIDGETS ui;
  const UI_ID id = ui_id("quality");
  const char* levels[] = {"Low", "Medium", "High"};
  int current = 2;
  bool disabled = false;
  auto declare = [&] {
    column_of(500);
    ui_set_flags(id, disabled ? UI_DISABLED : 0);
    const int picked = choice(id, "Quality", levels, 3, current);
    // A return of -1 means nothing was picked and must not reach current, or the next frame would
    // have no chosen option.
    if (picked >= 0) current = picked;
    ui_close();
  };
  ui.frames(2, declare);
  EXPECT_EQ(speech(), (std::vector<std::string>{"Quality, switch, High", "Low, radio button",
                                                "Medium, radio button", "High, radio button, chosen"}));
  // Each option hangs under the choice, by its own id, and never takes focus.
  int choice_index = -1;
  for (int i = 0; i < ui_access_count(); i++)
    if (ui_access_item(i).id == id) choice_index = i;
  // Fatal, because the index is used below to reach the options: with -1 the loop would read from
  // item 0 and compare parents with -1.
  ASSERT_GE(choice_index, 0);
  for (uint32_t k = 0; k < 3; k++) {
    // The options are expected directly after the choice in the access list and in the order
    // given, so option k sits at choice_index + 1 + k.
    const ACCESS_ITEM& option = ui_access_item(choice_index + 1 + (int)k);
    EXPECT_EQ(option.id, ui_id_mix(id, k));
    EXPECT_EQ(option.role, ROLE_OPTION);
    EXPECT_EQ(option.parent, choice_index);
    EXPECT_EQ(option.focusable, 0);
  }
  ui_focus_id(id);
  // Right from High, index 2, wraps to Low, index 0. Of the three frames, the first takes the key,
  // the second reads it and writes current, and the third declares the new choice that speech()
  // then reads.
  key(UI_KEY_RIGHT);
  ui.frames(3, declare);
  EXPECT_EQ(current, 0);
  EXPECT_EQ(speech(), (std::vector<std::string>{"Quality, switch, Low", "Low, radio button, chosen",
                                                "Medium, radio button", "High, radio button"}));
  ui_activate_id(ui_id_mix(id, 1));
  ui.frames(3, declare);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(speech_of(ui_id_mix(id, 1)), "Medium, radio button, chosen");

  // A disabled choice's options are not picked by a reader either.
  disabled = true;
  // The disabled state is declared first, so the activation that follows meets a choice already
  // disabled. Current must stay at 1.
  ui.frames(2, declare);
  ui_activate_id(ui_id_mix(id, 2));
  ui.frames(3, declare);
  EXPECT_EQ(current, 1);

  // An On/Off choice is one switch, with no options of its own.
  ui.restart();
  const UI_ID music = ui_id("music");
  ui.frames(2, [&] {
    column_of(500);
    on_off_choice(music, "Music", false);
    ui_close();
  });
  EXPECT_EQ(speech(), (std::vector<std::string>{"Music, switch, Off"}));
  // The id an option 0 would have is activated on purpose: an On/Off choice must not answer to it.
  ui_activate_id(ui_id_mix(music, 0));
  bool flipped = false;
  ui.frames(3, [&] {
    column_of(500);
    // The call stands left of the || so that the widget is still declared in frames after a flip.
    // The other way round, a true flipped would skip it.
    flipped = on_off_choice(music, "Music", false) || flipped;
    ui_close();
  });
  EXPECT_FALSE(flipped);
}

// The table tells ranges that are passed on from those that are dropped. A dropped range leaves
// the item unranged but keeps its spoken value, "105%", which is checked in both cases.
TEST(Widgets, ASliderGivesTheListTheRangeItKnowsAndAStepOfATwentiethWhenItGivesNone) {
  WIDGETS ui;
  const UI_ID id = ui_id("size");
  const double nan = std::nan("");
  struct CASE {
    const char* what;
    bool given;
    ACCESS_RANGE range;
    // Whether the item must carry a range at all. Where this is false, want is not compared.
    bool kept;
    ACCESS_RANGE want;
  } cases[] = {
      {"none given", false, {}, false, {}},
      {"interface size", true, {80, 140, 105, 5}, true, {80, 140, 105, 5}},
      {"no step: a twentieth", true, {0, 10, 3, 0}, true, {0, 10, 3, 0.5}},
      {"a current beyond the ends is told as it is", true, {0, 100, 120, 1}, true, {0, 100, 120, 1}},
      {"upside down", true, {140, 80, 105, 5}, false, {}},
      {"not a number", true, {nan, 140, 105, 5}, false, {}},
      {"endless", true, {0, INFINITY, 105, 5}, false, {}},
      {"a negative step", true, {0, 10, 3, -1}, false, {}},
  };
  for (const CASE& c : cases) {
    ui.restart();
    ui.frames(2, [&] {
      column_of(500);
      // The output pointer is null because these cases send no input and look only at what the
      // access list receives.
      slider(id, "Size", "105%", nullptr, 0.4f, c.given ? &c.range : nullptr);
      ui_close();
    });
    const ACCESS_ITEM* item = nullptr;
    for (int i = 0; i < ui_access_count(); i++)
      if (ui_access_item(i).id == id) item = &ui_access_item(i);
    ASSERT_NE(item, nullptr) << c.what;
    EXPECT_EQ(item->description, "105%") << c.what;
    EXPECT_EQ(item->ranged, c.kept) << c.what;
    if (!c.kept) continue;
    EXPECT_DOUBLE_EQ(item->range.minimum, c.want.minimum) << c.what;
    // The ends and the current value are passed on unchanged, even a current of 120 in a range of
    // 0 to 100. Only a step of 0 is replaced: for 0 to 10 it becomes 10 / 20 = 0.5.
    EXPECT_DOUBLE_EQ(item->range.maximum, c.want.maximum) << c.what;
    EXPECT_DOUBLE_EQ(item->range.current, c.want.current) << c.what;
    EXPECT_DOUBLE_EQ(item->range.step, c.want.step) << c.what;
  }
  // A range is the frame's own: the next frame without one has none, and
  // a change of the range alone changes the signature.
  ui.restart();
  ACCESS_RANGE range{80, 140, 105, 5};
  bool give = true;
  auto declare = [&] {
    column_of(500);
    slider(id, "Size", "105%", nullptr, 0.4f, give ? &range : nullptr);
    ui_close();
  };
  ui.frames(2, declare);
  const uint32_t before = ui_access_signature();
  // The spoken value stays "105%" and only the number in the range moves from 105 to 106, so a
  // different signature can only come from the range.
  range.current = 106;
  ui.frames(1, declare);
  EXPECT_NE(ui_access_signature(), before);
  give = false;
  ui.frames(1, declare);
  for (int i = 0; i < ui_access_count(); i++) EXPECT_FALSE(ui_access_item(i).ranged);
}

// The declaration behaves as a caller would: it stores the new value and passes it back in the
// next frame. That is what lets a held pointer be checked for giving one change and then none.
TEST(Widgets, ASliderStepsAndFollowsThePointerToBothEnds) {
  WIDGETS ui;
  const UI_ID id = ui_id("volume"), track = ui_id_mix(id, 0);
  float value = 0.5f;
  std::vector<int> changes;
  auto declare = [&] {
    column_of(500);
    // Starts outside 0 to 1, so that a write made without reporting a change can be told from no
    // write.
    float out = -1;
    const bool moved = slider(id, "Volume", "50", &out, value);
    changes.push_back(moved);
    if (moved) {
      EXPECT_GE(out, 0);
      EXPECT_LE(out, 1);
      value = out;
    } else {
      EXPECT_EQ(out, -1) << "nothing is written without a change";
    }
    ui_close();
  };
  struct CASE {
    const char* what;
    float start;
    std::function<void()> input;
    float end;
    bool between_frames = false;
  };
  // A step is 0.05 and the result is held within 0 to 1: 0.98 steps right to 1, not 1.03. From 1.5
  // a step left gives 0.95, so the value is brought to 1 before the step is taken; stepping first
  // would give 1.45 and end at 1. Presses on the label and on the value lie beyond the track and
  // go to its nearer end.
  const std::vector<CASE> cases = {
      {"a step right near the end", 0.98f, [&] { ui_focus_id(id); key(UI_KEY_RIGHT); }, 1.0f},
      {"a step right at the end", 1.0f, [&] { ui_focus_id(id); key(UI_KEY_RIGHT); }, 1.0f},
      {"a step left at the start", 0.0f, [&] { ui_focus_id(id); key(UI_KEY_LEFT); }, 0.0f},
      {"a step left", 0.5f, [&] { ui_step_id(id, -1); }, 0.45f, true},
      {"a press on the label", 0.5f, [&] { press(rect(id).x + 10, rect(id).cy()); }, 0.0f},
      {"a press on the value", 0.5f, [&] { press(rect(id).x + rect(id).w - 10, rect(id).cy()); }, 1.0f},
      {"a press a quarter along the track", 0.5f,
       [&] { press(rect(track).x + rect(track).w / 4, rect(track).cy()); }, 0.25f},
      {"out of range, a step left", 1.5f, [&] { ui_step_id(id, -1); }, 0.95f, true},
  };
  for (const CASE& c : cases) {
    ui.restart();
    value = c.start;
    ui.frames(2, declare);
    c.input();
    changes.clear();
    ui.frames(3, declare);
    EXPECT_NEAR(value, c.end, 1e-5) << c.what;
    // Taken from the value itself, so a step right at 1 or a step left at 0 expects no change to
    // be reported.
    const bool moved = value != c.start;
    const std::vector<int> expected =
        c.between_frames ? std::vector<int>{moved, 0, 0} : std::vector<int>{0, moved, 0};
    EXPECT_EQ(changes, expected) << c.what << ": one change, then none while held still";
    // The tolerance above is not enough at the ends: a slider taken to its end must give exactly 0
    // or 1.
    if (c.end == 0.0f || c.end == 1.0f) {
      EXPECT_EQ(value, c.end) << c.what << ": exactly";
    }
  }

  // A drag past either end of the track clamps; the knob follows.
  ui.restart();
  value = 0.5f;
  ui.frames(2, declare);
  const RECT t = rect(track);
  press(t.cx(), t.cy());
  ui.frames(2, declare);
  EXPECT_NEAR(value, 0.5f, 0.01f);
  // The pointer goes 300 past the left end and 80 below the middle of the track. The drag must
  // still hold there, and the value is clamped instead of let go.
  move(t.x - 300, t.cy() + 80);
  ui.frames(2, declare);
  EXPECT_EQ(value, 0.0f);
  move(t.x + t.w + 300, t.cy());
  ui.frames(2, declare);
  EXPECT_EQ(value, 1.0f);
  // Letting go far outside the track must leave the last dragged value in place.
  release(t.x + t.w + 300, t.cy());
  ui.frames(2, declare);
  EXPECT_EQ(value, 1.0f);
  const ELEMENT* knob = nullptr;
  // The knob has no id of its own, so it is recognised among the track's boxes by its size of 14
  // by 14.
  for (const ELEMENT* e : below(element(track)))
    if (e->kind == 0 && e->w == 14 && e->h == 14) knob = e;
  ASSERT_NE(knob, nullptr);
  // At value 1 the knob's right edge meets the track's right end: it stays inside instead of being
  // centred on the end.
  EXPECT_EQ(knob->x + 14, t.x + t.w);
}

// The look of one compact button.
struct LOOK {
  // When false the ground must be wholly transparent, and ground_alpha is not looked at.
  bool lit_ground;
  float ground_alpha;
  uint32_t border;
  float border_alpha;
  uint32_t label;
  float label_alpha;
};

// Each case checks ground, border and label together, then sends a click to the same button in the
// same state. Focus shows only in the stronger border, 0.7 against 0.35, while a press shows only
// in the stronger ground, 0.22 against 0.12.
TEST(Widgets, SmallButtonsLookTheirStateAndDisabledOnesTakeNothing) {
  WIDGETS ui;
  const UI_ID id = ui_id("go");
  struct CASE {
    const char* what;
    bool primary, muted, disabled;
    std::function<void()> input;
    LOOK look;
  };
  auto hover = [&] { move(rect(id).cx(), rect(id).cy()); };
  auto focus = [&] { ui_focus_id(id); };
  // Presses without letting go, since the pressed look lasts only while the pointer is held.
  auto hold = [&] { press(rect(id).cx(), rect(id).cy()); };
  // Being lit outweighs muted: the focused case is a muted button, yet its label is the lit
  // colour. Disabled outweighs both primary and hover, so those two cases expect the same look.
  const std::vector<CASE> cases = {
      {"idle", false, false, false, [] {}, {false, 0, 0x24402F, 1, 0xE9E5D8, 1}},
      {"muted", false, true, false, [] {}, {false, 0, 0x24402F, 1, 0xA9AE9C, 1}},
      {"primary", true, false, false, [] {}, {true, 0.12f, 0xD4AA55, 0.35f, 0xE6C675, 1}},
      {"hovered", false, false, false, hover, {true, 0.12f, 0xD4AA55, 0.35f, 0xE6C675, 1}},
      {"focused", false, true, false, focus, {true, 0.12f, 0xD4AA55, 0.7f, 0xE6C675, 1}},
      {"pressed", false, false, false, hold, {true, 0.22f, 0xD4AA55, 0.35f, 0xE6C675, 1}},
      {"primary disabled", true, false, true, [] {}, {false, 0, 0x24402F, 0.6f, 0xE9E5D8, 0.45f}},
      {"disabled, hovered", false, false, true, hover, {false, 0, 0x24402F, 0.6f, 0xE9E5D8, 0.45f}},
  };
  int clicks = 0;
  for (const CASE& c : cases) {
    ui.restart();
    auto declare = [&] {
      column_of(400);
      if (c.disabled) ui_set_flags(id, UI_DISABLED);
      const bool clicked = c.muted ? small_button_muted(id, "Go") : small_button(id, "Go", c.primary);
      clicks += clicked;
      ui_close();
    };
    ui.frames(2, declare);
    c.input();
    ui.frames(2, declare);
    const ELEMENT* e = element(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->style.background.a > 0, c.look.lit_ground) << c.what;
    if (c.look.lit_ground) {
      EXPECT_TRUE(same_colour(e->style.background, 0xD4AA55, c.look.ground_alpha)) << c.what;
    }
    EXPECT_TRUE(same_colour(e->style.border_colour, c.look.border, c.look.border_alpha)) << c.what;
    EXPECT_EQ(e->style.border_width, 1) << c.what;
    const std::vector<const ELEMENT*> label = texts_below(id);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_TRUE(same_colour(label[0]->text_style.colour, c.look.label, c.look.label_alpha)) << c.what;

    // A click reaches only the enabled button.
    clicks = 0;
    // Sent while the state under test is still in force, so the disabled button is clicked under
    // the same flag its look was checked with.
    click(id);
    ui.frames(2, declare);
    EXPECT_EQ(clicks, c.disabled ? 0 : 1) << c.what;
  }

  // The wide one spans its column; the menu button shows both its active
  // ground and the focus border, and its marker only while active.
  ui.restart();
  const UI_ID wide = ui_id("wide"), entry = ui_id("entry");
  bool active = true;
  auto declare = [&] {
    column_of(400);
    small_button_wide(wide, "Change picture");
    button(entry, "Items", active);
    ui_close();
  };
  ui.frames(2, declare);
  ui_focus_id(entry);
  ui.frames(2, declare);
  EXPECT_EQ(rect(wide).w, 400 - 20);
  const ELEMENT* e = element(entry);
  // The ground comes from being active and the border from focus. Both are expected at once, so
  // neither may replace the other.
  EXPECT_TRUE(same_colour(e->style.background, 0xD4AA55, 0.12f));
  EXPECT_TRUE(same_colour(e->style.border_colour, 0xD4AA55, 0.5f));
  // The marker is a text of its own before the label, so an active entry has two texts and an
  // inactive one has one.
  EXPECT_EQ(texts_below(entry).size(), 2u);
  EXPECT_EQ(texts_below(entry)[0]->text, "\xE2\x96\xB8");
  EXPECT_EQ(speech()[1], "Items, button, chosen");
  active = false;
  // Active and focus are taken away together, so that neither a ground nor a border has a reason
  // to remain.
  ui_hide_focus();
  ui.frames(2, declare);
  EXPECT_EQ(element(entry)->style.background.a, 0);
  EXPECT_EQ(element(entry)->style.border_colour.a, 0);
  EXPECT_EQ(texts_below(entry).size(), 1u);
}

// The steps follow one field through a whole edit: placeholder, empty with a caret, text longer
// than the field, then submitted. The box that holds text and caret has its own id, part, and its
// position shows which end of the text is in view.
TEST(Widgets, AFieldShowsItsPlaceholderItsEndWhileTypingAndItsStartAfter) {
  WIDGETS ui;
  const UI_ID id = ui_id("say"), part = ui_id_mix(id, 1);
  std::string text;
  int submitted = 0;
  auto declare = [&] {
    column_of(220);
    submitted += text_field(id, text, "Say something", 80);
    ui_close();
  };
  ui.frames(2, declare);
  std::vector<const ELEMENT*> shown_texts = texts_below(id);
  ASSERT_EQ(shown_texts.size(), 1u);
  EXPECT_EQ(shown_texts[0]->text, "Say something");
  EXPECT_TRUE(same_colour(shown_texts[0]->text_style.colour, 0xA9AE9C, 0.8f));
  EXPECT_EQ(speech(), (std::vector<std::string>{"Say something, box to type in"}));

  // From the first frame of editing the placeholder is gone, though the
  // text is still empty: the caret stands alone.
  click(id);
  // The click lands at the end of this frame, after the field was declared. The field is being
  // edited from then on, but the next frame is the first one declared that way.
  ui.frame(declare);
  ASSERT_TRUE(ui_editing(id));
  ui.frame(declare);
  EXPECT_TRUE(texts_below(id).empty());
  EXPECT_TRUE(shown(part));

  // Typing past the width: from the next frame the end and the caret show.
  const RECT field = rect(id);
  type("The quick brown fox jumps over the lazy dog");
  ui.frames(3, declare);
  EXPECT_EQ(text, "The quick brown fox jumps over the lazy dog");
  EXPECT_EQ(edit_echo().text, text);
  EXPECT_EQ(edit_echo().caret, text.size());
  RECT p = rect(part);
  // The field keeps 14 free on either side, hence 28. The text is wider than what is left, so it
  // must start left of the inner edge while its right end rests on the inner edge on the other
  // side.
  EXPECT_GT(p.w, field.w - 28);
  EXPECT_LT(p.x, field.x + 14);
  EXPECT_NEAR(p.x + p.w, field.x + field.w - 14, 1.0f);
  key(UI_KEY_ENTER);
  ui.frames(2, declare);
  EXPECT_EQ(submitted, 1);
  EXPECT_FALSE(ui_editing(id));
  p = rect(part);
  // Once editing ends, the text is back at the left margin and shows its start.
  EXPECT_EQ(p.x, field.x + 14);
  EXPECT_EQ(access_named("Say something").description, text);
}

TEST(Widgets, ACaretGoesToTheNearestCharacterAndAPasswordsCaretIsAmongDots) {
  WIDGETS ui;
  const UI_ID id = ui_id("field"), part = ui_id_mix(id, 1);
  std::string text;
  bool masked = false;
  auto declare = [&] {
    column_of(400);
    if (masked)
      password_field(id, text, "Password", 40);
    else
      text_field(id, text, "Name", 40);
    ui_close();
  };
  // The click positions are worked out from this font at size 14, so the cases hold only while the
  // field draws its text with the same font and size.
  const int body = font_index("body");
  const char* dot = "\xE2\x80\xA2";
  struct CASE {
    const char* text;
    bool masked;
    float units;  // where the click lands, from the text's left edge
    // A byte offset into the real text, not a count of characters or dots.
    size_t caret;
  };
  const float ab = measure_text(body, "AB", 14), e_acute = measure_text(body, "\xC3\xA9", 14),
              one_dot = measure_text(body, dot, 14);
  // The accented letter takes two bytes. A click 1.3 letters in is nearest the end of the first
  // letter, byte 2; at 1.7 it is nearest the end of the second, byte 4. In the masked text, 2.4
  // dots in is nearest the end of the second character: 2 bytes and 1 byte make 3. The click at
  // -10 still falls inside the field, in its margin of 14.
  const std::vector<CASE> cases = {
      {"ABAB", false, ab + 1, 2},
      {"ABAB", false, -10, 0},
      {"ABAB", false, 2 * ab + 40, 4},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", false, e_acute * 1.3f, 2},  // never inside a character
      {"\xC3\xA9\xC3\xA9\xC3\xA9", false, e_acute * 1.7f, 4},
      {"\xC3\xA9" "ab", true, one_dot * 1.2f, 2},  // measured as dots, not as the letters
      {"\xC3\xA9" "ab", true, one_dot * 2.4f, 3},
  };
  for (const CASE& c : cases) {
    ui.restart();
    text = c.text;
    masked = c.masked;
    ui.frames(2, declare);
    click_at(rect(part).x + c.units, rect(id).cy());
    ui.frames(2, declare);
    ASSERT_TRUE(ui_editing(id)) << c.text;
    EXPECT_EQ(ui_caret(id, text), c.caret) << c.text << " at " << c.units;
  }

  // Three two-byte letters show three dots; after the second the caret
  // stands after the second dot.
  ui.restart();
  text = "\xC3\xA9\xC3\xA8\xC3\xAA";
  masked = true;
  ui.frames(2, declare);
  ui_activate_id(id);
  // Home puts the caret at a known place first, so that the two steps right end after the second
  // letter wherever editing began.
  key(UI_KEY_HOME);
  key(UI_KEY_RIGHT);
  key(UI_KEY_RIGHT);
  ui.frames(2, declare);
  EXPECT_EQ(edit_echo().text, std::string(dot) + dot + dot);
  // The echo counts bytes of what is shown: two dots of three bytes each make 6, though the same
  // caret stands at byte 4 of the password.
  EXPECT_EQ(edit_echo().caret, 6u);
  const std::vector<const ELEMENT*> pieces = texts_below(id);
  ASSERT_EQ(pieces.size(), 2u);  // before the caret and after it
  EXPECT_EQ(pieces[0]->text, std::string(dot) + dot);
  EXPECT_EQ(pieces[1]->text, dot);
}

TEST(Widgets, TextsAndHeadingsReadAsWritten) {
  WIDGETS ui;
  auto declare = [&] {
    column_of(600);
    group_heading("Sound & \xC3\xA9" "cho");
    caption("small print");
    paragraph("A long paragraph that wraps across the column.");
    label_value_row("Gold", "12", "Level", "3");
    divider();
    ui_close();
  };
  ui.frames(2, declare);
  // A heading is heard as it was written although it is drawn in capitals, and the divider adds
  // nothing to what is heard.
  EXPECT_EQ(speech(), (std::vector<std::string>{"Sound & \xC3\xA9" "cho, heading", "small print",
                                                "A long paragraph that wraps across the column.", "Gold", "12",
                                                "Level", "3"}));
  const std::vector<const ELEMENT*> all = UI_HARNESS::texts();
  // Only the ASCII letters are raised for drawing; the two-byte letter keeps its form.
  EXPECT_EQ(all[0]->text, "SOUND & \xC3\xA9" "CHO");
  // Each value stands flush right in its half of the row.
  const ELEMENT* gold = all[3];
  const ELEMENT* twelve = all[4];
  const ELEMENT* level = all[5];
  EXPECT_LT(twelve->x + twelve->w, level->x);
  // The gap of more than 100 after the label shows that the value is pushed to the right of its
  // half instead of following the label directly.
  EXPECT_GT(twelve->x, gold->x + gold->w + 100);
}

// One declaration holds all the widgets, and the tab and chip write their clicks back into it, so
// the later frames show the state those clicks led to.
TEST(Widgets, MetersCardsTabsAndChipsShowWhatTheyAreGiven) {
  WIDGETS ui;
  float level = 0;
  const UI_ID bars = ui_id("bars"), items = ui_id("tab_items"), skills = ui_id("tab_skills");
  const UI_ID all = ui_id("chip_all"), ann = ui_id("ann"), elan = ui_id("elan");
  int chosen_tab = 0;
  bool chip = false;
  auto declare = [&] {
    column_of(600);
    STYLE m = box(size_fixed(100), size_fit());
    ui_open(bars, &m);
    meter(STYLE{}, 0xC9463C, level);
    ui_close();
    meter_row(ui_id("health"), "Health", 0xC9463C, "12/20", 0.6f);
    tabs_open(ui_id("tabs"), true);
    if (tab(items, "Items", chosen_tab == 0)) chosen_tab = 0;
    if (tab(skills, "Skills", chosen_tab == 1)) chosen_tab = 1;
    tabs_close();
    chip_row_open();
    if (filter_chip(all, "All", image_index("filter_all"), chip)) chip = !chip;
    chip_row_close();
    dropdown_button(ui_id("sort"), "Sort");
    const char* values[3] = {"10/10", "4/8", "7/9"};
    const float fractions[3] = {1, 0.5f, 0.7f};
    member_card(ann, "", "Level 3", -1, true, values, fractions);
    member_card(elan, "\xC3\x89lan", "Level 5", -1, false, values, fractions);
    ui_close();
  };
  // A meter holds its fill, its rest, or both.
  const struct {
    float level;
    size_t parts;
  } meters[] = {{0, 1}, {1, 1}, {0.3f, 2}, {-2, 1}, {7, 1}};
  // Levels outside 0 to 1 must look like the nearer end: -2 has the rest alone, as 0 does, and 7
  // has the fill alone, as 1 does.
  for (const auto& c : meters) {
    level = c.level;
    ui.frames(2, declare);
    const std::vector<const ELEMENT*> parts = below(element(bars));
    // The meter's own box comes first among the elements below bars, so the fill and the rest are
    // counted from index 1.
    ASSERT_EQ(parts.size(), 1 + c.parts) << c.level;
    EXPECT_EQ(parts[0]->h, 5);
    const bool filled = c.level > 0;
    // The first part is the fill when there is one and has a ground. At level 0 or below it is the
    // rest, which has none.
    EXPECT_EQ(parts[1]->style.background.a > 0, filled) << c.level;
  }
  const std::vector<std::string> heard = speech();
  const std::vector<std::string> expected = {
      "Health, meter, 12/20", "Tabs, list", "Items, tab, chosen", "Skills, tab", "All, button", "Sort, button",
      "Level 3 HP 10/10 SP 4/8 ST 7/9",  // a card without a name is named by its lines
      "picture",                         // its portrait, whose "?" says nothing
  };
  // Fatal, since the comparison below copies the first eight entries. The second card's entries
  // follow them and are checked by its id instead.
  ASSERT_GE(heard.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(heard.begin(), heard.begin() + 8), expected);
  EXPECT_EQ(rect(ui_id("tabs")).w, 150);
  EXPECT_EQ(rect(items).w, 150);

  // The cards: "?" for no name, a whole first letter otherwise; chosen
  // shows its ground.
  EXPECT_EQ(texts_below(ann)[0]->text, "?");
  // The first letter takes two bytes, and both must be kept: the first byte alone would not be
  // valid UTF-8.
  EXPECT_EQ(texts_below(elan)[0]->text, "\xC3\x89");
  EXPECT_GT(element(ann)->style.background.a, 0);
  EXPECT_EQ(element(elan)->style.background.a, 0);
  EXPECT_EQ(speech_of(elan), "\xC3\x89lan, Level 5 HP 10/10 SP 4/8 ST 7/9");

  // A tab and a chip report their clicks; the chip's icon takes its tint.
  EXPECT_EQ(below(element(all))[0]->style.image_tint.r, colour_hex(0xA9AE9C, 1).r);
  click(skills);
  ui.frames(2, declare);
  click(all);
  ui.frames(3, declare);  // the flip is seen in the declaration after the click is read
  EXPECT_EQ(chosen_tab, 1);
  EXPECT_TRUE(chip);
  EXPECT_EQ(speech_of(skills), "Skills, tab, chosen");
  EXPECT_EQ(below(element(all))[0]->style.image_tint.r, colour_hex(0xF6F1E2, 1).r);
}

}  // namespace
