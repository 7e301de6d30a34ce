// The real session against the scripted world with the game's screens every
// frame, driven through the UI as a player drives it: the login form as it
// is heard, its refusals and its buttons, the bars once in the world, the
// menu's View line and the Views window, and the doors' requests on the line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../session/world_peer.h"
#include "../ui/ui_harness.h"
#include "base/settings.h"
#include "launcher/doors.h"
#include "menus/menu_windows.h"
#include "net/connection.h"
#include "play/picture_modes.h"
#include "play/views_window.h"
#include "session/session.h"
#include "world/camera.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// A file that cannot be opened reads as an empty string, the same as an empty file, so a test can
// poll this until another process has written something.
std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

// Searching backwards from position 0 can match only at the very start, so rfind is a prefix test
// here; each match adds 1.
int count_prefix(const std::vector<std::string>& texts, const std::string& prefix) {
  int n = 0;
  for (const std::string& t : texts) n += t.rfind(prefix, 0) == 0;
  return n;
}

// One scripted world serves the whole suite, while each test gets a new harness and an ended
// session. A login test goes in a fixed order: at_form points the session at the world and draws
// the form, type_password fills the field, Enter or a click sends it, and in_world waits for the
// bars.
class PlayWorld : public ::testing::Test {
 protected:
  static WORLD_PEER world;
  static std::string bin;  // a fake browser opener first on PATH
  h::GAME_HARNESS* ui = nullptr;

  static void SetUpTestSuite() {
    world = start_world();
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/y3d-play.XXXXXX";
    bin = mkdtemp(tmpl) ? tmpl : "/tmp";
    // The temporary stream closes at the end of this statement, so the script is whole on disk
    // before it is made executable. It appends its arguments as one line to a file that the test
    // reads back.
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho \"$@\" >>'" << bin << "/opened'\n";
    chmod((bin + "/xdg-open").c_str(), 0755);
    // The old PATH stays behind the new directory, so the script still finds its shell tools while
    // xdg-open resolves to the fake.
    setenv("PATH", (bin + ":" + std::getenv("PATH")).c_str(), 1);
  }
  static void TearDownTestSuite() {
    stop_world(world);
    std::system(("rm -rf '" + bin + "'").c_str());
  }
  void SetUp() override {
    ASSERT_GT(world.port, 0) << "the scripted world did not start";
    // Session, settings and menu state are global to the process, so whatever the test before left
    // is cleared before the harness draws its first frame.
    end_session("");
    reset_settings();
    set_menu_open(0);
    set_open_view_window(0);
    take_views_closed();
    ui = new h::GAME_HARNESS(1280, 720);
    // The result is dropped on purpose: this takes away texts the shared world still holds from an
    // earlier test, which would upset the login counts and exact lists below.
    received_texts(world, 50);
  }
  void TearDown() override {
    end_session("");
    delete ui;
    reset_settings();
  }
  // The query goes straight after the path, so it must bring its own question mark: "?login=stall"
  // gives an address ending in /play/ws?login=stall.
  std::string address(const char* query = "") {
    return "ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws" + query;
  }
  // The frames are needed because elements are found by what the last frames declared; before them
  // there is no form to click or hear.
  void at_form(const char* query, const char* name) {
    set_world(address(query).c_str(), name);
    ui->game_frames(3);
  }
  void click(const char* name, int frames = 2) {
    h::click_named(name);
    ui->game_frames(frames);
  }
  // Puts the typed password in through its field, as a player types it.
  void type_password(const char* text) {
    click("Your password");
    h::type(text);
    ui->game_frames(2);
  }
  // Both conditions are needed: the session's state says the login was accepted, and the bar's
  // entry says a frame has drawn the game's screens, so a caller can click the bar at once.
  bool in_world() {
    return ui->game_frames_until([] { return session_state() == 3 && h::access_index("The bar along the top") >= 0; });
  }
};

WORLD_PEER PlayWorld::world;
std::string PlayWorld::bin;

