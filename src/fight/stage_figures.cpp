/*
 * Draws the fighters and props of a battle for each frame and answers where the figures stand.
 * Every frame builds the anchors anew from the fighters, pushes crowded ones apart and sorts them
 * by y, so that figures and props are drawn from back to front. Drawing a figure moves its anchor
 * and fills in its size, and the queries read these results until the next frame. Times of death
 * and last living heights outlast the frame and are forgotten when the stage is reset.
 */
#include "fight/stage_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "base/settings.h"
#include "fight/fight_rules.h"
#include "fight/fight_stage.h"
#include "fight/stage_effects.h"
#include "fight/stage_sparks.h"
#include "session/world_store.h"
#include "world/looks.h"
#include "world/picture_pack.h"

namespace y3d {
namespace {

constexpr float pi = 3.14159265358979f;

struct PLACED_PROP {
  const FIGHT_OBJECT* object;
  float x, y;
};

struct BOX {
  float x, y, w, h;
};

// The lists hold one frame. Pointers in props and persons lead into lists owned elsewhere, so both
// are cleared before each frame is built.
struct FIGURES {
  std::vector<FIGURE_ANCHOR> anchors;
  std::vector<PLACED_PROP> props;
  std::vector<PROP_COVER> covers;
  // Per fighter id, until the next battle.
  std::unordered_map<std::string, double> death_time;
  std::unordered_map<std::string, bool> burst_done;
  std::unordered_map<std::string, float> drawn_height;
  // Creature picture name -> its drawn part, read once a run.
  std::unordered_map<std::string, BOX> boxes;
  bool boxes_read = false;
  uint32_t boxes_pack = 0;  // the pack generation they were read from
  std::string name;  // scratch for picture names
  // The first drawn anchor of each fighter id and name, for the queries.
  std::unordered_map<std::string, size_t> drawn_by_id, drawn_by_name;
  // The last person in view of each name, for the players' looks.
  std::unordered_map<std::string, const PERSON*> persons;
};

FIGURES& figures() {
  static FIGURES* f = new FIGURES();
  return *f;
}

bool is_creature(const FIGHTER& f) { return f.has_look; }

void read_boxes(FIGURES& g) {
  // The generation is noted even if the read then fails, so there is one try for each generation.
  if (g.boxes_read && g.boxes_pack == picture_pack_generation()) return;
  g.boxes_read = true;
  g.boxes_pack = picture_pack_generation();
  // The pack changes whenever a page comes in, and a read may have to wait
  // for its page: the boxes read before stay until another read answers.
  std::string text;
  if (!read_picture_text("data/boxes", text)) return;
  g.boxes.clear();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    // A line such as "creatures2/wolf 4 6 50 40" gives the box x 4, y 6, 50 wide and 40 high. The
    // key keeps its prefix, because draw_creature looks it up by the full picture name. Other
    // lines, and lines without four numbers, are skipped.
    if (line.compare(0, 11, "creatures2/") != 0) continue;
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    BOX b;
    if (std::sscanf(line.c_str() + space + 1, "%f %f %f %f", &b.x, &b.y, &b.w, &b.h) != 4) continue;
    g.boxes[line.substr(0, space)] = b;
  }
}

// The last anchor of that name other than the one at `self`.
const FIGURE_ANCHOR* named_anchor(const std::vector<FIGURE_ANCHOR>& list, const std::string& name, size_t self) {
  const FIGURE_ANCHOR* found = nullptr;
  for (size_t i = 0; i < list.size(); i++)
    if (i != self && list[i].name == name) found = &list[i];
  return found;
}

void place_anchors(FIGURES& g, const std::vector<FIGHTER>& fighters, int32_t mine) {
  const STAGE_VIEW& s = stage_view();
  const float tile = s.tile_w * s.zoom * s.pixel_scale;
  for (size_t i = 0; i < fighters.size(); i++) {
    const FIGHTER& f = fighters[i];
    if (!f.placed) continue;
    FIGURE_ANCHOR a;
    // Unplaced fighters get no anchor and the list is sorted later, so this index is the only way
    // back to the fighter.
    a.fighter = i;
    a.id = f.id;
    a.name = f.name;
    a.side = f.side;
    a.alive = f.alive;
    // v runs against y: a cell with a smaller y has a greater v. That is why the half cell below
    // is added to dx but taken from v.
    const int32_t dx = sub32(f.x, s.centre_x), v = sub32(s.centre_y, f.y);
    const float half = f.fp == 2 ? 0.5f : 0;
    float p[2], d[2];
    stage_point((float)dx + half, (float)v - half, (float)stage_cell_height(dx, v), p);
    stage_to_device(p[0], p[1], d);
    a.x = d[0];
    a.y = d[1];
    // With tile at 84 device pixels a player gets scale 2 and a creature 1.4.
    a.scale = tile / (is_creature(f) ? 20.0f : 14.0f) / 3;
    // A facing outside 0 to 7 counts as neither left nor right; then the player's own side faces
    // right and the others left.
    const int32_t side = f.facing >= 0 && f.facing <= 7 ? stage_compass_side((uint32_t)f.facing) : 0;
    a.faces_right = side > 0 || (side == 0 && f.side == mine);
    const uint8_t letter = stage_cell_letter(dx, v);
    // A living figure on these cells loses 24 % of its height to the water; a dead one lies on
    // top.
    a.sink = f.alive && (letter == 'o' || letter == 'O') ? 0.24f : 0;
    g.anchors.push_back(std::move(a));
  }
}

// Two living fighters at almost the same spot step apart sideways.
void spread_anchors(std::vector<FIGURE_ANCHOR>& list) {
  // Pushing one pair apart can bring a figure close to a third, so the list is gone through twice.
  for (int pass = 0; pass < 2; pass++)
    for (size_t i = 0; i < list.size(); i++)
      for (size_t j = i + 1; j < list.size(); j++) {
        FIGURE_ANCHOR& p = list[i];
        FIGURE_ANCHOR& q = list[j];
        if (!p.alive || !q.alive) continue;
        const float a = (p.scale + q.scale) / 2, gap = std::fabs(q.x - p.x);
        // At a mean scale of 2, figures count as crowded when they are less than 47.6 apart in y
        // and less than 35.2 in x. With a gap of 10 each then moves 12.6, which makes the gap
        // 35.2.
        if (!(std::fabs(p.y - q.y) < a * 34 * 0.7f && gap < a * 22 * 0.8f)) continue;
        // At the same x the lower side number goes left, so two opponents part the same way in
        // each frame.
        const float d = q.x > p.x ? 1.0f : q.x < p.x ? -1.0f : p.side < q.side ? 1.0f : -1.0f;
        const float push = std::min(a * 22 * 0.45f, (a * 22 * 0.8f - gap) / 2);
        p.x -= d * push;
        q.x += d * push;
      }
}

void place_props(FIGURES& g) {
  const STAGE_VIEW& s = stage_view();
  for (const FIGHT_OBJECT& o : fight_objects()) {
    const int32_t dx = sub32(o.x, s.centre_x), v = sub32(s.centre_y, o.y);
    float p[2], d[2];
    stage_point((float)dx, (float)v, (float)stage_cell_height(dx, v), p);
    stage_to_device(p[0], p[1], d);
    g.props.push_back({&o, d[0], d[1]});
  }
  // Stable, so props at the same y keep their order and do not change places from frame to frame.
  std::stable_sort(g.props.begin(), g.props.end(),
                   [](const PLACED_PROP& a, const PLACED_PROP& b) { return a.y < b.y; });
}

// Steps 11 to 13: the act's turn towards its target, the attack lunge and
// the shake of a hit; answers whether the figure flashes.
bool move_figure(std::vector<FIGURE_ANCHOR>& list, size_t at, double now, float k, bool reduced) {
  // The shifts are written into the anchor itself, so the loops, the health bar and the queries
  // follow the figure. A figure drawn later also aims at the place its target has moved to.
  FIGURE_ANCHOR& a = list[at];
  const STAGE_ACT* act = find_stage_act(a.name);
  if (act && !reduced) {
    const float t = (float)((now - act->start) / 0.9);
    if (t >= 0 && t < 1) {
      const FIGURE_ANCHOR* target = named_anchor(list, act->target, at);
      float dx = a.faces_right ? 1.0f : -1.0f, dy = 0;
      if (target) dx = target->x - a.x, dy = target->y - a.y;
      // Rises over the first fifth, holds, and falls back to 0 over the last quarter. At scale 2
      // the full shift is 14 pixels.
      const float ease = t < 0.2f ? t / 0.2f : t > 0.75f ? 4 * (1 - t) : 1;
      // At least 1, so two figures on the same spot do not divide by zero.
      const float len = std::max(std::sqrt(dx * dx + dy * dy), 1.0f);
      a.x += ease * a.scale * 7 * dx / len;
      a.y += ease * a.scale * 7 * dy / len;
    }
  }
  if (const STAGE_ACTION* lunge = find_stage_action(a.name)) {
    const float t = (float)((now - lunge->start) / 0.52);
    // Checked with reduced motion too, so a finished lunge is erased even though it was never
    // shown.
    if (t < 0 || t > 1) {
      erase_stage_action(a.name);
    } else if (!reduced) {
      const FIGURE_ANCHOR* target = named_anchor(list, lunge->target, at);
      const float dx = target ? target->x - a.x : (a.faces_right ? 40 : -40) * k, dy = target ? target->y - a.y : 0;
      // Half a sine wave: out to 60 % of the way to the target at 0.26 s, and back by 0.52 s.
      const float f = std::sin(pi * t) * 0.6f;
      a.x += f * dx;
      a.y += f * dy;
    }
  }
  bool flash = false;
  double hit;
  if (stage_hit_time(a.name, hit)) {
    const float t = (float)((now - hit) / 0.42);
    if (t < 0 || t > 1) {
      erase_stage_hit(a.name);
    } else if (!reduced) {
      // Rounded before the scaling, so the shake moves by whole stage pixels; it fades out as t
      // nears 1.
      a.x += std::round(std::sin(30 * t) * 3 * (1 - t)) * k;
      // The hit's time is cut into eighths and the figure flashes in every other one, starting
      // with the first.
      flash = ((int)std::floor(8 * t) & 1) == 0;
    } else {
      // One steady flash of about 0.13 s takes the place of the flicker.
      flash = t < 0.3f;
    }
  }
  return flash;
}

struct POSE {
  COLOUR tint;
  float angle = 0, lift = 0;
};

// Step 14.3: a creature's picture, cropped to its box when it has one.
void draw_creature(FIGURES& g, const FIGHTER& f, FIGURE_ANCHOR& a, const POSE& pose, float tile, float k, double now) {
  // The size of the longer side. A creature with fp 2 on a tile of 100 gets 190; with a lower fp,
  // at scale 2, without a tier and with size 1.8, it gets 57. A size of 0 or less counts as 1.8.
  const float s = f.fp >= 2 ? std::round((float)f.fp * tile * 0.95f)
                            : std::round(a.scale * (f.tier.empty() ? 2.0f : 3.2f) * (f.size > 0 ? f.size / 1.8f : 1) *
                                         0.5f * 22 * 1.3f);
  if (f.look_key.empty()) return;
  g.name.assign("creatures2/").append(f.look_key);
  PICTURE_REF ref;
  // Without a picture nothing is drawn and the anchor gets no size this frame. The height is
  // checked because it divides below.
  if (picture_by_name(g.name.c_str(), &ref) != 1 || !(ref.size[1] > 0)) return;
  read_boxes(g);
  float w, h, left, top, uv[4] = {ref.rect[0], ref.rect[1], ref.rect[2], ref.rect[3]};
  auto box = g.boxes.find(g.name);
  if (box != g.boxes.end() && box->second.w > 0 && box->second.h > 0 && ref.size[0] > 0) {
    const BOX& b = box->second;
    const float most = std::max(b.w, b.h);
    w = std::round(s * b.w / most);
    h = std::round(s * b.h / most);
    // The picture may be a part of a larger texture, so box pixels are turned into shares of its
    // rectangle. For a rectangle from 0.25 to 0.75 and 100 pixels, a box x of 10 gives 0.30.
    const float du = (ref.rect[2] - ref.rect[0]) / ref.size[0], dv = (ref.rect[3] - ref.rect[1]) / ref.size[1];
    uv[0] = ref.rect[0] + b.x * du;
    uv[1] = ref.rect[1] + b.y * dv;
    uv[2] = ref.rect[0] + (b.x + b.w) * du;
    uv[3] = ref.rect[1] + (b.y + b.h) * dv;
    left = std::round(a.x - w / 2);
    top = std::round(3 * k + a.y - h);
    a.width = w;
    a.height = h;
  } else {
    // Without a box the whole picture is drawn, margins included: for s = 80 its longer side is
    // 100, and 93 % of its height counts as the foot line. The anchor still gets s as its size.
    const float most = std::max(ref.size[0], ref.size[1]);
    w = s / 0.8f * ref.size[0] / most;
    h = s / 0.8f * ref.size[1] / most;
    left = std::round(a.x - w / 2);
    top = std::round(3 * k + a.y - 0.93f * h);
    a.width = s;
    a.height = s;
  }
  // The pictures face right.
  if (!a.faces_right) std::swap(uv[0], uv[2]);
  draw_stage_sprite(ref.picture, left, top, w, h, uv, pose.tint, a.sink, a.height, a.x, a.y, pose.angle, pose.lift);
  // Only after the sprite, which takes the full height together with the sink. From here on the
  // height is the part above the water: 100 becomes 76.
  a.height = a.height * (1 - a.sink);
  if (a.sink > 0) draw_water_ripple(a.x, a.y, 0.42f * w, now);
}

std::string people_key(const std::string& people) {
  std::string out;
  for (char c : people) out += c == ' ' ? '_' : c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
  return out;
}

// Step 14.4: a frame of the player's sheet with the composed look over it.
void draw_player(FIGURES& g, const FIGHTER& f, FIGURE_ANCHOR& a, const POSE& pose, double now) {
  // The look is the player's own for the own fighter, else that of the person in view with the
  // fighter's name. A person whose people is empty borrows the player's own people and look; a
  // fighter with no such person is a plain neutral human.
  std::string people = "humans", gender = "neutral";
  const APPEARANCE* look = nullptr;
  if (f.id == my_fighter_id()) {
    people = own_people(), gender = own_look().gender, look = &own_look();
  } else {
    // Filled by the first other player drawn in a frame, so a fight without any does not pay for
    // it.
    if (g.persons.empty())
      for (const PERSON& p : other_persons()) g.persons[p.name] = &p;
    const auto found = g.persons.find(f.name);
    const PERSON* match = found != g.persons.end() ? found->second : nullptr;
    if (match && match->people.empty()) {
      people = own_people(), gender = own_look().gender, look = &own_look();
    } else if (match) {
      people = match->people, gender = match->gender, look = &match->look;
    }
  }
  if (gender.empty()) gender = "neutral";
  people = people_key(people);
  const std::string sheets[3] = {"players/" + people + "_" + gender + "/sheet", "players/" + people + "_neutral/sheet",
                                 "players/humans_neutral/sheet"};
  // Counted along rows of six frames: 24 is column 0 of row 4, and 8 is column 2 of row 1. On a
  // sheet 768 wide a frame is 128, so they start at (0, 512) and (256, 128).
  const int index = a.faces_right ? 24 : 8;
  PICTURE_REF whole, part;
  const std::string* used = nullptr;
  int b = 0;
  for (const std::string& name : sheets) {
    // A sheet that is not there or is too narrow gives way to the next, more general one; the
    // division below needs at least one pixel per frame.
    if (picture_by_name(name.c_str(), &whole) != 1 || !(whole.size[0] >= 6)) continue;
    b = (int)(whole.size[0] / 6);
    if (!picture_part(name.c_str(), b * (index % 6), b * (index / 6), b, b, &part)) continue;
    used = &name;
    break;
  }
  if (!used) return;
  PICTURE_ID composed = -1;
  // Cuts "players/" and "/sheet" off, which leaves for example "humans_neutral". The name comes
  // from the sheet in use, so the look fits the body drawn even after a fallback.
  if (look) composed = compose_figure_look(used->substr(8, used->size() - 8 - 6), index, *look);
  // A frame of 128 is 40 units and one of 96 is 30. At scale 2, 40 units give d = 40 and foot = 6:
  // the frame reaches 6 pixels below the anchor and the figure counts as 34 high.
  const float units = b % 128 == 0 ? 40 : (float)b * 40 / 128;
  const float d = units * a.scale * 0.5f, foot = std::round(0.143f * d);
  const float left = std::round(a.x - d / 2), top = std::round(a.y - d + foot);
  a.width = d;
  a.height = d - foot;
  draw_stage_sprite(part.picture, left, top, d, d, part.rect, pose.tint, a.sink, a.height, a.x, a.y, pose.angle,
                    pose.lift);
  if (composed >= 0) {
    const float whole_uv[4] = {0, 0, 1, 1};
    // Drawn with the same place, tint, sink and turn as the body, so the two move as one.
    draw_stage_sprite(composed, left, top, d, d, whole_uv, pose.tint, a.sink, a.height, a.x, a.y, pose.angle,
                      pose.lift);
  }
  a.height = std::max(a.height * (1 - a.sink), 1.0f);
  if (a.sink > 0) draw_water_ripple(a.x, a.y, 0.2f * d, now);
}

void draw_fighter(FIGURES& g, const FIGHTER& f, size_t at, double now, bool reduced, int32_t mine) {
  const STAGE_VIEW& s = stage_view();
  const float k = s.pixel_scale, tile = s.tile_w * s.zoom * k;
  FIGURE_ANCHOR& a = g.anchors[at];
  float alpha = 1, p = -1;
  if (f.alive) {
    // A fighter brought back to life forgets its death, so that a second one plays from the start.
    g.death_time.erase(f.id);
    g.burst_done.erase(f.id);
  } else {
    // emplace keeps the time of the first frame in which the fighter was seen dead.
    auto died = g.death_time.emplace(f.id, now).first;
    alpha = 0.85f;
    // The fallen of the player's side stay on the stage, slightly faded. The others fall for 1.1
    // s, burst once, fade over 0.45 s and are gone at 1.55 s; at 1.325 s alpha is 0.5.
    if (f.side != mine) {
      const double e = now - died->second;
      bool& burst = g.burst_done[f.id];
      // Comes before the return below, so the burst is made even when a slow frame jumps past 1.55
      // s.
      if (e >= 1.1 && !burst) {
        // The height from the last frame it was drawn alive; the lying figure would give another.
        auto h = g.drawn_height.find(f.id);
        make_death_burst(f.id, h != g.drawn_height.end() ? h->second : 30 * k, now);
        burst = true;
      }
      if (e >= 1.55) return;
      alpha = e > 1.1 ? (float)(1 - (e - 1.1) / 0.45) : 1;
      p = (float)std::min(e / 1.1, 1.0);
    }
  }

  const float r = tile * (f.fp > 1 ? (float)f.fp * 0.4f : is_creature(f) && !f.tier.empty() ? 0.24f : 0.16f);
  const float ry = r / 2;
  // Shadow and rings are drawn before move_figure shifts the anchor, so they stay on the ground
  // where the fighter stands while the figure lunges or shakes. In water there is no shadow.
  if (a.sink == 0) fill_stage_ellipse(a.x, a.y, r, ry, colour_hex(0x000000, 0.22f * alpha));
  if (f.alive) {
    draw_ellipse_ring(a.x, a.y, r, ry, std::max(0.12f * r, k), colour_hex(f.side == mine ? 0x5aaaff : 0xff5446, 0.9f));
    if (fighter_clickable(f))
      draw_ellipse_ring(a.x, a.y, 1.3f * r, 1.3f * ry, std::max(0.16f * r, 1.5f * k),
                        colour_hex(0xffd66e, 0.55f + 0.35f * (float)std::sin(1000 * now / 260)));
  }

  POSE pose;
  pose.tint = colour_hex(0xffffff, alpha);
  // Colour factors of 2 brighten the picture beyond its own colours, which white cannot do.
  if (move_figure(g.anchors, at, now, k, reduced)) pose.tint = COLOUR{2, 2, 2, alpha};

  const float effect_size = a.scale * 40 * (is_creature(f) ? 1 : 0.5f);
  // Layer 1 goes under the figure and layer 0 over it after the drawing below, so a loop seems to
  // run around the fighter.
  if (f.alive) draw_figure_loops(f.status, 1, a.x, a.y, effect_size, now, k);
  if (!f.alive) {
    const float m = (a.faces_right ? -1 : 1) * 1.4f;
    if (is_creature(f)) {
      // Squared, so the fall starts slowly: half way through it the turn is 0.35 of the final 1.4.
      // On the player's side p stays -1, which leaves a creature upright and a player fully
      // turned.
      pose.angle = p >= 0 ? m * p * p : 0;
    } else {
      const float q = p >= 0 ? p : 1;
      pose.angle = m * q * q;
      pose.lift = q * 2 * k;
    }
  }
  if (is_creature(f)) draw_creature(g, f, a, pose, tile, k, now);
  else draw_player(g, f, a, pose, now);
  // The dead have no bar or loops, and their height must not replace the living one kept for the
  // burst.
  if (!f.alive) return;

  g.drawn_height[f.id] = a.height;
  draw_figure_loops(f.status, 0, a.x, a.y, effect_size, now, k);
  a.bar_top = std::round(a.y - 3 * k - a.height);
  const float most = is_creature(f) && f.fp >= 2 ? 22.0f * (float)f.fp : 22.0f;
  // Widths here are in stage pixels: a figure 40 wide gets a bar of 18. The limit is 22, or 44 for
  // a creature with fp 2. The inner max keeps the upper bound from falling below the lower, which
  // std::clamp does not allow.
  draw_stage_health_bar(a.x, a.bar_top, std::clamp(a.width / k * 0.45f, 6.0f, std::max(most, 6.0f)), f.hp_ratio);
}

}  // namespace

