// Profiles through the real toolkit, session records, outbox and UI action
// queue: the request's text, which "profile" messages are taken and when
// they refresh one's own edits, both pages of the window with their
// buttons, the message board, and the portrait's drawn face cut from a
// test pack's figure sheet by its fitting, or the name's initial.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "scroll_into_view.h"
#include "base/json.h"
#include "base/outbox.h"
#include "menus/menu_windows.h"
#include "menus/near_window.h"
#include "menus/profile_window.h"
#include "menus/profiles.h"
#include "picture_pack_maker.h"
#include "session/sheet.h"
#include "ui/chrome.h"
#include "ui/widgets.h"
#include "world/fittings.h"
#include "world/picture_pack.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

json::VALUE parsed(const std::string& text) {
  json::VALUE v;
  EXPECT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  return v;
}
void receive(const std::string& text) { read_profile(parsed(text)); }

std::vector<std::string> outbox() {
  std::vector<std::string> out;
  for (std::string text; pop_outbox(text);) out.push_back(text);
  return out;
}
std::vector<std::string> actions() {
  std::vector<std::string> out;
  for (std::string text; pop_ui_action(text);) out.push_back(text);
  return out;
}
std::string cmd(const std::string& text) { return "{\"t\":\"cmd\",\"text\":\"" + text + "\"}"; }

// Declared in the last frame.
bool drawn(UI_ID id) { return h::element(id) != nullptr; }

bool has_text(const std::string& text) {
  for (const ELEMENT* e : h::UI_HARNESS::texts())
    if (e->text == text) return true;
  return false;
}

const char* const OWN =
    "{\"t\":\"profile\",\"own\":true,\"name\":\"Wren\",\"about\":\"A wanderer.\",\"pronouns\":\"they/them\","
    "\"hide\":[\"avatar\"],\"board_on\":true,\"av\":0,\"board\":["
    "{\"id\":\"w1\",\"from\":\"Mirelle\",\"text\":\"Welcome!\",\"at\":0},"
    "{\"id\":\"w2\",\"from\":\"Tobin\",\"text\":\"Hi\",\"at\":0}]}";

std::string other(const std::string& more) {
  return "{\"t\":\"profile\",\"name\":\"Mirelle\",\"board_on\":true" + more + "}";
}

class Profiles : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1600, 1000};
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    reset_sheet();
    on_sheet_message(parsed("{\"t\":\"stats\",\"name\":\"Wren\"}"));
    close_profile();
    set_near_open(0);
    board_draft().clear();
    profile_edit() = PROFILE_EDIT();
    outbox();
    actions();
  }
  void TearDown() override {
    close_profile();
    set_near_open(0);
    reset_sheet();
    outbox();
    actions();
  }
  void frames(int n = 1) { ui.frames(n, [] { draw_near_window(); }); }
  // Scrolls the profile window to the element, then clicks it.
  void press(UI_ID id) {
    test::scroll_into_view(ui_id("profile_window"), id, [this] { frames(2); });
    ASSERT_TRUE(h::shown(id)) << "nothing to press";
    h::click(id);
    frames(3);
  }
  // An On/Off switch is flipped on its other segment.
  void flip(UI_ID id, bool now_on) { press(ui_id_mix(id, now_on ? 1 : 0)); }
  // Asks for one's own profile and takes the world's answer.
  void open_own(const std::string& text = OWN) {
    request_profile("");
    outbox();
    receive(text);
    frames(2);
  }
};

TEST_F(Profiles, RequestsNameWhomTheyAsk) {
  const struct {
    std::string name, sent;
  } cases[] = {
      {"", ""},
      {"Mirelle", "Mirelle"},
      {"Abcdefghijklmnopqrstuvwxy", "Abcdefghijklmnopqrst"},
      {"Say \"hi\"", "Say \\\"hi\\\""},
      {std::string("Bell\x07"), "Bell\\u0007"},
      // A cut inside a character goes back to its start: the frame stays UTF-8.
      {"Abcdefghijklmnopqrs\xC3\xAB", "Abcdefghijklmnopqrs"},
      {"Abcdefghijklmnopqr\xC3\xAB", "Abcdefghijklmnopqr\xC3\xAB"},
      {"Abcdefghijklmnopqr\xE2\x82\xAC", "Abcdefghijklmnopqr"},
  };
  for (const auto& c : cases) {
    request_profile(c.name);
    EXPECT_EQ(outbox(), std::vector<std::string>{"{\"t\":\"profile_get\",\"name\":\"" + c.sent + "\"}"}) << c.name;
  }
}