TEST_F(PlayWorld, TheFormAsHeardThenALoginByKeysIntoTheWorld) {
  at_form("", "Wren");
  // The window comes first, named by its title.
  ASSERT_GT(ui_access_count(), 0);
  EXPECT_EQ(ui_access_item(0).name, "Yorvane");
  EXPECT_EQ(ui_access_item(0).role, ROLE_WINDOW);
  EXPECT_EQ(h::access_named("Your character's name").role, ROLE_TEXT_BOX);
  EXPECT_EQ(h::access_named("Your character's name").description, "Wren");
  EXPECT_EQ(h::access_named("Your password").role, ROLE_TEXT_BOX);
  for (const char* button : {"Create a Character", "Forgot password", "Enter"})
    EXPECT_EQ(h::access_named(button).role, ROLE_BUTTON) << button;
  // A negative index means that no element of that name was declared.
  EXPECT_LT(h::access_index("Close"), 0) << "nothing closes the login form";
  EXPECT_LT(h::access_index("Save password"), 0) << "no store to save in was offered";
  EXPECT_TRUE(h::heard_anywhere("Welcome back. Enter your name and password."));

  // No password: the form says what is missing and nothing leaves.
  click("Enter", 3);
  // The states seen in these tests are 1 at the form, 2 while connecting and 3 in the world.
  EXPECT_EQ(session_state(), 1);
  EXPECT_TRUE(h::heard_anywhere("Write the world's address, your character's name and your password."));

  // Keys only: Tab to the password field, type, Enter.
  for (int i = 0; i < 5 && ui_focused_id() != ui_id("play_password"); i++) {
    h::key(UI_KEY_TAB);
    ui->game_frames(2);
  }
  EXPECT_EQ(ui_focused_id(), ui_id("play_password"));
  h::type("wren");
  ui->game_frames(2);
  EXPECT_EQ(session().typed_password, "wren");
  EXPECT_FALSE(h::heard_anywhere("wren")) << "the password is never heard";
  // Four bullets of three UTF-8 bytes each, one for each letter of "wren".
  EXPECT_TRUE(h::heard_anywhere("\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"));
  h::key(UI_KEY_ENTER);
  ASSERT_TRUE(in_world()) << status_sentence();
  EXPECT_GE(h::access_index("The bar along the bottom"), 0);
  EXPECT_LT(h::access_index("Your password"), 0);
  EXPECT_TRUE(session().typed_password.empty()) << "the typed password goes once the login left";
  const std::vector<std::string> texts = received_texts(world, 300);
  EXPECT_TRUE(contains(texts, "{\"t\":\"login\",\"name\":\"Wren\",\"password\":\"wren\"}"));
  EXPECT_GE(h::access_index("Mail"), 0);
  EXPECT_TRUE(ui->game_frames_until([] { return h::heard_anywhere("Mossy Clearing"); }))
      << "the room's name in the top bar";
}

TEST_F(PlayWorld, ARefusedLoginShowsTheWorldsSentence) {
  at_form("", "Resting");
  type_password("sleep");
  click("Enter");
  // State 1 rules out the "Entering the world..." sentence of state 2, and a sentence that is not
  // empty rules out a form that has nothing to report yet.
  ASSERT_TRUE(ui->game_frames_until([] { return session_state() == 1 && !status_sentence().empty(); }));
  ui->game_frames(2);
  EXPECT_EQ(status_sentence(), "Your character is resting; come back after the next full moon.");
  EXPECT_TRUE(h::heard_anywhere("Your character is resting; come back after the next full moon."));
  EXPECT_GE(h::access_index("Enter"), 0) << "the buttons are back";
}

