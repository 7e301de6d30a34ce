// Shared pieces of the launcher's tests: throw-away folders, the
// environment an installation reads, files and their digests by sha256sum.
#pragma once
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../peers/maker_site.h"

namespace y3d::test {

// A folder removed again at the end of the test.
struct TEMP_FOLDER {
  std::string path;
  TEMP_FOLDER() {
    char pattern[] = "/tmp/y3d-launcher.XXXXXX";
    if (mkdtemp(pattern)) path = pattern;
  }
  ~TEMP_FOLDER() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Sets variables for one test and puts the old values back after it; a null
// value unsets.
struct ENVIRONMENT {
  std::map<std::string, std::string> saved;
  std::vector<std::string> unset_before;
  void set(const char* name, const char* value) {
    if (!saved.count(name) && std::find(unset_before.begin(), unset_before.end(), name) == unset_before.end()) {
      const char* old = std::getenv(name);
      if (old)
        saved[name] = old;
      else
        unset_before.push_back(name);
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ENVIRONMENT() {
    for (auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    for (const std::string& name : unset_before) unsetenv(name.c_str());
  }
};

// The digest of bytes by libcrypto's one-shot call, linked here directly.
inline std::string digest_of(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  static const char hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : digest) text += {hex[b >> 4], hex[b & 15]};
  return text;
}

// sha256sum's digest of a file: a check that shares nothing with ours.
inline std::string sha256sum_of(const std::string& path) {
  std::string command = "sha256sum '" + path + "' 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return {};
  char digest[65] = {};
  size_t got = fread(digest, 1, 64, p);
  pclose(p);
  return got == 64 ? std::string(digest, 64) : std::string();
}

inline bool file_exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

inline unsigned file_mode(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Bytes that differ from seed to seed.
inline std::string pattern_bytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    bytes[i] = static_cast<char>(x >> 24);
  }
  return bytes;
}

}  // namespace y3d::test

namespace y3d::test {

// A stand-in for an AppImage: a script that appends to $STAND_IN_RECORD how
// it was started ($0, each argument, its folder, the AppImage runtime's
// variables) and ends with 0.
inline void write_stand_in(const std::string& path) {
  write_whole(path,
              "#!/bin/sh\n"
              "{\n"
              "  printf '0=%s\\n' \"$0\"\n"
              "  printf 'argc=%s\\n' \"$#\"\n"
              "  for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done\n"
              "  printf 'pwd=%s\\n' \"$(pwd)\"\n"
              "  env | grep -E '^(APPIMAGE|APPDIR|ARGV0|OWD)=' | sed 's/^/env=/'\n"
              "} >> \"$STAND_IN_RECORD\"\n");
  chmod(path.c_str(), 0755);
}

}  // namespace y3d::test
