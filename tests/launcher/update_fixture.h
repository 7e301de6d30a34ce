// A maker's site and a game folder for the updater's tests: releases are
// published into the site's folder, manifests are written with digests from
// sha256sum, and an update run's reports are kept.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/json.h"
#include "launcher/installer.h"
#include "launcher/updater.h"
#include "launcher_fixture.h"

namespace y3d::test {

struct REPORT {
  std::string text;
  uint64_t done, total;
  std::chrono::steady_clock::time_point when;
};

inline void keep_report(void* context, const char* text, uint64_t done, uint64_t total) {
  static_cast<std::vector<REPORT>*>(context)->push_back({text, done, total, std::chrono::steady_clock::now()});
}

// One element of a manifest's "files".
struct RELEASE_FILE {
  std::string name, path, sha256;
  uint64_t size;
};

inline std::string json_text(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
      continue;
    }
    out += c;
  }
  return out + "\"";
}

class UpdateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { site = start_maker_site(); }
  static void TearDownTestSuite() { stop_maker_site(site); }

  void SetUp() override {
    ASSERT_GT(site.port, 0) << "the maker's site did not start";
    std::error_code ignored;
    std::filesystem::remove_all(site.root() + "/releases", ignored);
    set_site_rules(site, "{}");
    clear_site_log(site);
    game = folder.path + "/game/";
  }

  // Puts bytes on the site at releases/path; the element that names them.
  RELEASE_FILE publish(const std::string& name, const std::string& path, const std::string& bytes) {
    std::string file = site.root() + "/releases/" + path;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    write_whole(file, bytes);
    return {name, path, digest_of(bytes), bytes.size()};
  }

  static std::string files_json(const std::vector<RELEASE_FILE>& files) {
    std::string json = "[";
    for (const RELEASE_FILE& f : files) {
      if (json.size() > 1) json += ",";
      json += "{\"name\":" + json_text(f.name) + ",\"path\":" + json_text(f.path) + ",\"sha256\":" +
              json_text(f.sha256) + ",\"size\":" + std::to_string(f.size) + "}";
    }
    return json + "]";
  }

  // A manifest with these files and, when not empty, this pictures entry.
  json::VALUE manifest(const std::vector<RELEASE_FILE>& files, const std::string& pictures = "") {
    std::string text = "{\"version\":\"1.2.3\",\"linux\":{\"files\":" + files_json(files);
    if (!pictures.empty()) text += ",\"pictures\":" + pictures;
    text += "}}";
    json::VALUE value;
    EXPECT_TRUE(json::parse(text.data(), text.size(), value)) << text;
    return value;
  }

  bool update(const json::VALUE& manifest_value) {
    reports.clear();
    return launcher::update_game_files(site.base(), manifest_value, game, keep_report, &reports);
  }

  // An update in a child process that the kernel stops (SIGXFSZ) as soon as
  // it would make any file longer than file_limit bytes; the child's wait
  // status, whose exit code is 0 when the update answered true.
  int update_with_file_limit(const json::VALUE& manifest_value, uint64_t file_limit) {
    pid_t pid = fork();
    if (pid == 0) {
      rlimit size{file_limit, file_limit}, core{0, 0};
      setrlimit(RLIMIT_CORE, &core);
      setrlimit(RLIMIT_FSIZE, &size);
      bool ok = launcher::update_game_files(site.base(), manifest_value, game, nullptr, nullptr);
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  // The site's request lines since the last clear, without the log of pauses.
  static std::vector<std::string> requests() {
    std::vector<std::string> lines;
    for (const std::string& line : site_log(site))
      if (line.rfind("GET ", 0) == 0) lines.push_back(line);
    return lines;
  }

  static MAKER_SITE site;
  TEMP_FOLDER folder;
  std::string game;
  std::vector<REPORT> reports;
};

inline MAKER_SITE UpdateTest::site;

}  // namespace y3d::test
