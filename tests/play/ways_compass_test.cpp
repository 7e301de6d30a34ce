// The Ways out compass on the real toolkit, read back from the element
// tree, the accessibility list and the draw list, with the room from real
// room messages and a frame clock the test moves; its line icons drawn
// alone into the draw list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/json.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "play/ways_compass.h"
#include "session/sheet.h"
#include "ui/draw_list.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

constexpr float PI = 3.14159265358979f;

void tell(const std::string& text) {
  json::VALUE v;
  ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  on_sheet_message(v);
}

std::vector<std::string> outbox() {
  std::vector<std::string> out;
  for (std::string text; pop_outbox(text);) out.push_back(text);
  return out;
}

UI_ID seal(int i) { return ui_id_indexed("ways_seal", (uint32_t)i); }
UI_ID other(int k) { return ui_id_indexed("ways_other", (uint32_t)k); }

// The icon slot of the first custom leaf below the element.
const ICON_SLOT* icon_below(UI_ID id) {
  for (const ELEMENT* e : h::below(h::element(id)))
    if (e->kind == 2 && e->draw_fn == draw_way_icon) return (const ICON_SLOT*)e->user;
  return nullptr;
}

constexpr double STEP = 1.0 / 64;  // a frame, exact in binary

class WaysCompass : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  float yaw = 0;
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    reset_sheet();
    outbox();
  }
  void TearDown() override {
    reset_sheet();
    outbox();
  }
  void frames(int n = 2) {
    for (int i = 0; i < n; i++) {
      h::fake_time() += STEP;
      ui.frame([&] { draw_ways_compass(70, 14, yaw, h::fake_time(), 96); });
    }
  }
};

TEST_F(WaysCompass, SealsTurnWithTheView) {
  tell(R"({"t":"room","name":"Clearing","exits":["north","east"]})");
  const struct {
    float yaw;
    int seal;
    float angle;  // degrees on screen, clockwise from the right
  } cases[] = {
      {0, 0, -90}, {0, 2, 0}, {0, 4, 90}, {0, 6, 180}, {PI / 2, 0, -180}, {PI / 2, 2, -90}, {-PI / 4, 0, -45},
  };
  for (const auto& c : cases) {
    yaw = c.yaw;
    frames();
    const h::RECT root = h::rect(ui_id("ways_compass"));
    // The face is the compass's last 96 units; nothing else is declared here.
    const float cx = root.x + root.w - 48, cy = root.y + root.h - 48;
    const h::RECT s = h::rect(seal(c.seal));
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " seal " << c.seal);
    // Places land on whole pixels.
    EXPECT_NEAR(s.cx() - cx, 0.383f * 96 * std::cos(c.angle * PI / 180), 0.6f);
    EXPECT_NEAR(s.cy() - cy, 0.383f * 96 * std::sin(c.angle * PI / 180), 0.6f);
    EXPECT_NEAR(s.w, 22, 0.01f);
  }
  // The compass keeps 70 from the right and 14 from the bottom.
  const h::RECT root = h::rect(ui_id("ways_compass"));
  EXPECT_NEAR(root.x + root.w, 1280 - 70, 0.01f);
  EXPECT_NEAR(root.y + root.h, 720 - 14, 0.01f);
}

TEST_F(WaysCompass, SealsButtonsAndBadges) {
  tell(R"({"t":"room","name":"Well","exits":["north","up","in","old well","sparkle","east"],)"
       R"("climbs":{"north":"down","east":"up","south":"down"}})");
  frames();
  EXPECT_EQ(h::speech_of(seal(0)).find("Go north: go down the stairs"), 0u) << h::speech_of(seal(0));
  EXPECT_EQ(h::speech_of(seal(2)).find("Go east: climb the stairs"), 0u);
  EXPECT_EQ(h::speech_of(seal(4)).find("Go south"), 0u) << "no exit, so no climb";
  EXPECT_EQ(h::speech_of(seal(4)).find("stairs"), std::string::npos);
  ASSERT_NE(icon_below(seal(0)), nullptr);
  EXPECT_EQ(icon_below(seal(0))->kind, 5);
  EXPECT_EQ(icon_below(seal(0))->mirror, 1) << "going down: the stairs turned";
  EXPECT_EQ(icon_below(seal(2))->mirror, 0);
  EXPECT_EQ(icon_below(seal(4)), nullptr);

  // The north seal's thick border in the text colour; an absent exit's seal
  // dimmed to 0.28.
  EXPECT_NEAR(h::element(seal(0))->style.border_width, 2.5f, 0.51f) << "whole pixels";
  EXPECT_NEAR(h::element(seal(2))->style.border_width, 1, 0.01f);
  EXPECT_NEAR(h::element(seal(2))->style.background.a, 0.96f, 0.001f);
  EXPECT_NEAR(h::element(seal(4))->style.background.a, 0.96f * 0.28f, 0.001f);

  // Up without down: one seal; the other exits as buttons with their icons
  // and labels, in the room's order.
  EXPECT_TRUE(h::shown(seal(8)));
  EXPECT_FALSE(h::shown(seal(9)));
  const struct {
    const char* label;
    int kind;
  } others[] = {{"In", 6}, {"Old Well", 8}, {"Sparkle", 8}};
  for (int k = 0; k < 3; k++) {
    SCOPED_TRACE(others[k].label);
    ASSERT_TRUE(h::shown(other(k)));
    const std::vector<const ELEMENT*> texts = h::texts_below(other(k));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, others[k].label);
    EXPECT_EQ(icon_below(other(k))->kind, others[k].kind);
  }
  EXPECT_FALSE(h::shown(other(3)));

  // A room with neither up nor down nor other exits: face alone.
  tell(R"({"t":"room","name":"Field","exits":["south"]})");
  frames();
  EXPECT_FALSE(h::shown(seal(8)));
  EXPECT_FALSE(h::shown(other(0)));
  // No room known: no compass.
  reset_sheet();
  frames();
  EXPECT_FALSE(h::shown(ui_id("ways_compass")));
}

