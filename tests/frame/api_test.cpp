// The flat interface: every entry is in the built program with C linkage,
// texts handed out stay valid until the next call of the same entry, and
// a land file without bytes changes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "base/settings.h"
#include "frame/api.h"
#include "session/session.h"

namespace {

// The entries the frame, the launcher window and the accessibility bridge
// call; those nothing calls are left out on purpose.
const char* const ENTRIES[] = {
    "api_load_ui_fonts", "api_set_ui_metrics", "api_set_ui_page", "api_load_notices", "api_set_audio_ready",
    "api_load_land_file",
    //
    "api_setting_number", "api_setting_text", "api_write_settings", "api_read_settings", "api_settings_generation",
    //
    "api_set_world", "api_connect", "api_set_save_password_mode", "api_set_password", "api_take_password_to_save",
    "api_session_state", "api_world_address", "api_character_name", "api_set_key_direction", "api_set_stick_axes",
    "api_set_move_flags", "api_orbit_camera", "api_focus_chat_line", "api_tick",
    //
    "api_open_line", "api_line_state", "api_line_error", "api_send_line_text", "api_receive_line",
    "api_received_text", "api_received_length", "api_close_line",
    //
    "api_push_pointer", "api_push_button_down", "api_push_button_up", "api_push_leave", "api_push_wheel",
    "api_push_key", "api_push_char", "api_push_gamepad", "api_editing_any", "api_hit_at", "api_menu_is_open",
    "api_settings_is_open", "api_near_is_open", "api_gamepad_focus_active",
    //
    "api_access_count", "api_access_signature", "api_access_item", "api_access_name", "api_access_description",
    "api_access_text", "api_focused_id", "api_focus_id", "api_activate_id", "api_step_id",
    "api_take_announcement",
    //
    "api_set_launcher_open", "api_set_launcher_logo", "api_launcher_event", "api_pop_launcher_action"};

// The program's defined global functions, as its symbol table names them.
std::set<std::string> program_functions() {
  // Reads the symbols by running nm on the built program through a shell. A C++ function is listed
  // under its mangled name, so finding the plain name also shows C linkage.
  std::set<std::string> names;
  FILE* nm = popen("nm --defined-only '" Y3D_BINARY_DIR "/yorvane3d' 2>/dev/null", "r");
  // An empty set stands for failure, also when the shell starts but nm prints nothing; the
  // caller's size check catches both.
  if (!nm) return names;
  char line[4096];
  while (std::fgets(line, sizeof line, nm)) {
    char type = 0;
    char name[4000];
    // A line such as "0000000000001139 T main" yields 'T' and "main": the address is skipped and
    // not counted, hence 2. The width 3999 leaves room in name for the terminator. 'T' keeps
    // global code symbols only; a static function shows as 't'.
    if (std::sscanf(line, "%*s %c %3999s", &type, name) == 2 && type == 'T') names.insert(name);
  }
  pclose(nm);
  return names;
}

TEST(FlatInterface, EveryEntryIsInTheProgramUnderItsCName) {
  std::set<std::string> functions = program_functions();
  // Stops here when the symbols could not be read, so that one failure is reported instead of one
  // for each entry.
  ASSERT_GT(functions.size(), 1000u) << "no symbols read from the program";
  ASSERT_TRUE(functions.count("main"));
  for (const char* entry : ENTRIES) EXPECT_TRUE(functions.count(entry)) << entry;
}

TEST(FlatInterface, HandedOutTextsLastUntilTheNextCallOfTheirEntry) {
  struct CASE {
    const char* what;
    const char* (*entry)();
    void (*change)();
  };
  // Each change must alter its entry's text without calling that entry. Rows run in order on
  // shared state: the first leaves the name "Mara", which the second reads and then changes to
  // "Tobin".
  const CASE cases[] = {
      {"world address", api_world_address, [] { api_set_world("wss://second.example/play/ws", "Mara"); }},
      {"character name", api_character_name, [] { api_set_world("wss://third.example/play/ws", "Tobin"); }},
      {"setting text", [] { return api_setting_text("renderer"); }, [] { api_read_settings("renderer=gles3\n"); }},
      {"line error", api_line_error, [] { api_open_line(nullptr); }},
  };
  api_set_world("wss://first.example/play/ws", "Wren");
  api_read_settings("renderer=vulkan\n");
  for (const CASE& c : cases) {
    const char* first = c.entry();
    ASSERT_NE(first, nullptr) << c.what;
    // A copy of the characters, while first still points at the memory handed out. The check after
    // the change reads through that old pointer, so it has to come before the entry is called
    // again.
    std::string kept = first;
    c.change();
    EXPECT_EQ(std::string(first), kept) << c.what << ": changed before the next call";
    std::string now = c.entry();
    EXPECT_NE(now, kept) << c.what << ": the next call answers the new text";
  }
  // The line and the settings outlive this test, so both are put back for those that follow in the
  // same process.
  api_close_line();
  y3d::reset_settings();
}

TEST(FlatInterface, ALandFileWithoutBytesIsRefusedAndChangesNothing) {
  const uint8_t bytes[4] = {'n', 'o', 'p', 'e'};
  // Serves as a marker: a load that gets as far as dropping the caches clears it.
  y3d::session().follow_initialised = true;
  EXPECT_EQ(api_load_land_file(bytes, 0), 0);
  EXPECT_EQ(api_load_land_file(nullptr, 4), 0);
  EXPECT_EQ(api_load_land_file(bytes, -1), 0);
  EXPECT_TRUE(y3d::session().follow_initialised) << "the caches were dropped";
  // Bytes that are no land file: dropped first, then refused.
  EXPECT_EQ(api_load_land_file(bytes, 4), 0);
  // The return value is 0 here as well, so only the marker tells this refusal from the three
  // above.
  EXPECT_FALSE(y3d::session().follow_initialised);
}

}  // namespace
