// The picture pack's share of an update: a cheap check through the cached
// digest in "pictures.sha256", and a new pack built from the release's head,
// the old pack's pages that are still valid and byte ranges for the rest,
// falling back to one whole download when anything does not add up.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "base/json.h"

namespace y3d::launcher {

// Where one page's stored bytes lie in the old pack.
struct PACK_SPAN {
  uint64_t offset = 0;
  uint64_t size = 0;
};
// From the digest (lowercase) of a page's bytes to where they lie.
using PACK_INDEX = std::map<std::string, PACK_SPAN>;

// Reads only the pack's header and page table, then hashes each page;
// empty for a missing or malformed pack. Pages that cannot be read are left
// out.
PACK_INDEX read_pack_index(const std::string& pack_path);
// True when the pack in game_folder differs from the manifest's pictures
// entry; then its expected download joins the update's total.
bool pictures_needed(const json::VALUE& pictures, const std::string& game_folder);
// True when a pack with the expected digest, synced, now lies at new_path:
// patched from pack_path and ranges of url, or else downloaded whole. Either
// way no more is written than the head and the sheets describe.
bool fetch_pictures(const std::string& url, const json::VALUE& pictures, const std::string& pack_path,
                    const std::string& new_path);

}  // namespace y3d::launcher
