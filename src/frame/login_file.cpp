/*
 * Carries the last entry's address and name from one run to the next in login.txt, and readies the
 * session at start-up. The start-up step lets a name option replace the name from the file, sets
 * world and name, passes on a stored password if there is one, and connects last. The entry step
 * writes the two lines the parser splits and hands a password given out by the session to the
 * password store.
 */
#include "frame/login_file.h"

#include "frame/api.h"
#include "base/files.h"
#include "base/options.h"
#include "net/password_store.h"

namespace y3d {
namespace {

// An address and a name; the program writes nothing near this.
constexpr uint64_t LOGIN_FILE_MOST = 64 * 1024;

void wipe(std::string& secret) {
  for (char& c : secret) c = 0;
  secret.clear();
}

}  // namespace

bool parse_login_text(const std::string& text, std::string& address, std::string& name) {
  address.clear();
  name.clear();
  size_t feed = text.find('\n');
  if (feed == std::string::npos) return false;
  address = text.substr(0, feed);
  // Stops at a carriage return too, and runs to the end of the text when neither follows:
  // "a\nAnn\r\n" and "a\nAnn" both give the name "Ann".
  size_t end = text.find_first_of("\r\n", feed + 1);
  name = text.substr(feed + 1, end == std::string::npos ? std::string::npos : end - feed - 1);
  return true;
}

bool start_game_login(const std::string& joined) {
  std::string text, address_line, name_line;
  std::string path = config_path("login.txt");
  FILE_FAULT fault = read_text_file(path, LOGIN_FILE_MOST, text);
  if (fault == FILE_READ) parse_login_text(text, address_line, name_line);
  // None before the first entry into the world is the usual case.
  if (fault != FILE_MISSING) report_file_fault(path, fault, LOGIN_FILE_MOST, "no name is taken from the last login");
  std::string world = option_text(joined, "--world=");
  std::string name = option_text(joined, "--name=");
  if (name.empty()) name = name_line;
  api_set_world(world.c_str(), name.c_str());
  if (password_store_ready()) {
    api_set_save_password_mode(1);
    std::string password = lookup_password(name);
    if (!password.empty()) {
      api_set_password(password.c_str());
      wipe(password);
    }
  }
  std::string login = option_text(joined, "--login=");
  // The first colon divides, so a password may hold more of them: "ann:x:y" gives "ann" and "x:y".
  size_t colon = login.find(':');
  if (colon == std::string::npos) {
    wipe(login);
    return false;
  }
  std::string login_name = login.substr(0, colon);
  std::string password = login.substr(colon + 1);
  api_connect(login_name.c_str(), password.c_str());
  wipe(password);
  wipe(login);
  return true;
}

void save_login_on_entry() {
  std::string text = std::string(api_world_address()) + "\n" + api_character_name() + "\n";
  write_config_file("login.txt", text);
  std::string password = api_take_password_to_save();
  if (!password.empty()) {
    store_password(api_character_name(), password);
    wipe(password);
  }
}

}  // namespace y3d
