// settings.txt from any bytes: as a text, what the reader keeps must be
// within the table's limits and write out as a file that reads back whole
// and the same; as the file found at start-up, in a configuration folder of
// the target's own, a save after one change must write the settings whole
// and keep the file as it was beside it when it was not read whole.
//
// An input whose first byte is 0xFF stands for a file larger than the
// limit: the rest of it, repeated past the limit.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "base/files.h"
#include "base/settings.h"

namespace {

using namespace y3d;

std::string* folder = nullptr;

void check(bool holds) {
  if (!holds) __builtin_trap();
}

void remove_folder() { std::filesystem::remove_all(*folder); }

std::string file_bytes(const std::string& path) {
  std::string text;
  return read_text_file(path, 16u << 20, text) == FILE_READ ? text : std::string("(none)");
}

void lay(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  check(fd >= 0 && write_all(fd, bytes.data(), bytes.size()));
  close(fd);
}

// Every value within what its row allows.
void check_store() {
  for (int i = 0; i < setting_count(); i++) {
    const SETTING& row = setting_row(i);
    if (row.type == 2) {
      const std::string& text = setting_text(row.name);
      check(text.size() <= 400);
      for (unsigned char c : text) check(c >= 0x20 && c != '=' && c != 0x7F);
    } else {
      double x = setting_number(row.name);
      check(std::isfinite(x) && x >= row.minimum && x <= row.maximum);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // tmpfs where there is one: every save waits for its file to reach disk.
  char shm[] = "/dev/shm/y3d-settings-fuzz-XXXXXX";
  char tmp[] = "/tmp/y3d-settings-fuzz-XXXXXX";
  const char* made = mkdtemp(shm);
  if (!made) made = mkdtemp(tmp);
  check(made != nullptr);
  folder = new std::string(made);
  std::atexit(remove_folder);
  setenv("XDG_CONFIG_HOME", made, 1);
  unsetenv("HOME");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // As a text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t unread = read_settings(text);
  check_store();
  const std::string written = write_settings();
  check(written.size() <= SETTINGS_FILE_MOST);
  check(read_settings(written) == 0 && write_settings() == written);

  // As the file found at start-up.
  std::string bytes = text;
  bool whole = unread == 0 && size <= SETTINGS_FILE_MOST;
  if (size > 0 && data[0] == 0xFF) {
    bytes.clear();
    const std::string part = text.substr(1) + "\n";
    while (bytes.size() <= SETTINGS_FILE_MOST) bytes += part;
    whole = false;
  }
  const std::string path = config_path("settings.txt");
  const std::string kept = path + ".unread";
  check(!path.empty());
  unlink(kept.c_str());
  lay(path, bytes);
  reset_settings();
  load_settings_file();
  check_store();
  if (whole) check(write_settings() == written);
  set_setting_number("sound_on", setting_number("sound_on") == 0 ? 1 : 0);
  const std::string saved = write_settings();
  save_settings_file();
  check(file_bytes(path) == saved);
  check(whole ? access(kept.c_str(), F_OK) != 0 : file_bytes(kept) == bytes);
  // The next start reads it whole.
  reset_settings();
  load_settings_file();
  check(write_settings() == saved);
  return 0;
}