void draw_stage_figures(double now) {
  FIGURES& g = figures();
  g.anchors.clear();
  g.drawn_by_id.clear();
  g.drawn_by_name.clear();
  g.props.clear();
  g.persons.clear();
  const std::vector<FIGHTER>& fighters = fight_fighters();
  const int32_t mine = fight_my_side();
  place_anchors(g, fighters, mine);
  spread_anchors(g.anchors);
  // Has to be done before any drawing, since draw_fighter and the two name maps use places in this
  // list. Equal y keeps the order of the fighters.
  std::stable_sort(g.anchors.begin(), g.anchors.end(),
                   [](const FIGURE_ANCHOR& a, const FIGURE_ANCHOR& b) { return a.y < b.y; });
  place_props(g);

  const bool reduced = reduce_motion();
  size_t next_prop = 0;
  g.covers.clear();
  for (size_t i = 0; i < g.anchors.size(); i++) {
    // Draws the props that stand no nearer than this fighter. With props at y 100 and 150 and a
    // fighter at 120, the order is prop, fighter, prop. Each prop is given the covers of the
    // figures already drawn behind it.
    while (next_prop < g.props.size() && !(g.props[next_prop].y > g.anchors[i].y)) {
      const PLACED_PROP& p = g.props[next_prop++];
      make_plant_sprite(*p.object, p.x, p.y, g.covers.data(), g.covers.size(), now);
    }
    draw_fighter(g, fighters[g.anchors[i].fighter], i, now, reduced, mine);
    const FIGURE_ANCHOR& a = g.anchors[i];
    // Taken after the drawing, which moves the anchor and sets its width and height.
    g.covers.push_back({a.x, a.y, a.width, a.height, a.alive});
  }
  for (; next_prop < g.props.size(); next_prop++) {
    const PLACED_PROP& p = g.props[next_prop];
    make_plant_sprite(*p.object, p.x, p.y, g.covers.data(), g.covers.size(), now);
  }
  for (size_t i = 0; i < g.anchors.size(); i++)
    if (g.anchors[i].height > 0) {
      // Figures that were not drawn have no height and stay out of the maps. emplace keeps the
      // first of equal ids or names, which is the one farthest back.
      g.drawn_by_id.emplace(g.anchors[i].id, i);
      g.drawn_by_name.emplace(g.anchors[i].name, i);
    }
  // After all figures and props, so that none of them covers the bursts and bubbles.
  draw_death_bursts(now);
  draw_act_bubbles(now);
}

