/*
 * Composes the picture of one figure, dressed and holding its things, for one body and animation
 * frame. compose_figure_look settles which sheet fills each wear slot, builds a key from all that
 * affects the pixels and looks it up in a bounded cache. On a miss compose paints skin and eyes,
 * wear, hair, headwear and held things in that order into a shared buffer, and makes a picture of
 * it. If a part was still being unpacked, nothing is kept and the caller gets -1 until a later
 * request succeeds.
 */
#include "world/looks.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "render/renderer.h"
#include "world/fittings.h"
#include "world/look_layers.h"
#include "world/picture_pack.h"

namespace y3d {

namespace {

// At this many looks the one unused for longest makes room for a new one.
constexpr size_t LOOK_CACHE_BOUND = 320;
// A letter's place here is its slot number in ly, dy and item. The code below also uses the bare
// numbers 4 for 'c', 5 for 'h', and 6 and 7 for the held things, so the order must not change.
constexpr const char* SLOTS = "blfgchwo";

// picture -1 records a look that could not be made, so it is not tried again on each request. used
// is the request counter's value at the last use.
struct LOOK_ENTRY {
  PICTURE_ID picture = -1;
  uint64_t used = 0;
};

struct HAND_POINT {
  double x = 0, y = 0;
  bool behind = false;
};

struct LOOK_STATE {
  std::unordered_map<std::string, LOOK_ENTRY> looks;
  uint64_t uses = 0;
  std::string key;             // rebuilt for every request
  std::vector<uint8_t> pixels;  // the look being composed
  bool hands_read = false;
  std::map<std::string, std::vector<HAND_POINT>> hands;
};

LOOK_STATE& state() {
  static LOOK_STATE s;
  return s;
}

struct OUTFIT_ROW {
  const char* outfit;
  char slot;
  const char* sheet;
};

// A slot without a row here has no default: a Knight gets nothing on 'h'.
const OUTFIT_ROW OUTFITS[] = {
    {"Knight", 'b', "plate"},     {"Knight", 'l', "greaves"},     {"Knight", 'f', "sabatons"},
    {"Knight", 'g', "gloves"},    {"Mage", 'b', "robe"},          {"Mage", 'h', "wizard_hat"},
    {"Mage", 'f', "boots"},       {"Rogue", 'b', "leathers"},     {"Rogue", 'h', "hood"},
    {"Rogue", 'l', "trousers"},   {"Rogue", 'f', "boots"},        {"Rogue", 'g', "gloves"},
    {"Barbarian", 'b', "furs"},   {"Barbarian", 'l', "trousers"}, {"Barbarian", 'f', "boots"},
};

const uint8_t NAME_COLOURS[7][3] = {{150, 52, 48},  {52, 92, 150}, {64, 120, 70}, {118, 90, 150},
                                    {176, 140, 64}, {90, 92, 100}, {150, 96, 60}};

const char* class_default(const std::string& outfit, char slot) {
  const char* sheet = nullptr;
  for (const OUTFIT_ROW& r : OUTFITS)
    if (r.slot == slot && outfit == r.outfit) sheet = r.sheet;
  return sheet;
}

// An empty result leaves the slot bare. A letter in hide wins over everything; one in ol brings
// back the outfit's default even over the figure's own sheet.
std::string slot_sheet(const APPEARANCE& look, int i) {
  char letter = SLOTS[i];
  const char* d = look.animal ? nullptr : class_default(look.outfit, letter);
  if (look.animal || look.hide.find(letter) != std::string::npos) return {};
  if (d && look.ol.find(letter) != std::string::npos) return d;
  if (!look.ly[i].empty()) return look.ly[i];
  // An item without a sheet of its own shows nothing, rather than the outfit's default in its
  // place.
  if (!look.item[i].empty() || !d) return {};
  return d;
}

// The commas make it match whole entries, so features must begin and end with one: "skin" is not
// found in ",pale skin,".
bool has_feature(const APPEARANCE& look, const char* feature) {
  std::string item = std::string(",") + feature + ",";
  return look.features.find(item) != std::string::npos;
}

// False means the sheet keeps its own colours. That is the outcome for a dye that is not exactly
// six hex digits, except in slot 4, which takes a colour from the name.
bool slot_colour(const APPEARANCE& look, int i, uint8_t out[3]) {
  const std::string& dy = look.dy[i];
  if (dy.size() == 6 && dy.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
    uint32_t v = (uint32_t)std::strtoul(dy.c_str(), nullptr, 16);
    out[0] = (uint8_t)(v >> 16), out[1] = (uint8_t)(v >> 8), out[2] = (uint8_t)v;
    return true;
  }
  if (i != 4) return false;
  // Unsigned arithmetic wraps, so long names are fine. For the name "A": 65 * 31 + 99 = 2114,
  // which 7 divides, giving the first colour.
  uint32_t h = 0;
  for (unsigned char c : look.name) h = h * 31 + c;
  h = h * 31 + 'c';
  std::memcpy(out, NAME_COLOURS[h % 7], 3);
  return true;
}

void read_hands() {
  LOOK_STATE& s = state();
  if (s.hands_read) return;
  std::vector<uint8_t> bytes;
  json::VALUE root;
  bool later = false;
  const bool read = read_picture_payload("data/weap_hands", bytes, &later);
  // Read again at the next look while its page is being unpacked.
  s.hands_read = !later;
  // The table stays empty on failure, and unless the page was still being unpacked it is not read
  // again before clear_look_cache.
  if (!read ||
      !json::parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), root) || root.kind != 5)
    return;
  for (size_t i = 0; i < root.items.size() && i < root.names.size(); i++) {
    std::vector<HAND_POINT>& list = s.hands[root.names[i]];
    const json::VALUE& entries = root.items[i];
    if (entries.kind != 4) continue;
    for (const json::VALUE& e : entries.items) {
      // A malformed entry still adds a point at 0, 0, because the place in the list is the
      // direction and skipping one would shift the rest.
      HAND_POINT p;
      if (e.kind == 4 && e.items.size() >= 4) {
        auto num = [&](size_t k) { return e.items[k].kind == 2 ? e.items[k].number_value : 0.0; };
        p.x = num(1), p.y = num(2), p.behind = num(3) != 0;
      }
      list.push_back(p);
    }
  }
}

