// The session logged in to the scripted world with its creatures, each
// figure drawn by the real OpenGL ES back end and read back where the
// camera puts its cell: the passer-by, the wolf and the warden show their
// pictures' colours, and the warden the world moves glides to its new cell.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../render/gl_fixture.h"
#include "../world/pack_memory.h"
#include "base/outbox.h"
#include "net/outbox_flush.h"
#include "picture_pack_maker.h"
#include "play/figures.h"
#include "session/receive_loop.h"
#include "session/session.h"
#include "session/world_store.h"
#include "world/camera.h"
#include "world/frame_sprites.h"
#include "world/picture_pack.h"
#include "world_peer.h"

namespace y3d::test {
namespace {

NAMED_PICTURE solid(const char* name, uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
  NAMED_PICTURE p{name, w, h, {}};
  for (uint32_t i = 0; i < w * h; i++) p.rgba.insert(p.rgba.end(), {r, g, b, 255});
  return p;
}

// A sheet of 8-pixel cells whose figures are a narrow red post, so that
// neighbours are not hidden behind a square of red.
NAMED_PICTURE post_sheet(const char* name) {
  NAMED_PICTURE p{name, 48, 128, {}};
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 48; x++) {
      bool body = x % 8 == 3 || x % 8 == 4;
      p.rgba.insert(p.rgba.end(), {(uint8_t)(body ? 220 : 0), 30, 30, (uint8_t)(body ? 255 : 0)});
    }
  return p;
}

const PLATE_LABEL* plate(const char* click_id) {
  for (const PLATE_LABEL& p : session().plates)
    if (p.click_id == click_id) return &p;
  return nullptr;
}

class CreaturesOnScreen : public GlWindow {
 protected:
  WORLD_PEER world;
  PACK_MEMORY pack;
  float now = 1;
  double camera_ms = 1000;

  void SetUp() override {
    GlWindow::SetUp();
    if (HasFatalFailure()) return;
    pack.bytes = write_picture_pack(lay_out_pictures({post_sheet("players/human_male/sheet"),
                                                      solid("creatures2/wolf", 24, 16, 40, 60, 230),
                                                      solid("creatures2/warden", 16, 24, 220, 40, 220),
                                                      solid("creatures2/titan", 24, 16, 230, 220, 40)},
                                                     256, 1, 256))
                     .bytes;
    ASSERT_TRUE(open_picture_pack(read_pack_memory, &pack));
    forget_placeholder_figure();
    world = start_world();
    ASSERT_GT(world.port, 0);
  }
  void TearDown() override {
    end_session("");
    stop_world(world);
    close_picture_pack();
    GlWindow::TearDown();
  }
  // One frame: the session's tick, the camera it set, and the figures it
  // placed drawn over an empty world.
  void frame() {
    now += 0.016f;
    session_tick(now);
    camera_ms += 16;
    update_camera_at(camera_ms);
  }
  // The colour at the middle of a plate's figure.
  RGB seen(const PLATE_LABEL& p) {
    FRAME_SCENE s = neutral_scene();
    s.fog_near = 1000, s.fog_far = 2000, s.lantern_strength = 0;
    const CAMERA& c = camera();
    for (int i = 0; i < 16; i++) s.view_and_lens[i] = c.view_and_lens[i], s.undo[i] = c.undo[i];
    for (int i = 0; i < 3; i++) s.eye[i] = c.eye[i];
    float at[3];
    EXPECT_TRUE(project_to_screen(at, p.x, p.y + 0.45f * p.height, p.z)) << p.click_id;
    begin_frame(s);
    draw_opaque_sprites();
    draw_blended_sprites(s.eye);
    RGB colour = pixel((int)at[0], ph - 1 - (int)at[1]);
    end_frame();
    return colour;
  }
};

TEST_F(CreaturesOnScreen, FiguresStandOnTheirCellsAndAMovedCreatureGlides) {
  set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?mobs=on").c_str(), "Wren");
  start_connecting("wren");
  for (int i = 0; i < 2500 && !(session_state() == 3 && have_view() && plate("mob:12:Warden Elm")); i++) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(session_state(), 3) << status_sentence();
  ASSERT_EQ(session().mobs.size(), 4u);
  for (int i = 0; i < 30; i++) frame();

  const PLATE_LABEL* tobin = plate("man:Tobin");
  const PLATE_LABEL* wolf = plate("mob:11:Grey Wolf");
  const PLATE_LABEL* warden = plate("mob:12:Warden Elm");
  std::string ids;
  for (const PLATE_LABEL& p : session().plates) ids += p.click_id + " ";
  ASSERT_TRUE(tobin && wolf && warden) << ids;
  EXPECT_TRUE(plate("mob:13:Old Wolf")) << "hurt, far off";
  EXPECT_TRUE(plate("mob:14:Stone Titan")) << "a boss";
  EXPECT_FLOAT_EQ(wolf->x, 42.5f);
  EXPECT_FLOAT_EQ(wolf->z, 20.5f);
  EXPECT_FLOAT_EQ(warden->x, 37.5f);
  EXPECT_FLOAT_EQ(warden->z, 20.5f);

  RGB t = seen(*tobin);
  EXPECT_GT(t.r, t.g + 80) << "Tobin " << t.r << " " << t.g << " " << t.b;
  RGB w = seen(*wolf);
  EXPECT_GT(w.b, w.r + 80) << "the wolf " << w.r << " " << w.g << " " << w.b;
  RGB e = seen(*warden);
  EXPECT_GT(e.r, e.g + 80) << "the warden " << e.r << " " << e.g << " " << e.b;
  EXPECT_GT(e.b, e.g + 80) << "the warden " << e.r << " " << e.g << " " << e.b;

  // The world moves the warden a cell east and one north: it glides there
  // over frames of the session's clock, never jumping.
  send_command("others");
  flush_outbox();
  std::vector<float> xs;
  for (int i = 0; i < 2500; i++) {
    frame();
    warden = plate("mob:12:Warden Elm");
    ASSERT_TRUE(warden);
    if (xs.empty() || warden->x != xs.back()) xs.push_back(warden->x);
    if (std::fabs(warden->x - 38.5f) < 1e-3f && std::fabs(warden->z - 19.5f) < 1e-3f) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NEAR(warden->x, 38.5f, 1e-3f);
  EXPECT_NEAR(warden->z, 19.5f, 1e-3f);
  int between = 0;
  std::string seen_xs;
  for (float x : xs) {
    between += x > 37.55f && x < 38.45f;
    seen_xs += std::to_string(x) + " ";
  }
  EXPECT_GE(between, 2) << "the warden jumped instead of gliding: " << seen_xs;
  for (int i = 0; i < 60; i++) frame();
  warden = plate("mob:12:Warden Elm");
  ASSERT_TRUE(warden);
  EXPECT_NEAR(warden->x, 38.5f, 1e-3f) << "the warden stays on its new cell";
  e = seen(*warden);
  EXPECT_GT(e.r, e.g + 80) << "the warden at its new cell " << e.r << " " << e.g << " " << e.b;
  EXPECT_GT(e.b, e.g + 80) << "the warden at its new cell " << e.r << " " << e.g << " " << e.b;
}

}  // namespace
}  // namespace y3d::test