const std::vector<FIGURE_ANCHOR>& stage_anchors() { return figures().anchors; }

namespace {

// Answers true, so the queries can join it to their lookup with &&. The anchor's y is the foot and
// the top is that less the visible height.
bool anchor_out(const FIGURE_ANCHOR& a, STAGE_ANCHOR& out) {
  out.x = a.x;
  out.foot = a.y;
  out.top = a.y - a.height;
  out.width = a.width;
  out.icon_line = a.bar_top;
  out.scale = stage_view().pixel_scale;
  return true;
}

}  // namespace

bool stage_fighter_anchor(const FIGHTER& fighter, STAGE_ANCHOR& out) {
  if (!stage_built()) return false;
  const FIGURES& g = figures();
  const auto found = g.drawn_by_id.find(fighter.id);
  return found != g.drawn_by_id.end() && anchor_out(g.anchors[found->second], out);
}

bool stage_fighter_anchor_by_name(const std::string& name, STAGE_ANCHOR& out) {
  if (!stage_built()) return false;
  const FIGURES& g = figures();
  const auto found = g.drawn_by_name.find(name);
  return found != g.drawn_by_name.end() && anchor_out(g.anchors[found->second], out);
}

bool stage_side_centre(const std::string& name, SIDE_CENTRE& out) {
  if (!stage_built()) return false;
  const std::vector<FIGURE_ANCHOR>& list = figures().anchors;
  // list.size() is no anchor's place, so none is left out of the search.
  const FIGURE_ANCHOR* own = named_anchor(list, name, list.size());
  if (!own) return false;
  float sx = 0, sy = 0, sh = 0, lo = 1e30f, hi = -1e30f;
  int n = 0;
  for (const FIGURE_ANCHOR& a : list) {
    // Averages the living of every side but the named fighter's. Two at x 100 and 200 with heights
    // 40 and 60 give x 150, a spread of 100 and a top 50 above the mean foot; a single one has a
    // spread of 0.
    if (a.side == own->side || !a.alive) continue;
    sx += a.x, sy += a.y, sh += a.height;
    lo = std::min(lo, a.x), hi = std::max(hi, a.x);
    n++;
  }
  if (n == 0) return false;
  out.x = sx / (float)n;
  out.y = sy / (float)n;
  out.top = out.y - sh / (float)n;
  out.spread = hi - lo;
  out.scale = stage_view().pixel_scale;
  return true;
}

// Times of death go too, or an id used again in the next battle would count as long dead. The
// boxes stay, since they belong to the picture pack and not to the battle.
void clear_stage_figures() {
  FIGURES& g = figures();
  g.anchors.clear();
  g.drawn_by_id.clear();
  g.drawn_by_name.clear();
  g.death_time.clear();
  g.burst_done.clear();
  g.drawn_height.clear();
  clear_death_bursts();
}

// out is changed only when the read succeeds.
bool read_picture_text(const char* picture, std::string& out) {
  std::vector<uint8_t> data;
  if (!read_picture_payload(picture, data)) return false;
  out.assign(data.begin(), data.end());
  return true;
}

}  // namespace y3d
