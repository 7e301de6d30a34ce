/*
 * Draws the ten-slot skill bar in two forms, a HUD bar and a text ability bar, with one chooser
 * for filling slots, and turns clicks and digit keys into commands. Both bars load the slots from
 * a single setting each time they are drawn; a change is saved first and taken into the local copy
 * only if the save succeeded. BAR_STATE is shared by both bars and carries the open chooser, the
 * running hold and the last drawn frame from one frame to the next. Without a player name there is
 * no owner, and nothing is drawn or saved.
 */
#include "play/skill_bar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/outbox.h"
#include "base/settings.h"
#include "play/bars.h"
#include "play/target_panel.h"
#include "session/sheet.h"
#include "ui/font_pack.h"
#include "ui/lists.h"
#include "ui/ui_access.h"
#include "ui/ui_input.h"
#include "ui/widget_look.h"

namespace y3d {
namespace {

// The name is compared exactly, case included, with an ability's dtype or type. draw_ability_icon
// relies on the table's order: entries 0 to 9 are matched with dtype, 10 to 16 with type.
struct ABILITY_COLOUR {
  const char* name;
  uint32_t colour;
};
// Ten damage types, then seven kinds.
constexpr ABILITY_COLOUR ability_colours[17] = {
    {"phys", 0x9AA3AB},   {"poison", 0x62B043}, {"fire", 0xE0603A},   {"frost", 0x62ADE0},
    {"storm", 0x8A86EE},  {"holy", 0xE6C24A},   {"shadow", 0x8A5CB8}, {"psychic", 0xD866B6},
    {"nature", 0x4A9A58}, {"arcane", 0x3FB7AD}, {"Attack", 0xC0563A}, {"Healing", 0x4FBF7A},
    {"Support", 0xC9A64A}, {"Control", 0x7A6CC8}, {"Summon", 0x5A9AC8}, {"Form", 0xB0754A},
    {"Other", 0x8A96A0},
};

struct BAR_STATE {
  // The slot the chooser fills, 0 to 9, or -1 while it is closed.
  int chooser_slot = -1;
  // The slot being held down, -1 when none; the start time and point below belong to this hold.
  int hold_slot = -1;
  double hold_start = 0;
  float hold_point[2] = {0, 0};
  int hold_state = -1;  // -1 waiting, -2 moved too far, else the slot emptied
  // Starting at -2 makes use_skill_slot_key refuse before the first drawing even at frame 0, as -2
  // is below 0 - 1.
  int64_t drawn_frame = -2;  // the UI frame that last declared the skill bar
  // Lets a key handled outside the drawing choose between the fight and the peaceful command.
  bool drawn_in_fight = false;
};

// Made on first use and never deleted, so it stays valid for code that runs while the program
// shuts down.
BAR_STATE& bar() {
  static auto* b = new BAR_STATE();
  return *b;
}

// Changes only A to Z; the bytes of multi-byte letters pass through untouched.
std::string lower_ascii(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return out;
}

// Lower case makes the stored bar match whatever the capitals in the player's name.
std::string owner_name() { return lower_ascii(player_stats().name); }

// i must be 0 to 9, as nothing checks it here. Slot 9 carries "0", following the order of a
// keyboard's digit row.
const char* slot_digit(int i) {
  static const char* const digits[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
  return digits[i];
}

void text(const char* s, const char* font, float size, uint32_t rgb, float alpha = 1) {
  TEXT_STYLE t = text_look(font, size, rgb, alpha);
  ui_text(s, &t);
}

STYLE layer_at(float x, float y, float w, float h) {
  STYLE s;
  s.floating = 1;
  s.offset_x = x;
  s.offset_y = y;
  s.layer = 0;
  s.width = size_fixed(w);
  s.height = size_fixed(h);
  return s;
}

// The pointer leads into the HUD model's own list, so use it at once rather than keep it.
const ABILITY* known_ability(const std::string& name) {
  for (const ABILITY& a : hud_model().abilities)
    if (a.name == name) return &a;
  return nullptr;
}

// A filled slot's face: the ability's icon, or its initials.
void slot_face(const std::string& slot) {
  if (const ABILITY* a = known_ability(slot))
    draw_ability_icon(*a);
  else
    text(ability_initials(slot).c_str(), "body_bold", 10, 0x4FBF8A);
}

// Empties slot i; false when the store refused, and nothing changed.
bool empty_slot(SKILL_BAR& slots, const std::string& owner, int i) {
  // The change is made on a copy, so a refused save leaves the caller's slots as they were. A
  // chooser open for this slot is closed with it.
  SKILL_BAR next = slots;
  next[(size_t)i].clear();
  if (!save_skill_bar(owner, next)) return false;
  slots = next;
  if (bar().chooser_slot == i) bar().chooser_slot = -1;
  return true;
}

// "IX", "XIV"; very high ranks are drawn as 100 would be, since a numeral
// of millions of letters is no picture.
std::string roman(int32_t rank) {
  // Rank 14 gives one X and "IV"; 40 gives "XXXX" and 100 ten X's, as no L or C is used. The rank
  // must not be negative, since it becomes a repeat count; draw_ability_icon calls this only above
  // 0.
  const int32_t r = std::min(rank, (int32_t)100);
  std::string out((size_t)(r / 10), 'X');
  const int rest = r % 10;
  if (rest == 9)
    out += "IX";
  else if (rest >= 5)
    out.append(1, 'V').append((size_t)(rest - 5), 'I');
  else if (rest == 4)
    out += "IV";
  else
    out.append((size_t)rest, 'I');
  return out;
}

float side_width() { return side_column_width(); }

// Cuts the image into a three by three grid, so the corners keep their size while the edges
// stretch. The pieces span -10 to 357 across and -6 to 50 down, which lets the frame stand 10 and
// 6 outside the 347 by 44 bar. Without a usable image the bar has no frame.
void leaf_frame() {
  const int image = image_index("panel_leaf");
  float W = 0, H = 0;
  if (image < 0 || !image_size(image, &W, &H) || !(W > 0) || !(H > 0)) return;
  const float us[4] = {0, 34 * W / 208 / W, (W - 34 * W / 208) / W, 1};
  const float vs[4] = {0, 10 * H / 72 / H, (H - 10 * H / 72) / H, 1};
  const float xs[3] = {-10, 16, 331}, ws[3] = {26, 315, 26};
  const float ys[3] = {-6, 2, 42}, hs[3] = {8, 40, 8};
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) {
      // The middle piece is left out, so the bar's own background shows there.
      if (r == 1 && c == 1) continue;
      STYLE s = layer_at(xs[c], ys[r], ws[c], hs[r]);
      s.image = image;
      s.image_uv[0] = us[c];
      s.image_uv[1] = vs[r];
      s.image_uv[2] = us[c + 1];
      s.image_uv[3] = vs[r + 1];
      ui_open(0, &s);
      ui_close();
    }
}

// The HUD slot's gestures and click, in their order of precedence.
void skill_slot_input(SKILL_BAR& slots, const std::string& owner, int i, UI_ID id, bool in_fight) {
  // A long press comes first, then a hold of half a second, then a click. hold_state carries the
  // result of a hold over to its release, so the click that ends it is not taken as a new one.
  BAR_STATE& b = bar();
  const bool filled = !slots[(size_t)i].empty();
  float px = 0, py = 0;
  const bool held = ui_drag_point(id, &px, &py);
  if (filled && take_long_press_in(id)) {
    empty_slot(slots, owner, i);
    return;
  }
  bool emptied = false;
  if (filled && held) {
    const double now = ui_now();
    // A new hold notes its time and point. Moving more than 10 view units, 20 pixels at scale 2,
    // sets -2, which bars emptying for the rest of this hold. Otherwise, after 0.5 seconds, the
    // state becomes i, and even a refused save is not tried again until the next hold.
    if (b.hold_slot != i) {
      b.hold_slot = i;
      b.hold_start = now;
      b.hold_point[0] = px;
      b.hold_point[1] = py;
      b.hold_state = -1;
    } else if (b.hold_state != i) {
      if (std::hypot(px - b.hold_point[0], py - b.hold_point[1]) > 10 * ui_scale()) {
        b.hold_state = -2;
      } else if (b.hold_state != -2 && now - b.hold_start >= 0.5) {
        b.hold_state = i;
        emptied = empty_slot(slots, owner, i);
      }
    }
  }
  // Forgetting the slot on release makes the next press start a fresh hold.
  if (!held && b.hold_slot == i) b.hold_slot = -1;
  const bool clicked = ui_clicked(id);
  // This click is the release of a hold that already ran its course, so it is swallowed; otherwise
  // it would open the chooser on the slot just emptied.
  if (clicked && b.hold_state == i) {
    b.hold_state = -1;
  } else if (b.hold_state != i || held) {
    if (clicked && !emptied) {
      if (!slots[(size_t)i].empty()) {
        b.chooser_slot = -1;
        use_skill_slot(slots[(size_t)i], in_fight);
      } else {
        b.chooser_slot = b.chooser_slot == i ? -1 : i;
      }
    }
  } else {
    // The hold ended without a click, for instance with the pointer elsewhere, so the mark is
    // cleared before it can swallow a later click.
    b.hold_state = -1;
  }
}

void skill_slot(SKILL_BAR& slots, const std::string& owner, int i, bool in_fight) {
  const UI_ID id = ui_id_indexed("hud_slot", (uint32_t)i);
  const std::string& slot = slots[(size_t)i];
  const bool filled = !slot.empty();
  const float a = filled ? 1 : 0.55f;
  const uint32_t st = ui_state(id);
  STYLE s;
  s.width = s.height = size_fixed(30);
  s.direction = 1;
  // An empty slot holds its digit alone, where the digit's layer would put
  // it; a filled one centres the face and floats the digit over it.
  if (filled)
    s.align_main = s.align_cross = 1;
  else
    s.padding[0] = 2;
  s.background = colour_hex(0x13241C, a);
  s.background_bottom = colour_hex(0x0A120F, a);
  if (st & (UI_HOVERED | UI_FOCUSED))
    outline(s, 0xD8B44A, 1, 2);
  else
    outline(s, 0x1E2E26, a, 1);
  s.radius = 5;
  s.role = ROLE_BUTTON;
  s.name = filled ? slot.c_str() : "Empty: press to choose a skill";
  ui_open(id, &s);
  if (filled) {
    slot_face(slot);
    STYLE key = layer_at(2, 0, 28, 10);
    key.direction = 1;
    ui_open(0, &key);
    text(slot_digit(i), "title", 8, 0xD8B44A, a);
    ui_close();
  } else {
    text(slot_digit(i), "title", 8, 0xD8B44A, a);
  }
  ui_close();
  // A filled slot's hint is written only when it shows.
  if (!filled)
    hover_hint(id, "Empty: click to choose a skill");
  else if (ui_hover_time(id) >= 0.6)
    hover_hint(id, (slot + " (right-click to empty)").c_str());
  // Input follows the drawing, so an emptied slot looks empty from the next frame, while a chooser
  // opened here is still drawn in this one, at the end of draw_skill_bar.
  skill_slot_input(slots, owner, i, id, in_fight);
}

// Slots here are used as outside a fight, so "Attack" or "Guard" sends nothing and other texts are
// cast. Unlike skill_slot_input, it keeps no hold state of its own.
void text_slot(SKILL_BAR& slots, const std::string& owner, int i) {
  const UI_ID id = ui_id_indexed("text_slot", (uint32_t)i);
  const std::string slot = slots[(size_t)i];
  const bool filled = !slot.empty();
  const float a = filled ? 1 : 0.6f;
  const bool lit = ui_state(id) & (UI_HOVERED | UI_FOCUSED);
  // Kept in a variable because s.name points into it until the slot is opened.
  const std::string empty_name = std::string("Empty slot ") + slot_digit(i);
  STYLE s;
  s.width = s.height = size_fixed(32);
  s.direction = 1;
  s.align_main = s.align_cross = 1;
  fill(s, lit ? 0x1D4A36 : 0x13211B, a);
  outline(s, 0x27503F, a, 1);
  s.radius = 6;
  s.role = ROLE_BUTTON;
  s.name = filled ? slot.c_str() : empty_name.c_str();
  ui_open(id, &s);
  if (filled) slot_face(slot);
  STYLE key = layer_at(3, 1, 29, 10);
  key.direction = 1;
  ui_open(0, &key);
  TEXT_STYLE k = text_look("body_bold", 9, 0xFFFFFF);
  k.shadow_colour = colour_hex(0x000000, 1);
  ui_text(slot_digit(i), &k);
  ui_close();
  ui_close();
  if (!filled)
    hover_hint(id, "Empty: click to choose what goes here");
  else if (ui_hover_time(id) >= 0.6)
    hover_hint(id, (slot + "\n\nRight-click (or hold) to empty this slot.").c_str());
  BAR_STATE& b = bar();
  if (filled && take_long_press_in(id)) {
    empty_slot(slots, owner, i);
    return;
  }
  if (!ui_clicked(id)) return;
  if (!filled) {
    b.chooser_slot = b.chooser_slot == i ? -1 : i;
  } else {
    b.chooser_slot = -1;
    use_skill_slot(slot, false);
  }
}

}  // namespace

// The setting reads as the owner and then the slots, each after a bar: "mira|Fireball||Guard"
// gives slot 0 "Fireball", slot 1 empty, slot 2 "Guard" and the rest empty. Pieces past the tenth
// are ignored.
SKILL_BAR load_skill_bar(const std::string& owner) {
  SKILL_BAR slots;
  const std::string& text = setting_text("skill_bar");
  size_t start = text.find('|');
  // The setting holds one bar only, so another owner's bar, or a text without any bar sign, counts
  // as ten empty slots.
  if (text.substr(0, start) != owner || start == std::string::npos) return slots;
  for (size_t i = 0; i < slots.size() && start != std::string::npos; i++) {
    const size_t end = text.find('|', start + 1);
    slots[i] = text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    start = end;
  }
  return slots;
}

// All ten slots are written or none: each check comes before the setting is touched.
bool save_skill_bar(const std::string& owner, const SKILL_BAR& slots) {
  if (owner.find('|') != std::string::npos) return false;
  std::string text = owner;
  for (const std::string& slot : slots) {
    // A bar inside a slot would read back as two slots and shift the rest.
    if (slot.find('|') != std::string::npos) return false;
    text += '|';
    text += slot;
  }
  // The text is handed on as a C string, which would end at the first zero byte and lose the slots
  // after it.
  if (text.find('\0') != std::string::npos) return false;
  return set_setting_text("skill_bar", text.c_str());
}

SKILL_BAR skill_bar_slots() {
  const std::string owner = owner_name();
  return owner.empty() ? SKILL_BAR() : load_skill_bar(owner);
}

// Replaces the whole bar: a shorter list leaves the remaining slots empty, and texts past the
// tenth are dropped.
bool set_skill_bar_slots(const std::vector<std::string>& texts) {
  const std::string owner = owner_name();
  if (owner.empty()) return false;
  SKILL_BAR slots;
  for (size_t i = 0; i < slots.size() && i < texts.size(); i++) slots[i] = texts[i];
  return save_skill_bar(owner, slots);
}

// "Wait" sends "endturn" in a fight, and the four fixed words do nothing outside one. Any other
// text, such as "Fireball", becomes "skill Fireball" in a fight and "cast Fireball" elsewhere.
void use_skill_slot(const std::string& text, bool in_fight) {
  if (text.empty()) return;
  static const char* const fixed[4][2] = {{"Attack", "attack"}, {"Guard", "guard"}, {"Wait", "endturn"}, {"Flee", "flee"}};
  for (const auto& f : fixed)
    if (text == f[0]) {
      if (in_fight) send_command(f[1]);
      return;
    }
  send_command(((in_fight ? "skill " : "cast ") + text).c_str());
}

// Takes the first character of up to three words, with a to z made capital: "ring of fire" gives
// "ROF". Only a space starts a new word, so a hyphenated word counts once.
std::string ability_initials(const std::string& text) {
  std::string out;
  int taken = 0;
  for (size_t i = 0; i < text.size() && taken < 3;) {
    const unsigned char c = (unsigned char)text[i];
    // The first byte tells the character's length in UTF-8. The length is then cut to what is left
    // of the text and to the continuation bytes really there, so a broken character neither reads
    // past the end nor swallows the next letter.
    size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    n = std::min(n, text.size() - i);
    for (size_t k = 1; k < n; k++)
      if (((unsigned char)text[i + k] & 0xC0) != 0x80) n = k;
    if (c != ' ' && (i == 0 || text[i - 1] == ' ')) {
      out += (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : (char)c;
      out.append(text, i + 1, n - 1);
      taken++;
    }
    i += n;
  }
  return out;
}

// Colour and picture are chosen apart: dtype "fire" with type "Attack" gives the fire colour
// behind the attack picture. The type decides the colour only when no damage type matched, and
// grey stays if neither did.
void draw_ability_icon(const ABILITY& ability) {
  uint32_t colour = 0x8A96A0;
  bool found = false;
  for (int i = 0; i < 10 && !found; i++)
    if (ability.dtype == ability_colours[i].name) colour = ability_colours[i].colour, found = true;
  for (int i = 10; i < 17 && !found; i++)
    if (ability.type == ability_colours[i].name) colour = ability_colours[i].colour, found = true;

  STYLE icon;
  icon.width = icon.height = size_fixed(20);
  icon.direction = 1;
  icon.role = ROLE_PICTURE;
  ui_open(0, &icon);
  STYLE square = layer_at(0.8333f, 0.8333f, 18.3333f, 18.3333f);
  fill(square, colour, 1);
  square.radius = 3.3333f;
  ui_open(0, &square);
  ui_close();
  // The image name is built only from types in the table, so an unknown type keeps the "other"
  // picture.
  std::string image = "skill_other";
  for (int i = 10; i < 17; i++)
    if (ability.type == ability_colours[i].name) image = "skill_" + lower_ascii(ability.type);
  STYLE picture = layer_at(0, 0, 20, 20);
  picture.image = image_index(image.c_str());
  picture.image_tint = colour_hex(0xFFF8EA, 1);
  ui_open(0, &picture);
  ui_close();
  if (ability.rank > 0) {
    STYLE numeral = layer_at(0, 0, 18.3333f, 19.1667f);
    numeral.align_main = numeral.align_cross = 2;
    ui_open(0, &numeral);
    TEXT_STYLE t = text_look("body_bold", 5.41667f, 0xFFFFFF);
    t.shadow_colour = colour_hex(0x000000, 0.6f);
    t.shadow_offset = 0.12f;
    ui_text(roman(ability.rank).c_str(), &t);
    ui_close();
  }
  ui_close();
}

void draw_skill_chooser(SKILL_BAR& slots, const std::string& owner, float side) {
  BAR_STATE& b = bar();
  // The slot number indexes the slots below, so anything outside 0 to 9 ends here.
  if (b.chooser_slot < 0 || b.chooser_slot > 9) return;
  STYLE w;
  w.width = size_fixed(240);
  w.height = size_fit(0, ui_view_height() / 2);
  pad(w, 8, 8, 8, 8);
  w.direction = 1;
  w.scroll = 1;
  fill(w, 0x0E1813, 0.97f);
  outline(w, 0x4FBF8A, 1, 1);
  w.radius = 6;
  float_in_view(w, 1, 2, 3);
  w.offset_x = -side / 2;
  // The HUD bar's bottom is 8 above the inset and the bar is 44 tall, so its top is at 52; 60
  // leaves a gap of 8 between the two.
  w.offset_y = -(hud_bottom_inset() + 60);
  w.role = ROLE_WINDOW;
  w.name = "Put a skill in the slot";
  ui_open(ui_id("hud_chooser"), &w);

  const std::vector<ABILITY>& abilities = hud_model().abilities;
  STYLE heading;
  heading.width = size_grow();
  heading.padding[3] = 6;
  heading.direction = 1;
  ui_open(0, &heading);
  TEXT_STYLE h = text_look("title", 13, 0xD8B44A);
  h.wrap = 1;
  const std::string title = abilities.empty() ? "No skills yet: join a guild to learn some."
                                              : "Put in slot " + std::to_string((b.chooser_slot + 1) % 10);
  ui_text(title.c_str(), &h);
  ui_close();

  // Collects each kind once, with an empty type counted as "Other", and sorts them, so the groups
  // keep their order however the abilities are listed.
  std::vector<std::string> groups;
  for (const ABILITY& a : abilities) {
    const std::string kind = a.type.empty() ? "Other" : a.type;
    if (std::find(groups.begin(), groups.end(), kind) == groups.end()) groups.push_back(kind);
  }
  std::sort(groups.begin(), groups.end());
  // Counts on through all the groups, so no two lines share an id.
  uint32_t k = 0;
  // The choice is only noted while the list is drawn and is applied after the window is closed.
  const std::string* chosen = nullptr;
  for (const std::string& group : groups) {
    STYLE g;
    g.width = size_grow();
    g.padding[1] = 6;
    g.padding[3] = 2;
    g.direction = 1;
    ui_open(0, &g);
    TEXT_STYLE gt = text_look("title", 11, 0x9C98A6);
    gt.letter_spacing = 0.66f;
    ui_text(upper_ascii(group.c_str()), &gt);
    ui_close();
    for (const ABILITY& a : abilities) {
      if ((a.type.empty() ? "Other" : a.type) != group) continue;
      const UI_ID id = ui_id_indexed("hud_chooser_line", k++);
      const bool lit = ui_state(id) & (UI_HOVERED | UI_PRESSED | UI_FOCUSED);
      STYLE line;
      line.width = size_grow();
      pad(line, 6, 4, 6, 4);
      fill(line, 0x1E2E26, lit ? 1 : 0);
      line.radius = 4;
      line.role = ROLE_BUTTON;
      line.name = a.name.c_str();
      ui_open(id, &line);
      text(a.name.c_str(), "title", 13, 0xF1EEE6);
      ui_close();
      if (ui_clicked(id)) chosen = &a.name;
    }
  }
  ui_close();
  if (!chosen) return;
  SKILL_BAR next = slots;
  next[(size_t)b.chooser_slot] = *chosen;
  // A refused bar leaves the slots as they were and the chooser open.
  if (!save_skill_bar(owner, next)) return;
  slots = next;
  b.chooser_slot = -1;
}

void draw_skill_bar(bool in_fight) {
  const std::string owner = owner_name();
  if (owner.empty()) return;
  SKILL_BAR slots = load_skill_bar(owner);
  // Recorded for skill_bar_declared and use_skill_slot_key. The text ability bar leaves both
  // fields alone, so it does not make the slot keys work.
  bar().drawn_frame = ui_frame_number();
  bar().drawn_in_fight = in_fight;
  const float side = side_width();
  STYLE s;
  s.width = size_fixed(347);
  s.height = size_fixed(44);
  pad(s, 10, 7, 10, 7);
  s.direction = 0;
  s.gap = 3;
  fill(s, 0x0A120E, 0.82f);
  s.radius = 6;
  s.shadow_colour = colour_hex(0x000000, 0.45f);
  s.shadow_size = 14;
  s.shadow_drop = 10;
  float_in_view(s, 1, 2, 1);
  // Centres the bar in the space left of the column: in a view 1600 wide with a column of 330, its
  // middle is at 800 - 165 = 635.
  s.offset_x = -side / 2;
  s.offset_y = -(hud_bottom_inset() + 8);
  s.role = ROLE_LIST;
  s.name = "Skill bar";
  ui_open(ui_id("hud_skill_bar"), &s);
  leaf_frame();
  for (int i = 0; i < 10; i++) skill_slot(slots, owner, i, in_fight);
  ui_close();

  // Only digits are taken, so letters typed outside a field still reach
  // the other screens that listen for them.
  for (int i = 0; i < 10; i++)
    while (ui_take_char_of((uint32_t)slot_digit(i)[0], (uint32_t)slot_digit(i)[0])) use_skill_slot(slots[(size_t)i], in_fight);

  BAR_STATE& b = bar();
  // Runs after the slots' input, so a chooser opened by a click appears in the same frame. Escape
  // closes it without drawing it once more.
  if (b.chooser_slot >= 0) {
    if (ui_escape_pressed())
      b.chooser_slot = -1;
    else
      draw_skill_chooser(slots, owner, side);
  }
}

// True only once draw_skill_bar has run in the current frame; asked earlier in that frame, it is
// still false.
bool skill_bar_declared() { return bar().drawn_frame == ui_frame_number(); }

// A bar drawn in the previous frame still counts, so a key may be handled before this frame's bar
// is drawn. An empty slot also returns true, although nothing is sent.
bool use_skill_slot_key(int slot) {
  const BAR_STATE& b = bar();
  if (slot < 0 || slot > 9 || b.drawn_frame < ui_frame_number() - 1) return false;
  const std::string owner = owner_name();
  if (owner.empty()) return false;
  use_skill_slot(load_skill_bar(owner)[(size_t)slot], b.drawn_in_fight);
  return true;
}

void draw_ability_bar() {
  const std::string owner = owner_name();
  if (owner.empty() || hud_model().abilities.empty()) return;
  SKILL_BAR slots = load_skill_bar(owner);
  const UI_ID bar_id = ui_id("text_skill_bar");
  STYLE s;
  s.width = size_grow();
  s.direction = 0;
  s.gap = 5;
  s.align_cross = 1;
  pad(s, 14, 8, 14, 8);
  fill(s, 0x0A120F, 1);
  s.role = ROLE_LIST;
  s.name = "Ability bar";
  ui_open(bar_id, &s);
  for (int i = 0; i < 10; i++) text_slot(slots, owner, i);

  const UI_ID other = ui_id("text_slot_other");
  STYLE o;
  o.width = size_fit();
  o.height = size_fixed(32);
  o.padding[0] = o.padding[2] = 10;
  o.align_main = o.align_cross = 1;
  fill(o, ui_state(other) & (UI_HOVERED | UI_FOCUSED) ? 0x1D4A36 : 0x13211B, 1);
  outline(o, 0x27503F, 1, 1);
  o.radius = 6;
  o.role = ROLE_BUTTON;
  o.name = "Other";
  ui_open(other, &o);
  TEXT_STYLE t = text_look("body", 12, 0xDAD7D0);
  t.letter_spacing = 0.6f;
  ui_text("Other", &t);
  ui_close();
  BAR_STATE& b = bar();
  if (ui_clicked(other)) {
    // The button closes an open chooser; otherwise it opens one for the first empty slot, or for
    // slot 0 when all ten are full.
    if (b.chooser_slot >= 0) {
      b.chooser_slot = -1;
    } else {
      b.chooser_slot = 0;
      for (int i = 0; i < 10; i++)
        if (slots[(size_t)i].empty()) {
          b.chooser_slot = i;
          break;
        }
    }
  }
  ui_close();

  if (b.chooser_slot < 0) return;
  // The chooser places itself by the HUD's bottom inset, so the inset is changed while it is drawn
  // and put back afterwards for the rest of the HUD.
  const float before = hud_bottom_inset();
  float r[4];
  if (ui_rect_of(bar_id, r)) {
    float ox, oy;
    ui_view_origin(&ox, &oy);
    const float scale = ui_scale() > 0 ? ui_scale() : 1;
    // The 52 matches the top of the HUD bar. In a view 900 high with this bar's top at 700, the
    // inset becomes 148, and the chooser's 60 on top of it puts its lower edge at 692, 8 above the
    // bar.
    set_hud_bottom_inset(ui_view_height() - (r[1] - oy) / scale - 52);
  }
  if (ui_escape_pressed())
    b.chooser_slot = -1;
  else
    draw_skill_chooser(slots, owner, side_width());
  set_hud_bottom_inset(before);
}

int skill_chooser_slot() { return bar().chooser_slot; }

}  // namespace y3d
