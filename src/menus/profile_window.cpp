/*
 * Draws the profile window each frame from the one current profile record: another player's page
 * to read, or the player's own page as an editor whose controls write straight into the shared
 * edit record. The portrait tries the uploaded picture first, then a face cut from the figure
 * sheet, then the first character of the name. That face sits in a shared record, refilled by an
 * incoming profile message and again by the portrait when the picture pack's generation has moved.
 * Look and Report are remembered while the page is drawn and carried out once the window is closed
 * off.
 */
#include "menus/profile_window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/outbox.h"
#include "menus/menu_windows.h"
#include "menus/pointer_panel.h"
#include "menus/profiles.h"
#include "menus/sheet_blocks.h"
#include "net/fetch_jobs.h"
#include "net/world_urls.h"
#include "ui/chrome.h"
#include "ui/ui_access.h"
#include "ui/ui_edit.h"
#include "ui/ui_input.h"
#include "ui/value_widgets.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"
#include "world/fittings.h"
#include "world/looks.h"
#include "world/picture_pack.h"

namespace y3d {

namespace {

// Made on first use and never freed, so a reference to it stays good for the whole run;
// find_drawn_face rewrites the contents in place.
PROFILE_FACE& face() {
  static PROFILE_FACE* f = new PROFILE_FACE();
  return *f;
}

// Whose face was looked for, and in which state of the pack: a sheet whose
// page was still being unpacked is found once the pack has changed.
struct FACE_ASKED {
  // False until the first search, which keeps draw_portrait from looking for a face before any
  // profile has named a people.
  bool asked = false;
  std::string people_id, gender;
  uint32_t pack = 0;
};
FACE_ASKED& face_asked() {
  static FACE_ASKED* asked = new FACE_ASKED();
  return *asked;
}

struct FIELD_ROW {
  const char* label;
  const char* placeholder;
  int limit;
};
// Row i here goes with profile_field_keys[i] and fields[i]. Moving a row in one table alone would
// save a text under another field's key.
const FIELD_ROW field_rows[PROFILE_FIELDS] = {
    {"About me (300 characters)", "", 300},
    {"Title or tagline", "e.g. Brewer of the Eastern Fields", 32},
    {"Pronouns", "e.g. she/her", 24},
    {"Status", "what you are up to, one line", 80},
    {"Interests", "favourite crafts, play times...", 160},
    {"Contact", "a Discord name, if you like", 60},
};

// A wrapping line of text in one font, size and colour.
void line(const std::string& text, const char* font, float size, uint32_t rgb, float alpha = 1) {
  STYLE box;
  box.width = size_grow();
  ui_open(0, &box);
  TEXT_STYLE t = text_look(font, size, rgb, alpha);
  t.wrap = 1;
  ui_text(text.c_str(), &t);
  ui_close();
}

// The header row of both pages: portrait, then a column of texts.
void header_open(float portrait, float gap) {
  // Leaves two boxes open, the row and the text column in it, so what follows stacks beside the
  // portrait until header_close.
  STYLE row;
  row.width = size_grow();
  row.direction = 0;
  row.padding[3] = 10;
  row.gap = 14;
  row.align_cross = 1;
  ui_open(0, &row);
  draw_portrait(portrait);
  STYLE column;
  column.width = size_grow();
  column.gap = gap;
  ui_open(0, &column);
}
void header_close() {
  // The column closes first, then the row: two closes for the two boxes header_open left open.
  ui_close();
  ui_close();
}

std::string profile_set_text() {
  // Hide keys and field texts go through json_string, which adds their quotes; the field names are
  // fixed plain words and are written as they are. With the board on and the picture hidden the
  // text begins {"t":"profile_set","board_on":true,"hide":["avatar"],"about":
  const PROFILE_EDIT& e = profile_edit();
  std::string out = "{\"t\":\"profile_set\",\"board_on\":";
  out += e.board_on ? "true" : "false";
  out += ",\"hide\":[";
  for (size_t i = 0; i < e.hide.size(); i++) {
    if (i > 0) out += ',';
    out += json_string(e.hide[i]);
  }
  out += ']';
  for (int i = 0; i < PROFILE_FIELDS; i++) {
    out += ",\"";
    out += profile_field_keys[i];
    out += "\":";
    out += json_string(e.fields[i]);
  }
  return out + "}";
}

void own_page() {
  const PROFILE& p = current_profile();
  // p is what the world last sent, e the edits in progress. Typing and the switches change e
  // alone, and none of it is sent before Save.
  PROFILE_EDIT& e = profile_edit();
  header_open(112, 4);
  line(p.name, "body_bold", 20, 0xF6F1E2);
  line("This is how others see you beside your words.", "body", 12, 0xA9AE9C);
  row_open(6);
  const bool upload = small_button_wide(ui_id("own_upload"), p.av > 0 ? "Change picture" : "Upload picture");
  // The && leaves this button undrawn, not just idle, while there is no uploaded picture.
  const bool drawn = p.av > 0 && small_button_wide(ui_id("own_drawn_face"), "Use drawn face");
  row_close();
  line("Pictures are chosen on the game's page, which Upload opens in your browser.", "body", 11, 0xA9AE9C);
  header_close();
  // With no world address there is nothing to build the page's address from, so the click does
  // nothing.
  if (upload && !profile_world().empty())
    net::open_url(net::convert_world_address(profile_world().c_str(), "").c_str());
  // Only a request: p.av keeps its value until the world sends another profile.
  if (drawn) send_text("{\"t\":\"avatar_clear\"}");

  row_open(8);
  line("Show others my picture", "body", 12, 0xA9AE9C);
  if (on_off_choice(ui_id("own_hide_avatar"), "Hide my picture, show the drawn face", is_hidden("avatar")))
    set_hidden("avatar", !is_hidden("avatar"));
  row_close();

  sheet_heading("About you");
  for (int i = 0; i < PROFILE_FIELDS; i++) {
    const FIELD_ROW& r = field_rows[i];
    line(r.label, "body", 12, 0xA9AE9C);
    // The index is part of the id, which keeps the fields drawn by this one loop apart; the text
    // is edited in place in e.
    text_field(ui_id_indexed("own_field", (uint32_t)i), e.fields[i], r.placeholder, r.limit);
    const std::string key = profile_field_keys[i];
    if (on_off_choice(ui_id_indexed("own_hide", (uint32_t)i), "Hide", is_hidden(key))) set_hidden(key, !is_hidden(key));
  }
  if (on_off_choice(ui_id("own_board_on"), "Let visitors leave messages on my profile", e.board_on))
    e.board_on = !e.board_on;
  if (on_off_choice(ui_id("own_hide_board"), "Hide my board", is_hidden("board")))
    set_hidden("board", !is_hidden("board"));
  row_open(8);
  const bool save = small_button(ui_id("own_save"), "Save profile", false);
  row_close();
  if (save) {
    send_text(profile_set_text().c_str());
    // The next own profile that arrives while this page is open then overwrites the edits, so the
    // form shows what the world kept of them.
    set_reload_edits();
  }
  draw_message_board();
}

// Returns 1 for Look, 2 for Report, carried out after the window closes.
int other_page() {
  const PROFILE& p = current_profile();
  header_open(96, 3);
  if (!p.name.empty()) line(p.name, "body_bold", 20, 0xF6F1E2);
  if (!p.god.empty()) line(p.god, "body", 12, 0xA9AE9C);
  if (!p.worn.empty()) line(p.worn, "body_italic", 15, 0xE6C675);
  if (!p.title.empty()) line(p.title, "body_italic", 15, 0xE9E5D8);
  // Zero or less leaves the line out, and exactly 1 takes the singular.
  if (p.achievements > 0)
    line(std::to_string(p.achievements) + (p.achievements == 1 ? " achievement, " : " achievements, ") +
             gold_text(p.ach_points) + " points",
         "body", 12, 0xA9AE9C);
  if (!p.pronouns.empty() || !p.people.empty()) {
    std::string who = p.pronouns;
    // The dot goes in only between two parts: a people without pronouns stands alone.
    if (!p.people.empty()) who += (p.pronouns.empty() ? "" : " · ") + p.people;
    line(who, "body", 12, 0xA9AE9C);
  }
  // The online flag wins over last_seen, of which the first ten characters are shown; a shorter
  // text is shown whole.
  if (p.online)
    line("Online now", "body", 14, 0x3A9B4A);
  else if (!p.last_seen.empty())
    line("Last seen " + p.last_seen.substr(0, 10), "body", 14, 0xE9E5D8);
  else
    line("Offline", "body", 14, 0xE9E5D8);
  header_close();
  if (!p.status.empty()) line("“" + p.status + "”", "body_italic", 15, 0xE9E5D8);
  const std::pair<const char*, const std::string*> parts[3] = {
      {"About", &p.about}, {"Interests", &p.interests}, {"Contact", &p.contact}};
  for (const auto& part : parts) {
    if (part.second->empty()) continue;
    sheet_heading(part.first);
    line(*part.second, "body", 14, 0xE9E5D8);
  }
  draw_message_board();
  row_open(8);
  const bool look = small_button_wide(ui_id("profile_look"), "Look");
  const bool report = small_button_wide(ui_id("profile_report"), "Report");
  row_close();
  // At most one action comes back; Look wins if both buttons report a click.
  return look ? 1 : report ? 2 : 0;
}

}  // namespace

std::string sprite_key(const std::string& people, const std::string& gender) {
  std::string key;
  // Eight spare bytes: the underscore and the seven letters of "neutral".
  key.reserve(people.size() + gender.size() + 8);
  // Goes byte by byte, so a letter outside ASCII gives one underscore for each of its UTF-8 bytes.
  // The gender is appended unchanged.
  for (unsigned char c : people) {
    if (c >= 'A' && c <= 'Z')
      key += (char)(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      key += (char)c;
    else
      key += '_';
  }
  return key + "_" + (gender.empty() ? std::string("neutral") : gender);
}

const PROFILE_FACE& profile_face() { return face(); }

void find_drawn_face(const std::string& people_id, const std::string& gender) {
  FACE_ASKED& asked = face_asked();
  // Noted before the search, so a search without result is also repeated only when the pack
  // changes, not in each frame.
  asked.asked = true;
  asked.people_id = people_id;
  asked.gender = gender;
  asked.pack = picture_pack_generation();
  PROFILE_FACE& f = face();
  // Cleared first: if no key below leads to a picture, present stays false and the portrait shows
  // the initial.
  f = PROFILE_FACE();
  // From the closest match to the most general. For "Wood Elf" and "female": wood_elf_female,
  // wood_elf_neutral, humans_neutral.
  const std::string keys[3] = {sprite_key(people_id, gender), sprite_key(people_id, "neutral"), "humans_neutral"};
  for (const std::string& key : keys) {
    PICTURE_REF sheet;
    const std::string sheet_name = "players/" + key + "/sheet";
    // The sheet holds six frames side by side; one narrower than 6 pixels would give frames 0
    // pixels wide.
    if (picture_by_name(sheet_name.c_str(), &sheet) == 0 || sheet.size[0] < 6) continue;
    const int frame = (int)sheet.size[0] / 6;
    const double F = frame;
    // The default square is half a frame wide, centred at the top: in a frame of 64 it is 32 wide
    // and starts at x 16, y 0.
    double x = F * 0.25, y = 0, size = F * 0.5;
    // The looks' cached fitting: reading one anew unpacks its whole page,
    // far too much for every profile a world sends. A damaged one, or one
    // whose figure box in frame 3 is missing, leaves the default square.
    const FITTING& fit = load_fitting(key);
    if (fit.size > 0 && fit.frames.size() > 4 && !fit.frames[3].empty) {
      const uint8_t* b = fit.frames[3].box;
      // Box edges are inclusive, hence the + 1. scale turns the fitting's pixels into the sheet's:
      // a frame of 128 over a fitting of size 64 gives 2.
      const double h = b[3] - b[1] + 1, scale = F / fit.size;
      if (!fit.frames[3].has_head_box) {
        // Without a head box, the top 30% of the figure serves as the head: a box from row 4 to
        // row 63 is 60 high and gives a square of 18 starting at row 4.
        size = std::round(h * 0.3);
        y = b[1];
        x = std::round((b[0] + b[2] + 1) * 0.5 - size * 0.5);
      } else {
        const double hh = b[7] - b[5] + 1, hw = b[6] - b[4] + 1;
        // Twice the head's longer side, but at least a fifth of the figure's height, so a tiny
        // head box does not zoom in too far. A head 10 by 12 on a figure 60 high gives 24.
        size = std::round(std::max(h * 0.1, std::max(hw, hh)) * 2);
        // Centres the square 40% down the head. With that head starting at row 6 this is 4.8 + 6 -
        // 12, rounded to -1, which the clamp below lifts to 0.
        y = std::round(hh * 0.4 + b[5] - size * 0.5);
        x = std::round((b[4] + b[6] + 1) * 0.5 - size * 0.5);
      }
      x *= scale, y *= scale, size *= scale;
    }
    // At least 4 pixels, but never more than the frame. The frame limit comes last so that most
    // cannot fall below 0, which clamp needs for its bounds.
    const int crop = (int)std::min(F, std::max(size, 4.0));
    const double most = F - crop;
    // x == x is false only for NaN, which clamp would let through to a cast to int that has no
    // defined result.
    const int cx = (int)(x == x ? std::clamp(x, 0.0, most) : 0.0);
    const int cy = (int)(y == y ? std::clamp(y, 0.0, most) : 0.0);
    PICTURE_REF part;
    // Cuts from frame index 4, the number draw_portrait also gives compose_figure_look. If the cut
    // fails, the next key is tried.
    if (!picture_part(sheet_name.c_str(), 4 * frame + cx, cy, crop, crop, &part)) continue;
    f.present = true;
    f.picture = part.picture;
    std::copy(part.rect, part.rect + 4, f.uv);
    f.sprite_key = key;
    // Fractions of one frame, for use on the look, which is a picture of its own where uv does not
    // apply. A crop of 32 at x 16 in a frame of 64 runs from 0.25 to 0.75.
    f.crop[0] = (float)(cx / F), f.crop[1] = (float)(cy / F);
    f.crop[2] = (float)((cx + crop) / F), f.crop[3] = (float)((cy + crop) / F);
    return;
  }
}

void draw_portrait(float s) {
  const PROFILE& p = current_profile();
  STYLE box;
  box.width = size_fixed(s);
  box.height = size_fixed(s);
  pad(box, 3, 3, 3, 3);
  box.align_main = box.align_cross = 1;
  box.background = colour_hex(0x1F4A35, 1);
  box.background_bottom = colour_hex(0x0D2419, 1);
  outline(box, 0x24402F, 1, 2);
  box.radius = 14;
  box.clip = 1;
  box.role = ROLE_PICTURE;
  box.name = p.name.c_str();
  ui_open(0, &box);
  // Takes off the 3 units of padding on both sides: a portrait of 112 holds a picture of 106.
  const float inner = s - 6;
  if (face_asked().asked && face_asked().pack != picture_pack_generation()) {
    // A copy, because find_drawn_face writes to the shared record while it still reads its
    // arguments.
    const FACE_ASKED asked = face_asked();
    find_drawn_face(asked.people_id, asked.gender);
  }
  const PROFILE_FACE& f = face();
  if (avatar_picture() >= 0) {
    ui_image(avatar_picture(), inner, inner, 0, 0, 1, 1, UI_WHITE);
  } else if (f.present) {
    STYLE square;
    square.width = size_fixed(inner);
    square.height = size_fixed(inner);
    ui_open(0, &square);
    ui_image(f.picture, inner, inner, f.uv[0], f.uv[1], f.uv[2], f.uv[3], UI_WHITE);
    const PICTURE_ID look = compose_figure_look(f.sprite_key, 4, p.look);
    if (look >= 0) {
      // The look floats over the face at the full size of the square, so the two crops cover each
      // other.
      STYLE layer;
      layer.floating = 1;
      layer.width = size_percent(1);
      layer.height = size_percent(1);
      ui_open(0, &layer);
      ui_image(look, inner, inner, f.crop[0], f.crop[1], f.crop[2], f.crop[3], UI_WHITE);
      ui_close();
    }
    ui_close();
  } else {
    // The whole first character: a lone lead byte of UTF-8 is no letter.
    std::string letter = p.name.empty() ? "?" : p.name.substr(0, 1);
    // A first byte from 0xC0 up starts a longer character; the continuation bytes after it are
    // added, up to four bytes in total. For É that is 0xC3 and 0x89.
    if ((unsigned char)letter[0] >= 0xC0)
      for (size_t i = 1; i < p.name.size() && ((unsigned char)p.name[i] & 0xC0) == 0x80 && i < 4; i++)
        letter += p.name[i];
    if (letter[0] >= 'a' && letter[0] <= 'z') letter[0] = (char)(letter[0] - 'a' + 'A');
    TEXT_STYLE t = text_look("title", 44, 0xF6F1E2);
    ui_text(letter.c_str(), &t);
  }
  ui_close();
}

namespace {

// The window's first control, in hit order, that can take the focus; its
// close button comes last and is no first control.
UI_ID first_control(UI_ID window) {
  // One counter serves both loops: the first stops at the window's own entry, the second looks at
  // what comes after it. If the window is not in the list the second loop never runs and 0 comes
  // back.
  int i = 0;
  while (i < ui_hit_count() && ui_hit_item(i)->id != window) i++;
  for (i++; i < ui_hit_count(); i++) {
    const UI_ID id = ui_hit_item(i)->id;
    if (id != ui_id_child(window) && ui_focusable(i) && ui_container_holds(window, i)) return id;
  }
  return 0;
}

// Opened by the player, the window takes the focus on its first control, so
// the keyboard reaches it wherever the HUD stands; a field the player chose
// first keeps it.
void take_focus_on_open(UI_ID window) {
  // pending is set when the window goes from closed to open and lasts over frames, because the
  // window may not be in the hit list yet when this runs ahead of its drawing.
  static bool was_open = false, pending = false;
  const bool open = profile_is_open();
  if (open && !was_open) pending = true;
  was_open = open;
  if (!open || !pending) return;
  if (ui_editing_any()) {
    pending = false;
    return;
  }
  const UI_ID first = first_control(window);
  if (!first) return;
  ui_focus_id(first);
  // Cleared only once the focus has really arrived; otherwise the next frame tries again.
  if (ui_focused_id() == first) pending = false;
}

}  // namespace

void draw_profile_window() {
  update_avatar();
  // Must run before the early return below, so that was_open also sees the closed frames; without
  // them a second opening would not take the focus.
  take_focus_on_open(ui_id("profile_window"));
  if (!profile_is_open()) return;
  const UI_ID id = ui_id("profile_window");
  if (ui_clicked(ui_id_child(id))) {
    close_profile();
    // The field being typed in is not drawn any more, so editing ends with the window.
    ui_stop_editing();
    return;
  }
  window_open(id, "Profile", 440, 620);
  const bool own = current_profile().own;
  // Holds the click until window_close, so the page is drawn to its end before the command is sent
  // or the profile closed.
  const int after = own ? 0 : other_page();
  if (own) own_page();
  window_close();
  const std::string name = current_profile().name;
  if (after == 1) {
    send_command(("look " + name).c_str());
  } else if (after == 2) {
    close_profile();
    push_ui_action("type:report " + name + " ");
  }
}

}  // namespace y3d