bool inside_body(const FIT_FRAME& f, int row, int x) {
  int n;
  const FIT_SPAN* spans = row_spans(f, row, n);
  for (int k = 0; k < n; k++)
    if (x >= spans[k].left && x <= spans[k].right) return true;
  return false;
}

// A taken held-thing pixel: in front drawn over the look, behind drawn
// under it except where the body covers the column.
bool put_held(uint8_t* o, const uint8_t* taken, bool behind, const FIT_FRAME& body, int x, int y) {
  if (!taken[3]) return false;
  if (!behind) {
    blend_pixel_over(o, taken);
    return true;
  }
  if (inside_body(body, y, x)) return false;
  // Blends the look over a copy of the thing's pixel and stores the result, which puts the thing
  // underneath what is already drawn.
  uint8_t under[4] = {taken[0], taken[1], taken[2], taken[3]};
  blend_pixel_over(under, o);
  std::memcpy(o, under, 4);
  return true;
}

// Slot 6 or 7. A sheet named in ly is preferred; otherwise the icon named in wi or oi is drawn.
// True when at least one pixel was put down.
bool draw_held(uint8_t* out, int n, int d, int slot, const APPEARANCE& look, const FRAME_MEASURES& a,
               const FRAME_MEASURES& b) {
  const std::string& ly = look.ly[slot];
  const std::string& text = slot == 6 ? look.wi : look.oi;
  if (ly.empty() && text.empty()) return false;
  LOOK_STATE& s = state();
  // Icons have no hand points of their own and borrow those of the sword or the shield.
  auto found = s.hands.find(!ly.empty() ? ly : slot == 6 ? "sword" : "shield");
  if (found == s.hands.end() || found->second.size() <= (size_t)d) return false;
  const HAND_POINT& h = found->second[(size_t)d];
  if (!(b.height > 0) || n < 1) return false;
  double k = (double)a.height / b.height;
  if (!(k > 0) || !std::isfinite(k)) return false;
  // Moves the hand from the reference body to this one, from the top row and the middle column.
  // With k 1.5, a hand 6 right of the reference's middle lands 9 right of the person's.
  double hy = (h.y - b.y0) * k + a.y0, hx = (a.x0 + a.x1 + 1) / 2.0 + (h.x - (b.x0 + b.x1 + 1) / 2.0) * k;
  bool drawn = false;
  if (!ly.empty()) {
    const LAYER_PICTURE& p = layer_picture("sheets/weap_" + ly);
    int size = p.height;
    if (!p.loaded || size < 1) return false;
    for (int py = 0; py < n; py++) {
      // The middle of the weapon's square frame lies on the hand.
      double row = std::floor((py + 0.5 - hy) / k + size / 2.0);
      if (!(row >= 0 && row < size)) continue;
      for (int px = 0; px < n; px++) {
        double col = std::floor((px + 0.5 - hx) / k + size / 2.0);
        if (!(col >= 0 && col < size)) continue;
        // A loaded sheet is at least eight frames wide, so directions 0 to 7 stay within the row.
        const uint8_t* t = &p.rgba[((size_t)row * (size_t)p.width + (size_t)d * size + (size_t)col) * 4];
        drawn |= put_held(out + ((size_t)py * n + px) * 4, t, h.behind, *a.frame, px, py);
      }
    }
    return drawn;
  }
  const LAYER_PICTURE& icon = layer_picture("gear_" + text, true);
  if (!icon.loaded || icon.width < 1 || icon.height < 1) return false;
  // On a body 100 high the icon in slot 6 is 55 high, with its width in proportion, and the hand
  // lies 78 percent of the way down it, so its top is 42.9 above the hand.
  double height = (slot == 6 ? 0.55 : 0.42) * a.height, width = height * icon.width / icon.height;
  double top = hy - (slot == 6 ? 0.78 : 0.55) * height, left = hx - width / 2;
  if (!(height > 0) || !(width > 0)) return false;
  // There is one icon for all directions, so 1 to 3 show it flipped left to right.
  bool mirrored = d >= 1 && d <= 3;
  for (int py = 0; py < n; py++) {
    double row = std::floor((py + 0.5 - top) / height * icon.height);
    if (!(row >= 0 && row < icon.height)) continue;
    for (int px = 0; px < n; px++) {
      double u = (px + 0.5 - left) / width;
      if (mirrored) u = 1 - u;
      double col = std::floor(u * icon.width);
      if (!(col >= 0 && col < icon.width)) continue;
      const uint8_t* t = &icon.rgba[((size_t)row * (size_t)icon.width + (size_t)col) * 4];
      drawn |= put_held(out + ((size_t)py * n + px) * 4, t, h.behind, *a.frame, px, py);
    }
  }
  return drawn;
}

