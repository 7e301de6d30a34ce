// Installing the running AppImage into the user's folders and taking it off
// again, and the installed layout's paths. Every path is derived from the
// environment afresh on each call.
#pragma once
#include <string>

struct stat;
struct FTW;

namespace y3d::launcher {

// "XDG_DATA_HOME" (when absolute) or "HOME" + "/.local/share", then
// "/yorvane"; empty when neither is set.
std::string data_dir();
// The data folder without its "/yorvane" ending; empty with it.
std::string data_home();
// The data folder + "/game/"; empty when there is no data folder, so that
// nothing is ever updated or run from "/game/".
std::string game_dir();
// The data folder + "/Yorvane-x86_64.AppImage"; empty without a data folder.
std::string installed_appimage_path();
// The desktop folder named by user-dirs.dirs, else "HOME" + "/Desktop"; empty
// when it names no existing folder.
std::string desktop_dir();

// mkdir (0755) of every folder along path; errors are ignored.
void make_dirs(const std::string& path);
// Copies source to destination through destination + ".part", synced before
// it is renamed over: the destination holds its old bytes or all new ones.
bool copy_file(const std::string& source, const std::string& destination);
// Removes one entry of the uninstall walk (skipping whatever lies on another
// mount); always 0 so the walk goes on.
int remove_entry(const char* path, const struct stat* info, int kind, struct FTW* walk);
// The desktop entry that starts the AppImage at path; empty when the path
// holds a control byte, which no entry can carry safely.
std::string desktop_entry_text(const std::string& appimage_path);

// Installs and hands over to the installed copy (no return on success); 1
// when the copy failed, -1 when there is nothing to install or the hand-over
// failed.
int install_program();
// Asks, removes the installation when agreed, and answers 0.
int uninstall_program();

}  // namespace y3d::launcher
