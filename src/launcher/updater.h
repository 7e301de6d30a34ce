// The updater of launcher mode: texts and the release manifest from the
// maker's site, and game files fetched into ".new" files that are hashed as
// they stream to disk and put in place only once every one of them matched
// its SHA-256; a verified ".new" file waits for the next run when another
// file failed. Runs on the launcher's update thread; blocking.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "base/json.h"

namespace y3d::launcher {

// Reports progress: the current text, bytes done and bytes in all.
using PROGRESS_CALLBACK = void (*)(void* context, const char* text, uint64_t done, uint64_t total);
// Receives each piece of a body; false stops the transfer.
using FETCH_SINK = std::function<bool(const uint8_t* data, size_t length)>;

// The maker's site, ending in "/": the built-in address, or
// "YORVANE_SITE" when that is an https:// address (tests, local runs).
std::string site_base();
// base + "releases/" + path, with every byte that cannot stand in a request
// line percent-encoded.
std::string release_url(const std::string& base, const std::string& path);
// A manifest number as a byte count: negatives read 0, huge ones saturate.
uint64_t byte_count(double number);

// The digest of length bytes at offset of the open file, read in 1 MiB
// blocks; empty when they cannot all be read.
std::string hash_range(int fd, uint64_t offset, uint64_t length);
// The digest of the whole file; empty when it does not open.
std::string hash_file(const std::string& path);

// One GET, ranged to first..last (inclusive) when asked; each piece goes to
// the sink and counts toward the current update's progress.
bool fetch_into(const std::string& url, bool ranged, uint64_t first, uint64_t last, const FETCH_SINK& sink);
// The url's body into a new file at path, synced; true only when its digest
// is sha256. A body is stopped, and fails, before it would pass most bytes.
// A file that failed is removed.
bool fetch_file(const std::string& url, const std::string& path, const std::string& sha256, uint64_t most);
// The body held in memory; empty on any failure, at 8 MiB and above, or
// past the times of a text.
std::string fetch_text(const std::string& url);
// "releases/manifest.json" parsed into manifest; true when it holds
// "linux"."files".
bool fetch_manifest(const std::string& base, json::VALUE& manifest);
// True when a newer launcher, verified and executable, now lies at
// appimage_path + ".new".
bool update_launcher(const std::string& base, const json::VALUE& manifest, const std::string& appimage_path);
// Brings the game folder (ending in "/") up to date; true when every needed
// file and the picture pack are in place. A file whose name the folder
// cannot hold for it alone is left out, and said so on standard error;
// ".new" files that no run will put in place are removed. An empty folder
// updates nothing.
bool update_game_files(const std::string& base, const json::VALUE& manifest, const std::string& game_folder,
                       PROGRESS_CALLBACK callback, void* context);
// Stores the pack's digest in game_folder + "pictures.sha256".
void write_pictures_hash(const std::string& game_folder, const std::string& digest);

// The phase report of the running update (none outside one): text, with
// the current done and total.
void report_progress(const char* text);
// Adds bytes to the running update's total.
void add_to_total(uint64_t bytes);

}  // namespace y3d::launcher