TEST_F(WaysCompass, ClicksAndHeldSeals) {
  tell(R"({"t":"room","name":"Clearing","exits":["north","down"]})");
  frames();
  // A click sends one command; an absent exit's seal sends none.
  h::click(seal(0));
  frames();
  EXPECT_EQ(outbox(), std::vector<std::string>{R"({"t":"cmd","text":"go north"})"});
  h::click(seal(2));
  frames();
  EXPECT_TRUE(outbox().empty());

  // Held for a second: at 0.35, 0.61 and 0.87 s after the press, nothing
  // on release.
  const h::RECT down = h::rect(seal(9));
  h::move(down.cx(), down.cy());
  h::press(down.cx(), down.cy());
  frames(1);
  const double start = h::fake_time();
  std::vector<double> sent;
  while (h::fake_time() < start + 1.0) {
    frames(1);
    if (!outbox().empty()) sent.push_back(h::fake_time() - start);
  }
  h::release(down.cx(), down.cy());
  frames();
  EXPECT_TRUE(outbox().empty()) << "the release sends nothing more";
  // The press is seen in the frame after the one that took it, and each
  // command goes in the first frame at or after its time.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_GE(sent[0], 0.35);
  EXPECT_LE(sent[0], 0.35 + 2 * STEP);
  for (int i = 1; i < 3; i++) EXPECT_NEAR(sent[i] - sent[i - 1], 0.26, STEP) << i;

  // A short click after the hold sends once again.
  h::click(seal(9));
  frames();
  EXPECT_EQ(outbox(), std::vector<std::string>{R"({"t":"cmd","text":"go down"})"});
}

// The icon's quads, drawn alone into a 48-pixel leaf at (100, 100).
struct INK {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  int vertices = 0;
};
INK ink_of(const ICON_SLOT& icon) {
  h::UI_HARNESS ui{1280, 720};
  ICON_SLOT slot = icon;
  const float rect[4] = {100, 100, 48, 48};
  ui.frame([&] { draw_way_icon(rect, &slot); });
  INK ink;
  for (const FLAT_VERTEX& v : ui.vertices) {
    const float x = (v.place[0] + 1) / 2 * 1280, y = (1 - v.place[1]) / 2 * 720;
    ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
    ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
    ink.vertices++;
  }
  return ink;
}

TEST(WayIcons, KindsTurnedAndMirrored) {
  // u = 2 pixels a grid unit; stroke 2 units, 4 pixels.
  ICON_SLOT minus;
  minus.kind = 3;
  INK flat = ink_of(minus);
  EXPECT_NEAR(flat.x1 - flat.x0, 28, 0.01f);
  EXPECT_NEAR(flat.y1 - flat.y0, 4, 0.01f);
  minus.angle = 90;
  INK upright = ink_of(minus);
  EXPECT_NEAR(upright.x1 - upright.x0, 4, 0.01f);
  EXPECT_NEAR(upright.y1 - upright.y0, 28, 0.01f);

  // Stairs climb to the right; mirrored, to the left: the top step's end
  // (21, 5) lands at (3, 5).
  ICON_SLOT stairs;
  stairs.kind = 5;
  INK right = ink_of(stairs);
  stairs.mirror = 1;
  INK left = ink_of(stairs);
  EXPECT_NEAR(right.x1, 100 + 21 * 2, 0.01f);
  EXPECT_NEAR(left.x0, 100 + 3 * 2, 0.01f);
  EXPECT_NEAR(right.y0, left.y0, 0.01f);

  // Each kind as quads: lines and heads two triangles each, the dot a fan.
  const struct {
    int kind, quads;
  } kinds[] = {{0, 4}, {1, 2}, {2, 4}, {3, 1}, {4, 2}, {5, 7}, {6, 3}, {7, 3}};
  for (const auto& k : kinds) {
    ICON_SLOT icon;
    icon.kind = k.kind;
    EXPECT_EQ(ink_of(icon).vertices, 6 * k.quads) << "kind " << k.kind;
  }
  ICON_SLOT dot;
  dot.kind = 42;
  const INK d = ink_of(dot);
  EXPECT_NEAR(d.x1 - d.x0, 16, 0.1f) << "a disc of radius 4 units";
  EXPECT_NEAR((d.x0 + d.x1) / 2, 124, 0.1f);
}

}  // namespace
