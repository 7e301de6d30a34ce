#include "launcher/updater.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "base/files.h"
#include "launcher/picture_patch.h"
#include "net/http_client.h"
#include "net/sha256.h"
#include "net/transport.h"

namespace y3d::launcher {

namespace {

const char BUILT_IN_SITE[] = "https://yorvane.net/";
constexpr uint64_t HASH_BLOCK = 1048576;
constexpr size_t TEXT_LIMIT = 8388608;
constexpr int64_t REPORT_GAP_MS = 100;

// One running update_game_files; reached by the thread that runs it.
struct UPDATE_PROGRESS {
  PROGRESS_CALLBACK callback = nullptr;
  void* context = nullptr;
  std::string text;
  uint64_t done = 0;
  uint64_t total = 0;
  int64_t last_report_ms = 0;
};

thread_local UPDATE_PROGRESS* current_progress = nullptr;

// Clears the current record on every way out of the update.
struct PROGRESS_SCOPE {
  explicit PROGRESS_SCOPE(UPDATE_PROGRESS* progress) { current_progress = progress; }
  ~PROGRESS_SCOPE() { current_progress = nullptr; }
};

uint64_t saturating_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// A name inside the game folder that cannot reach outside it.
bool valid_file_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// A name as a download's: a file's name followed by ".new".
bool ends_as_download(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0;
}

// Why a manifest's file cannot be kept in the game folder, or null. Each
// file owns its name and its download's name; another file landing on
// either would put unverified bytes in place of verified ones.
const char* refusal(const std::string& name, const std::set<std::string>& listed, const std::set<std::string>& taken) {
  if (name.empty()) return "it names no file";
  if (!valid_file_name(name)) return "its name is not a plain file name";
  // Its download's name, four bytes longer, must fit as well.
  if (name.size() + 4 > NAME_MAX) return "its name is too long for the game folder";
  for (const char* own : {"pictures.ypak", "pictures.ypak.new", "pictures.sha256"})
    if (name == own) return "its name is the picture pack's";
  if (taken.count(name)) return "its name is listed before";
  if (ends_as_download(name) && listed.count(name.substr(0, name.size() - 4)))
    return "its name is where another file's download waits";
  return nullptr;
}

// One line for all the files of a run that were left out, so that a
// manifest of thousands cannot flood the output; the name shows printable
// ASCII only.
void say_left_out(size_t count, const std::string& first, const char* why) {
  if (count == 0) return;
  std::string shown;
  for (char c : first.substr(0, 60)) shown += c >= 0x20 && c < 0x7f ? c : '?';
  if (first.size() > 60) shown += "...";
  if (count == 1)
    std::fprintf(stderr, "yorvane3d: the release's file \"%s\" is left out: %s\n", shown.c_str(), why);
  else
    std::fprintf(stderr, "yorvane3d: %zu of the release's files are left out, the first \"%s\": %s\n", count,
                 shown.c_str(), why);
}

// A member's text with every byte, as a NUL inside would cut a C string.
std::string member_text(const json::VALUE& object, const char* name) {
  const json::VALUE& member = object.get(name);
  return member.kind == 3 ? member.text_value : std::string();
}

bool sync_folder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// A download kept from an earlier run: a regular file, never a link, whose
// bytes still hash to the digest the manifest gives now.
bool kept_download(const std::string& path, const std::string& sha256) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            net::same_digest(hash_range(fd, 0, static_cast<uint64_t>(info.st_size)), sha256);
  close(fd);
  return ok;
}

// Moves the verified downloads waiting in the game folder over the game's
// files, the executable last so that it never runs beside older data. A
// download that cannot be moved is removed: it would only wait forever.
bool put_in_place(const std::string& game, std::vector<std::string> names, bool pack, const std::string& digest,
                  std::set<std::string>& waiting) {
  bool ok = true;
  if (pack) {
    // A crash between the two steps then costs one hashing of the pack,
    // never a cache that names a pack which is not there.
    std::string cache = game + "pictures.sha256";
    unlink(cache.c_str());
    std::string path = game + "pictures.ypak";
    if (rename((path + ".new").c_str(), path.c_str()) == 0) {
      write_pictures_hash(game, digest);
    } else {
      unlink((path + ".new").c_str());
      ok = false;
    }
    waiting.erase("pictures.ypak.new");
  }
  std::stable_partition(names.begin(), names.end(), [](const std::string& name) { return name != "yorvane3d"; });
  for (const std::string& name : names) {
    std::string path = game + name;
    if (rename((path + ".new").c_str(), path.c_str()) != 0) {
      unlink((path + ".new").c_str());
      ok = false;
    }
    waiting.erase(name + ".new");
  }
  sync_folder(game);
  return ok;
}

// Removes every ".new" file of the game folder that no run will put in
// place: the leftovers of earlier runs, of files the manifest no longer
// lists, and of names it now refuses. keep holds what stays: downloads that
// wait for the next run, and the manifest's own files whose names end so.
// Folders are left alone.
void remove_unfinished(const std::string& game, const std::set<std::string>& keep) {
  DIR* folder = opendir(game.c_str());
  if (!folder) return;
  std::vector<std::string> unfinished;
  while (const dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    struct stat info {};
    if (ends_as_download(name) && !keep.count(name) &&
        fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode))
      unfinished.push_back(name);
  }
  for (const std::string& name : unfinished) unlinkat(dirfd(folder), name.c_str(), 0);
  closedir(folder);
}

}  // namespace

