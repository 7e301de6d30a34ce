// Starts and stops tests/peers/maker_site.py, the stand-in for the maker's
// site, in a folder of its own: root/ is served, rules.json steers it and
// site.log records each request.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>


namespace y3d::test {

// The certificates of tests/peers/make_certs.sh, made once a day for the
// whole build tree (every test process would otherwise pay for making them),
// with their CA trusted through SSL_CERT_FILE. Empty when they could not be
// made.
inline std::string maker_site_certificates() {
  // A link to the newest set, replaced in one rename, so that each process
  // reads its CA and keys from one set even while another makes a new one.
  std::string link = std::string(Y3D_BINARY_DIR) + "/maker-site-certs";
  char resolved[PATH_MAX];
  struct stat info {};
  std::string dir;
  if (realpath(link.c_str(), resolved) && stat((std::string(resolved) + "/ca.pem").c_str(), &info) == 0 &&
      time(nullptr) - info.st_mtime < 86400) {
    dir = resolved;
  } else {
    std::string made = link + ".XXXXXX";
    if (!mkdtemp(made.data())) return {};
    std::string command = std::string(Y3D_SOURCE_DIR) + "/tests/peers/make_certs.sh " + made;
    std::string new_link = made + ".link";
    if (std::system(command.c_str()) != 0 || symlink(made.c_str(), new_link.c_str()) != 0 ||
        rename(new_link.c_str(), link.c_str()) != 0)
      return {};
    dir = made;
  }
  setenv("SSL_CERT_FILE", (dir + "/ca.pem").c_str(), 1);
  return dir;
}

// OpenSSL reads SSL_CERT_FILE once, when a process first loads it (hashing
// loads it too), so the CA is trusted before any test runs.
inline const bool maker_site_ca_trusted = !maker_site_certificates().empty();

struct MAKER_SITE {
  pid_t pid = -1;
  int port = 0;
  std::string folder;  // holds root/, rules.json and site.log
  std::string root() const { return folder + "/root"; }
  std::string base() const { return "https://localhost:" + std::to_string(port) + "/"; }
};

inline std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_whole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The site's log as lines, oldest first.
inline std::vector<std::string> site_log(const MAKER_SITE& site) {
  std::vector<std::string> lines;
  std::istringstream in(read_whole(site.folder + "/site.log"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline void clear_site_log(const MAKER_SITE& site) { write_whole(site.folder + "/site.log", ""); }

// Rules for the next requests, as the JSON object maker_site.py reads.
inline void set_site_rules(const MAKER_SITE& site, const std::string& json) {
  std::string temp = site.folder + "/rules.json.part";
  write_whole(temp, json);
  std::rename(temp.c_str(), (site.folder + "/rules.json").c_str());
}

// Waits up to timeout_ms for a log line equal to line.
inline bool wait_for_site_line(const MAKER_SITE& site, const std::string& line, int timeout_ms = 10000) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < give_up) {
    for (const std::string& l : site_log(site))
      if (l == line) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Port 0 when the site did not start.
inline MAKER_SITE start_maker_site() {
  MAKER_SITE site;
  std::string certs = maker_site_certificates();
  char pattern[] = "/tmp/y3d-site.XXXXXX";
  if (certs.empty() || !mkdtemp(pattern)) return site;
  site.folder = pattern;
  mkdir(site.root().c_str(), 0755);
  write_whole(site.folder + "/site.log", "");
  std::vector<std::string> all = {"/usr/bin/python3",           std::string(Y3D_SOURCE_DIR) + "/tests/peers/maker_site.py",
                                  "--root",                     site.root(),
                                  "--cert",                     certs + "/localhost.pem",
                                  "--key",                      certs + "/localhost.key",
                                  "--rules",                    site.folder + "/rules.json",
                                  "--log",                      site.folder + "/site.log"};
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return site;
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(out[1], 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  site.pid = pid;
  std::string first;
  pollfd p{out[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, 10000) == 1 && read(out[0], &c, 1) == 1 && c != '\n') first += c;
  close(out[0]);
  if (first.rfind("PORT ", 0) == 0) site.port = std::atoi(first.c_str() + 5);
  return site;
}

inline void stop_maker_site(MAKER_SITE& site) {
  if (site.pid > 0) {
    kill(site.pid, SIGKILL);
    waitpid(site.pid, nullptr, 0);
    site.pid = -1;
  }
  std::error_code ignored;
  if (!site.folder.empty()) std::filesystem::remove_all(site.folder, ignored);
  site.folder.clear();
}

}  // namespace y3d::test