// drawn is set once the sheet is loaded, even if no pixel of it lands on the output.
void draw_wear(uint8_t* out, int n, int d, int slot, const std::string& sheet, const APPEARANCE& look,
               const FRAME_MEASURES& a, const FITTING& reference, const FRAME_MEASURES& b, bool& drawn) {
  if (sheet.empty()) return;
  std::string name = "sheets/wear_" + sheet;
  const LAYER_PICTURE& p = layer_picture(name);
  if (!p.loaded) return;
  uint8_t colour[3];
  const LAYER_FRAME& f = layer_frame(name, p, d, slot_colour(look, slot, colour) ? colour : nullptr);
  warp_layer(out, n, a, reference, b, f);
  drawn = true;
}

bool hairless_body(const std::string& body) {
  for (const char* prefix : {"gobi_", "fili_", "rukka_", "wolfkin_", "ursine_"})
    if (body.compare(0, std::strlen(prefix), prefix) == 0) return true;
  return false;
}

// put_off: the pack's count of reads put off before composing began; a look
// that misses a part still being unpacked is not made.
PICTURE_ID compose(const std::string& body, int frame, const APPEARANCE& look, const std::string sheets[6],
                   uint32_t put_off) {
  const FITTING& fit = load_fitting(body);
  const FITTING& reference = load_fitting("humans_neutral");
  // Frames below 32 come four to a direction, later ones eight: frame 13 is direction 3, frame 45
  // is 45 / 8 - 4 = 1.
  int d = frame < 32 ? frame / 4 : frame / 8 - 4;
  FRAME_MEASURES a, b;
  // The reference is measured at the first of the direction's four frames, whichever frame the
  // person is in, since the layers have one picture per direction.
  if (!frame_measures(fit, frame, a) || !frame_measures(reference, 4 * d, b)) return -1;
  int n = fit.size;
  std::vector<uint8_t>& out = state().pixels;
  // The buffer is reused between looks and must be cleared in full, or the last figure would show
  // through.
  out.assign((size_t)n * (size_t)n * 4, 0);
  bool drawn = false;
  if (!look.animal && !a.frame->runs.empty()) {
    drawn = true;
    bool stone = has_feature(look, "stone skin");
    uint32_t skin = colour_text(stone ? std::string("#8f9294") : look.skin), eyes = colour_text(look.eyes);
    uint8_t colours[2][3];
    for (int c = 0; c < 3; c++) {
      int sc = (int)(skin >> (16 - 8 * c) & 255), ec = (int)(eyes >> (16 - 8 * c) & 255);
      // Halfway to 244: a channel of 100 becomes 172. Stone skin takes precedence over pale.
      if (!stone && has_feature(look, "pale skin")) sc = (int)std::floor(sc + (244 - sc) * 0.5 + 0.5);
      if (has_feature(look, "glowing eyes")) ec = std::min(ec + 110, 255);
      colours[0][c] = (uint8_t)sc, colours[1][c] = (uint8_t)ec;
    }
    // A run's part indexes both tables, 0 for skin and 1 for eyes. The floor of 1 avoids a
    // division by zero.
    double shades[2] = {std::fmax(fit.skin_shade, 1), std::fmax(fit.eye_shade, 1)};
    for (const FIT_RUN& r : a.frame->runs) {
      if (r.row >= n || r.right >= n || r.left > r.right) continue;
      for (int x = r.left; x <= r.right; x++) {
        double v = a.frame->shades[r.shade_offset + (size_t)(x - r.left)] / shades[r.part];
        uint8_t* p = &out[((size_t)r.row * n + x) * 4];
        for (int c = 0; c < 3; c++) p[c] = luminance_tint(colours[r.part][c], v);
        p[3] = 255;
      }
    }
  }
  // Later letters cover earlier ones. In directions 3 to 5 slot 'c' goes on last, over the rest;
  // in the others it lies beneath.
  const char* order = d >= 3 && d <= 5 ? "lfbgc" : "clfbg";
  for (const char* o = order; *o; o++) {
    int slot = (int)(std::strchr(SLOTS, *o) - SLOTS);
    draw_wear(out.data(), n, d, slot, sheets[slot], look, a, reference, b, drawn);
  }
  FRAME_MEASURES front;
  if (sheets[5] != "hood" && sheets[5] != "helmet" && !hairless_body(body) && look.hair_style != "bald" &&
      !look.animal && frame_measures(fit, 4 * d, front)) {
    std::string name = "sheets/hair2_" + (look.hair_style.empty() ? std::string("short") : look.hair_style);
    const LAYER_PICTURE& p = layer_picture(name);
    if (p.loaded) {
      // Head width comes from the direction's first frame, so the hair keeps one size through the
      // animation; its place still follows the current frame.
      FRAME_MEASURES head = a;
      head.head_width = front.head_width;
      if (front.has_head_span) head.has_head_span = true, head.head_span_width = front.head_span_width;
      scale_layer(out.data(), n, head, b, reference.size, hair_frame(name, p, d, look));
      drawn = true;
    }
  }
  // Headwear goes on after the hair so that it covers it.
  draw_wear(out.data(), n, d, 5, sheets[5], look, a, reference, b, drawn);
  if (!look.animal) {
    read_hands();
    for (int slot : {6, 7}) drawn |= draw_held(out.data(), n, d, slot, look, a, b);
  }
  if (!drawn || pixel_reads_put_off() != put_off) return -1;
  // Back to premultiplied alpha, rounded, once all blending in straight alpha is done: 200 at
  // alpha 128 becomes 100.
  for (size_t i = 0; i < out.size(); i += 4)
    for (int c = 0; c < 3; c++) out[i + c] = (uint8_t)((2 * out[i + c] * out[i + 3] + 255) / 510);
  return create_picture(n, n, out.data());
}

}  // namespace

