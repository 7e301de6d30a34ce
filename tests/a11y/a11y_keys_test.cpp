// Keys told to screen readers: what a key is called on X, and on a real
// accessibility bus with at-spi2-core's registry, a reader's key listener
// (pyatspi, as Orca registers it) hearing presses and releases through the
// frame's event step, the key it consumes kept from the game, and no call
// made while no reader listens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "a11y/a11y_keys.h"
#include "a11y_session.h"
#include "base/key_names.h"
#include "frame/events.h"

using namespace y3d;
using namespace a11y_test;

namespace {

constexpr sdl3::SDL_Keymod SHIFT = 0x0001, CTRL = 0x0040, NUM = 0x1000, CAPS = 0x2000;

struct KEY_CASE {
  const char* what;
  sdl3::SDL_Keycode key;
  sdl3::SDL_Scancode scancode;
  sdl3::SDL_Keymod mod;
  uint32_t keysym, keycode, modifiers;
  const char* text;
  bool is_text;
};

TEST(A11yKeys, KeysAreNamedAsOnX) {
  const KEY_CASE cases[] = {
      {"Tab", sdl3::SDLK_TAB, 43, 0, 0xff09, 23, 0, "Tab", false},
      {"Shift+Tab", sdl3::SDLK_TAB, 43, SHIFT, 0xfe20, 23, 1, "ISO_Left_Tab", false},
      {"Return", sdl3::SDLK_RETURN, 40, 0, 0xff0d, 36, 0, "Return", false},
      {"a", sdl3::SDLK_A, 4, 0, 0x61, 38, 0, "a", true},
      {"Shift+a", sdl3::SDLK_A, 4, SHIFT, 0x41, 38, 1, "A", true},
      {"Caps Lock a", sdl3::SDLK_A, 4, CAPS, 0x41, 38, 2, "A", true},
      {"Shift+a under Caps Lock", sdl3::SDLK_A, 4, SHIFT | CAPS, 0x61, 38, 3, "a", true},
      {"Ctrl+a types nothing", sdl3::SDLK_A, 4, CTRL, 0x61, 38, 4, "a", false},
      {"space", sdl3::SDLK_SPACE, 44, 0, 0x20, 65, 0, "space", true},
      {"1", '1', 30, 0, 0x31, 10, 0, "1", true},
      {"e acute", 0xe9, 31, 0, 0xe9, 11, 0, "\xC3\xA9", true},
      {"euro sign", 0x20ac, 8, 0, 0x010020ac, 26, 0, "\xE2\x82\xAC", true},
      {"Insert, the reader's key", sdl3::SDLK_INSERT, 73, 0, 0xff63, 118, 0, "Insert", false},
      {"KP_Enter", sdl3::SDLK_KP_ENTER, 88, NUM, 0xff8d, 104, 0x4010, "KP_Enter", false},
      {"keypad 0 with Num Lock", 0x40000062u, 98, NUM, 0xffb0, 90, 0x4010, "0", true},
      {"keypad 0 without", 0x40000062u, 98, 0, 0xff9e, 90, 0, "KP_Insert", false},
      {"keypad 8 without", 0x40000060u, 96, 0, 0xff97, 80, 0, "KP_Up", false},
      {"keypad plus", 0x40000057u, 87, 0, 0xffab, 86, 0, "+", true},
      {"F12", sdl3::SDLK_F12, 69, 0, 0xffc9, 96, 0, "F12", false},
      {"Shift_L", sdl3::SDLK_LSHIFT, 225, SHIFT, 0xffe1, 50, 1, "Shift_L", false},
      {"Up", sdl3::SDLK_UP, 82, 0, 0xff52, 111, 0, "Up", false},
      {"a key SDL cannot name", 0x4000011au, 282, 0, 0, 0, 0, "", false},
      {"a surrogate is no character", 0xd800, 0, 0, 0, 0, 0, "", false},
  };
  for (const KEY_CASE& c : cases) {
    const A11Y_KEY k = a11y_key_of(c.key, c.scancode, c.mod, true);
    EXPECT_EQ(k.keysym, c.keysym) << c.what;
    EXPECT_EQ(k.keycode, c.keycode) << c.what;
    EXPECT_EQ(k.modifiers, c.modifiers) << c.what;
    EXPECT_EQ(k.text, c.text) << c.what;
    EXPECT_EQ(k.is_text, c.is_text) << c.what;
    EXPECT_TRUE(k.pressed) << c.what;
    EXPECT_FALSE(a11y_key_of(c.key, c.scancode, c.mod, false).pressed) << c.what;
  }
}

// What the frame's event step hands the game.
struct GAME {
  std::vector<int> keys;
  std::vector<uint32_t> chars;
};
GAME game;

const INPUT_SINK game_sink = {
    [](int, float, float) {}, [](int, float, float) {}, [](int, float, float) {}, [] {}, [](float) {},
    [](int key) { game.keys.push_back(key); }, [](uint32_t c) { game.chars.push_back(c); },
    [](uint32_t, float, float, float) {}, [] { return 1; },  // a text field is edited
    [](float, float) { return 0; }, [] { return 0; }, [] { return 0; }, [] { return 0; }, [] { return 0; },
    [] { return 1; }, [] { return 0; }, [](float, float) {}, [](float, float) {}, [](int, int) {},
    [](float, float, float) {}, [](const char*) { return false; }, [](int) { return false; },
    [](const char*) -> std::string { return ""; }, [](int slot) { return slot; }, []() -> std::string { return ""; },
    [](float, float) {},
};

sdl3::SDL_Event key_event(bool down, sdl3::SDL_Keycode key, sdl3::SDL_Scancode scancode, sdl3::SDL_Keymod mod = 0) {
  sdl3::SDL_Event e{};
  e.type = down ? sdl3::SDL_EVENT_KEY_DOWN : sdl3::SDL_EVENT_KEY_UP;
  e.key.key = key;
  e.key.scancode = scancode;
  e.key.mod = mod;
  e.key.down = down;
  return e;
}

sdl3::SDL_Event text_event(const char* text) {
  sdl3::SDL_Event e{};
  e.type = sdl3::SDL_EVENT_TEXT_INPUT;
  e.text.text = text;
  return e;
}

// The keys' upkeep, as the main loop runs it, until done().
template <typename DONE>
bool pump_until(DONE done, int ms = 20000) {
  for (int waited = 0; waited < ms; waited += 20) {
    pump_a11y_keys();
    if (done()) return true;
    sleep_ms(20);
  }
  return false;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

TEST(A11yKeys, AReaderHearsKeysAndKeepsTheOnesItConsumes) {
  char name[] = "/tmp/y3d-keys.XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string dir = name;
  // Accessibility off: no connection, and keys go straight to the game.
  set_accessibility(false);
  set_input_sink(&game_sink);
  pump_a11y_keys();
  EXPECT_FALSE(a11y_keys_connected());
  handle_event(key_event(true, sdl3::SDLK_KP_ENTER, 88));
  EXPECT_EQ(game.keys, std::vector<int>{4});
  game = GAME();
  set_accessibility(true);
  const std::string address = accessibility_bus();
  ASSERT_FALSE(address.empty());
  registry_children(address);
  const pid_t monitor =
      start_monitor({"--address", address, "type=method_call,member=NotifyListenersSync"}, dir + "/monitor.txt");
  // Connected (at the next attempt), the keys have asked the registry, which knows no reader.
  ASSERT_TRUE(pump_until([] { return a11y_keys_connected() && a11y_key_listeners() >= 0; }));

  // No reader: the key goes to the game without a call.
  handle_event(key_event(true, sdl3::SDLK_TAB, 43));
  handle_event(key_event(false, sdl3::SDLK_TAB, 43));
  EXPECT_EQ(game.keys, std::vector<int>{6});  // Tab

  const pid_t reader = spawn({"/usr/bin/python3", Y3D_SOURCE_DIR "/tests/a11y/a11y_key_listener.py"},
                             dir + "/reader.out", dir + "/reader.err");
  ASSERT_TRUE(pump_until([&] { return slurp(dir + "/reader.out").find("ready") != std::string::npos; }))
      << slurp(dir + "/reader.err");
  // The registry's word that a reader listens arrives with later passes,
  // however busy the machine.
  ASSERT_TRUE(pump_until([] { return a11y_key_listeners() >= 1; })) << slurp(dir + "/reader.err");

  game = GAME();
  handle_event(key_event(true, sdl3::SDLK_TAB, 43, SHIFT));
  handle_event(key_event(false, sdl3::SDLK_TAB, 43, SHIFT));
  // KP_Enter is the reader's: the game sees neither Enter nor the typed
  // character of its press.
  handle_event(key_event(true, sdl3::SDLK_KP_ENTER, 88));
  handle_event(text_event("\r"));
  handle_event(key_event(false, sdl3::SDLK_KP_ENTER, 88));
  handle_event(key_event(true, sdl3::SDLK_A, 4));
  handle_event(text_event("a"));
  handle_event(key_event(false, sdl3::SDLK_A, 4));
  EXPECT_EQ(game.keys, std::vector<int>{7});  // Shift+Tab only
  EXPECT_EQ(game.chars, std::vector<uint32_t>{'a'});

  ASSERT_TRUE(pump_until([&] { return count(slurp(dir + "/reader.out"), "keysym") >= 6; }, 5000));
  stop(reader);
  const std::vector<y3d::json::VALUE> heard = json_lines(slurp(dir + "/reader.out"));
  ASSERT_EQ(heard.size(), 6u) << slurp(dir + "/reader.out");
  struct WANT {
    double type, keysym, keycode, modifiers;
    const char* text;
  };
  const WANT want[] = {{0, 0xfe20, 23, 1, "ISO_Left_Tab"}, {1, 0xfe20, 23, 1, "ISO_Left_Tab"},
                       {0, 0xff8d, 104, 0, "KP_Enter"},    {1, 0xff8d, 104, 0, "KP_Enter"},
                       {0, 0x61, 38, 0, "a"},              {1, 0x61, 38, 0, "a"}};
  for (size_t k = 0; k < 6; k++) {
    EXPECT_EQ(heard[k].number("type", -1), want[k].type) << k;
    EXPECT_EQ(heard[k].number("keysym", -1), want[k].keysym) << k;
    EXPECT_EQ(heard[k].number("keycode", -1), want[k].keycode) << k;
    EXPECT_EQ(heard[k].number("modifiers", -1), want[k].modifiers) << k;
    EXPECT_STREQ(heard[k].text("text", ""), want[k].text) << k;
  }
  EXPECT_TRUE(heard[4].get("is_text").truthy());
  EXPECT_FALSE(heard[0].get("is_text").truthy());

  // The reader gone, the registry drops its listener and the calls stop.
  ASSERT_TRUE(pump_until([] { return a11y_key_listeners() == 0; }));
  game = GAME();
  handle_event(key_event(true, sdl3::SDLK_KP_ENTER, 88));
  handle_event(key_event(false, sdl3::SDLK_KP_ENTER, 88));
  EXPECT_EQ(game.keys, std::vector<int>{4});  // Enter reaches the game again
  sleep_ms(300);
  stop(monitor);
  // One call per press and release while the reader listened; none before
  // it came or after it left.
  EXPECT_EQ(count(slurp(dir + "/monitor.txt"), "member=NotifyListenersSync"), 6u);

  stop_a11y_keys();
  set_input_sink(nullptr);
  release_all_keys();
  std::system(("rm -rf '" + dir + "'").c_str());
}

// What one client's calls of the named members on the accessibility bus
// were, as dbus-monitor heard them.
size_t calls_by(const std::vector<BUS_MESSAGE>& heard, const std::string& sender, const std::string& member) {
  size_t n = 0;
  for (const BUS_MESSAGE& m : heard) n += m.type == "method call" && m.sender == sender && m.member == member;
  return n;
}

// The keys' own connection: the one that asked the registry for its key
// listeners first.
std::string keys_sender(const std::vector<BUS_MESSAGE>& heard) {
  for (const BUS_MESSAGE& m : heard)
    if (m.type == "method call" && m.member == "GetKeystrokeListeners") return m.sender;
  return "";
}

const std::vector<std::string> COUNTING = {
    "type=method_call,member=GetKeystrokeListeners", "type=method_call,member=NameHasOwner",
    "type=method_call,member=ListNames",             "type=method_call,member=GetNameOwner",
    "type=method_call,member=NotifyListenersSync",   "type=method_call,member=NotifyListenersAsync"};

pid_t monitor_counting(const std::string& address, const std::string& path) {
  std::vector<std::string> rules = {"--address", address};
  rules.insert(rules.end(), COUNTING.begin(), COUNTING.end());
  return start_monitor(rules, path);
}

// A hostile client's command, run to its end ("ready").
void run_hostile(const std::string& what, const std::string& address, int n, const std::string& dir) {
  const pid_t p = spawn({"/usr/bin/python3", Y3D_SOURCE_DIR "/tests/a11y/a11y_hostile_client.py", what, address,
                         std::to_string(n)},
                        dir + "/" + what + ".out", dir + "/" + what + ".err");
  int status = 0;
  for (int i = 0; i < 12000 && !finished(p, &status); i++) sleep_ms(10);
  EXPECT_NE(slurp(dir + "/" + what + ".out").find("ready"), std::string::npos) << slurp(dir + "/" + what + ".err");
}

// The registry keeps the listeners of readers whose connections closed; a
// count asks the bus once which of them are still there, without waiting in
// the frame, and only the registry's own word that listeners changed makes
// the keys count again.
TEST(A11yKeys, ListenersAreCountedOnTheRegistrysWordAloneAndWithoutWaiting) {
  char name[] = "/tmp/y3d-keys.XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string dir = name;
  set_accessibility(true);
  const std::string address = accessibility_bus();
  ASSERT_FALSE(address.empty());
  registry_children(address);
  set_input_sink(&game_sink);
  // Listeners of 1,000 readers long gone.
  run_hostile("stale", address, 1000, dir);
  const pid_t monitor = monitor_counting(address, dir + "/monitor.txt");
  ASSERT_TRUE(pump_until([] { return a11y_keys_connected() && a11y_key_listeners() >= 0; }));
  // None of them listens: keys go to the game unasked.
  EXPECT_EQ(a11y_key_listeners(), 0);
  game = GAME();
  handle_event(key_event(true, sdl3::SDLK_TAB, 43));
  handle_event(key_event(false, sdl3::SDLK_TAB, 43));
  EXPECT_EQ(game.keys, std::vector<int>{6});

  // Signals that claim to come from the registry, to everyone and to each
  // client by name, change nothing and make no count.
  run_hostile("spoof", address, 200, dir);
  for (int i = 0; i < 20; i++) pump_until([] { return false; }, 20);
  // The monitor writes what it sees a while later on a busy machine.
  std::vector<BUS_MESSAGE> heard;
  std::string keys;
  pump_until([&] {
    heard = parse_monitor(slurp(dir + "/monitor.txt"));
    keys = keys_sender(heard);
    return !keys.empty() && calls_by(heard, keys, "ListNames") >= 1;
  });
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(calls_by(heard, keys, "GetKeystrokeListeners"), 1u);
  EXPECT_EQ(calls_by(heard, keys, "NameHasOwner"), 0u);
  EXPECT_EQ(calls_by(heard, keys, "ListNames"), 1u);

  // A reader that comes is counted from the registry's word, each count
  // with one list of the bus's names.
  const pid_t reader = spawn({"/usr/bin/python3", Y3D_SOURCE_DIR "/tests/a11y/a11y_key_listener.py"},
                             dir + "/reader.out", dir + "/reader.err");
  ASSERT_TRUE(pump_until([&] {
    return slurp(dir + "/reader.out").find("ready") != std::string::npos && a11y_key_listeners() == 1;
  })) << slurp(dir + "/reader.err");
  // Its keys are told to it (the registry, calling on the listeners long
  // gone as well, may not answer within the wait).
  handle_event(key_event(true, sdl3::SDLK_KP_ENTER, 88));
  handle_event(key_event(false, sdl3::SDLK_KP_ENTER, 88));
  stop(reader);
  ASSERT_TRUE(pump_until([] { return a11y_key_listeners() == 0; }));
  sleep_ms(300);
  stop(monitor);
  heard = parse_monitor(slurp(dir + "/monitor.txt"));
  // Each count that found listeners asked for the bus's names once (the
  // last may still be under way).
  const size_t counts = calls_by(heard, keys, "GetKeystrokeListeners");
  EXPECT_GE(counts, 2u);
  EXPECT_LE(calls_by(heard, keys, "ListNames"), counts);
  EXPECT_GE(calls_by(heard, keys, "ListNames") + 1, counts);
  EXPECT_EQ(calls_by(heard, keys, "NameHasOwner"), 0u);
  EXPECT_GE(calls_by(heard, keys, "NotifyListenersSync"), 1u);
  EXPECT_EQ(calls_by(heard, keys, "NotifyListenersSync") + calls_by(heard, keys, "NotifyListenersAsync"), 2u);

  stop_a11y_keys();
  set_input_sink(nullptr);
  release_all_keys();
  std::system(("rm -rf '" + dir + "'").c_str());
}

// A listener that never answers (registered as a reader registers, then
// stopped, so that it never reads its socket again) holds the registry's
// answer past the keys' wait. The key that met it waited; the keys after it
// are told without waiting for a while, and go to the game.
TEST(A11yKeys, AKeyLeftUnansweredStopsTheWaitingForTheNextKeys) {
  char name[] = "/tmp/y3d-keys.XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string dir = name;
  set_accessibility(true);
  const std::string address = accessibility_bus();
  ASSERT_FALSE(address.empty());
  registry_children(address);
  set_input_sink(&game_sink);
  const pid_t hostile = spawn({"/usr/bin/python3", Y3D_SOURCE_DIR "/tests/a11y/a11y_hostile_client.py", "listen",
                               address},
                              dir + "/listen.out", dir + "/listen.err");
  ASSERT_TRUE(pump_until([&] { return slurp(dir + "/listen.out").find("ready") != std::string::npos; }))
      << slurp(dir + "/listen.err");
  ASSERT_TRUE(pump_until([] { return a11y_keys_connected() && a11y_key_listeners() == 1; }));
  kill(hostile, SIGSTOP);
  const pid_t monitor = monitor_counting(address, dir + "/monitor.txt");

  // Ten presses of Shift.
  game = GAME();
  for (int i = 0; i < 10; i++) {
    handle_event(key_event(true, sdl3::SDLK_LSHIFT, 225, SHIFT));
    handle_event(key_event(false, sdl3::SDLK_LSHIFT, 225));
  }
  handle_event(key_event(true, sdl3::SDLK_TAB, 43));
  handle_event(key_event(false, sdl3::SDLK_TAB, 43));
  EXPECT_EQ(game.keys, std::vector<int>{6});  // Tab reaches the game
  sleep_ms(300);
  stop(monitor);
  const std::vector<BUS_MESSAGE> heard = parse_monitor(slurp(dir + "/monitor.txt"));
  size_t sync = 0, async = 0;
  for (const BUS_MESSAGE& m : heard) {
    sync += m.member == "NotifyListenersSync";
    async += m.member == "NotifyListenersAsync";
  }
  // The first waited; the other 21 were told without a wait.
  EXPECT_EQ(sync, 1u);
  EXPECT_EQ(async, 21u);

  kill(hostile, SIGKILL);
  int status;
  waitpid(hostile, &status, 0);
  stop_a11y_keys();
  set_input_sink(nullptr);
  release_all_keys();
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