std::string site_base() {
  const char* given = std::getenv("YORVANE_SITE");
  std::string base = given && std::strncmp(given, "https://", 8) == 0 ? given : BUILT_IN_SITE;
  if (base.back() != '/') base += '/';
  return base;
}

std::string release_url(const std::string& base, const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string url = base + "releases/";
  for (char c : path) {
    unsigned char b = static_cast<unsigned char>(c);
    bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                 std::strchr("-._~/!$&'()*+,;=:@", b) != nullptr;
    if (plain && b != 0) {
      url += c;
    } else {
      url += '%';
      url += hex[b >> 4];
      url += hex[b & 15];
    }
  }
  return url;
}

uint64_t byte_count(double number) {
  if (!(number > 0)) return 0;
  if (number >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<uint64_t>(number);
}

std::string hash_range(int fd, uint64_t offset, uint64_t length) {
  if (offset > static_cast<uint64_t>(INT64_MAX) || length > static_cast<uint64_t>(INT64_MAX) - offset) return {};
  // A range past the end fails before a block is made for it.
  struct stat info {};
  if (fstat(fd, &info) != 0 || (S_ISREG(info.st_mode) && offset + length > static_cast<uint64_t>(info.st_size)))
    return {};
  net::SHA256 hasher;
  if (!net::sha256_start(hasher)) return {};
  std::vector<uint8_t> block(static_cast<size_t>(length < HASH_BLOCK ? length : HASH_BLOCK));
  while (length > 0) {
    size_t want = static_cast<size_t>(length < HASH_BLOCK ? length : HASH_BLOCK);
    ssize_t got = pread(fd, block.data(), want, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(want)) return {};
    net::sha256_add(hasher, block.data(), want);
    offset += want;
    length -= want;
  }
  return net::sha256_finish(hasher);
}

std::string hash_file(const std::string& path) {
  // Non-blocking so that a pipe in the game folder cannot hold the update.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat info {};
  std::string digest;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    off_t end = lseek(fd, 0, SEEK_END);
    if (end >= 0) digest = hash_range(fd, 0, static_cast<uint64_t>(end));
  }
  close(fd);
  return digest;
}

bool fetch_into(const std::string& url, bool ranged, uint64_t first, uint64_t last, const FETCH_SINK& sink) {
  return net::http_get_stream(url, ranged, first, last, [&](const uint8_t* data, size_t length) {
    if (!sink(data, length)) return false;
    UPDATE_PROGRESS* progress = current_progress;
    if (progress) {
      progress->done = saturating_add(progress->done, length);
      int64_t now = net::monotonic_ms();
      if (progress->callback && now - progress->last_report_ms >= REPORT_GAP_MS) {
        progress->last_report_ms = now;
        progress->callback(progress->context, progress->text.c_str(), progress->done, progress->total);
      }
    }
    return true;
  });
}

bool fetch_file(const std::string& url, const std::string& path, const std::string& sha256, uint64_t most) {
  int fd = create_fresh_file(path, 0644);
  if (fd < 0) return false;
  net::SHA256 hasher;
  uint64_t written = 0;
  bool ok = net::sha256_start(hasher) && fetch_into(url, false, 0, 0, [&](const uint8_t* data, size_t length) {
              // A body that runs past what was declared is not the file
              // declared, however long it would go on.
              if (length > most - written) return false;
              written += length;
              net::sha256_add(hasher, data, length);
              return write_all(fd, data, length);
            });
  ok = ok && net::same_digest(net::sha256_finish(hasher), sha256);
  // Synced before anyone renames it, so a crash cannot leave an empty file
  // where a whole one was promised.
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok) unlink(path.c_str());
  return ok;
}

std::string fetch_text(const std::string& url) {
  std::string text;
  // A site that trickles must not hold the launcher: Play waits on these.
  bool ok = net::http_get_stream(
      url, false, 0, 0,
      [&](const uint8_t* data, size_t length) {
        text.append(reinterpret_cast<const char*>(data), length);
        return text.size() < TEXT_LIMIT;
      },
      net::HTTP_TEXT_TIMES);
  if (!ok) text.clear();
  return text;
}

bool fetch_manifest(const std::string& base, json::VALUE& manifest) {
  manifest = json::VALUE();
  std::string text = fetch_text(base + "releases/manifest.json");
  if (text.empty() || !json::parse(text.data(), text.size(), manifest)) return false;
  return manifest.get("linux").get("files").truthy();
}

