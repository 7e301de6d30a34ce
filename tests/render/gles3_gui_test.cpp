// The OpenGL ES 3 back end on Mesa's llvmpipe under Xvfb, checked by
// reading pixels back against the passes' formulas.
#include <vector>

#include "gl_fixture.h"
#include "world/frame_sprites.h"

namespace y3d::test {
namespace {

// Every texel is the same, so neither filtering nor the place that is sampled can change the
// colour read.
PICTURE_ID solid_picture(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  std::vector<uint8_t> px((size_t)w * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = a;
  }
  return create_picture(w, h, px.data());
}

// Two triangles over the clip-space rectangle.
std::vector<FLAT_VERTEX> flat_rect(float x0, float y0, float x1, float y1, float kind, float see,
                                   float r, float g, float b) {
  // The third number of each place carries the kind. All corners read the picture at its middle.
  float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
  std::vector<FLAT_VERTEX> v;
  for (auto& c : corners) v.push_back({{c[0], c[1], kind}, {0.5f, 0.5f}, see, {r, g, b}});
  return v;
}

FRAME_SCENE quiet_scene() {
  // Neutral fog ends at 60, and light_on knows no lantern. With the fog moved far out and the
  // lantern off, the scene agrees with what LOOK and the formulas assume.
  FRAME_SCENE s = neutral_scene();
  s.fog_near = 1000;
  s.fog_far = 2000;
  s.lantern_strength = 0;
  return s;
}

using GlesPasses = GlWindow;

TEST_F(GlesPasses, FlatPassDrawsTheExactTintAndThePictureTimesTint) {
  FRAME_SCENE s = quiet_scene();
  aim(s, {0, 1, 0}, {0, 1, -1}, pw, ph);
  PICTURE_ID white = solid_picture(1, 1, 255, 255, 255, 255);
  PICTURE_ID brown = solid_picture(2, 2, 128, 64, 32, 255);
  ASSERT_GE(white, 0);
  begin_frame(s);
  run_post_pass();
  auto plain = flat_rect(-1, -1, 0, 1, 2, 1, 0.2f, 0.4f, 0.6f);
  draw_flat_quads(white, plain.data(), (int)plain.size());
  // Kind 0 multiplies picture and tint: 128 * 1, 64 * 0.5 and 32 * 1. Kind 2 above shows the tint,
  // 0.2 * 255 = 51 in red.
  auto picture = flat_rect(0, -1, 1, 0, 0, 1, 1, 0.5f, 1);
  draw_flat_quads(brown, picture.data(), (int)picture.size());
  RGB p = pixel(pw / 4, ph / 2);
  EXPECT_EQ(p.r, 51);
  EXPECT_EQ(p.g, 102);
  EXPECT_EQ(p.b, 153);
  RGB q = pixel(3 * pw / 4, ph / 4);
  EXPECT_NEAR(q.r, 128, 1);
  EXPECT_NEAR(q.g, 32, 1);
  EXPECT_NEAR(q.b, 32, 1);
  // The top right quarter still shows the sky.
  RGB sky = pixel(3 * pw / 4, 3 * ph / 4);
  EXPECT_FALSE(sky.r == 51 && sky.g == 102);
  end_frame();
}

TEST_F(GlesPasses, FlatKindsShadeByTheirRules) {
  FRAME_SCENE s = quiet_scene();
  aim(s, {0, 1, 0}, {0, 1, -1}, pw, ph);
  PICTURE_ID white = solid_picture(1, 1, 255, 255, 255, 255);
  begin_frame(s);
  // Black ground first, so opacity reads as brightness.
  auto ground = flat_rect(-1, -1, 1, 1, 2, 1, 0, 0, 0);
  draw_flat_quads(white, ground.data(), (int)ground.size());
  // A ring (kind 3.25: radius 0.5 to 1) over the whole window, texture place = clip place.
  std::vector<FLAT_VERTEX> ring;
  float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  // The texture place runs from -1 to 1, and its length is the radius the ring is cut by: 0 in the
  // middle, 0.75 halfway across the band, 1.4 in the corner.
  for (auto& c : corners) ring.push_back({{c[0], c[1], 3.25f}, {c[0], c[1]}, 1, {1, 1, 1}});
  draw_flat_quads(white, ring.data(), (int)ring.size());
  EXPECT_LT(pixel(pw / 2, ph / 2).r, 10);                  // hollow middle
  EXPECT_GT(pixel(pw / 2 + (int)(0.75 * pw / 2), ph / 2).r, 245);  // on the ring
  EXPECT_LT(pixel(2, 2).r, 10);                            // outside the rim (corner, radius 1.4)
  // Half see-through plain colour over black: half the tint.
  auto half = flat_rect(-1, -1, 1, 1, 2, 0.5f, 1, 1, 1);
  draw_flat_additive(white, half.data(), (int)half.size());
  // Pixel (2, 2) lies outside the ring and is still black, so 0.5 * 255 added to 0 gives about
  // 128.
  EXPECT_NEAR(pixel(2, 2).r, 128, 2);
  end_frame();
}

TEST_F(GlesPasses, SkyFollowsItsFormulaBelowTheHorizon) {
  FRAME_SCENE s = quiet_scene();
  s.sky[0] = 0.5f;
  s.sky[1] = 0.6f;
  s.sky[2] = 0.8f;
  aim(s, {0, 1, 0}, {0, 0.5, -1}, pw, ph);
  LOOK look;
  look.sky = {0.5, 0.6, 0.8};
  begin_frame(s);
  for (int y : {2, ph / 5, ph / 3}) {
    for (int x : {3, pw / 2, pw - 4}) {
      // The direction comes from the same undo matrix the scene carries, so the formula and the
      // pixel look the same way. The camera is tilted down to bring these rows below the horizon,
      // and the ASSERT holds the test to that.
      V3 way = way_through(s, x, y, pw, ph);
      ASSERT_LT(way[1], 0);
      expect_near(pixel(x, y), sky_colour(look, way), 3, "sky");
    }
  }
  end_frame();
}

TEST_F(GlesPasses, WorldPassLightsTheGroundByTheFormula) {
  FRAME_SCENE s = quiet_scene();
  V3 eye{0, 3, 3};
  aim(s, eye, {0, 0, 0}, pw, ph);
  create_texture_array(4, 2);
  std::vector<uint8_t> layer(4 * 4 * 4);
  for (size_t i = 0; i < layer.size(); i += 4) {
    layer[i] = 200;
    layer[i + 1] = 100;
    layer[i + 2] = 50;
    layer[i + 3] = 255;
  }
  upload_texture_layer(1, layer.data());
  std::vector<WORLD_VERTEX> quad;
  float c[6][2] = {{-50, -50}, {50, -50}, {50, 50}, {-50, -50}, {50, 50}, {-50, 50}};
  for (auto& p : c) quad.push_back({{p[0], 0, p[1]}, {p[0], p[1]}, 1, 1, 0, {0, 1, 0}});
  MESH_ID mesh = create_mesh(quad.data(), (int)quad.size());
  ASSERT_GE(mesh, 0);

  LOOK look;
  look.eye = eye;
  V3 albedo{200 / 255.0, 100 / 255.0, 50 / 255.0};
  // The texture is squared into light, since finish takes the root at the end: 200 / 255 = 0.784
  // becomes 0.615. The place is the origin because the camera aims there, so the middle pixel
  // shows it.
  V3 want = finish(look, albedo * albedo * light_on(look, {0, 1, 0}, 1), {0, 0, 0});
  begin_frame(s);
  draw_mesh(mesh);
  expect_near(pixel(pw / 2, ph / 2), want, 3, "ground");

  // A shadow of radius 1 at the middle halves the light there.
  s.shadows[0][0] = 0;
  s.shadows[0][1] = 0;
  s.shadows[0][2] = 0;
  s.shadows[0][3] = 1;
  s.shadow_count = 1;
  begin_frame(s);
  draw_mesh(mesh);
  // The halving applies to the light, before the tone curve and the root, so the pixel itself does
  // not get half as bright. The scene goes in through begin_frame, which is why that is called
  // again after the shadow is added.
  V3 shaded = finish(look, albedo * albedo * light_on(look, {0, 1, 0}, 1) * 0.5, {0, 0, 0});
  expect_near(pixel(pw / 2, ph / 2), shaded, 3, "shadowed ground");
  end_frame();
}

// The material picture of the ground rules: every square of the map the
// same, kind k drawn with texture layer k.
std::vector<uint8_t> material_picture(uint8_t letter, uint8_t natural, uint8_t paved, uint8_t flags) {
  // Rows 0 to 255 hold one texel for each square of the map, all alike here. Row 257 holds the
  // wander and row 258 the looks, both indexed by kind. Whatever is not set stays 0.
  std::vector<uint8_t> m(256 * 265 * 4, 0);
  for (int i = 0; i < 256 * 256; i++) {
    m[i * 4] = letter;
    m[i * 4 + 1] = natural;
    m[i * 4 + 2] = paved;
    m[i * 4 + 3] = flags;
  }
  for (int k = 0; k < 4; k++) {
    uint8_t* looks = &m[((258 * 256) + k) * 4];
    looks[0] = (uint8_t)k;  // texture layer
    looks[1] = 5;           // length of the kind's name
    uint8_t* wander = &m[((257 * 256) + k) * 4];
    wander[0] = 0x80;  // reach and lean 0
    wander[2] = 0x80;
  }
  return m;
}

TEST_F(GlesPasses, GroundRulesColourBlendedGroundFromTheMaterialPicture) {
  FRAME_SCENE s = quiet_scene();
  V3 eye{0.5, 3, 2.5};
  aim(s, eye, {0.5, 0, -0.5}, pw, ph);  // the middle of square (0, 0)
  create_texture_array(4, 4);
  // The material picture's natural and paved bytes are one above the kind, with 0 for none: paved
  // 2 below shows colours[1] and natural 3 shows colours[2]. Colour 0 is seen once the material
  // picture is taken away.
  const uint8_t colours[4][3] = {{10, 20, 30}, {200, 100, 50}, {60, 160, 90}, {90, 90, 200}};
  for (int k = 0; k < 4; k++) {
    std::vector<uint8_t> layer(4 * 4 * 4);
    for (size_t i = 0; i < layer.size(); i += 4) {
      layer[i] = colours[k][0];
      layer[i + 1] = colours[k][1];
      layer[i + 2] = colours[k][2];
      layer[i + 3] = 255;
    }
    upload_texture_layer(k, layer.data());
  }
  std::vector<WORLD_VERTEX> quad;
  float c[6][2] = {{-50, -50}, {50, -50}, {50, 50}, {-50, -50}, {50, 50}, {-50, 50}};
  for (auto& p : c) quad.push_back({{p[0], 0, p[1]}, {p[0], p[1]}, 0, 1, 4, {0, 1, 0}});
  MESH_ID mesh = create_mesh(quad.data(), (int)quad.size());
  LOOK look;
  look.eye = eye;
  V3 place{0.5, 0, -0.5};
  auto lit = [&](V3 ground) { return finish(look, ground * ground * light_on(look, {0, 1, 0}, 1), place); };

  // Paving alone: its kind's texture, no blending, no kerb.
  std::vector<uint8_t> paved = material_picture('p', 0, 2, 1 | 8);
  PICTURE_ID material = create_picture(256, 265, paved.data());
  set_material_picture(material);
  begin_frame(s);
  draw_mesh(mesh);
  expect_near(pixel(pw / 2, ph / 2), lit({200 / 255.0, 100 / 255.0, 50 / 255.0}), 3, "paving alone");

  // One natural kind everywhere, flagged same: its texture with the broad tint only.
  std::vector<uint8_t> grass = material_picture('g', 3, 0, 1 | 2);
  update_picture(material, 256, 265, grass.data());
  begin_frame(s);
  draw_mesh(mesh);
  // World x and z become map x and y at 64 to a square, so the middle of the square is at (32,
  // -32).
  V3 tinted = broad_tint({60 / 255.0, 160 / 255.0, 90 / 255.0}, 0.5 * 64, -0.5 * 64);
  expect_near(pixel(pw / 2, ph / 2), lit(tinted), 3, "natural ground");

  // No material picture: the texture stands as it is.
  set_material_picture(-1);
  begin_frame(s);
  draw_mesh(mesh);
  expect_near(pixel(pw / 2, ph / 2), lit({10 / 255.0, 20 / 255.0, 30 / 255.0}), 3, "plain");
  end_frame();
}

TEST_F(GlesPasses, SpritePassShadesAnUprightFigure) {
  FRAME_SCENE s = quiet_scene();
  V3 eye{0, 1, 5};
  aim(s, eye, {0, 1, 0}, pw, ph);
  PICTURE_ID pic = solid_picture(4, 4, 180, 120, 60, 255);
  // The place is the middle of the foot and the size is 2 by 2, so the figure's middle is at
  // height 1, where the camera aims.
  SPRITE_VERTEX sprite = {{0, 0, 0}, {2, 2}, {0, 0, 1, 1}, 1, {1, 1, 1}};

  LOOK look;
  look.eye = eye;
  V3 e{0, 0, 1};
  V3 rounded = normalize(e + V3{0, 0.8, 0});
  V3 upright = normalize(e + V3{0, 0.9, 0});
  // For this sun the dot product is about 0.19, above the upper edge of 0.1, so band is 1 and the
  // light gets the full factor of 1.18.
  double band = smoothstep(-0.08, 0.1, dot(rounded, normalize(look.sun)));
  V3 light = light_on(look, upright, 1) * mix(0.82, 1.18, band) + V3{0.06, 0.06, 0.06};
  V3 base{180 / 255.0, 120 / 255.0, 60 / 255.0};
  V3 want = finish(look, base * base * light, {0, 1, 0});

  begin_frame(s);
  draw_sprites(pic, &sprite, 1, false);
  expect_near(pixel(pw / 2, ph / 2), want, 3, "opaque sprite");

  // Blended: see-through 0.5 over the sky behind it.
  begin_frame(s);
  // Read before the sprite covers it. Blending works on finished colours, so the expected value is
  // the mean of the two shown values and not of their light.
  RGB behind = pixel(pw / 2, ph / 2);
  sprite.see_through = 0.5f;
  draw_sprites(pic, &sprite, 1, true);
  RGB mixed = pixel(pw / 2, ph / 2);
  EXPECT_NEAR(mixed.r, (behind.r + want[0] * 255) / 2, 3);
  EXPECT_NEAR(mixed.b, (behind.b + want[2] * 255) / 2, 3);
  end_frame();
}

TEST_F(GlesPasses, SpriteAlphaOf099IsOpaqueAnd0989Blended) {
  FRAME_SCENE s = quiet_scene();
  V3 eye{0, 1, 5};
  aim(s, eye, {0, 1, 0}, pw, ph);
  PICTURE_ID pic = solid_picture(4, 4, 0, 0, 0, 255);
  begin_frame(s);
  RGB sky = pixel(pw / 2, ph / 2);
  LOOK look;
  look.eye = eye;
  // A black figure shows only the fog's share of the sky.
  V3 black = finish(look, {0, 0, 0}, {0, 1, 0});
  RGB seen[2];
  float alphas[2] = {0.99f, 0.989f};
  for (int i = 0; i < 2; i++) {
    // Without a new list the 0.99 figure would be drawn again in the second round and cover the
    // sky.
    begin_world_sprites();
    add_sprite(pic, 0xFFFFFF, 0, 0, 0, 2, 2, 0, 0, 1, 1, alphas[i]);
    begin_frame(s);
    draw_opaque_sprites();
    draw_blended_sprites(s.eye);
    seen[i] = pixel(pw / 2, ph / 2);
  }
  // 0.99 is drawn opaque: nothing of the sky behind shows through.
  EXPECT_NEAR(seen[0].b, black[2] * 255, 1.0);
  // 0.989 is blended: 1.1 % of the sky behind shows through.
  EXPECT_NEAR(seen[1].b, 0.989 * seen[0].b + 0.011 * sky.b, 1.0);
  // The difference is small: with a sky blue of 200 it is about 0.011 * 200 = 2.2 steps. That is
  // why the checks above allow 1 and not 3, and why the order of the two is checked as well.
  EXPECT_GT(seen[1].b, seen[0].b);
  begin_world_sprites();
  end_frame();
}

TEST_F(GlesPasses, PostPassScalesAndFiltersTheWorldAndLeavesTheInterfaceSharp) {
  FRAME_SCENE s = quiet_scene();
  aim(s, {0, 1, 0}, {0, 0.5, -1}, pw, ph);
  int x = pw / 3, y = ph / 4;
  // A frame with neutral settings, as the measure for the later ones. The view is plain sky, whose
  // smooth colours hardly change when drawn at half scale.
  begin_frame(s);
  run_post_pass();
  RGB plain = pixel(x, y);
  end_frame();

  POST_SETTINGS p = neutral_post_settings();
  p.render_scale = 0.5f;
  // Red and blue swapped.
  float swap[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
  for (int i = 0; i < 9; i++) p.colour_matrix[i] = swap[i];
  set_post_settings(p);
  begin_frame(s);
  run_post_pass();
  RGB filtered = pixel(x, y);
  PICTURE_ID white = solid_picture(1, 1, 255, 255, 255, 255);
  auto left = flat_rect(-1, -1, 0, 1, 2, 1, 1, 0, 0);
  draw_flat_quads(white, left.data(), (int)left.size());
  // The quad ends at clip x = 0, between these two pixels. Drawn after the post pass, it keeps its
  // sharp edge, and its red is not swapped to blue.
  RGB edge_in = pixel(pw / 2 - 1, ph / 2);
  RGB edge_out = pixel(pw / 2, ph / 2);
  end_frame();

  EXPECT_NEAR(filtered.r, plain.b, 3);
  EXPECT_NEAR(filtered.g, plain.g, 3);
  EXPECT_NEAR(filtered.b, plain.r, 3);
  EXPECT_EQ(edge_in.r, 255);
  EXPECT_EQ(edge_in.g, 0);
  EXPECT_NE(edge_out.g, 0);

  // Brightness 0.5 halves the picture.
  p = neutral_post_settings();
  p.adjust[0] = 0.5f;
  set_post_settings(p);
  begin_frame(s);
  run_post_pass();
  RGB dim = pixel(x, y);
  end_frame();
  EXPECT_NEAR(dim.r, plain.r / 2.0, 2);
  EXPECT_NEAR(dim.b, plain.b / 2.0, 2);
  set_post_settings(neutral_post_settings());
}

TEST_F(GlesPasses, IdsAndTablesBehaveAsTheFrontEndExpects) {
  EXPECT_TRUE(has_post_pass());
  PICTURE_ID a = solid_picture(1, 1, 1, 2, 3, 4);
  // b stays alive, so freeing a leaves a gap below a used row, and the next picture has to fill
  // it.
  PICTURE_ID b = solid_picture(1, 1, 1, 2, 3, 4);
  EXPECT_NE(native_texture(a), 0u);
  free_picture(a);
  EXPECT_EQ(native_texture(a), 0u);
  EXPECT_EQ(solid_picture(1, 1, 1, 2, 3, 4), a);
  EXPECT_GE(b, 0);
  uint8_t blocks[64] = {};
  EXPECT_EQ(create_compressed_picture(8, 8, 2, blocks, 64), -1);  // ASTC is decoded on the CPU
  WORLD_VERTEX v[3] = {};
  MESH_ID m = create_mesh(v, 3);
  EXPECT_GE(m, 0);
  // An update to no vertices is allowed and the mesh keeps its id; free_mesh then gives that id
  // back for reuse.
  update_mesh(m, v, 0);
  free_mesh(m);
  EXPECT_EQ(create_mesh(v, 3), m);
}

}  // namespace
}  // namespace y3d::test
