#include "base/files.h"

#include "base/sdl_layer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace y3d {

namespace {

// Makes every missing folder of path, as mkdir -p does, each made one mode
// 0700; 0 when path is a folder at the end, else the errno of the step that
// failed.
int make_folders(const std::string& path) {
  for (size_t end = 1; end <= path.size(); end++) {
    if (end < path.size() && path[end] != '/') continue;
    if (path[end - 1] == '/') continue;
    const std::string part = path.substr(0, end);
    if (mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
    // Not ours to make, but it may stand there already (a read-only parent
    // still holds a usable child).
    const int error = errno;
    struct stat info {};
    if (stat(part.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    return error;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// Whatever stops the folder would stop every later write too: one line per
// folder is enough to say why settings are not kept.
void report_config_folder(const std::string& folder, const char* fault, int error) {
  static auto* reported = new std::string();
  if (*reported == folder) return;
  *reported = folder;
  std::fprintf(stderr, "yorvane3d: the configuration folder %s %s (%s); settings, the last login and the line log are not kept\n",
               folder.c_str(), fault, std::strerror(error));
}

std::string config_folder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/yorvane";
  if (home && home[0]) return std::string(home) + "/.config/yorvane";
  return {};
}

}  // namespace

std::string config_path(const char* name) {
  const std::string folder = config_folder();
  if (folder.empty()) return {};
  if (int error = make_folders(folder)) {
    report_config_folder(folder, "cannot be made", error);
    return {};
  }
  return folder + "/" + name;
}

bool write_config_file(const char* name, const std::string& bytes) {
  const std::string path = config_path(name);
  if (path.empty()) return false;
  if (write_file_replacing(path, bytes)) return true;
  report_config_unwritable(path);
  return false;
}

void report_config_unwritable(const std::string& path) {
  const int error = errno;
  const size_t slash = path.rfind('/');
  report_config_folder(slash == std::string::npos ? path : path.substr(0, slash), "cannot be written", error);
}

std::string data_path(const char* name) {
  const char* base = sdl3::SDL_GetBasePath();
  return std::string(base ? base : "./") + name;
}

namespace {

// Opened without waiting, as a pipe with no writer would hold open() itself;
// fstat then judges the very object opened, so nothing swapped in between
// the two slips past.
int open_regular(const std::string& path, FILE_FAULT& fault, uint64_t& size) {
  fault = FILE_READ;
  if (path.empty()) {
    fault = FILE_MISSING;
    return -1;
  }
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    fault = errno == ENOENT || errno == ENOTDIR ? FILE_MISSING : FILE_UNREADABLE;
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0)
    fault = FILE_UNREADABLE;
  else if (!S_ISREG(info.st_mode))
    fault = FILE_NOT_REGULAR;
  if (fault != FILE_READ) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  size = (uint64_t)info.st_size;
  return fd;
}

template <typename BYTES>
FILE_FAULT read_regular(const std::string& path, uint64_t most, OVER_LIMIT over, BYTES& out) {
  FILE_FAULT fault;
  uint64_t size = 0;
  int fd = open_regular(path, fault, size);
  if (fd < 0) return fault;
  if (over == REFUSE_LARGER && size > most) {
    close(fd);
    return FILE_TOO_LARGE;
  }
  // One byte past the limit tells a file that grew beyond it since fstat;
  // the size fstat gave is only where the buffer starts.
  const uint64_t want = over == REFUSE_LARGER ? most + 1 : most;
  try {
    BYTES bytes;
    bytes.resize((size_t)std::min(std::min(size, most) + 1, want));
    uint64_t have = 0;
    while (have < want) {
      if (have == bytes.size()) bytes.resize((size_t)std::min(want, std::max<uint64_t>(have * 2, 65536)));
      ssize_t n = read(fd, bytes.data() + have, (size_t)(bytes.size() - have));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        fault = FILE_UNREADABLE;
        break;
      }
      if (n == 0) break;
      have += (uint64_t)n;
    }
    if (fault == FILE_READ && have > most) fault = FILE_TOO_LARGE;
    if (fault == FILE_READ) {
      bytes.resize((size_t)have);
      out.swap(bytes);
    }
  } catch (const std::bad_alloc&) {
    fault = FILE_UNREADABLE;
    errno = ENOMEM;
  }
  int error = errno;
  close(fd);
  errno = error;
  return fault;
}

// A limit in the largest unit that writes it whole.
std::string size_text(uint64_t bytes) {
  const char* units[] = {"GiB", "MiB", "KiB"};
  for (int i = 0; i < 3; i++) {
    uint64_t unit = 1ull << (30 - 10 * i);
    if (bytes >= unit && bytes % unit == 0) return std::to_string(bytes / unit) + " " + units[i];
  }
  return std::to_string(bytes) + " bytes";
}

}  // namespace

FILE_FAULT read_text_file(const std::string& path, uint64_t most, std::string& out, OVER_LIMIT over) {
  return read_regular(path, most, over, out);
}

FILE_FAULT read_file_bytes(const std::string& path, uint64_t most, OVER_LIMIT over, std::vector<uint8_t>& out) {
  return read_regular(path, most, over, out);
}

FILE_FAULT read_binary_file(const char* name, uint64_t most, OVER_LIMIT over, std::vector<uint8_t>& out) {
  std::vector<uint8_t> bytes;
  FILE_FAULT fault = read_regular(data_path(name), most, over, bytes);
  if (fault == FILE_READ && bytes.empty()) return FILE_EMPTY;
  if (fault == FILE_READ) out.swap(bytes);
  return fault;
}

FILE* open_regular_file(const std::string& path, FILE_FAULT& fault) {
  uint64_t size = 0;
  int fd = open_regular(path, fault, size);
  if (fd < 0) return nullptr;
  // Reads of a regular file never wait anyway; the stream should not see
  // the flag.
  int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE* file = fdopen(fd, "rb");
  if (!file) {
    fault = FILE_UNREADABLE;
    int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

bool read_pack_bytes(FILE* file, uint64_t offset, void* buffer, uint64_t length) {
  if (!file || offset > (uint64_t)INT64_MAX) return false;
  if (fseeko(file, (off_t)offset, SEEK_SET) != 0) return false;
  return std::fread(buffer, 1, (size_t)length, file) == length;
}

void report_file_fault(const std::string& path, FILE_FAULT fault, uint64_t most, const char* instead) {
  std::string what;
  switch (fault) {
    case FILE_READ: return;
    case FILE_MISSING: what = "is missing"; break;
    case FILE_EMPTY: what = "is empty"; break;
    case FILE_NOT_REGULAR: what = "is not a regular file"; break;
    case FILE_TOO_LARGE: what = "is larger than " + size_text(most); break;
    case FILE_UNREADABLE: what = std::string("could not be read (") + std::strerror(errno) + ")"; break;
    case FILE_UNUSABLE: what = "is damaged or not of its kind"; break;
  }
  std::fprintf(stderr, "yorvane3d: %s %s; %s\n", path.c_str(), what.c_str(), instead);
}

namespace {

// The bytes in a new file beside path, on disk, named in temp; false (and
// nothing left behind) when any step fails.
bool write_beside(const std::string& path, const std::string& bytes, std::string& temp) {
  if (path.empty()) return false;
  temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes.data(), bytes.size());
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok) {
    int error = errno;
    unlink(temp.c_str());
    errno = error;
  }
  return ok;
}

// Removes temp, keeping errno for the caller's report.
void drop_file(const std::string& temp) {
  int error = errno;
  unlink(temp.c_str());
  errno = error;
}

}  // namespace

bool write_file_replacing(const std::string& path, const std::string& bytes) {
  std::string temp;
  if (!write_beside(path, bytes, temp)) return false;
  if (rename(temp.c_str(), path.c_str()) == 0) return true;
  drop_file(temp);
  return false;
}

WRITE_RESULT write_file_keeping_old(const std::string& path, const std::string& bytes, const std::string& kept) {
  std::string temp;
  if (!write_beside(path, bytes, temp)) return NOT_WRITTEN;
  // A second link keeps the old file while path still names it, so that
  // at every moment path holds the old file or the new one; where links
  // are refused, the old file is moved instead.
  unlink(kept.c_str());
  bool moved = false;
  if (link(path.c_str(), kept.c_str()) != 0 && errno != ENOENT) {
    if (rename(path.c_str(), kept.c_str()) != 0) {
      drop_file(temp);
      return NOT_KEPT;
    }
    moved = true;
  }
  if (rename(temp.c_str(), path.c_str()) == 0) return WRITTEN;
  int error = errno;
  if (moved) rename(kept.c_str(), path.c_str());
  unlink(temp.c_str());
  errno = error;
  return NOT_WRITTEN;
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
