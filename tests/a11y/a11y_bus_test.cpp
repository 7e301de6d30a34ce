// The bridge on a real accessibility bus with at-spi2-core's registry: a
// screen reader (pyatspi, run with Debian's python3) walks and drives a
// screen with an element of every role while the toolkit runs headless and
// the bridge is pumped after every frame; dbus-monitor hears the events and
// the replies.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "a11y/a11y_bridge.h"
#include "a11y/a11y_bus.h"
#include "a11y/a11y_keys.h"
#include "a11y_session.h"
#include "base/json.h"
#include "ui/chrome.h"
#include "ui/lists.h"
#include "ui/ui_access.h"
#include "ui/value_widgets.h"
#include "ui/widgets.h"
#include "ui_harness.h"

using namespace y3d;
using namespace a11y_test;

namespace {

// A window with one element of every role, and what the reader did to it.
struct SCREEN {
  int play_clicks = 0, delete_clicks = 0;
  bool play_enabled = true;
  bool music = true;
  int speed = 0;
  float volume = 0.75f;
  double size = 105;  // in fives from 80 to 140
  std::string health = "2 of 4";
  std::string name = "N\xC3\xA9";
  std::string secret = "ab";
  bool gone_shown = false;
  int panel = 0;  // 0 none, 1 "Choices", 2 "Other"
};

std::string percent(float v) { return std::to_string((int)std::lround(v * 100)) + "%"; }

void declare_screen(SCREEN& s) {
  window_open(ui_id("t_window"), "Options", 700, 0);
  group_heading("Sound");
  note_text("Hello there");
  ui_set_flags(ui_id("t_play"), s.play_enabled ? 0 : 8);
  if (small_button(ui_id("t_play"), "Play", true)) s.play_clicks++;
  ui_set_flags(ui_id("t_delete"), 8);
  if (small_button(ui_id("t_delete"), "Delete", false)) s.delete_clicks++;
  if (on_off_choice(ui_id("t_music"), "Music", s.music)) s.music = !s.music;
  static const char* const speeds[] = {"Low", "Mid", "High"};
  const int picked = choice(ui_id("t_speed"), "Speed", speeds, 3, s.speed);
  if (picked >= 0) s.speed = picked;
  float v;
  if (slider(ui_id("t_volume"), "Volume", percent(s.volume).c_str(), &v, s.volume)) s.volume = v;
  const ACCESS_RANGE size_range{80, 140, s.size, 5};
  const std::string size_text = std::to_string((int)s.size) + "%";
  if (slider(ui_id("t_size"), "Interface size", size_text.c_str(), &v, (float)((s.size - 80) / 60), &size_range))
    s.size = 80 + std::round(v * 60 / 5) * 5;
  meter_row(ui_id("t_health"), "Health", 0xc9463c, s.health.c_str(), 0.5f);
  tabs_open(ui_id("t_tabs"), false);
  tab(ui_id_indexed("t_tab", 0), "Maps", true);
  tab(ui_id_indexed("t_tab", 1), "Notes", false);
  tabs_close();
  near_list_open(ui_id("t_near"));
  list_row(ui_id("t_row"), 0x8fd1a6, "Trout", "a river fish", false);
  near_list_close();
  static const char* const values[3] = {"100%", "50%", "10%"};
  static const float fractions[3] = {1, 0.5f, 0.1f};
  member_card(ui_id("t_member"), "Finestep", "Lv 12", -1, false, values, fractions);
  text_field(ui_id("t_name"), s.name, "Your name", 32);
  password_field(ui_id("t_secret"), s.secret, "Secret", 32);
  if (s.gone_shown) small_button(ui_id("t_gone"), "Soon gone", false);
  window_close();
  tooltip(ui_id("t_play"), "Starts the game");
  if (s.panel) {
    float_panel_open(ui_id(s.panel == 1 ? "t_choices" : "t_other"), 2, s.panel == 1 ? "Choices" : "Other", 20, 20,
                     120, 0);
    if (s.panel == 1) {
      small_button(ui_id("t_yes"), "Yes", false);
      small_button(ui_id("t_no"), "No", false);
    } else {
      small_button(ui_id("t_maybe"), "Maybe", false);
    }
    ui_close();
  }
}

std::vector<double> numbers(const json::VALUE& array) {
  std::vector<double> out;
  for (const json::VALUE& v : array.items) out.push_back(v.number_value);
  return out;
}

std::vector<std::string> texts(const json::VALUE& array) {
  std::vector<std::string> out;
  for (const json::VALUE& v : array.items) out.push_back(v.text_value);
  return out;
}

class A11yBus : public ::testing::Test {
 protected:
  harness::UI_HARNESS ui{1280, 1600};
  SCREEN screen;
  std::string address, dir;

  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    char name[] = "/tmp/y3d-a11y.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    set_accessibility(true);
    address = accessibility_bus();
    ASSERT_FALSE(address.empty());
    registry_children(address);
    frame();
    start_a11y(nullptr);
    // The bridge's thread connects and embeds beside the frames.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!a11y_connected() && std::chrono::steady_clock::now() < end) {
      frame();
      sleep_ms(5);
    }
    ASSERT_TRUE(a11y_connected());
    frame();
  }
  void TearDown() override {
    stop_a11y();
    std::system(("rm -rf '" + dir + "'").c_str());
  }

  void frame() {
    harness::fake_time() += 1.0 / 60;
    ui.frame([this] { declare_screen(screen); });
    pump_a11y();
  }

  // reader.py with the arguments, run while frames go on; its lines.
  std::vector<json::VALUE> read(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"/usr/bin/python3", Y3D_SOURCE_DIR "/tests/a11y/reader.py"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const pid_t reader = spawn(all, dir + "/reader.out", dir + "/reader.err");
    EXPECT_GT(reader, 0);
    int status = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!finished(reader, &status)) {
      if (std::chrono::steady_clock::now() > end) {
        stop(reader);
        ADD_FAILURE() << "the reader did not finish";
        break;
      }
      frame();
      sleep_ms(2);
    }
    const std::string out = slurp(dir + "/reader.out");
    EXPECT_EQ(status, 0) << out << slurp(dir + "/reader.err");
    return json_lines(out);
  }

  // Every id the UI's list has shown so far, with its name.
  std::map<uint32_t, std::string> names;
  void remember_names() {
    for (int i = 0; i < ui_access_count(); i++) names[ui_access_item(i).id] = ui_access_item(i).name;
  }

  // The id of the first item with this name, from the UI's own list.
  static uint32_t id_named(const char* name) {
    for (int i = 0; i < ui_access_count(); i++)
      if (ui_access_item(i).name == name) return ui_access_item(i).id;
    return 0;
  }
};

