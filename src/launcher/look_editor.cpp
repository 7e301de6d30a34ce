/*
 * Builds the step in which a player sets a character's appearance, with the widgets it is made of.
 * draw_look_step puts a turnable preview beside the options, or above them in a narrow window, and
 * groups the options into three sections. The widgets write straight into the record that look()
 * returns, so there is no copy to apply or cancel. The lists of colours, hair styles and peoples
 * come from doors(). Besides that record, the state kept here between frames is the preview's
 * facing and the name of the open option list.
 */
#include "launcher/look_editor.h"

#include <cmath>
#include <cstdio>

#include "base/text_start.h"
#include "launcher/door_widgets.h"
#include "launcher/figure_preview.h"
#include "launcher/look.h"
#include "ui/ui_access.h"
#include "ui/value_widgets.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"

namespace y3d {
namespace {

// The values go into the LOOK and the labels onto the screen, matched by index. So the two arrays
// of each pair must keep the same order and length.
const char* const OUTFITS[4] = {"Knight", "Mage", "Rogue", "Barbarian"};
const char* const OUTFIT_LABELS[4] = {"Knight: plate and steel", "Mage: robes and a hat", "Rogue: hood and leathers",
                                      "Barbarian: furs and fury"};
const char* const GENDERS[3] = {"feminine", "masculine", "neutral"};
const char* const GENDER_LABELS[3] = {"Feminine", "Masculine", "Neutral"};
const char* const STREAKS[3] = {"streaks", "frosted", "tips"};
const char* const STREAK_LABELS[3] = {"Streaks", "Frosted", "Tips"};
const char* const FACES[5] = {"oval", "round", "square", "narrow", "broad"};
const char* const FACE_LABELS[5] = {"Oval", "Round", "Square", "Narrow", "Broad"};
const char* const BEARDS[5] = {"none", "stubble", "moustache", "beard", "long beard"};
const char* const BEARD_LABELS[5] = {"None", "Stubble", "Moustache", "Beard", "Long beard"};
const char* const MARKS[5] = {"none", "scar", "freckles", "tattoo", "war paint"};
const char* const MARK_LABELS[5] = {"None", "Scar", "Freckles", "Tattoo", "War paint"};
const char* const SIZE_LABELS[5] = {"Height", "Muscle", "Arms", "Hands", "Feet"};
const char* const FEATURES[12] = {"pointed ears", "long ears", "horns",     "tusks",        "scales", "tail",
                                  "feathers",     "thorns",    "pale skin", "glowing eyes", "fangs",  "stone skin"};

// The element-id name of the one open option list; empty when none.
std::string& open_option_list() {
  static std::string* name = new std::string;
  return *name;
}

void spacer() {
  STYLE s;
  s.width = size_grow();
  ui_open(0, &s);
  ui_close();
}

void open_row_of(float gap) {
  STYLE s;
  s.width = size_grow();
  s.direction = 0;
  s.gap = gap;
  ui_open(0, &s);
}

// Halves away from zero, as the size line wants it.
int32_t nearest(double v) { return (int32_t)std::lround(v); }

// Reads "#RRGGBB" in either case: "#6FCF9C" gives 0x6FCF9C. A wrong length or a missing # gives
// mid grey. A character that is no hex digit ends the reading with the digits so far, so "#12x456"
// gives 0x12.
uint32_t swatch_rgb(const std::string& colour) {
  if (colour.size() != 7 || colour[0] != '#') return 0x808080;
  uint32_t rgb = 0;
  for (size_t i = 1; i < 7; i++) {
    const char c = colour[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) break;
    rgb = rgb << 4 | (uint32_t)digit;
  }
  return rgb;
}

void preview_panel(const std::string& people, bool narrow) {
  // The 20 taken off are the padding of 10 on both sides. draw_look_step has the 200 built into
  // its grid width.
  const float panel_width = narrow ? 160 : 200, w = panel_width - 20;
  STYLE s;
  s.width = size_fixed(panel_width);
  s.height = size_fit();
  pad(s, 10, 10, 10, 10);
  s.gap = 6;
  s.background = colour_hex(0x17332A, 1);
  s.background_bottom = colour_hex(0x0A120F, 1);
  outline(s, 0x24402F, 1, 1);
  s.radius = 12;
  s.role = ROLE_PICTURE;
  s.name = "Preview of your character";
  ui_open(ui_id("door_preview"), &s);
  STYLE area;
  area.width = size_fixed(w);
  area.height = size_fixed(1.6f * w);
  ui_open(0, &area);
  // The preview's facing 0 looks the other way round from the sheet's.
  draw_figure_preview(people, look().hair_style, (look_facing() + 6) % 8, false, w, 1.6f * w);
  ui_close();
  open_row_of(8);
  spacer();
  const bool left = small_button(ui_id("door_turn_left"), "<", false);
  const bool right = small_button(ui_id("door_turn_right"), ">", false);
  spacer();
  ui_close();
  ui_close();
  int32_t& facing = look_facing();
  // The added 8 brings a negative facing into 0..7: -1 % 8 is -1, which becomes 7. A right turn
  // adds 7 for the same reason, stepping back by one without going below 0. The figure is already
  // declared, so a click shows on the next frame.
  facing = ((facing % 8) + 8) % 8;
  if (left) facing = (facing + 1) % 8;
  if (right) facing = (facing + 7) % 8;
}

void size_line(const std::string& people) {
  // Used when doors() lists no entry for this people.
  float height_min = 155, height_max = 195, weight_min = 50, weight_max = 110;
  for (const PEOPLE_ENTRY& p : doors().peoples) {
    if (p.id != people) continue;
    height_min = p.height_min, height_max = p.height_max, weight_min = p.weight_min, weight_max = p.weight_max;
    break;
  }
  const LOOK& l = look();
  const double height = l.sizes[0], muscle = l.sizes[1];
  // Weight leans on muscle a little more than on height. With both at 0.5 and the default ranges,
  // build is 0.5, giving 0.5 * 40 + 155 = 175 cm and 0.5 * 60 + 50 = 80 kg.
  const double build = std::fmin(std::fmax(0.45 * height + 0.55 * muscle, 0.0), 1.0);
  const double cm = ((double)height_max - height_min) * height + height_min;
  const double kg = ((double)weight_max - weight_min) * build + weight_min;
  // A world's sizes far outside the range give no number worth showing.
  char text[160];
  std::snprintf(text, sizeof text, "%d cm, %d kg. Smaller is harder to hit but has less health; bigger is the reverse.",
                std::isfinite(cm) && std::fabs(cm) < 1e9 ? nearest(cm) : 0,
                std::isfinite(kg) && std::fabs(kg) < 1e9 ? nearest(kg) : 0);
  TEXT_STYLE t = text_look("body", 13, 0xA9AE9C);
  t.wrap = 1;
  ui_text(text, &t);
}

void size_sliders() {
  LOOK& l = look();
  for (uint32_t i = 0; i < 5; i++) {
    const float value = l.sizes[i];
    char shown[16];
    const int32_t percent = std::isfinite(value) && std::fabs(value) < 1e6f ? nearest(value * 100.0) : 0;
    std::snprintf(shown, sizeof shown, "%d", percent);
    float moved = value;
    // Sizes are kept to hundredths: the smallest change is 1 of 100.
    const ACCESS_RANGE range{0, 100, (double)percent, 1};
    // Clamped first and then rounded, so a slider at 0.456 stores 0.46, which fits the two
    // decimals that write_look_json sends. The index i must follow the order of LOOK::sizes, as
    // SIZE_LABELS does.
    if (slider(ui_id_indexed("door_size", i), SIZE_LABELS[i], shown, &moved, value, &range))
      l.sizes[i] = (float)std::round(std::fmin(std::fmax(moved, 0.0f), 1.0f) * 100.0f) / 100.0f;
  }
}

void hair_styles(const std::string& people, float width, bool narrow) {
  const std::vector<HAIR_STYLE>& styles = doors().hair_styles;
  LOOK& l = look();
  field_label("Hair style");
  STYLE box;
  box.width = size_grow();
  box.height = size_fit(0, 300);
  box.scroll = 1;
  box.padding[2] = 8;
  box.gap = 6;
  box.role = ROLE_LIST;
  box.name = "Hair style";
  ui_open(ui_id("door_hair_box"), &box);
  // At least 1, or the loop below would never advance.
  const size_t per_row = (size_t)hair_cells_per_row(width);
  for (size_t first = 0; first < styles.size(); first += per_row) {
    open_row_of(6);
    // Runs on past the last style to fill the row with empty cells: with 10 styles and 4 a row,
    // the third row has styles 8 and 9 and two empty cells.
    for (size_t i = first; i < first + per_row; i++) {
      // Shares of the row, so the short last row keeps about the others' width.
      STYLE cell;
      cell.width = size_percent(1.0f / (float)per_row);
      ui_open(0, &cell);
      if (i < styles.size()) {
        const HAIR_STYLE& style = styles[i];
        const UI_ID id = ui_id_indexed("door_hair", (uint32_t)i);
        const bool chosen = l.hair_style == style.id;
        const bool lit = ui_state(id) & (UI_HOVERED | UI_FOCUSED);
        STYLE b;
        b.width = size_grow();
        b.height = size_fit(narrow ? 40 : 36);
        pad(b, 2, 4, 2, 6);
        b.gap = 2;
        b.align_cross = 1;
        // The focus is outlined in gold as on every control, the chosen
        // style's too, which then shows its green as a tint.
        if (chosen && lit)
          fill(b, 0x6FCF9C, 0.12f);
        else
          fill(b, 0x020604, 0.6f);
        outline(b, lit ? 0xD4AA55 : chosen ? 0x6FCF9C : 0x24402F, 1, 2);
        b.radius = 10;
        b.role = ROLE_BUTTON;
        b.name = style.name.c_str();
        b.chosen = chosen;
        ui_open(id, &b);
        STYLE portrait;
        portrait.width = portrait.height = size_fixed(56);
        portrait.align_main = portrait.align_cross = 1;
        fill(portrait, 0x000000, 0.25f);
        portrait.radius = 28;
        ui_open(0, &portrait);
        // Direction 6 is the one the large preview has at facing 0, so both start from the same
        // side.
        draw_figure_preview(people, style.id, 6, true, 56, 56);
        ui_close();
        TEXT_STYLE t = text_look("body", 11, 0xE9E5D8);
        t.wrap = 1;
        t.align = 1;
        ui_text(style.name.c_str(), &t);
        ui_close();
        if (ui_clicked(id)) l.hair_style = style.id;
      }
      ui_close();
    }
    ui_close();
  }
  ui_close();
}

void features(bool narrow) {
  LOOK& l = look();
  const int per_row = narrow ? 1 : 2;
  for (int first = 0; first < 12; first += per_row) {
    open_row_of(6);
    for (int k = first; k < first + per_row && k < 12; k++) {
      STYLE cell;
      cell.width = size_grow();
      ui_open(0, &cell);
      // The place in l.features is needed for erasing. If a feature is listed twice, the last
      // entry is found and one click removes that one alone.
      int last = -1;
      for (size_t j = 0; j < l.features.size(); j++)
        if (l.features[j] == FEATURES[k]) last = (int)j;
      // With four entries, those not chosen are disabled. Entries that FEATURES does not list
      // count towards the four as well.
      const bool chosen = last >= 0, enabled = chosen || l.features.size() < 4;
      if (feature_toggle(ui_id_indexed("door_feature", (uint32_t)k), FEATURES[k], chosen, enabled)) {
        // The limit holds for adding only: a chosen feature always goes.
        if (chosen)
          l.features.erase(l.features.begin() + last);
        else if (enabled)
          l.features.push_back(FEATURES[k]);
      }
      ui_close();
    }
    ui_close();
  }
}

}  // namespace

int hair_cells_per_row(float width) {
  // As many cells of 72 units with gaps of 6 as fit: n * 72 + (n - 1) * 6 <= width, so n = (width
  // + 6) / 78. A width of 400 gives 406 / 78 = 5.2, so 5 cells, which need 384. A NaN width fails
  // both comparisons below and gives 1, as does a width too small for one cell.
  const float n = std::trunc((width + 6) / 78);
  return n >= 1 && n < 1000 ? (int)n : n >= 1000 ? 1000 : 1;
}

int swatches_per_row(float width) {
  // The same sum for swatches of 30 units with gaps of 6: a width of 400 gives 406 / 36 = 11.3, so
  // 11. The result must stay at least 1, because colour_swatches steps by it.
  const float n = std::trunc((width + 6) / 36);
  return n >= 1 && n < 1000 ? (int)n : n >= 1000 ? 1000 : 1;
}

void draw_look_step(const std::string& people, float width) {
  const bool narrow = ui_narrow();
  LOOK& l = look();
  const DOORS& d = doors();
  STYLE outer;
  outer.width = size_grow(1);
  outer.gap = 20;
  outer.direction = narrow ? 1 : 0;
  if (narrow) outer.align_main = 1;
  ui_open(0, &outer);
  preview_panel(people, narrow);

  STYLE options;
  options.width = size_grow();
  options.gap = 12;
  ui_open(0, &options);
  // The width inside a section: its padding takes 14 + 14 = 28, and beside the options stand the
  // preview's 200 and the gap of 20. A width of 700 leaves 452, or 672 when narrow, where the
  // preview stands above. Keep these in step with preview_panel, outer.gap and section_open.
  const float grid_width = narrow ? width - 28 : width - 200 - 20 - 28;

  section_open("Outfit and body");
  option_select("door_outfit", "Outfit", OUTFITS, OUTFIT_LABELS, 4, l.outfit);
  option_select("door_gender", "Gender", GENDERS, GENDER_LABELS, 3, l.gender);
  size_sliders();
  size_line(people);
  ui_close();

  section_open("Skin, hair and face");
  colour_swatches("door_skin", "Skin tone", d.skin_colours, false, l.skin, grid_width);
  hair_styles(people, grid_width, narrow);
  colour_swatches("door_hair_colour", "Hair colour", d.hair_colours, false, l.hair, grid_width);
  // Highlights choose from the hair colours, with "none" as an extra first swatch that stores an
  // empty string.
  colour_swatches("door_highlights", "Highlights", d.hair_colours, true, l.highlights, grid_width);
  option_select("door_streaks", "Highlight style", STREAKS, STREAK_LABELS, 3, l.highlight_style);
  colour_swatches("door_eyes", "Eye colour", d.eye_colours, false, l.eyes, grid_width);
  option_select("door_face", "Face", FACES, FACE_LABELS, 5, l.face);
  option_select("door_beard", "Facial hair", BEARDS, BEARD_LABELS, 5, l.facial_hair);
  option_select("door_marks", "Marks", MARKS, MARK_LABELS, 5, l.marks);
  ui_close();

  section_open("Features of your people (up to 4)");
  features(narrow);
  ui_close();

  ui_close();
  ui_close();
}

// Leaves the box open: the caller adds its content and then calls ui_close. The name keeps the
// title as written, while the drawn text goes through upper_ascii.
void section_open(const char* title) {
  STYLE s;
  s.width = size_grow();
  s.height = size_fit();
  pad(s, 14, 10, 14, 14);
  s.gap = 10;
  outline(s, 0x24402F, 1, 1);
  s.radius = 12;
  s.role = ROLE_HEADING;
  s.name = title;
  ui_open(0, &s);
  TEXT_STYLE t = text_look("body", 12, 0x6FCF9C);
  t.wrap = 1;
  t.letter_spacing = 1.7f;
  ui_text(upper_ascii(title), &t);
}

void option_select(const char* name, const char* label, const char* const* values, const char* const* labels,
                   int count, std::string& value) {
  int current = -1;
  for (int i = 0; i < count; i++)
    if (value == values[i]) current = i;
  // A value of the world's that no option is shows as it is, since it is
  // what the door sends back until the player picks an option.
  const std::string other = current < 0 ? world_name(value) : std::string();
  // other must live as long as shown_label, which may point into it; a temporary string would be
  // gone by the next line.
  const char* shown_label = current < 0 ? other.c_str() : labels[current];
  std::string& open_list = open_option_list();
  // Read once before the click is handled, so the button and the list agree within a frame; the
  // list appears or goes on the next one.
  const bool open = open_list == name;
  const UI_ID id = ui_id(name);
  const uint32_t state = ui_state(id);

  STYLE column;
  column.width = size_grow();
  column.gap = 4;
  ui_open(0, &column);
  field_label(label);
  const std::string heard = std::string(label) + ": " + shown_label;
  STYLE b;
  b.width = size_grow();
  b.height = size_fit(ui_narrow() ? 40 : 34);
  b.padding[0] = b.padding[2] = 8;
  b.gap = 8;
  b.direction = 0;
  b.align_cross = 1;
  fill(b, 0x020604, 0.6f);
  outline(b, open || (state & (UI_HOVERED | UI_FOCUSED)) ? 0xD4AA55 : 0x24402F, 1, 1);
  b.radius = 8;
  b.role = ROLE_BUTTON;
  b.name = heard.c_str();
  b.chosen = open;
  ui_open(id, &b);
  STYLE shown;
  shown.width = size_grow();
  ui_open(0, &shown);
  TEXT_STYLE t = text_look("body", 14, 0xE9E5D8);
  ui_text(shown_label, &t);
  ui_close();
  TEXT_STYLE arrow = text_look("body", 12, 0xA9AE9C);
  ui_text(open ? "\xE2\x96\xB4" : "\xE2\x96\xBE", &arrow);
  ui_close();
  // Writing this name over the old one closes whichever other list was open.
  if (ui_clicked(id)) {
    if (open)
      open_list.clear();
    else
      open_list = name;
  }

  if (open) {
    STYLE list;
    list.width = size_grow();
    pad(list, 4, 4, 4, 4);
    list.gap = 2;
    fill(list, 0x0B1F15, 0.96f);
    outline(list, 0x24402F, 1, 1);
    list.radius = 8;
    list.role = ROLE_LIST;
    list.name = label;
    ui_open(0, &list);
    for (int i = 0; i < count; i++) {
      // Index 0 would be the select button's own id.
      if (button(ui_id_indexed(name, (uint32_t)i + 1), labels[i], i == current)) {
        // A pick is what changes value; opening and closing the list leave the world's own value
        // in place.
        value = values[i];
        open_list.clear();
      }
    }
    ui_close();
  }
  ui_close();
}

void colour_swatches(const char* name, const char* label, const std::vector<LOOK_COLOUR>& colours, bool allow_none,
                     std::string& value, float width) {
  field_label(label);
  STYLE column;
  column.width = size_grow();
  column.gap = 6;
  ui_open(0, &column);
  // With allow_none the first cell is "none" and the colours move up by one: cell 3 then shows
  // colours[2]. The ids use the cell's number, not the colour's.
  const size_t count = colours.size() + (allow_none ? 1 : 0), per_row = (size_t)swatches_per_row(width);
  // An object with a lasting address, since colour below is a reference.
  static const std::string empty;
  std::string heard;
  for (size_t first = 0; first < count; first += per_row) {
    open_row_of(6);
    for (size_t i = first; i < first + per_row && i < count; i++) {
      const bool none = allow_none && i == 0;
      const LOOK_COLOUR* entry = none ? nullptr : &colours[allow_none ? i - 1 : i];
      const std::string& colour = entry ? entry->colour : empty;
      const UI_ID id = ui_id_indexed(name, (uint32_t)i);
      // Compared as text, so "#aabbcc" and "#AABBCC" are different choices though swatch_rgb reads
      // them alike.
      const bool chosen = value == colour;
      const bool lit = ui_state(id) & (UI_HOVERED | UI_FOCUSED);
      heard = std::string(label) + " " + (entry ? entry->name : std::string("none"));
      STYLE b;
      b.width = b.height = size_fixed(30);
      b.align_main = b.align_cross = 1;
      // The focus rings in gold as on every control, the chosen swatch's
      // too: its white-rimmed disc marks it.
      outline(b, lit ? 0xD4AA55 : 0x6FCF9C, lit || chosen ? 1 : 0, 2);
      b.radius = 15;
      b.role = ROLE_BUTTON;
      b.name = heard.c_str();
      b.chosen = chosen;
      ui_open(id, &b);
      STYLE disc;
      disc.width = disc.height = size_fixed(26);
      disc.align_main = disc.align_cross = 1;
      fill(disc, none ? 0x1C2420 : swatch_rgb(colour), 1);
      if (chosen)
        outline(disc, 0xFFFFFF, 1, 2);
      else if (none)
        outline(disc, 0x555566, 1, 2);
      disc.radius = 13;
      ui_open(0, &disc);
      if (none) {
        TEXT_STYLE t = text_look("body", 18, 0xCC4444);
        ui_text("\\", &t);
      }
      ui_close();
      ui_close();
      if (ui_clicked(id)) value = colour;
    }
    ui_close();
  }
  ui_close();
}

// Draws one tick box with its label and reports the click, even when enabled is false: here that
// flag merely affects the text's colour. The caller holds the list and must check the limit
// itself, as features() does.
bool feature_toggle(UI_ID id, const char* label, bool chosen, bool enabled) {
  const bool narrow = ui_narrow();
  const uint32_t state = ui_state(id);
  STYLE row;
  row.width = size_grow();
  row.height = size_fit(narrow ? 40 : 26);
  row.padding[0] = row.padding[2] = 4;
  row.gap = 8;
  row.direction = 0;
  row.align_cross = 1;
  row.role = ROLE_SWITCH;
  row.name = label;
  row.description = chosen ? "On" : "Off";
  row.chosen = chosen;
  if (state & UI_FOCUSED) {
    outline(row, 0xD4AA55, 0.5f, 1);
    row.radius = 8;
  }
  ui_open(id, &row);

  STYLE box;
  box.width = box.height = size_fixed(16);
  box.align_main = box.align_cross = 1;
  if (chosen)
    fill(box, 0x6FCF9C, 1);
  else
    fill(box, 0x020604, 0.6f);
  outline(box, (state & (UI_HOVERED | UI_FOCUSED)) ? 0xD4AA55 : 0x24402F, 1, 1);
  box.radius = 3;
  ui_open(0, &box);
  if (chosen) {
    TEXT_STYLE tick = text_look("body", 12, 0x050F0A);
    ui_text("\xE2\x9C\x93", &tick);
  }
  ui_close();

  STYLE text;
  text.width = size_grow();
  ui_open(0, &text);
  TEXT_STYLE t = text_look("body", 14, chosen || enabled ? 0xE9E5D8 : 0xA9AE9C);
  t.wrap = 1;
  ui_text(label, &t);
  ui_close();

  ui_close();
  return ui_clicked(id);
}

}  // namespace y3d