// Opened, the window takes the focus on its first control, and Tab stays
// within it though a piece of the HUD stands above it.
TEST_F(Profiles, TheWindowTakesTheFocusOnItsFirstControl) {
  const auto with_hud = [] {
    draw_near_window();
    window_open(ui_id("hud_stand_in"), "HUD", 200, 100);
    small_button(ui_id("hud_button"), "Map", false);
    window_close();
  };
  request_profile("");
  receive(OWN);
  ui.frames(2, with_hud);
  EXPECT_EQ(ui_focused_id(), ui_id("own_upload"));
  for (int i = 0; i < 6; i++) {
    h::key(UI_KEY_TAB);
    ui.frames(1, with_hud);
    EXPECT_NE(ui_focused_id(), ui_id("hud_button")) << i;
    EXPECT_NE(ui_focused_id(), ui_id("own_upload")) << i;
  }
  close_profile();
  ui.frames(2, with_hud);
  // Another player's page: its first control is the first message's author.
  request_profile("Mirelle");
  receive(other(",\"board\":[{\"id\":\"m1\",\"from\":\"Tobin\",\"text\":\"Hi\",\"at\":0}]"));
  ui.frames(2, with_hud);
  EXPECT_EQ(ui_focused_id(), ui_id_indexed("profile_from", 0));
}

TEST_F(Profiles, WhichProfilesAreTakenAndWhenTheEditsReload) {
  // Unasked, one's own profile changes nothing.
  receive(OWN);
  EXPECT_FALSE(profile_is_open());
  // Asked by one's own name in other capitals, it opens with its edits.
  request_profile("wREN");
  receive(OWN);
  ASSERT_TRUE(profile_is_open());
  EXPECT_TRUE(current_profile().own);
  EXPECT_EQ(profile_edit().fields[0], "A wanderer.");
  EXPECT_EQ(profile_edit().hide, std::vector<std::string>{"avatar"});
  EXPECT_TRUE(profile_edit().board_on);

  // While the own window shows, an unasked own profile refreshes the page
  // but keeps what the player is typing...
  profile_edit().fields[0] = "Half typed";
  receive("{\"t\":\"profile\",\"own\":true,\"name\":\"Wren\",\"about\":\"Newer\"}");
  EXPECT_EQ(current_profile().about, "Newer");
  EXPECT_EQ(profile_edit().fields[0], "Half typed");
  // ...unless it answers a save.
  set_reload_edits();
  receive("{\"t\":\"profile\",\"own\":true,\"name\":\"Wren\",\"about\":\"Saved\",\"hide\":[\"board\",3]}");
  EXPECT_EQ(profile_edit().fields[0], "Saved");
  EXPECT_EQ(profile_edit().hide, std::vector<std::string>{"board"});
  EXPECT_FALSE(profile_edit().board_on);

  // An empty name is dropped without a trace; another's profile replaces one's own.
  receive("{\"t\":\"profile\",\"name\":\"\",\"about\":\"x\"}");
  EXPECT_EQ(current_profile().name, "Wren");
  receive(other(""));
  EXPECT_EQ(current_profile().name, "Mirelle");
  EXPECT_FALSE(current_profile().own);
  // Then an unasked own profile is ignored again.
  receive(OWN);
  EXPECT_EQ(current_profile().name, "Mirelle");
  receive("{\"t\":\"profiles\",\"name\":\"Tobin\"}");
  EXPECT_EQ(current_profile().name, "Mirelle") << "only \"profile\" is read";
}

