/*
 * Puts the running AppImage into the user's data folder with a menu entry, an icon and a desktop
 * shortcut, then replaces this process with the installed copy; uninstalling removes the same
 * paths. Both directions derive those paths from the same helpers, so a change of layout affects
 * what an uninstall can find. Files are written beside their target and renamed over it, so a
 * failure leaves the old file in place. Only a failed copy of the AppImage stops an install; the
 * entry, icon and shortcut may fail quietly.
 */
#include "launcher/installer.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/files.h"
#include "base/sdl_layer.h"

namespace y3d::launcher {

namespace {

// Names the entry file, the shortcut and the icon file, and is also the entry's Icon and
// StartupWMClass. Files installed under another id would not be found by the uninstall.
const char APP_ID[] = "com.yorvane.Yorvane";
const char APPIMAGE_NAME[] = "Yorvane-x86_64.AppImage";
const char INSTALL_FAILED[] = "Yorvane could not be installed in your user folder.";
const char ASK_UNINSTALL[] = "Take Yorvane off this computer? Your characters are kept on the world, not here.";
const char UNINSTALLED[] = "Yorvane has been taken off this computer.";
// The AppImage runtime's variables; the installed copy must not inherit the
// running image's.
const char* const APPIMAGE_VARIABLES[] = {"APPIMAGE", "APPDIR", "ARGV0", "OWD"};
constexpr size_t COPY_BLOCK = 65536;

std::string env_text(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string entry_path() { return data_home() + "/applications/" + APP_ID + ".desktop"; }
std::string icon_path() { return data_home() + "/icons/hicolor/256x256/apps/" + APP_ID + ".png"; }

bool ends_with(const std::string& text, const char* ending) {
  // The size test comes first because text.size() - n would wrap round for a shorter text.
  size_t n = std::strlen(ending);
  return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

// Writes text to path through path + ".part", synced and renamed over, with
// the given mode; failures are silent, as the entry and shortcut are extras.
void write_entry_file(const std::string& path, const std::string& text, unsigned mode) {
  std::string part = path + ".part";
  int fd = create_fresh_file(part, 0644);
  if (fd < 0) return;
  // fchmod sets the mode exactly, whatever the umask took away when the file was created.
  bool ok = write_all(fd, text.data(), text.size()) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  // close comes first in the expression so that the descriptor is released even after a failed
  // write.
  ok = close(fd) == 0 && ok;
  if (!ok || rename(part.c_str(), path.c_str()) != 0) unlink(part.c_str());
}

// Exec's argument P: quoted as the desktop entry format asks (a backslash
// before '"', '`', '$' and '\', "%%" for '%'), then escaped as a string
// value (every backslash doubled).
std::string exec_argument(const std::string& path) {
  // A path /a$b% becomes "/a\$b%%" when quoted and "/a\\$b%%" when escaped; one backslash in the
  // path ends up as four.
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string escaped;
  for (char c : quoted) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return escaped;
}

// The mount of path itself (links not followed); 0 when the kernel cannot say.
uint64_t mount_of(const char* path) {
  struct statx info {};
  if (statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &info) != 0) return 0;
  // The call can succeed without filling in the mount id, so the mask decides whether the field
  // means anything.
  return (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : 0;
}

// The mount that the uninstall walk stays on. A bind mount of the same file
// system has the same device, so the walk's own mount check cannot see it.
uint64_t walk_mount = 0;

}  // namespace

std::string data_dir() {
  std::string xdg = env_text("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored and HOME is used instead.
  if (!xdg.empty() && xdg[0] == '/') return xdg + "/yorvane";
  std::string home = env_text("HOME");
  if (!home.empty()) return home + "/.local/share/yorvane";
  return {};
}

std::string data_home() {
  std::string dir = data_dir();
  // 8 is the length of "/yorvane", which each non-empty result of data_dir ends with; the two must
  // change together.
  return dir.empty() ? dir : dir.substr(0, dir.size() - 8);
}

std::string game_dir() {
  std::string dir = data_dir();
  return dir.empty() ? dir : dir + "/game/";
}

std::string installed_appimage_path() {
  std::string dir = data_dir();
  return dir.empty() ? dir : dir + "/" + APPIMAGE_NAME;
}

std::string desktop_dir() {
  std::string home = env_text("HOME");
  if (home.empty()) return {};
  std::string candidate = home + "/Desktop";
  std::string config = env_text("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') config = home + "/.config";
  // A few lines of folder names; a pipe or a link to a device there must not
  // hold or flood the installer.
  constexpr uint64_t USER_DIRS_MOST = 64 * 1024;
  std::string path = config + "/user-dirs.dirs", text;
  FILE_FAULT fault = read_text_file(path, USER_DIRS_MOST, text);
  if (fault != FILE_MISSING) report_file_fault(path, fault, USER_DIRS_MOST, "the desktop is taken to be ~/Desktop");
  // Each line is taken with its newline, and a last line without one ends at the text's end. A
  // later XDG_DESKTOP_DIR line replaces an earlier one. With HOME as /home/u, the value
  // "$HOME/Bureau" gives /home/u/Bureau.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(at, end - at);
    at = end;
    if (line.compare(0, 17, "XDG_DESKTOP_DIR=\"") != 0) continue;
    std::string value = line.substr(17);
    size_t quote = value.find('"');
    if (quote != std::string::npos) value.erase(quote);
    if (value.compare(0, 5, "$HOME") == 0) value.replace(0, 5, home);
    candidate = value;
  }
  struct stat info {};
  if (stat(candidate.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
  return candidate;
}

void make_dirs(const std::string& path) {
  // Starting at 1 skips the leading slash: /a/b makes /a, then /a/b. Folders that exist already
  // just make mkdir fail, which is harmless here.
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

bool copy_file(const std::string& source, const std::string& destination) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  std::string part = destination + ".part";
  int out = create_fresh_file(part, 0644);
  if (out < 0) {
    close(in);
    return false;
  }
  std::string block(COPY_BLOCK, '\0');
  bool ok = true;
  for (;;) {
    ssize_t got = read(in, block.data(), block.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;  // a source cut short must not become a whole copy
      break;
    }
    if (!write_all(out, block.data(), static_cast<size_t>(got))) {
      ok = false;
      break;
    }
  }
  close(in);
  // Both calls stand before "&& ok" so that they run even after a failed read or write. The rename
  // waits for both, as a write error may be reported only here.
  ok = fsync(out) == 0 && ok;
  ok = close(out) == 0 && ok;
  if (!ok || rename(part.c_str(), destination.c_str()) != 0) {
    unlink(part.c_str());
    return false;
  }
  return true;
}

int remove_entry(const char* path, const struct stat*, int kind, struct FTW*) {
  // An entry whose mount cannot be told counts as foreign and is kept. Folders above a kept entry
  // then stay too, because rmdir refuses one that is not empty. With walk_mount at 0 this check is
  // off.
  if (walk_mount != 0 && mount_of(path) != walk_mount) return 0;
  // FTW_DP is a folder whose contents have been visited; FTW_DNR is one that could not be read,
  // which rmdir removes only if it is empty.
  if (kind == FTW_DP || kind == FTW_DNR)
    rmdir(path);
  else
    unlink(path);
  return 0;
}

std::string desktop_entry_text(const std::string& appimage_path) {
  // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative there and
  // be refused as control bytes.
  for (char c : appimage_path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return {};
  std::string exec = exec_argument(appimage_path);
  // Icon is a bare name that the desktop looks up in the icon theme folders, where icon_path puts
  // the file. The Uninstall action starts the same AppImage with --uninstall, which
  // install_or_uninstall passes to uninstall_program.
  return std::string("[Desktop Entry]\n") +
         "Type=Application\n"
         "Name=Yorvane\n"
         "Comment=An online role-playing game of a world shared with other players\n"
         "Exec=" + exec + "\n"
         "Icon=" + APP_ID + "\n"
         "Categories=Game;RolePlaying;\n"
         "Terminal=false\n"
         "StartupWMClass=" + APP_ID + "\n"
         "Actions=Uninstall;\n"
         "\n"
         "[Desktop Action Uninstall]\n"
         "Name=Uninstall Yorvane\n"
         "Exec=" + exec + " --uninstall\n";
}

int install_program() {
  std::string running = env_text("APPIMAGE");
  std::string dir = data_dir();
  if (running.empty() || dir.empty()) return -1;
  std::string installed = installed_appimage_path();
  // The installed copy runs with APPIMAGE set to its own path, so it stops here instead of copying
  // itself and handing over again.
  if (running == installed) return -1;
  make_dirs(dir + "/game");
  if (!copy_file(running, installed)) {
    sdl3::SDL_ShowSimpleMessageBox(sdl3::SDL_MESSAGEBOX_ERROR, "Yorvane", INSTALL_FAILED, nullptr);
    return 1;
  }
  // copy_file creates its file as 0644, and execv needs the executable bit.
  chmod(installed.c_str(), 0755);
  std::string home = data_home();
  make_dirs(home + "/applications");
  make_dirs(home + "/icons/hicolor/256x256/apps");
  std::string appdir = env_text("APPDIR");
  if (!appdir.empty()) copy_file(appdir + "/yorvane.png", icon_path());
  std::string entry = desktop_entry_text(installed);
  if (!entry.empty()) {
    write_entry_file(entry_path(), entry, 0644);
    std::string desktop = desktop_dir();
    if (!desktop.empty()) write_entry_file(desktop + "/" + APP_ID + ".desktop", entry, 0755);
  }
  // execv passes on the current environment, so this must come after the last use of APPDIR and
  // before the hand-over.
  for (const char* name : APPIMAGE_VARIABLES) unsetenv(name);
  char* argv[] = {installed.data(), nullptr};
  execv(installed.c_str(), argv);
  // Reached only when execv failed; the variables stay unset in this process.
  return -1;
}

int uninstall_program() {
  const sdl3::SDL_MessageBoxButtonData buttons[] = {
      {sdl3::SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Take it off"},
      {sdl3::SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Keep it"},
  };
  const sdl3::SDL_MessageBoxData box{sdl3::SDL_MESSAGEBOX_WARNING, nullptr, "Yorvane", ASK_UNINSTALL, 2, buttons,
                                     nullptr};
  int chosen = 0;
  // chosen starts at 0, so a box that fails or is closed without the first button removes nothing.
  if (!sdl3::SDL_ShowMessageBox(&box, &chosen) || chosen != 1) return 0;
  // Without a data home these would be paths under "/".
  if (!data_home().empty()) {
    unlink(entry_path().c_str());
    unlink(icon_path().c_str());
  }
  std::string desktop = desktop_dir();
  if (!desktop.empty()) unlink((desktop + "/" + APP_ID + ".desktop").c_str());
  std::string dir = data_dir();
  // Also keeps an empty data folder out of the walk.
  if (ends_with(dir, "/yorvane")) {
    // nftw hands its callback no data of the caller's, so the mount goes through this variable,
    // and only one walk may run at a time.
    walk_mount = mount_of(dir.c_str());
    // FTW_DEPTH visits contents before their folder, without which rmdir would fail on full
    // folders. FTW_PHYS reports links themselves, so a link is removed and its target left alone.
    nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    walk_mount = 0;
  }
  sdl3::SDL_ShowSimpleMessageBox(sdl3::SDL_MESSAGEBOX_INFORMATION, "Yorvane", UNINSTALLED, nullptr);
  return 0;
}

}  // namespace y3d::launcher