TEST_F(A11yBus, TheReaderFindsTheApplicationAndEveryRoleWithItsStatesValuesAndTexts) {
  const std::vector<json::VALUE> lines = read({"tree"});
  std::map<std::string, const json::VALUE*> app, objects;
  std::vector<const json::VALUE*> order;
  const json::VALUE* registry = nullptr;
  for (const json::VALUE& v : lines) {
    const std::string what = v.text("what", "");
    if (what == "registry") registry = &v;
    if (what == "app") app[v.text("key", "")] = &v.get("value");
    if (what == "object") {
      order.push_back(&v);
      objects.emplace(v.text("name", ""), &v);
    }
  }
  ASSERT_NE(registry, nullptr);
  ASSERT_EQ(registry->get("children").items.size(), 1u);
  EXPECT_STREQ(registry->get("children").items[0].items[1].text_value.c_str(), "/org/a11y/atspi/accessible/root");
  ASSERT_EQ(app.size(), 4u);
  EXPECT_STREQ(app["ToolkitName"]->get("answer").items[0].text_value.c_str(), "Yorvane");
  EXPECT_STREQ(app["Version"]->get("answer").items[0].text_value.c_str(), "1.0.0-alpha.1+1692");
  EXPECT_STREQ(app["AtspiVersion"]->get("answer").items[0].text_value.c_str(), "2.1");
  EXPECT_EQ(numbers(app["GetState"]->get("answer").items[0]), std::vector<double>({0x43000100, 0}));

  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0]->number("role", 0), 75);
  EXPECT_STREQ(order[0]->text("name", ""), "Yorvane");
  EXPECT_EQ(order[0]->number("child_count", 0), 1);
  EXPECT_EQ(order[1]->number("role", 0), 23);
  EXPECT_EQ(order[1]->number("depth", 0), 1);
  EXPECT_STREQ(order[1]->text("path", ""), "/org/a11y/atspi/accessible/window");
  // The walk met every item of the UI's list, and each object's children
  // agree with its count.
  EXPECT_EQ(order.size(), (size_t)ui_access_count() + 2);
  for (const json::VALUE* o : order) {
    EXPECT_EQ(o->number("child_count", -1), o->number("children", -2)) << o->text("path", "");
    EXPECT_GE(o->number("index", -2), o == order[0] ? -1 : 0) << o->text("path", "");
  }

  enum { CHECKED = 4, EDITABLE = 7, ENABLED = 8, FOCUSABLE = 11, SELECTABLE = 22, SELECTED = 23, SENSITIVE = 24,
         SINGLE_LINE = 26, CHECKABLE = 41 };
  struct CASE {
    const char* name;
    int role;
    const char* role_name;
    std::vector<int> states, absent;
    std::vector<std::string> actions;
  } cases[] = {
      {"Options", 16, "dialog", {ENABLED}, {FOCUSABLE}, {}},
      {"Sound", 83, "heading", {ENABLED}, {}, {}},
      {"Hello there", 29, "label", {ENABLED}, {}, {}},
      {"Play", 43, "push button", {ENABLED, SENSITIVE, FOCUSABLE}, {CHECKABLE}, {"click"}},
      {"Delete", 43, "push button", {}, {ENABLED, SENSITIVE}, {}},
      {"Music", 7, "check box", {CHECKABLE, CHECKED, FOCUSABLE}, {}, {"toggle"}},
      // A choice of three is a panel named by its label around its options.
      {"Speed", 39, "panel", {ENABLED}, {FOCUSABLE, CHECKABLE, SELECTED}, {}},
      {"Low", 44, "radio button", {ENABLED, FOCUSABLE, CHECKABLE, CHECKED, SELECTABLE, SELECTED}, {}, {"click"}},
      {"Mid", 44, "radio button", {ENABLED, FOCUSABLE, CHECKABLE, SELECTABLE}, {CHECKED, SELECTED}, {"click"}},
      {"High", 44, "radio button", {ENABLED, FOCUSABLE, CHECKABLE, SELECTABLE}, {CHECKED, SELECTED}, {"click"}},
      {"Volume", 51, "slider", {FOCUSABLE}, {}, {}},
      {"Interface size", 51, "slider", {FOCUSABLE}, {}, {}},
      {"Health", 42, "progress bar", {ENABLED}, {FOCUSABLE}, {}},
      {"Tabs", 38, "page tab list", {ENABLED}, {}, {}},
      {"Maps", 37, "page tab", {SELECTABLE, SELECTED}, {}, {"click"}},
      {"Notes", 37, "page tab", {SELECTABLE}, {SELECTED}, {"click"}},
      {"Near", 31, "list", {ENABLED}, {}, {}},
      {"Trout", 32, "list item", {SELECTABLE, FOCUSABLE}, {}, {"click"}},
      {"Finestep", 32, "list item", {SELECTABLE}, {}, {"click"}},
      {"F", 27, "image", {ENABLED}, {}, {}},
      {"Starts the game", 64, "tool tip", {ENABLED}, {}, {}},
      {"Your name", 79, "entry", {EDITABLE, SINGLE_LINE, FOCUSABLE}, {}, {"click"}},
      {"Secret", 40, "password text", {EDITABLE, SINGLE_LINE, FOCUSABLE}, {}, {"click"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(objects.count(c.name), 1u);
    const json::VALUE& o = *objects[c.name];
    EXPECT_EQ(o.number("role", 0), c.role);
    EXPECT_STREQ(o.text("role_name", ""), c.role_name);
    const std::vector<double> states = numbers(o.get("states"));
    for (int s : c.states) EXPECT_NE(std::find(states.begin(), states.end(), s), states.end()) << s;
    for (int s : c.absent) EXPECT_EQ(std::find(states.begin(), states.end(), s), states.end()) << s;
    EXPECT_EQ(texts(o.get("actions")), c.actions);
  }
  // Minimum, current, maximum and increment: the real range where the
  // slider gave it, else what its description shows.
  struct VALUE_CASE {
    const char* name;
    std::vector<double> value;
  } values[] = {
      {"Volume", {0, 75, 100, 1}},
      {"Health", {0, 2, 4, 1}},
      {"Interface size", {80, 105, 140, 5}},
  };
  for (const VALUE_CASE& c : values) {
    ASSERT_EQ(objects.count(c.name), 1u) << c.name;
    std::vector<double> got = numbers(objects[c.name]->get("value"));
    got.push_back(objects[c.name]->number("increment", -1));
    EXPECT_EQ(got, c.value) << c.name;
  }
  const json::VALUE& text = objects["Your name"]->get("text");
  EXPECT_EQ(text.number("count", 0), 2);
  EXPECT_STREQ(text.text("tail", ""), "\xC3\xA9");
  EXPECT_EQ(text.number("code", 0), 233);
  EXPECT_STREQ(objects["Your name"]->text("description", "?"), "");
  // A password's characters are never told, only how many there are.
  const json::VALUE& hidden = objects["Secret"]->get("text");
  EXPECT_EQ(hidden.number("count", 0), 2);
  EXPECT_STREQ(hidden.text("tail", ""), "\xE2\x80\xA2");
  EXPECT_EQ(objects["Sound"]->get("attributes").get("level").text_value, "2");
  EXPECT_EQ(objects["Play"]->get("attributes").get("level").kind, 0u);
  EXPECT_EQ(objects["Play"]->get("attributes").get("toolkit").text_value, "Yorvane");
}

TEST_F(A11yBus, TheReaderPressesStepsAndFocusesButNeverADisabledElement) {
  screen.volume = 0.75f;
  const std::vector<json::VALUE> lines = read({"drive"});
  std::map<std::string, bool> done;
  const json::VALUE* refused = nullptr;
  for (const json::VALUE& v : lines) {
    if (v.get("done").kind == 1) done[v.text("target", "")] = v.get("done").boolean;
    if (std::string(v.text("what", "")) == "raw_action") refused = &v;
  }
  for (int i = 0; i < 3; i++) frame();
  EXPECT_TRUE(done["Play"]);
  EXPECT_TRUE(done["Music"]);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(texts(refused->get("interfaces")),
            std::vector<std::string>({"Accessible", "Component"}));
  EXPECT_STREQ(refused->get("result").text("error", ""), "org.freedesktop.DBus.Error.UnknownMethod");
  EXPECT_EQ(screen.play_clicks, 1);
  EXPECT_EQ(screen.delete_clicks, 0);
  // Asked for 100 from 75%, the slider takes one step.
  EXPECT_NEAR(screen.volume, 0.80f, 1e-5);
  // Asked for 80 from 105 within 80 to 140, one step down; the reader's
  // click on the option High picks it.
  EXPECT_EQ(screen.size, 100);
  EXPECT_TRUE(done["High"]);
  EXPECT_EQ(screen.speed, 2);
  EXPECT_EQ(ui_focused_id(), ui_id("t_music"));
}

TEST_F(A11yBus, RefusedCallsAnswerTheirErrorsAndAQuietCallIsCarriedOutUnanswered) {
  // An item that leaves between two syncs.
  screen.gone_shown = true;
  frame();
  const uint32_t gone = id_named("Soon gone");
  ASSERT_NE(gone, 0u);
  screen.gone_shown = false;
  frame();
  const pid_t monitor = start_monitor({"--address", address}, dir + "/monitor.txt");
  const std::vector<json::VALUE> lines = read({"calls", std::to_string(gone)});
  for (int i = 0; i < 3; i++) frame();
  sleep_ms(300);
  stop(monitor);

  std::map<std::string, const json::VALUE*> results;
  const json::VALUE* quiet = nullptr;
  for (const json::VALUE& v : lines) {
    if (std::string(v.text("what", "")) == "call") results[v.text("label", "")] = &v.get("result");
    if (std::string(v.text("what", "")) == "no_reply") quiet = &v;
  }
  const char* UNKNOWN_OBJECT = "org.freedesktop.DBus.Error.UnknownObject";
  const char* UNKNOWN_METHOD = "org.freedesktop.DBus.Error.UnknownMethod";
  struct CASE {
    const char* label;
    const char* error;
    const char* text;
  } refused[] = {
      {"gone item", UNKNOWN_OBJECT, "That is no longer on the screen"},
      {"numbered application", UNKNOWN_OBJECT, "That is no longer on the screen"},
      {"numbered window", UNKNOWN_OBJECT, "That is no longer on the screen"},
      {"beyond 32 bits", UNKNOWN_OBJECT, "That is no longer on the screen"},
      {"ping", UNKNOWN_METHOD, "No such method"},
      {"lacking interface", UNKNOWN_METHOD, "No such method"},
      {"unknown member", UNKNOWN_METHOD, "No such method"},
      {"unknown property", UNKNOWN_METHOD, "No such method"},
      {"application property on an item", UNKNOWN_METHOD, "No such method"},
  };
  for (const CASE& c : refused) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(results.count(c.label), 1u);
    EXPECT_STREQ(results[c.label]->text("error", ""), c.error);
    EXPECT_STREQ(results[c.label]->text("text", ""), c.text);
  }
  auto answer = [&](const char* label) -> const json::VALUE& {
    EXPECT_EQ(results.count(label), 1u) << label;
    return results.count(label) ? results[label]->get("answer") : json::null_value();
  };
  EXPECT_EQ(answer("introspect unknown").items[0].text_value, "<node/>");
  EXPECT_EQ(answer("introspect root").items[0].text_value, "<node/>");
  // The cache is answered, empty, so readers ask object by object.
  ASSERT_EQ(answer("cache").items.size(), 1u);
  EXPECT_EQ(answer("cache").items[0].kind, 4u);
  EXPECT_TRUE(answer("cache").items[0].items.empty());
  // A string where a number belongs reads as 0: the first child, here none.
  EXPECT_EQ(answer("wrong argument types").items[0].items[1].text_value, "/org/a11y/atspi/null");
  EXPECT_EQ(answer("child past the end").items[0].items[0].text_value, "");
  EXPECT_EQ(answer("child past the end").items[0].items[1].text_value, "/org/a11y/atspi/null");
  // The registry set its own id; a huge number saturates.
  EXPECT_EQ(answer("application id").items[0].number_value, 2147483647);
  EXPECT_EQ(answer("after").items[0].number_value, 43);

  ASSERT_NE(quiet, nullptr);
  EXPECT_TRUE(quiet->get("sent").boolean);
  EXPECT_EQ(screen.play_clicks, 1);
  const std::string sender = quiet->text("sender", "");
  const long serial = (long)quiet->number("serial", -1);
  int answered = 0, replies = 0;
  for (const BUS_MESSAGE& m : parse_monitor(slurp(dir + "/monitor.txt"))) {
    if (m.destination != sender || m.type == "signal" || m.type == "method call") continue;
    replies++;
    if (m.reply_serial == serial) answered++;
  }
  EXPECT_GT(replies, 10);  // the monitor heard the answered calls
  EXPECT_EQ(answered, 0);
}