// The cache owns the picture. A later call may free it to make room, so ask again for each use
// instead of keeping the number.
PICTURE_ID compose_figure_look(const std::string& body, int frame, const APPEARANCE& look) {
  if (frame < 0 || frame >= FIT_LOOK_FRAMES) return -1;
  LOOK_STATE& s = state();
  std::string sheets[6];
  for (int i = 0; i < 6; i++) sheets[i] = slot_sheet(look, i);
  // Whatever compose reads from look must be in this key, or two different looks would share a
  // picture. Outfit, items and hidden slots enter through the sheets chosen from them.
  std::string& key = s.key;
  key.assign(body).push_back('|');
  append_decimal(key, frame);
  for (const std::string* t : {&look.hair_style, &look.hair, &look.highlights, &look.highlight_style, &look.skin,
                               &look.eyes, &look.features})
    key.append("|").append(*t);
  for (int i = 0; i < 6; i++) key.append("|").append(sheets[i]).append(":").append(look.dy[i]);
  key.append("|").append(look.ly[6]).append("/").append(look.wi);
  key.append("|").append(look.ly[7]).append("/").append(look.oi);
  if (look.animal) key.append("|animal");
  // The name affects the colour of slot 4 alone; leaving it out otherwise lets figures dressed
  // alike share one picture.
  if (!sheets[4].empty()) key.append("|").append(look.name);
  auto found = s.looks.find(key);
  if (found != s.looks.end()) {
    found->second.used = ++s.uses;
    return found->second.picture;
  }
  std::string stored = key;  // compose may reuse the key buffer of the layers, not this one
  // Taken before composing, so that any read put off on the way shows as a changed count.
  const uint32_t put_off = pixel_reads_put_off();
  PICTURE_ID id = compose(body, frame, look, sheets, put_off);
  // A fitting, sheet or icon whose page is still being unpacked: nothing is
  // kept (nor made room for), and the look is composed whole once
  // everything has come.
  if (pixel_reads_put_off() != put_off) return -1;
  if (s.looks.size() >= LOOK_CACHE_BOUND) {
    auto oldest = s.looks.begin();
    for (auto i = s.looks.begin(); i != s.looks.end(); ++i)
      if (i->second.used < oldest->second.used) oldest = i;
    if (oldest->second.picture >= 0) free_picture(oldest->second.picture);
    s.looks.erase(oldest);
  }
  s.looks[stored] = LOOK_ENTRY{id, ++s.uses};
  return id;
}

// Looks are built from the fittings, layers and hand points, so all of them are dropped together
// and read again on demand.
void clear_look_cache() {
  LOOK_STATE& s = state();
  s.looks.clear();
  s.uses = 0;
  s.hands.clear();
  s.hands_read = false;
  clear_fittings();
  clear_layers();
}

}  // namespace y3d