// A profile's name and each message's author keep their first 64 bytes, as
// every name from the world does, at any length.
TEST_F(Profiles, NamesKeepTheirFirstSixtyFourBytes) {
  for (size_t length : {size_t(64), size_t(65), size_t(1) << 20}) {
    const std::string name = "M" + std::string(length - 1, 'i');
    receive("{\"t\":\"profile\",\"name\":\"" + name + "\",\"board\":[{\"id\":\"m1\",\"from\":\"" + name +
            "\",\"text\":\"Hi\",\"at\":0}]}");
    const std::string kept = length <= 64 ? name : name.substr(0, 61) + "\xE2\x80\xA6";
    EXPECT_EQ(current_profile().name, kept) << length;
    ASSERT_EQ(current_profile().board.size(), 1u);
    EXPECT_EQ(current_profile().board[0].from, kept) << length;
  }
}

TEST_F(Profiles, FieldsLookDraftAndSaturatedCounts) {
  receive("{\"t\":\"profile\",\"name\":\"Tobin\"}");
  board_draft() = "Half a message";
  receive(other(",\"achievements\":1e300,\"ach_points\":-5,\"av\":2.4,"
                "\"look\":{\"gender\":\"female\",\"hair\":\"#202020\",\"features\":[\"horns\",\"tail\"]}"));
  EXPECT_EQ(board_draft(), "") << "a profile of another name clears the draft";
  EXPECT_EQ(current_profile().achievements, INT32_MAX);
  EXPECT_EQ(current_profile().look.features, ",horns,tail,");
  EXPECT_EQ(current_profile().look.gender, "female");
  EXPECT_EQ(current_profile().look.name, "Mirelle");
  board_draft() = "Half a message";
  receive(other(",\"achievements\":-1e300,\"look\":7"));
  EXPECT_EQ(board_draft(), "Half a message") << "the same player's refresh keeps it";
  EXPECT_EQ(current_profile().achievements, INT32_MIN);
  EXPECT_EQ(current_profile().look.features, ",");
  EXPECT_EQ(current_profile().look.gender, "neutral");
  EXPECT_EQ(avatar_path("Zo\xC3\xAB Ann-1", 2.4), "api/avatar?n=Zo%C3%AB%20Ann%2D1&v=2");
}

TEST_F(Profiles, AnotherPlayersPage) {
  receive(other(",\"god\":\"Follower of the Tide\",\"title\":\"Brewer\",\"achievements\":1,\"ach_points\":1250.7,"
                "\"people\":\"Human\",\"last_seen\":\"2026-12-01T10:00:00Z\",\"status\":\"Brewing\","
                "\"about\":\"I brew.\",\"contact\":\"\""));
  frames(2);
  EXPECT_TRUE(has_text("1 achievement, 1,251 points")) << "rounded as gold is";
  EXPECT_TRUE(has_text("Human")) << "no pronouns: the people alone";
  EXPECT_TRUE(has_text("Last seen 2026-12-01"));
  EXPECT_TRUE(has_text("“Brewing”"));
  EXPECT_TRUE(h::heard_anywhere("About"));
  EXPECT_FALSE(h::heard_anywhere("Contact")) << "an empty part has no heading";

  receive(other(",\"achievements\":2,\"ach_points\":-3,\"pronouns\":\"she/her\",\"people\":\"Human\","
                "\"online\":true"));
  frames(2);
  EXPECT_TRUE(has_text("2 achievements, 0 points"));
  EXPECT_TRUE(has_text("she/her · Human"));
  EXPECT_TRUE(has_text("Online now"));
  receive(other(""));
  frames(2);
  EXPECT_TRUE(has_text("Offline"));
  EXPECT_FALSE(h::heard_anywhere("achievement"));

  press(ui_id("profile_look"));
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("look Mirelle")});
  EXPECT_TRUE(profile_is_open()) << "Look keeps the window";
  press(ui_id("profile_report"));
  EXPECT_FALSE(profile_is_open());
  EXPECT_EQ(actions(), std::vector<std::string>{"type:report Mirelle "});
}

