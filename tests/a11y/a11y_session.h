// The accessibility side of a private session bus for the bridge's tests:
// switching accessibility on or off, the accessibility bus and its
// registry, child processes (the screen reader's scripts, dbus-monitor),
// and dbus-monitor's record read back as messages.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"

extern char** environ;

namespace a11y_test {

inline std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Standard output of a shell command.
inline std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, p)) > 0) out.append(chunk, n);
    pclose(p);
  }
  return out;
}

// The text inside the first pair of single quotes of a gdbus answer.
inline std::string quoted(const std::string& answer) {
  const size_t a = answer.find('\'');
  const size_t b = a == std::string::npos ? a : answer.find('\'', a + 1);
  return b == std::string::npos ? "" : answer.substr(a + 1, b - a - 1);
}

inline void set_accessibility(bool on) {
  run(std::string("gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method "
                  "org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<") +
      (on ? "true" : "false") + ">' >/dev/null 2>&1");
}

inline std::string accessibility_bus() {
  return quoted(run("gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method "
                    "org.a11y.Bus.GetAddress 2>/dev/null"));
}

// The registry's applications, as gdbus prints them (which also starts the
// registry, so that an Embed need not wait for its activation).
inline std::string registry_children(const std::string& address) {
  return run("gdbus call --address '" + address +
             "' --dest org.a11y.atspi.Registry --object-path /org/a11y/atspi/accessible/root --method "
             "org.a11y.atspi.Accessible.GetChildren 2>/dev/null");
}

// A child process with its output in files; killed by its pid.
inline pid_t spawn(const std::vector<std::string>& arguments, const std::string& out_path,
                   const std::string& err_path = "/dev/null") {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

inline bool finished(pid_t pid, int* status) { return waitpid(pid, status, WNOHANG) == pid; }

inline void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status;
  waitpid(pid, &status, 0);
}

inline void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// dbus-monitor writing to path; answers once it has become a monitor.
inline pid_t start_monitor(const std::vector<std::string>& bus_and_rules, const std::string& path) {
  std::vector<std::string> arguments = {"dbus-monitor"};
  arguments.insert(arguments.end(), bus_and_rules.begin(), bus_and_rules.end());
  const pid_t pid = spawn(arguments, path);
  // It reports the loss of its own name when it turns into a monitor.
  for (int i = 0; i < 1000 && slurp(path).find("NameLost") == std::string::npos; i++) sleep_ms(10);
  return pid;
}

// One message as dbus-monitor prints it.
struct BUS_MESSAGE {
  std::string type;  // "signal", "method call", "method return", "error"
  double time = 0;
  std::string sender, destination, path, interface, member, error_name;
  long serial = -1, reply_serial = -1;
  // Top-level arguments, each with its nested lines joined on.
  std::vector<std::string> args;
};

inline std::string field(const std::string& line, const std::string& key) {
  const size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const size_t start = at + key.size() + 2;
  size_t end = line.find_first_of(" ;", start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

inline std::vector<BUS_MESSAGE> parse_monitor(const std::string& text) {
  std::vector<BUS_MESSAGE> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    if (line[0] != ' ') {
      static const char* const kinds[] = {"signal", "method call", "method return", "error"};
      for (const char* kind : kinds)
        if (line.rfind(std::string(kind) + " time=", 0) == 0) {
          BUS_MESSAGE m;
          m.type = kind;
          m.time = std::atof(field(line, "time").c_str());
          m.sender = field(line, "sender");
          m.destination = field(line, "destination");
          m.path = field(line, "path");
          m.interface = field(line, "interface");
          m.member = field(line, "member");
          m.error_name = field(line, "error_name");
          const std::string serial = field(line, "serial"), reply = field(line, "reply_serial");
          if (!serial.empty()) m.serial = std::atol(serial.c_str());
          if (!reply.empty()) m.reply_serial = std::atol(reply.c_str());
          out.push_back(m);
          break;
        }
      continue;
    }
    if (out.empty()) continue;
    const size_t first = line.find_first_not_of(' ');
    const std::string body = line.substr(first);
    if (first == 3)
      out.back().args.push_back(body);
    else if (!out.back().args.empty())
      out.back().args.back() += " " + body;
  }
  return out;
}

// The JSON objects of a reader's output, one a line.
inline std::vector<y3d::json::VALUE> json_lines(const std::string& text) {
  std::vector<y3d::json::VALUE> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    y3d::json::VALUE v;
    if (text[start] == '{' && y3d::json::parse(text.data() + start, end - start, v)) out.push_back(std::move(v));
    start = end + 1;
  }
  return out;
}

// The text inside the double quotes of a dbus-monitor argument.
inline std::string unquote(const std::string& arg) {
  const size_t a = arg.find('"'), b = arg.rfind('"');
  return a == std::string::npos || b <= a ? arg : arg.substr(a + 1, b - a - 1);
}

}  // namespace a11y_test