// A reader walking the tree sends hundreds of calls one after another; each
// is answered as it comes, from the last published tree, while no frame
// runs at all.
TEST_F(A11yBus, AFloodOfCallsIsAnsweredWithoutAFrame) {
  const DBUS_FUNCTIONS& d = dbus_calls();
  DBusError error;
  d.dbus_error_init(&error);
  DBusConnection* reader = d.dbus_connection_open_private(address.c_str(), &error);
  ASSERT_NE(reader, nullptr) << error.message;
  ASSERT_TRUE(d.dbus_bus_register(reader, &error)) << error.message;
  const std::string bridge = a11y_bus_name();
  ASSERT_FALSE(bridge.empty());
  const std::string play = "/org/a11y/atspi/accessible/" + std::to_string(id_named("Play"));
  constexpr int CALLS = 300;
  for (int i = 0; i < CALLS; i++) {
    DBusMessage* call = d.dbus_message_new_method_call(bridge.c_str(), i % 2 ? play.c_str() : "/org/a11y/atspi/accessible/window",
                                                       "org.a11y.atspi.Accessible", "GetRole");
    ASSERT_TRUE(d.dbus_connection_send(reader, call, nullptr));
    d.dbus_message_unref(call);
  }
  d.dbus_connection_flush(reader);
  int answers = 0, buttons = 0, errors = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (answers + errors < CALLS && std::chrono::steady_clock::now() < end) {
    d.dbus_connection_read_write(reader, 50);
    while (DBusMessage* m = d.dbus_connection_pop_message(reader)) {
      if (d.dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_RETURN) {
        answers++;
        DBusMessageIter it;
        uint32_t role = 0;
        if (d.dbus_message_iter_init(m, &it) && d.dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_UINT32)
          d.dbus_message_iter_get_basic(&it, &role);
        if (role == 43) buttons++;
      } else if (d.dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_ERROR) {
        errors++;
      }
      d.dbus_message_unref(m);
    }
  }
  EXPECT_EQ(answers, CALLS);
  EXPECT_EQ(errors, 0);
  // Half asked the button, which the published tree holds.
  EXPECT_EQ(buttons, CALLS / 2);
  d.dbus_connection_close(reader);
  d.dbus_connection_unref(reader);
  d.dbus_error_free(&error);
}

