#include "base/files.h"

#include "base/sdl_layer.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace y3d {

std::string config_path(const char* name) {
  std::string folder;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && xdg[0] == '/') {
    folder = xdg;
  } else if (home && home[0]) {
    folder = std::string(home) + "/.config";
    mkdir(folder.c_str(), 0700);
  } else {
    return {};
  }
  folder += "/yorvane";
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return folder + "/" + name;
}

std::string data_path(const char* name) {
  const char* base = sdl3::SDL_GetBasePath();
  return std::string(base ? base : "./") + name;
}

bool read_text_file(const std::string& path, std::string& out) {
  if (path.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  char piece[4096];
  size_t n;
  while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) out.append(piece, n);
  std::fclose(f);
  return true;
}

bool read_binary_file(const char* name, std::vector<uint8_t>& out) {
  FILE* f = std::fopen(data_path(name).c_str(), "rb");
  if (!f) return false;
  bool ok = false;
  if (fseeko(f, 0, SEEK_END) == 0) {
    off_t length = ftello(f);
    if (length > 0 && fseeko(f, 0, SEEK_SET) == 0) {
      out.resize((size_t)length);
      ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
  }
  std::fclose(f);
  if (!ok) out.clear();
  return ok;
}

bool read_pack_bytes(FILE* file, uint64_t offset, void* buffer, uint64_t length) {
  if (!file || offset > (uint64_t)INT64_MAX) return false;
  if (fseeko(file, (off_t)offset, SEEK_SET) != 0) return false;
  return std::fread(buffer, 1, (size_t)length, file) == length;
}

bool write_file_replacing(const std::string& path, const std::string& bytes) {
  if (path.empty()) return false;
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes.data(), bytes.size());
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

int create_fresh_file(const std::string& path, unsigned mode) {
  if (path.empty()) return -1;
  unlink(path.c_str());
  // O_EXCL with O_NOFOLLOW: a link that appears meanwhile is refused, not
  // followed.
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, (mode_t)mode);
}

bool write_all(int fd, const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t n = write(fd, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    length -= (size_t)n;
  }
  return true;
}

}  // namespace y3d
