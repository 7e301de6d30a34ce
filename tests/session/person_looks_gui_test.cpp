// Person looks from the scripted world onto the screen: the world sends two
// bare persons, one with the skin colour "#ff0000" and one with none; with
// the demo pack their figures are drawn through the real OpenGL ES back end
// and read back. The composed look covers the sheet's own body: the first
// shows red where the second shows the grey of a missing colour, and a
// figure drawn without a look still shows its sheet's green.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "../render/gl_fixture.h"
#include "../world/pack_memory.h"
#include "play/figures.h"
#include "session/session.h"
#include "session/world_store.h"
#include "world/frame_sprites.h"
#include "world/looks.h"
#include "world/picture_pack.h"
#include "world_peer.h"

namespace y3d::test {
namespace {

using PersonLooksOnScreen = GlWindow;

TEST_F(PersonLooksOnScreen, RedSkinShowsRedWhereNoSkinColourShowsGrey) {
  WORLD_PEER world = start_world();
  ASSERT_GT(world.port, 0);
  set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?looks=skins").c_str(), "Wren");
  start_connecting("wren");
  float now = 1;
  bool viewed = tick_session_until(now, [] { return view_seq() == 2 && other_persons().size() == 2; }, 20000);
  std::vector<PERSON> persons = other_persons();
  end_session("");
  stop_world(world);
  ASSERT_TRUE(viewed) << view_seq() << " " << other_persons().size();
  ASSERT_EQ(persons[0].name, "Scarlet");
  ASSERT_EQ(persons[1].name, "Ash");

  std::ifstream f(Y3D_BINARY_DIR "/pictures.ypak", std::ios::binary);
  PACK_MEMORY pack{std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>())};
  ASSERT_TRUE(open_picture_pack(read_pack_memory, &pack));
  clear_look_cache();
  session().yaw = 0;
  session().fight_camera = false;

  FRAME_SCENE s = neutral_scene();
  s.fog_near = 1000, s.fog_far = 2000, s.lantern_strength = 0;
  aim(s, {0, 0.9, 4}, {0, 0.9, 0}, pw, ph);
  // The middle of the window, on the body's chest, once the figure stands
  // at the world's origin facing the camera.
  auto seen = [&](const APPEARANCE* look, const PERSON& p) {
    begin_world_sprites();
    draw_figure(p.people, p.gender, 6, false, look, -0.5f, -0.5f, 0, 0, 1);
    begin_frame(s);
    draw_opaque_sprites();
    draw_blended_sprites(s.eye);
    RGB c = pixel(pw / 2, ph / 2);
    end_frame();
    return c;
  };
  RGB bare = seen(nullptr, persons[1]);
  RGB scarlet = seen(&persons[0].look, persons[0]);
  RGB ash = seen(&persons[1].look, persons[1]);
  // The sheet of "human_male" is green under any look.
  EXPECT_GT(bare.g, bare.r + 40) << bare.r << " " << bare.g << " " << bare.b;
  EXPECT_GT(bare.g, bare.b + 40);
  EXPECT_GT(scarlet.r, scarlet.g + 100) << scarlet.r << " " << scarlet.g << " " << scarlet.b;
  EXPECT_GT(scarlet.r, scarlet.b + 100);
  EXPECT_LT(std::abs(ash.r - ash.g), 16) << ash.r << " " << ash.g << " " << ash.b;
  EXPECT_LT(std::abs(ash.g - ash.b), 16);
  EXPECT_GT(ash.g, 50);

  clear_look_cache();
  close_picture_pack();
  begin_world_sprites();
}

}  // namespace
}  // namespace y3d::test