TEST_F(Profiles, OwnPageEditsAndSaves) {
  open_own();
  EXPECT_TRUE(h::heard_anywhere("Upload picture"));
  EXPECT_FALSE(h::heard_anywhere("Use drawn face"));
  open_own("{\"t\":\"profile\",\"own\":true,\"name\":\"Wren\",\"av\":3,\"board_on\":false}");
  EXPECT_TRUE(h::heard_anywhere("Change picture"));
  press(ui_id("own_drawn_face"));
  EXPECT_EQ(outbox(), std::vector<std::string>{"{\"t\":\"avatar_clear\"}"});

  // Contact's switch twice leaves the list; once more puts it last.
  const UI_ID contact = ui_id_indexed("own_hide", 5);
  flip(ui_id("own_hide_avatar"), false);
  flip(contact, false);
  flip(contact, true);
  EXPECT_EQ(profile_edit().hide, std::vector<std::string>{"avatar"});
  flip(contact, false);
  flip(ui_id("own_board_on"), false);
  press(ui_id("own_save"));
  EXPECT_EQ(outbox(), std::vector<std::string>{
                          "{\"t\":\"profile_set\",\"board_on\":true,\"hide\":[\"avatar\",\"contact\"],\"about\":\"\","
                          "\"title\":\"\",\"pronouns\":\"\",\"status\":\"\",\"interests\":\"\",\"contact\":\"\"}"});
  // The world's answer to the save refreshes the fields.
  receive("{\"t\":\"profile\",\"own\":true,\"name\":\"Wren\",\"title\":\"Saved\"}");
  EXPECT_EQ(profile_edit().fields[1], "Saved");

  // Typed text goes out escaped with the others.
  frames(2);
  press(ui_id_indexed("own_field", 2));
  h::type("he/\"him\"");
  frames(2);
  press(ui_id("own_save"));
  const std::vector<std::string> sent = outbox();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("\"pronouns\":\"he/\\\"him\\\"\""), std::string::npos) << sent[0];
}

TEST_F(Profiles, EscapeClosesOnlyTheProfileWindow) {
  set_near_open(1);
  receive(other(""));
  frames(2);
  ASSERT_TRUE(drawn(ui_id("near_screen")));
  // The profile stands over the Near window's dimmed screen and takes clicks.
  EXPECT_GT(h::element(ui_id("profile_window")), h::element(ui_id("near_screen")));
  press(ui_id("profile_look"));
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("look Mirelle")});
  h::key(UI_KEY_ESCAPE);
  frames(2);  // the key is read at the end of the first, and acted on in the second
  EXPECT_FALSE(profile_is_open());
  EXPECT_TRUE(near_is_open());
  EXPECT_FALSE(drawn(ui_id("near_screen"))) << "nothing else is drawn in that frame";
  frames(1);
  EXPECT_TRUE(drawn(ui_id("near_screen")));
  // The close button, and close_near_card as the play screen's going back.
  receive(other(""));
  frames(2);
  press(window_close_id(ui_id("profile_window")));
  EXPECT_FALSE(profile_is_open());
  receive(other(""));
  EXPECT_TRUE(close_near_card());
  EXPECT_FALSE(profile_is_open());
  EXPECT_FALSE(close_near_card());
}

