// Figures drawn through the real OpenGL ES back end and read back: a person
// shows its sheet's colour, a creature its picture's, and without a pack
// the placeholder's body colour stands in.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "../render/gl_fixture.h"
#include "picture_pack_maker.h"
#include "play/figures.h"
#include "session/session.h"
#include "world/frame_sprites.h"
#include "world/picture_pack.h"

namespace y3d::test {
namespace {

NAMED_PICTURE solid(const char* name, uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
  NAMED_PICTURE p{name, w, h, {}};
  for (uint32_t i = 0; i < w * h; i++) p.rgba.insert(p.rgba.end(), {r, g, b, 255});
  return p;
}

struct MEMORY {
  std::vector<uint8_t> bytes;
};
bool read_memory(void* a, uint64_t offset, uint8_t* to, uint32_t length) {
  auto* m = static_cast<MEMORY*>(a);
  if (offset > m->bytes.size() || length > m->bytes.size() - offset) return false;
  std::memcpy(to, m->bytes.data() + offset, length);
  return true;
}

using FiguresOnScreen = GlWindow;

TEST_F(FiguresOnScreen, PersonsAndCreaturesShowTheirPicturesOrThePlaceholder) {
  MEMORY pack{write_picture_pack(lay_out_pictures({solid("players/humans_neutral/sheet", 48, 128, 200, 40, 40),
                                                   solid("creatures2/wolf", 16, 16, 40, 40, 200)},
                                                  256, 1, 256))
                  .bytes};
  ASSERT_TRUE(open_picture_pack(read_memory, &pack));
  session().yaw = 0;
  session().fight_camera = false;
  forget_placeholder_figure();

  FRAME_SCENE s = neutral_scene();
  s.fog_near = 1000, s.fog_far = 2000, s.lantern_strength = 0;
  aim(s, {0, 0.7, 4}, {0, 0.7, 0}, pw, ph);
  // The middle of the window once the sprites are drawn; all stand at the
  // world's origin, feet on the ground.
  auto seen = [&](const std::function<void()>& place) {
    begin_world_sprites();
    place();
    begin_frame(s);
    draw_opaque_sprites();
    draw_blended_sprites(s.eye);
    RGB p = pixel(pw / 2, ph / 2);
    end_frame();
    return p;
  };
  RGB sky = seen([] {});
  RGB person = seen([] { draw_figure("Humans", "", 6, false, nullptr, -0.5f, -0.5f, 0, 0, 1); });
  EXPECT_GT(person.r, person.g + 60) << person.r << " " << person.g << " " << person.b;
  EXPECT_GT(person.r, person.b + 60);
  MOB wolf;
  wolf.id = "wolf", wolf.x = 0, wolf.y = 0, wolf.offset_x = -0.5f, wolf.offset_y = -0.5f, wolf.size = 1.4f;
  RGB creature = seen([&] { draw_creature(wolf, 0, 0); });
  EXPECT_GT(creature.b, creature.r + 60) << creature.r << " " << creature.g << " " << creature.b;

  close_picture_pack();
  RGB placeholder = seen([] { draw_figure("Humans", "", 6, false, nullptr, -0.5f, -0.5f, 0, 0, 1); });
  // The body's grey-green, lit: green leads, and it is not the sky.
  EXPECT_GT(placeholder.g, placeholder.r) << placeholder.r << " " << placeholder.g << " " << placeholder.b;
  EXPECT_GT(placeholder.g, placeholder.b);
  EXPECT_GT(std::abs(placeholder.b - sky.b), 40);
  begin_world_sprites();
}

}  // namespace
}  // namespace y3d::test
