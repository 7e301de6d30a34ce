// Picture packs for the patch's tests: a 20-byte header ("YPAK", version,
// page count), the 24-byte page records (stored size at byte 12, offset at
// byte 16) and the pages back to back after them; and the manifest's
// pictures entry that describes such a pack.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "update_fixture.h"

namespace y3d::test {

inline void put_u32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}
inline void put_u64(std::string& bytes, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

inline size_t pack_head_size(size_t pages) { return 20 + 24 * pages; }

inline std::string make_pack(const std::vector<std::string>& pages) {
  std::string pack(pack_head_size(pages.size()), '\0');
  pack.replace(0, 4, "YPAK");
  put_u32(pack, 4, 3);
  put_u32(pack, 8, static_cast<uint32_t>(pages.size()));
  for (size_t i = 0; i < pages.size(); ++i) {
    size_t record = 20 + 24 * i;
    put_u32(pack, record, static_cast<uint32_t>(i));  // the page's own fields, untouched by the patch
    put_u32(pack, record + 12, static_cast<uint32_t>(pages[i].size()));
    put_u64(pack, record + 16, pack.size());
    pack += pages[i];
  }
  return pack;
}

// "sheets" for the pages of make_pack, in file order.
inline std::string sheets_json(const std::vector<std::string>& pages) {
  std::string json = "[";
  size_t offset = pack_head_size(pages.size());
  for (const std::string& page : pages) {
    if (json.size() > 1) json += ",";
    json += "[" + std::to_string(offset) + "," + std::to_string(page.size()) + ",\"" + digest_of(page) + "\"]";
    offset += page.size();
  }
  return json + "]";
}

inline std::string pictures_json(const std::string& pack, const std::string& path, uint64_t head,
                                 const std::string& sheets) {
  return "{\"sha256\":\"" + digest_of(pack) + "\",\"path\":" + json_text(path) + ",\"head\":" + std::to_string(head) +
         ",\"sheets\":" + sheets + "}";
}

}  // namespace y3d::test