TEST_F(Profiles, MessageBoard) {
  EXPECT_EQ(board_age_text(1000e3 - 30e3, 1000), "just now");
  EXPECT_EQ(board_age_text(1000e3 - 59.9e3, 1000), "just now");
  EXPECT_EQ(board_age_text(1000e3 - 61e3, 1000), "1 min ago");
  EXPECT_EQ(board_age_text(1000e6 - 7200e3, 1000e3), "2 h ago");
  EXPECT_EQ(board_age_text(1000e6 - 3 * 86400e3, 1000e3), "3 d ago");
  EXPECT_EQ(board_age_text(2000e3, 1000), "just now") << "from the future";
  EXPECT_EQ(board_age_text(-1e300, 1000), std::string("1000000000000000000 d ago"));

  // Newest first; Remove only on the viewer's own messages of another's board.
  receive(other(",\"board\":[{\"id\":\"a\",\"from\":\"Tobin\",\"text\":\"First\",\"at\":0},"
                "{\"id\":\"b\",\"from\":\"Wren\",\"text\":\"Second\",\"at\":0},"
                "{\"id\":\"c\",\"from\":\"Ash\",\"text\":\"Third\",\"at\":0}]"));
  frames(2);
  std::vector<std::string> order;
  for (const ELEMENT* e : h::UI_HARNESS::texts())
    if (e->text == "First" || e->text == "Second" || e->text == "Third") order.push_back(e->text);
  EXPECT_EQ(order, (std::vector<std::string>{"Third", "Second", "First"}));
  EXPECT_FALSE(drawn(ui_id_indexed("profile_remove", 0)));
  EXPECT_FALSE(drawn(ui_id_indexed("profile_remove", 2)));
  press(ui_id_indexed("profile_remove", 1));
  EXPECT_EQ(outbox(), std::vector<std::string>{"{\"t\":\"board_del\",\"id\":\"b\",\"on\":\"Mirelle\"}"});

  // Blank drafts stay; a real one goes with its blanks and the field empties.
  const UI_ID field = ui_id("profile_post_field");
  press(field);
  h::type("  \t ");
  frames(2);
  h::key(UI_KEY_ENTER);
  frames(2);
  press(ui_id("profile_post"));
  EXPECT_TRUE(outbox().empty());
  board_draft() = " Cheers! ";
  press(ui_id("profile_post"));
  EXPECT_EQ(outbox(),
            std::vector<std::string>{"{\"t\":\"board_post\",\"to\":\"Mirelle\",\"text\":\" Cheers! \"}"});
  EXPECT_EQ(board_draft(), "");

  // A writer's name asks for the writer's profile.
  press(ui_id_indexed("profile_from", 0));
  EXPECT_EQ(outbox(), std::vector<std::string>{"{\"t\":\"profile_get\",\"name\":\"Tobin\"}"});

  // One's own board: Remove on every message, no field.
  open_own();
  EXPECT_TRUE(drawn(ui_id_indexed("profile_remove", 0)));
  EXPECT_TRUE(drawn(ui_id_indexed("profile_remove", 1)));
  EXPECT_FALSE(drawn(field));

  const struct {
    std::string more;
    const char* note;
  } closed[] = {
      {"\"board_on\":false", "Mirelle's board is closed."},
      {"\"board_on\":true,\"board_hidden\":true", "Not shown."},
      {"\"board_on\":true", "No messages yet. Be the first."},
  };
  for (const auto& c : closed) {
    receive("{\"t\":\"profile\",\"name\":\"Mirelle\"," + c.more + "}");
    frames(2);
    EXPECT_TRUE(has_text(c.note)) << c.note;
    EXPECT_EQ(drawn(field), std::string(c.note) == "No messages yet. Be the first.") << c.note;
  }
}

// ---- The portrait ----

struct PACK {
  std::vector<uint8_t> bytes;
};
bool read_pack(void* a, uint64_t offset, uint8_t* to, uint32_t length) {
  auto* m = static_cast<PACK*>(a);
  if (offset > m->bytes.size() || length > m->bytes.size() - offset) return false;
  std::memcpy(to, m->bytes.data() + offset, length);
  return true;
}

// A 288-pixel sheet of six 48-pixel frames across, each frame its own colour.
NAMED_PICTURE sheet(const std::string& name) {
  NAMED_PICTURE p{name, 288, 48, {}};
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 288; x++) p.rgba.insert(p.rgba.end(), {(uint8_t)(40 * (x / 48)), 90, (uint8_t)y, 255});
  return p;
}

// A first-version fitting of eight frames, grid g, frame 3 with these boxes
// (255 marks one missing); the other frames are empty.
std::vector<uint8_t> fitting(int g, std::vector<uint8_t> box3, const char* magic = "FIT1") {
  std::vector<uint8_t> out(magic, magic + 4);
  out.insert(out.end(), {(uint8_t)g, (uint8_t)(g >> 8), 8, 0});
  for (int f = 0; f < 8; f++) {
    std::vector<uint8_t> box = f == 3 ? box3 : std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 0};
    box.resize(10, 255);
    out.insert(out.end(), box.begin(), box.end());
    out.insert(out.end(), (size_t)g, 0);
  }
  return out;
}