TEST_F(PlayWorld, NoButtonsWhileConnecting) {
  // With this query the world leaves the login unanswered, which holds the session in state 2 for
  // the whole test.
  at_form("?login=stall", "Wren");
  type_password("wren");
  h::key(UI_KEY_ENTER);
  ASSERT_TRUE(ui->game_frames_until([] { return session().login_sent; }));
  ui->game_frames(2);
  EXPECT_EQ(session_state(), 2);
  EXPECT_TRUE(h::heard_anywhere("Entering the world..."));
  for (const char* button : {"Create a Character", "Forgot password", "Enter"})
    EXPECT_LT(h::access_index(button), 0) << button;
  // Enter in the fields starts nothing now; the fields still take typing.
  click("Your character's name");
  h::type("x");
  h::key(UI_KEY_ENTER);
  // Thirty frames give a wrongly started second login time to reach the world before the count,
  // which must find only the first.
  ui->game_frames(30);
  EXPECT_EQ(session().character_name, "Wrenx");
  EXPECT_EQ(count_prefix(received_texts(world, 300), "{\"t\":\"login\""), 1);
}

TEST_F(PlayWorld, CreateWinsOverEnterAndForgotWinsOverEnter) {
  at_form("", "Wren");
  type_password("wren");
  // Enter in the field and a click on Create in the same frame.
  h::key(UI_KEY_ENTER);
  h::click_named("Create a Character");
  ui->game_frames(3);
  EXPECT_EQ(session_state(), 1);
  EXPECT_EQ(status_sentence(),
            "Create a Character is opening on the website, in your browser. Come back here to log in.");
  // The browser is a child of its own; on a busy machine it writes later.
  EXPECT_TRUE(ui->game_frames_until([&] { return !slurp(bin + "/opened").empty(); }));
  // The page's address is derived from the world's: ws becomes http, the path's last "ws" goes and
  // #create is added. The newline is echo's, and a single line shows the opener ran once.
  EXPECT_EQ(slurp(bin + "/opened"), "http://127.0.0.1:" + std::to_string(world.port) + "/play/#create\n");

  type_password("wren");
  h::key(UI_KEY_ENTER);
  h::click_named("Forgot password");
  ui->game_frames(3);
  EXPECT_EQ(session_state(), 2) << "the line opens for the reset door";
  // The flag is set though no login went out, so it cannot serve as proof of one; the texts
  // counted below are the proof.
  EXPECT_TRUE(session().login_sent) << "and carries no login";
  EXPECT_TRUE(status_sentence().empty());
  ASSERT_TRUE(ui->game_frames_until([] { return net::line_state() == 2; }));
  ui->game_frames(20);
  // Nothing was collected since SetUp, so a count of zero covers the Create half of the test as
  // well.
  EXPECT_EQ(count_prefix(received_texts(world, 300), "{\"t\":\"login\""), 0);
}

TEST_F(PlayWorld, TheMenusViewLineSwitchesThePicture) {
  at_form("", "Wren");
  type_password("wren");
  h::key(UI_KEY_ENTER);
  ASSERT_TRUE(in_world());
  click("Main menu", 3);
  ASSERT_TRUE(menu_is_open()) << "the top bar's request opens the menu through the tick";
  click("View", 3);
  EXPECT_FALSE(menu_is_open());
  ASSERT_TRUE(open_view_window());
  ASSERT_GT(ui_access_count(), 0);
  EXPECT_EQ(ui_access_item(0).name, "View");
  EXPECT_EQ(ui_access_item(0).role, ROLE_WINDOW);
  EXPECT_FALSE(h::heard_anywhere("Fights read")) << "only with voice on";

  // The choice's segment, then the setting stored and the camera's
  // orthographic size.
  const struct {
    // The segment's index is mixed into the control's id to find the one to click, so 2 reaches
    // Isometric.
    int segment;
    const char* option;
    const char* setting;
    // 15 for 2D and 13 for Isometric; the other two choices leave it at 0.
    float ortho;
  } cases[] = {{1, "2D", "retro", 15}, {2, "Isometric", "hd", 13}, {3, "3D", "3d", 0}, {0, "No picture", "none", 0}};
  // The order matters: the last case leaves "No picture" chosen, which the text view check after
  // the loop relies on.
  for (const auto& c : cases) {
    h::click(ui_id_mix(ui_id("views_picture"), (uint32_t)c.segment));
    ui->game_frames(3);
    EXPECT_EQ(h::access_named("Picture").description, c.option);
    EXPECT_EQ(setting_text("view_picture"), c.setting) << c.option;
    EXPECT_NEAR(camera().ortho_size, c.ortho, 1e-4) << c.option;
    // Comparing two truths checks both sides: the hint must be heard with "hd" and must be absent
    // with the other three.
    EXPECT_EQ(h::heard_anywhere("Drag across the picture to turn the land a quarter at a time; the wheel draws it "
                                "nearer."),
              std::string(c.setting) == "hd")
        << c.option;
  }
  EXPECT_TRUE(text_view_on()) << "no picture turned the text view on";
  h::click(ui_id_mix(ui_id("views_voice"), 0));  // On
  ui->game_frames(3);
  EXPECT_TRUE(voice_mode_on());
  EXPECT_TRUE(h::heard_anywhere("Fights read"));

  // Escape closes the window; the menu opens one frame after.
  h::key(UI_KEY_ESCAPE);
  ui->game_frame();
  ui->game_frame();
  EXPECT_FALSE(open_view_window());
  EXPECT_FALSE(menu_is_open());
  // Two frames have closed the window with the menu still shut; this third one opens it.
  ui->game_frame();
  EXPECT_TRUE(menu_is_open());
}