bool update_launcher(const std::string& base, const json::VALUE& manifest, const std::string& appimage_path) {
  const json::VALUE& launcher = manifest.get("linux").get("launcher");
  std::string digest = launcher.text("sha256", "");
  if (digest.empty() || appimage_path.empty()) return false;
  if (net::same_digest(hash_file(appimage_path), digest)) return false;
  std::string fresh = appimage_path + ".new";
  // The launcher's entry declares no size.
  if (!fetch_file(release_url(base, member_text(launcher, "path")), fresh, digest, UINT64_MAX)) return false;
  return chmod(fresh.c_str(), 0755) == 0;
}

void report_progress(const char* text) {
  UPDATE_PROGRESS* progress = current_progress;
  if (!progress) return;
  progress->text = text;
  if (progress->callback) progress->callback(progress->context, text, progress->done, progress->total);
}

void add_to_total(uint64_t bytes) {
  if (current_progress) current_progress->total = saturating_add(current_progress->total, bytes);
}

void write_pictures_hash(const std::string& game_folder, const std::string& digest) {
  std::string lower = digest;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  write_file_replacing(game_folder + "pictures.sha256", lower);
}

bool update_game_files(const std::string& base, const json::VALUE& manifest, const std::string& game_folder,
                       PROGRESS_CALLBACK callback, void* context) {
  if (game_folder.empty()) return false;
  UPDATE_PROGRESS progress;
  progress.callback = callback;
  progress.context = context;
  PROGRESS_SCOPE scope(&progress);
  report_progress("Checking your files");
  mkdir(game_folder.c_str(), 0755);

  const json::VALUE& linux_entry = manifest.get("linux");
  const json::ITEMS& files = linux_entry.get("files").items;
  std::set<std::string> listed;
  for (const json::VALUE& file : files) {
    std::string name = member_text(file, "name");
    if (valid_file_name(name)) listed.insert(name);
  }
  // A file that cannot be kept is left out and said once; the rest of the
  // release is still brought in, so that one bad name never holds the game.
  std::vector<const json::VALUE*> needed;
  std::set<std::string> taken;  // a name listed twice is decided by its first element
  size_t left_out = 0;
  std::string first_left_out;
  const char* why_left_out = nullptr;
  for (const json::VALUE& file : files) {
    std::string name = member_text(file, "name");
    if (const char* why = refusal(name, listed, taken)) {
      if (left_out++ == 0) {
        first_left_out = name;
        why_left_out = why;
      }
      continue;
    }
    taken.insert(name);
    if (net::same_digest(hash_file(game_folder + name), member_text(file, "sha256"))) continue;
    needed.push_back(&file);
    add_to_total(byte_count(file.number("size", 0)));
  }
  say_left_out(left_out, first_left_out, why_left_out);
  const json::VALUE& pictures = linux_entry.get("pictures");
  bool pack_needed = pictures_needed(pictures, game_folder);

  // Everything is fetched and verified first and put in place only when all
  // of it arrived, so a failed or interrupted run leaves the old set whole.
  // Each verified download stays beside its file, so that the next run
  // fetches only what is still missing.
  bool ok = true;
  std::vector<std::string> fetched;
  std::set<std::string> waiting;  // the verified downloads' names
  for (const json::VALUE* file : needed) {
    std::string name = member_text(*file, "name");
    std::string fresh = game_folder + name + ".new";
    std::string digest = member_text(*file, "sha256");
    uint64_t size = byte_count(file->number("size", 0));
    if (kept_download(fresh, digest)) {
      progress.done = saturating_add(progress.done, size);
    } else {
      report_progress(name == "yorvane3d" ? "Fetching the game" : "Fetching the game's files");
      if (!fetch_file(release_url(base, member_text(*file, "path")), fresh, digest, size)) {
        ok = false;
        continue;
      }
    }
    if (name == "yorvane3d") chmod(fresh.c_str(), 0755);
    fetched.push_back(name);
    waiting.insert(name + ".new");
  }
  const std::string pack = game_folder + "pictures.ypak";
  const std::string pack_digest = pictures.text("sha256", "");
  if (pack_needed) {
    if (kept_download(pack + ".new", pack_digest)) {
      waiting.insert("pictures.ypak.new");
    } else {
      report_progress("Fetching the newest pictures");
      if (fetch_pictures(release_url(base, member_text(pictures, "path")), pictures, pack, pack + ".new"))
        waiting.insert("pictures.ypak.new");
      else
        ok = false;
    }
  }
  if (ok) ok = put_in_place(game_folder, fetched, pack_needed, pack_digest, waiting);
  std::set<std::string> keep = taken;
  keep.insert(waiting.begin(), waiting.end());
  remove_unfinished(game_folder, keep);

  progress.done = progress.total;
  report_progress(ok ? "Up to date" : "Some files could not be fetched");
  return ok;
}

}  // namespace y3d::launcher