TEST_F(Profiles, DrawnFaceCropsAndFallbacks) {
  EXPECT_EQ(sprite_key("Wood Elf", "female"), "wood_elf_female");
  EXPECT_EQ(sprite_key("Moss folk", ""), "moss_folk_neutral");
  EXPECT_EQ(sprite_key("\xC3\x84" "B1", "male"), "__b1_male");

  const struct {
    const char* what;
    std::vector<uint8_t> fit;  // empty: no fitting at all
    float crop[4];             // as fractions of the 48-pixel frame
  } cases[] = {
      {"no fitting: the default square", {}, {12, 0, 36, 24}},
      {"head box", fitting(48, {10, 4, 37, 47, 24, 10, 31, 19}), {18, 4, 38, 24}},
      {"no head box: 0.3 of the figure at its top", fitting(48, {10, 4, 37, 47}), {18, 4, 31, 17}},
      {"a grid of 24 is scaled by 2", fitting(24, {5, 2, 18, 23}), {18, 4, 32, 18}},
      {"kept inside the frame", fitting(48, {10, 0, 47, 47, 40, 0, 47, 20}), {6, 0, 48, 42}},
      {"figure box missing", fitting(48, {255, 4, 37, 47, 24, 10, 31, 19}), {12, 0, 36, 24}},
      {"another magic", fitting(48, {10, 4, 37, 47, 24, 10, 31, 19}, "FIT9"), {12, 0, 36, 24}},
  };
  for (const auto& c : cases) {
    std::vector<NAMED_PICTURE> pictures = {sheet("players/humans_neutral/sheet")};
    if (!c.fit.empty()) pictures.push_back(payload_picture("data/fits/humans_neutral", c.fit));
    PACK pack{write_picture_pack(lay_out_pictures(pictures, 1024, 0, 256)).bytes};
    ASSERT_TRUE(open_picture_pack(read_pack, &pack));
    find_drawn_face("Moss folk", "female");
    const PROFILE_FACE& f = profile_face();
    ASSERT_TRUE(f.present) << c.what;
    EXPECT_EQ(f.sprite_key, "humans_neutral");
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(f.crop[i] * 48, c.crop[i]) << c.what << " " << i;
    close_picture_pack();
    // Fittings are kept as the pack had them; every case brings another.
    clear_fittings();
  }
  // A damaged fitting (cut inside frame 2) also keeps the default square.
  std::vector<uint8_t> cut = fitting(48, {10, 4, 37, 47, 24, 10, 31, 19});
  cut.resize(8 + 2 * 58 + 20);
  PACK pack{write_picture_pack(lay_out_pictures({sheet("players/humans_neutral/sheet"),
                                                 payload_picture("data/fits/humans_neutral", cut)},
                                                1024, 0, 256)).bytes};
  ASSERT_TRUE(open_picture_pack(read_pack, &pack));
  find_drawn_face("", "");
  EXPECT_FLOAT_EQ(profile_face().crop[0] * 48, 12);
  close_picture_pack();
  clear_fittings();
}

TEST_F(Profiles, PortraitFallsBackToTheDrawnFaceThenTheInitial) {
  // The people's own sheet first, then its neutral one, then the humans'.
  PACK pack{write_picture_pack(lay_out_pictures({sheet("players/humans_neutral/sheet"),
                                                 sheet("players/wood_elf_neutral/sheet")},
                                                1024, 0, 256)).bytes};
  ASSERT_TRUE(open_picture_pack(read_pack, &pack));
  receive(other(",\"people_id\":\"Wood Elf\",\"look\":{\"gender\":\"female\"}"));
  EXPECT_EQ(profile_face().sprite_key, "wood_elf_neutral");
  receive(other(",\"people_id\":\"moss folk\""));
  EXPECT_EQ(profile_face().sprite_key, "humans_neutral");
  frames(2);
  const ELEMENT* portrait = h::named("Mirelle");
  ASSERT_TRUE(portrait);
  bool face_drawn = false;
  for (const ELEMENT* e : h::below(portrait)) face_drawn = face_drawn || (e->kind == 2 && e->picture == profile_face().picture);
  EXPECT_TRUE(face_drawn);
  EXPECT_FALSE(has_text("M"));
  close_picture_pack();

  // No sheet at all: the initial, in capitals; "?" for no name.
  receive("{\"t\":\"profile\",\"name\":\"mirelle\"}");
  EXPECT_FALSE(profile_face().present);
  frames(2);
  EXPECT_TRUE(has_text("M"));
  receive("{\"t\":\"profile\",\"name\":\"\xC3\xABlin\"}");
  frames(2);
  EXPECT_TRUE(has_text("\xC3\xAB")) << "a whole character, not half of one";
}

}  // namespace