TEST_F(PlayWorld, DoorRequestsLeaveOnTheLineAsTheyAre) {
  at_form("?login=stall", "Wren");
  // The quote and the backslash are there to test escaping: in the login below each must carry a
  // backslash before it.
  start_connecting("moss\"and\\oak");
  ASSERT_TRUE(ui->game_frames_until([] { return session().login_sent; }));
  // Takes the first login off the world's list, so that the exact comparison below sees only what
  // the doors sent.
  received_texts(world, 300);
  push_door_request(DOOR_SEND, "{\"t\":\"reset_ask\",\"name\":\"Wren\"}");
  DOOR_REQUEST as;
  as.kind = DOOR_SEND_AS;
  as.text = "{\"t\":\"register\",\"name\":\"Tansy\"}";
  // The second text becomes the session's login name, and the terms request queued after it logs
  // in under that name, so Tansy must be pushed before the terms.
  as.second_text = "Tansy";
  push_door_request(as);
  DOOR_REQUEST terms;
  terms.kind = DOOR_LOGIN_TERMS;
  terms.number = 3;
  push_door_request(terms);
  DOOR_REQUEST other;
  // A kind the session does not act on: its text must be missing from the list below.
  other.kind = 4;
  other.text = "{\"t\":\"never\"}";
  push_door_request(other);
  // One frame handles all four queued requests, in the order they were pushed.
  ui->game_frame();
  EXPECT_EQ(status_sentence(), "Entering the world...");
  EXPECT_EQ(session().login_name, "Tansy");
  // Comparing the whole list checks the order and that nothing else was sent. The last login joins
  // the name from the second request, the password given at the start and the terms number 3.
  EXPECT_EQ(received_texts(world, 500),
            (std::vector<std::string>{"{\"t\":\"reset_ask\",\"name\":\"Wren\"}", "{\"t\":\"register\",\"name\":\"Tansy\"}",
                                      "{\"t\":\"login\",\"name\":\"Tansy\",\"password\":\"moss\\\"and\\\\oak\","
                                      "\"terms\":3}"}));
  DOOR_REQUEST end;
  end.kind = DOOR_END_SESSION;
  // Ending the session this way puts this text on the form as its sentence and the second text in
  // the name field.
  end.text = "Your password is changed. Log in with your new one.";
  end.second_text = "Tansy";
  push_door_request(end);
  ui->game_frames(2);
  EXPECT_EQ(session_state(), 1);
  EXPECT_EQ(character_name(), "Tansy");
  EXPECT_TRUE(h::heard_anywhere("Your password is changed. Log in with your new one."));
}

}  // namespace
