// Helpers for the secret store tests: a real gnome-keyring on the test's own
// session bus, and secret-tool to see what was really stored.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

namespace y3d_test {

// Services the bus starts (the keyring, its prompter) get no display, so a
// prompt fails at once instead of waiting on a screen nobody sees.
inline bool keep_prompts_off_screen() {
  return std::system("dbus-update-activation-environment DISPLAY= WAYLAND_DISPLAY= >/dev/null 2>&1") == 0;
}

// Starts the keyring's secret service unlocked, without a display either.
inline bool unlock_keyring() {
  return keep_prompts_off_screen() &&
         std::system("echo -n testpass | env -u DISPLAY -u WAYLAND_DISPLAY gnome-keyring-daemon --unlock "
                     "--components=secrets >/dev/null 2>&1") == 0;
}

// Output of a shell command; status is its exit code.
inline std::string run_output(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(("env -u DISPLAY " + command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  int rc = pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// The secret stored under the program's attribute, as another client sees it.
inline std::string stored_secret() { return run_output("secret-tool lookup program yorvane"); }

}  // namespace y3d_test