// A signal as "Member object detail detail1 value", objects and children by name.
std::string described(const BUS_MESSAGE& m, const std::map<uint32_t, std::string>& names) {
  auto name_of = [&](const std::string& path) -> std::string {
    const std::string prefix = "/org/a11y/atspi/accessible/";
    if (path.rfind(prefix, 0) != 0) return path;
    const std::string rest = path.substr(prefix.size());
    if (rest == "root" || rest == "window") return rest;
    auto it = names.find((uint32_t)std::strtoul(rest.c_str(), nullptr, 10));
    return it == names.end() ? rest : it->second;
  };
  std::string line = m.member + " " + name_of(m.path);
  if (m.args.size() < 4) return line + " (short)";
  line += " " + unquote(m.args[0]) + " " + m.args[1].substr(m.args[1].rfind(' ') + 1);
  const std::string& v = m.args[3];
  if (v.find("object path") != std::string::npos)
    line += " " + name_of(unquote(v.substr(v.find("object path"))));
  else if (v.find("string") != std::string::npos)
    line += " " + unquote(v);
  return line;
}

TEST_F(A11yBus, EventsFollowTheUiInTheOrderItChanged) {
  screen.volume = 0.75f;
  frame();
  const std::string ours = quoted(registry_children(address));
  ASSERT_FALSE(ours.empty());
  const pid_t monitor = start_monitor({"--address", address, "type=signal"}, dir + "/monitor.txt");
  auto step = [&](auto change) {
    change();
    frame();
    remember_names();
    frame();
  };
  remember_names();
  step([&] { screen.play_enabled = false; });
  step([&] { screen.play_enabled = true; });
  step([&] { screen.music = false; });
  step([&] { screen.music = true; });
  step([&] { screen.speed = 2; });
  step([&] { screen.volume = 0.5f; });
  step([&] { screen.health = "3 of 4"; });
  step([&] { screen.panel = 1; });
  int top = 0, choices_index = -1;
  for (int i = 0; i < ui_access_count(); i++)
    if (ui_access_item(i).parent < 0) {
      if (ui_access_item(i).name == "Choices") choices_index = top;
      top++;
    }
  ASSERT_GE(choices_index, 0);
  step([&] { screen.panel = 2; });
  step([&] {
    ui_announce("One");
    ui_announce("Two");
    ui_announce("Three");
  });
  sleep_ms(300);
  stop(monitor);

  std::vector<std::string> heard;
  for (const BUS_MESSAGE& m : parse_monitor(slurp(dir + "/monitor.txt")))
    if (m.type == "signal" && m.sender == ours) {
      heard.push_back(described(m, names));
      // The monitor writes a text of several lines over several lines.
      if (heard.back().find(" variant ") != std::string::npos)
        heard.back() = heard.back().substr(0, heard.back().find(" variant ")) + " (lines)";
    }
  const std::string at = std::to_string(choices_index);
  const std::vector<std::string> want = {
      "StateChanged Play enabled 0",
      "StateChanged Play sensitive 0",
      "StateChanged Play enabled 1",
      "StateChanged Play sensitive 1",
      "StateChanged Music selected 0",
      "StateChanged Music checked 0",
      "StateChanged Music selected 1",
      "StateChanged Music checked 1",
      "StateChanged Low selected 0",
      "StateChanged Low checked 0",
      "StateChanged High selected 1",
      "StateChanged High checked 1",
      "PropertyChange Volume accessible-value 0 50%",
      "PropertyChange Health accessible-value 0 3 of 4",
      "ChildrenChanged window add " + at + " Choices",
      "ChildrenChanged Choices add 0 Yes",
      "ChildrenChanged Choices add 1 No",
      "Announcement window  1 Choices",
      // Readers that take no announcements hear the notification show,
      // which stands beside the window from its first words on.
      "PropertyChange notice accessible-name 0 Choices",
      "StateChanged notice showing 1",
      "StateChanged Choices defunct 1",
      "ChildrenChanged window remove -1 Choices",
      "StateChanged Yes defunct 1",
      "ChildrenChanged Choices remove -1 Yes",
      "StateChanged No defunct 1",
      "ChildrenChanged Choices remove -1 No",
      "ChildrenChanged window add " + at + " Other",
      "ChildrenChanged Other add 0 Maybe",
      // Later words take notifications of their own.
      "Announcement window  1 Other",
      "PropertyChange notice1 accessible-name 0 Other",
      "StateChanged notice1 showing 1",
      "Announcement window  1 One",
      "Announcement window  1 Two",
      "Announcement window  1 Three",
      "PropertyChange notice2 accessible-name 0 (lines)",  // One, Two, Three a line each
      "StateChanged notice2 showing 1",
  };
  EXPECT_EQ(heard, want);
}

