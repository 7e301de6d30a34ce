// The HUD against the scripted world through the real session: the model
// filled from the world's own messages, Tab on the nearest creature the
// session offered, the interact key and a digit key putting their commands on the wire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/game_world_test.h"
#include "../ui/ui_harness.h"
#include "base/bindings.h"
#include "base/settings.h"
#include "menus/key_capture.h"
#include "play/hud_model.h"
#include "play/target_panel.h"
#include "session/session.h"
#include "world/camera.h"
#include "world/scene_state.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

class HudWorld : public GAME_WORLD_TEST {
 protected:
  // Every command the world received since the last call.
  std::vector<std::string> commands() {
    std::vector<std::string> out;
    for (const std::string& t : received_texts(world, 300))
      if (t.find("\"t\":\"cmd\"") != std::string::npos) out.push_back(t);
    return out;
  }
};


TEST_F(HudWorld, ChipsTargetsAndSlotsAgainstTheWorld) {
  set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?hud=on&far=none").c_str(), "Wren");
  enter_world("Wren", "wren");
  ASSERT_TRUE(ui->game_frames_until([] {
    return session_state() == 3 && target_candidates().size() >= 5 && !hud_model().abilities.empty();
  })) << "in the world with its creatures";

  const HUD_MODEL& m = hud_model();
  std::vector<std::string> labels;
  for (const EFFECT_CARD& c : m.effects) labels.push_back(c.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Slowed", "Hasted", "Might", "Chilled"})) << "no passive chip";
  ASSERT_EQ(m.effects.size(), 4u);
  const std::string& note = m.effects[1].note;
  EXPECT_TRUE(note == "Your steps are quick. (1m left)" || note == "Your steps are quick. (59s left)") << note;
  ASSERT_EQ(m.party.size(), 2u);
  EXPECT_EQ(m.party[0].effects.size(), 2u);
  EXPECT_EQ(m.abilities.size(), 5u);

  // The nearest living creature that is no non-player character.
  const TARGET_CANDIDATE* nearest = nullptr;
  for (const TARGET_CANDIDATE& c : target_candidates())
    if (!c.npc && !(c.max_hp > 0 && c.hp <= 0) && (!nearest || c.distance < nearest->distance)) nearest = &c;
  ASSERT_NE(nearest, nullptr);
  const std::string id = nearest->id, name = nearest->name;
  EXPECT_EQ(name, "Lean Wolf");
  // The frame driver's part: the view's size and the camera's matrices.
  set_view_size(1280, 720);
  for (int i = 0; i < 60; i++) update_camera_at(camera().last_update + 250.0);
  EXPECT_TRUE(handle_bound_key("Tab"));
  ui->game_frames(2);
  EXPECT_EQ(target_id(), id);
  EXPECT_TRUE(h::shown(ui_id("hud_target")));
  EXPECT_EQ(h::access_with_id(ui_id("hud_target")).name, "Target: " + name);

  commands();
  // The world's "keys" put the interact key on "e".
  EXPECT_EQ(key_of_action("interact"), "e");
  EXPECT_FALSE(handle_bound_key("f"));
  EXPECT_TRUE(handle_bound_key("e"));
  ui->game_frames(3);
  EXPECT_EQ(commands(), std::vector<std::string>{R"({"t":"cmd","text":"attack Lean Wolf"})"});

  ASSERT_TRUE(set_setting_text("skill_bar", "wren|Fire Bolt|Mend"));
  ui->game_frames(2);
  h::type("2");
  ui->game_frames(3);
  EXPECT_EQ(commands(), std::vector<std::string>{R"({"t":"cmd","text":"cast Mend"})"});
}

}  // namespace