// A bridge stopped and started again (as after a lost graphics device) asks
// the bus afresh: accessibility switched off in the meantime keeps it off,
// even while the keys' connection is asking and the last answer, a moment
// old, still named the accessibility bus.
TEST_F(A11yBus, ABridgeStartedAgainTakesNoAnswerFromBeforeItsStart) {
  stop_a11y();
  ASSERT_FALSE(a11y_connected());
  set_accessibility(false);
  start_a11y(nullptr);
  // Well within the 3 s between asks.
  for (int i = 0; i < 150; i++) {
    frame();
    pump_a11y_keys();
    sleep_ms(5);
  }
  EXPECT_FALSE(a11y_connected());
  EXPECT_FALSE(a11y_keys_connected());
  // Switched on again, the next ask lets it in.
  set_accessibility(true);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!a11y_connected() && std::chrono::steady_clock::now() < end) {
    frame();
    pump_a11y_keys();
    sleep_ms(5);
  }
  EXPECT_TRUE(a11y_connected());
  stop_a11y_keys();
}

}  // namespace

namespace {

// With accessibility switched off, the bridge's thread and the keys'
// connection make their attempts on one ask of the session bus, once every
// 3 s, and never ask for the accessibility bus; once it is switched on,
// both learn it and come in.
TEST(A11yBusOff, TheBridgeAndTheKeysShareOneAskAnAttempt) {
  char name[] = "/tmp/y3d-a11y.XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string dir = name;
  // The registry runs before the record begins, so that no Embed waits on
  // its start.
  set_accessibility(true);
  registry_children(accessibility_bus());
  set_accessibility(false);
  const pid_t monitor = start_monitor({"--session", "type=method_call,member=Get", "type=method_call,member=Set",
                                       "type=method_call,member=GetAddress"},
                                      dir + "/monitor.txt");
  auto heard = [&] {
    std::vector<BUS_MESSAGE> out;
    for (const BUS_MESSAGE& m : parse_monitor(slurp(dir + "/monitor.txt")))
      if (m.destination == "org.a11y.Bus") out.push_back(m);
    return out;
  };
  auto is_ask = [](const BUS_MESSAGE& m) {
    return m.member == "Get" && m.args.size() == 2 && m.args[1] == "string \"IsEnabled\"";
  };
  auto asks = [&] {
    size_t n = 0;
    for (const BUS_MESSAGE& m : heard()) n += is_ask(m);
    return n;
  };
  // Both pumped as the main loop pumps them, the record read every 20 passes.
  auto pump_until = [](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (int pass = 0; std::chrono::steady_clock::now() < end; pass++) {
      pump_a11y();
      pump_a11y_keys();
      if (pass % 20 == 0 && done()) return true;
      sleep_ms(5);
    }
    return false;
  };
  start_a11y(nullptr);
  ASSERT_TRUE(pump_until([&] { return asks() >= 4; }));
  EXPECT_FALSE(a11y_connected());
  EXPECT_FALSE(a11y_keys_connected());
  set_accessibility(true);
  ASSERT_TRUE(pump_until([] { return a11y_connected() && a11y_keys_connected(); }));
  stop(monitor);
  stop_a11y();
  stop_a11y_keys();

  const std::vector<BUS_MESSAGE> record = heard();
  const std::string shown = slurp(dir + "/monitor.txt");
  std::vector<double> asked;
  bool on = false;
  size_t asks_on = 0, addresses_on = 0;
  for (const BUS_MESSAGE& m : record) {
    on = on || m.member == "Set";
    if (is_ask(m)) asked.push_back(m.time);
    asks_on += on && is_ask(m);
    addresses_on += m.member == "GetAddress";
    EXPECT_TRUE(on || m.member != "GetAddress") << "accessibility is off\n" << shown;
  }
  ASSERT_TRUE(on);
  // Two users asking for themselves would ask twice a round, a few
  // milliseconds apart; with the one ask, rounds are 3 s apart by the
  // program's clock (2 s allows for the monitor hearing one ask late).
  for (size_t k = 1; k < asked.size(); k++) EXPECT_GE((asked[k] - asked[k - 1]) * 1000, 2000) << k << "\n" << shown;
  // Normally one ask lets both in; a connection refused under load tries
  // again on a later round, never on an ask of its own.
  EXPECT_GE(asks_on, 1u);
  EXPECT_EQ(addresses_on, asks_on) << shown;
  std::system(("rm -rf '" + dir + "'").c_str());
}

// A session bus that accepts and never answers, not even to authenticate:
// the attempt gives up after its quarter second instead of holding the
// frame, and the bridge stays off the bus.
TEST(A11yBusSilent, AnAttemptOnABusThatNeverAnswersGivesUp) {
  char name[] = "/tmp/y3d-a11y.XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string dir = name, path = dir + "/bus";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un at{};
  at.sun_family = AF_UNIX;
  std::snprintf(at.sun_path, sizeof at.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(listener, (sockaddr*)&at, sizeof at), 0);
  ASSERT_EQ(listen(listener, 8), 0);
  const char* was = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string session = was ? was : "";
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
  const auto start = std::chrono::steady_clock::now();
  start_a11y(nullptr);
  // The frame never waits on the bus: its passes go on while the thread
  // makes its attempt.
  for (int i = 0; i < 20; i++) {
    pump_a11y();
    sleep_ms(10);
  }
  const auto pumped = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_LT(pumped.count(), 1000);
  // The attempt gives up after its quarter second; the bridge stays off the
  // bus, and a stop does not wait on the silent bus either.
  sleep_ms(1500);
  EXPECT_FALSE(a11y_connected());
  const auto stopping = std::chrono::steady_clock::now();
  std::atomic<bool> done{false};
  std::thread([&done] {
    stop_a11y();
    done = true;
  }).detach();
  while (!done && std::chrono::steady_clock::now() - stopping < std::chrono::seconds(20)) sleep_ms(10);
  if (!done) {
    ADD_FAILURE() << "the stop still waits on the silent bus after 20 s";
    std::_Exit(1);
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopping);
  EXPECT_LT(took.count(), 2000);
  stop_a11y();
  close(listener);
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
