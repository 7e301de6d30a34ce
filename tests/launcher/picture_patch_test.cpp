// The picture pack's patch against the maker's site stand-in: which ranges
// it asks for, what it copies, when it falls back to the whole pack, what
// an old pack that lies about itself does to it, and a new pack kept from a
// run that failed elsewhere.
#include "launcher/picture_patch.h"

#include <gtest/gtest.h>

#include "pack_fixture.h"

using namespace y3d;
using namespace y3d::test;
using namespace y3d::launcher;

namespace {

const std::vector<std::string> old_pages = {pattern_bytes(3000, 10), pattern_bytes(70000, 11),
                                            pattern_bytes(5000, 12), pattern_bytes(40000, 13)};

std::string range(uint64_t first, uint64_t last) {
  return "GET /releases/pics/pictures.ypak bytes=" + std::to_string(first) + "-" + std::to_string(last);
}
const char WHOLE[] = "GET /releases/pics/pictures.ypak -";

class PicturePatch : public UpdateTest {
 protected:
  // Puts the old pack (when given) and its cached digest in the game folder.
  void place_old_pack(const std::string& pack, bool cached = true) {
    make_dirs(game);
    write_whole(game + "pictures.ypak", pack);
    if (cached) write_whole(game + "pictures.sha256", digest_of(pack));
  }
  // Publishes the new pack; the manifest for it with these sheets and head.
  json::VALUE release(const std::string& pack, const std::string& sheets, uint64_t head) {
    publish("pictures.ypak", "pics/pictures.ypak", pack);
    return manifest({}, pictures_json(pack, "pics/pictures.ypak", head, sheets));
  }
  // The pack in place is the new one, as sha256sum sees it, and the cache
  // holds exactly its digest.
  void expect_new_pack(const std::string& pack) {
    EXPECT_EQ(sha256sum_of(game + "pictures.ypak"), digest_of(pack));
    EXPECT_EQ(read_whole(game + "pictures.sha256"), digest_of(pack));
    EXPECT_FALSE(file_exists(game + "pictures.ypak.new"));
  }
};

}  // namespace

TEST(PackIndex, HashesEveryPageTheTableNames) {
  TEMP_FOLDER t;
  std::vector<std::string> pages = old_pages;
  pages.push_back(old_pages[0]);  // the same bytes again: the later page is kept
  std::string pack = make_pack(pages);
  write_whole(t / "p.ypak", pack);
  PACK_INDEX index = read_pack_index(t / "p.ypak");
  ASSERT_EQ(index.size(), 4u);
  uint64_t offset = pack_head_size(pages.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    const PACK_SPAN& span = index[digest_of(pages[i])];
    if (i != 0) {
      EXPECT_EQ(span.offset, offset) << i;
      EXPECT_EQ(span.size, pages[i].size()) << i;
    }
    offset += pages[i].size();
  }
  EXPECT_EQ(index[digest_of(pages[0])].offset, offset - pages[0].size());
}

TEST(PackIndex, AMalformedPackGivesAnEmptyOrPartialIndex) {
  TEMP_FOLDER t;
  const std::string good = make_pack(old_pages);
  struct CASE {
    const char* what;
    std::string bytes;
    size_t pages;  // in the index
  } cases[] = {
      {"another magic", "XPAK" + good.substr(4), 0},
      {"no pages", [&] { std::string b = good; put_u32(b, 8, 0); return b; }(), 0},
      {"too many pages", [&] { std::string b = good; put_u32(b, 8, 100000); return b; }(), 0},
      {"a table longer than the file", [&] { std::string b = good; put_u32(b, 8, 99999); return b; }(), 0},
      {"shorter than its header", good.substr(0, 19), 0},
      {"a page past the end", [&] { std::string b = good; put_u64(b, 20 + 16, b.size() - 10); return b; }(), 3},
      {"a page at the end of the numbers", [&] {
         std::string b = good;
         put_u64(b, 20 + 24 + 16, UINT64_MAX - 5);
         put_u32(b, 20 + 24 + 12, UINT32_MAX);
         return b;
       }(), 3},
      {"a page before the start of time", [&] { std::string b = good; put_u64(b, 20 + 16, 1ull << 63); return b; }(), 3},
  };
  for (const CASE& c : cases) {
    write_whole(t / "p.ypak", c.bytes);
    EXPECT_EQ(read_pack_index(t / "p.ypak").size(), c.pages) << c.what;
  }
  EXPECT_TRUE(read_pack_index(t / "missing.ypak").empty());
  EXPECT_TRUE(read_pack_index(t.path).empty());
  // Random tables behind a right magic: whatever they say, no fault.
  for (unsigned seed = 0; seed < 300; ++seed) {
    std::string bytes = pattern_bytes(20 + seed * 7, seed);
    bytes.replace(0, 4, "YPAK");
    put_u32(bytes, 8, seed % 40);
    write_whole(t / "p.ypak", bytes);
    read_pack_index(t / "p.ypak");
  }
}

TEST_F(PicturePatch, OneChangedPageCostsTheHeadAndThatPage) {
  std::string old_pack = make_pack(old_pages);
  std::vector<std::string> pages = old_pages;
  pages[1] = pattern_bytes(70000, 21);
  std::string pack = make_pack(pages);
  place_old_pack(old_pack);
  json::VALUE m = release(pack, sheets_json(pages), pack_head_size(4));

  ASSERT_TRUE(update(m));
  uint64_t head = pack_head_size(4), at = head + pages[0].size();
  EXPECT_EQ(requests(), (std::vector<std::string>{range(0, head - 1), range(at, at + 69999)}));
  expect_new_pack(pack);
  std::vector<std::string> phases;
  for (const REPORT& r : reports)
    if (phases.empty() || phases.back() != r.text) phases.push_back(r.text);
  EXPECT_EQ(phases, (std::vector<std::string>{"Checking your files", "Looking at your pictures",
                                              "Fetching the newest pictures", "Up to date"}));
  EXPECT_EQ(reports.back().total, head + 70000);

  clear_site_log(site);
  ASSERT_TRUE(update(m));
  EXPECT_TRUE(requests().empty());
}

TEST_F(PicturePatch, MissingPagesComeInAsFewRangesAsTheirOffsetsAllow) {
  const uint64_t head = pack_head_size(4);
  std::vector<std::string> two_changed = old_pages;
  two_changed[1] = pattern_bytes(70000, 31);
  two_changed[3] = pattern_bytes(40000, 32);
  std::vector<std::string> resized = old_pages;
  resized[1] = pattern_bytes(2000, 33);
  // The sheet names the old page's digest for bytes of another size.
  std::string lying_sheets = sheets_json(resized);
  lying_sheets.replace(lying_sheets.find(digest_of(resized[1])), 64, digest_of(old_pages[1]));
  const uint64_t p1 = head + 3000, p3 = head + 3000 + 70000 + 5000;
  struct CASE {
    const char* what;
    bool old_pack;
    std::vector<std::string> pages;
    std::string sheets;
    std::vector<std::string> requests;
  } cases[] = {
      {"no old pack", false, old_pages, sheets_json(old_pages),
       {range(0, head - 1), range(head, head + 118000 - 1)}},
      {"two changed pages around a kept one", true, two_changed, sheets_json(two_changed),
       {range(0, head - 1), range(p1, p1 + 69999), range(p3, p3 + 39999)}},
      {"a known digest of another size", true, resized, lying_sheets, {range(0, head - 1), range(p1, p1 + 1999)}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder / "game");
    if (c.old_pack) place_old_pack(make_pack(old_pages));
    std::string pack = make_pack(c.pages);
    json::VALUE m = release(pack, c.sheets, head);
    clear_site_log(site);
    ASSERT_TRUE(update(m));
    EXPECT_EQ(requests(), c.requests);
    expect_new_pack(pack);
  }
}

TEST_F(PicturePatch, AnythingThatDoesNotFitFetchesTheWholePack) {
  std::vector<std::string> pages = old_pages;
  pages[2] = pattern_bytes(5000, 41);
  const std::string pack = make_pack(pages);
  const uint64_t head = pack_head_size(4);
  std::string sheets = sheets_json(pages);
  std::string two_items = sheets;
  two_items.erase(two_items.find(",\"" + digest_of(pages[1])), 67);
  // Two sheets in the wrong order: every piece arrives, the whole is wrong.
  size_t first_end = sheets.find("],[") + 1, second_end = sheets.find("],[", first_end + 1) + 1;
  std::string swapped = "[" + sheets.substr(first_end + 1, second_end - first_end - 1) + "," +
                        sheets.substr(1, first_end - 1) + sheets.substr(second_end);
  struct CASE {
    const char* what;
    std::string sheets;
    uint64_t head;
    std::string rule;
    size_t requests;  // before the whole download
  } cases[] = {
      {"a head of 0", sheets, 0, "{}", 0},
      {"a sheet of two items", two_items, head, "{}", 1},
      {"sheets that do not add up", swapped, head, "{}", 2},
      {"a head that the site does not have", sheets, pack.size() + 10, "{}", 1},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    place_old_pack(make_pack(old_pages));
    json::VALUE m = release(pack, c.sheets, c.head);
    clear_site_log(site);
    ASSERT_TRUE(update(m));
    std::vector<std::string> asked = requests();
    ASSERT_EQ(asked.size(), c.requests + 1);
    EXPECT_EQ(asked.back(), WHOLE);
    expect_new_pack(pack);
  }
  // When the whole pack fails too, the old one stays with its cache.
  std::string old_pack = make_pack(old_pages);
  place_old_pack(old_pack);
  json::VALUE m = release(pack, sheets, 0);
  set_site_rules(site, "{\"/releases/pics/pictures.ypak\":{\"corrupt\":true}}");
  EXPECT_FALSE(update(m));
  EXPECT_EQ(read_whole(game + "pictures.ypak"), old_pack);
  EXPECT_EQ(read_whole(game + "pictures.sha256"), digest_of(old_pack));
  EXPECT_FALSE(file_exists(game + "pictures.ypak.new"));
}

TEST_F(PicturePatch, TheCachedDigestIsTrusted) {
  const std::string pack = make_pack(old_pages);
  json::VALUE m = release(pack, sheets_json(old_pages), pack_head_size(4));
  // The cache agrees: the pack is not even read.
  make_dirs(game);
  write_whole(game + "pictures.ypak", "not a pack at all");
  write_whole(game + "pictures.sha256", digest_of(pack));
  ASSERT_TRUE(update(m));
  EXPECT_TRUE(requests().empty());
  EXPECT_EQ(read_whole(game + "pictures.ypak"), "not a pack at all");
  // No cache: the pack is hashed once and the cache written.
  place_old_pack(pack, false);
  ASSERT_TRUE(update(m));
  EXPECT_TRUE(requests().empty());
  EXPECT_EQ(read_whole(game + "pictures.sha256"), digest_of(pack));
}

TEST_F(PicturePatch, AnOldPackThatPointsPastItsEndIsHarmless) {
  std::string old_pack = make_pack(old_pages);
  for (size_t i = 0; i < old_pages.size(); ++i) {
    put_u64(old_pack, 20 + 24 * i + 16, old_pack.size() + 1000 * i);
    put_u32(old_pack, 20 + 24 * i + 12, UINT32_MAX - static_cast<uint32_t>(i));
  }
  place_old_pack(old_pack);
  const std::string pack = make_pack(old_pages);
  const uint64_t head = pack_head_size(4);
  ASSERT_TRUE(update(release(pack, sheets_json(old_pages), head)));
  EXPECT_EQ(requests(), (std::vector<std::string>{range(0, head - 1), range(head, head + 118000 - 1)}));
  expect_new_pack(pack);
}

// A run whose other file fails keeps the verified new pack beside the old
// one; the next run puts it in place without asking the site for it again.
TEST_F(PicturePatch, AKeptNewPackIsPutInPlaceWithoutAskingAgain) {
  std::vector<std::string> pages = old_pages;
  pages[1] = pattern_bytes(70000, 51);
  const std::string old_pack = make_pack(old_pages), pack = make_pack(pages);
  const uint64_t head = pack_head_size(4), changed = head + pages[0].size();
  place_old_pack(old_pack);
  RELEASE_FILE data = publish("data.bin", "v2/data.bin", pattern_bytes(6000, 52));
  publish("pictures.ypak", "pics/pictures.ypak", pack);
  json::VALUE m = manifest({data}, pictures_json(pack, "pics/pictures.ypak", head, sheets_json(pages)));
  set_site_rules(site, "{\"/releases/v2/data.bin\":{\"status\":503}}");
  EXPECT_FALSE(update(m));
  EXPECT_EQ(requests(), (std::vector<std::string>{"GET /releases/v2/data.bin -", range(0, head - 1),
                                                  range(changed, changed + 69999)}));
  EXPECT_EQ(read_whole(game + "pictures.ypak"), old_pack) << "nothing is put in place after a failure";
  EXPECT_EQ(read_whole(game + "pictures.sha256"), digest_of(old_pack));
  EXPECT_EQ(sha256sum_of(game + "pictures.ypak.new"), digest_of(pack)) << "kept for the next run";

  set_site_rules(site, "{}");
  clear_site_log(site);
  ASSERT_TRUE(update(m));
  EXPECT_EQ(requests(), std::vector<std::string>{"GET /releases/v2/data.bin -"});
  expect_new_pack(pack);
  EXPECT_EQ(sha256sum_of(game + "data.bin"), data.sha256);
  for (const REPORT& r : reports) EXPECT_NE(r.text, "Fetching the newest pictures");
  EXPECT_EQ(reports.back().text, "Up to date");
  EXPECT_EQ(reports.back().done, reports.back().total);
}

// A kept new pack counts only while it still hashes to the manifest's
// digest and is a file of its own: anything else is patched afresh, and a
// link is replaced, never followed.
TEST_F(PicturePatch, AKeptNewPackIsHashedAgainBeforeUse) {
  std::vector<std::string> pages = old_pages;
  pages[3] = pattern_bytes(40000, 61);
  const std::string old_pack = make_pack(old_pages), pack = make_pack(pages);
  const uint64_t head = pack_head_size(4), changed = head + 3000 + 70000 + 5000;
  const std::vector<std::string> patched = {range(0, head - 1), range(changed, changed + 39999)};
  std::string bent = pack;
  bent[bent.size() / 2] ^= 1;
  struct CASE {
    const char* what;
    std::string kept;  // the bytes of pictures.ypak.new
    bool link;         // a link to a file outside the game folder holding them
    std::vector<std::string> requests;
  } cases[] = {
      {"whole", pack, false, {}},
      {"a byte changed on disk", bent, false, patched},
      {"cut short", pack.substr(0, pack.size() - 100), false, patched},
      {"the pack of an older release", old_pack, false, patched},
      {"a link to the very bytes", pack, true, patched},
  };
  json::VALUE m = release(pack, sheets_json(pages), head);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder / "game");
    place_old_pack(old_pack);
    const std::string outside = folder / "outside.ypak";
    std::filesystem::remove(outside);
    if (c.link) {
      write_whole(outside, c.kept);
      ASSERT_EQ(symlink(outside.c_str(), (game + "pictures.ypak.new").c_str()), 0);
    } else {
      write_whole(game + "pictures.ypak.new", c.kept);
    }
    clear_site_log(site);
    ASSERT_TRUE(update(m));
    EXPECT_EQ(requests(), c.requests);
    expect_new_pack(pack);
    if (c.link) {
      EXPECT_EQ(read_whole(outside), c.kept) << "the link's target is left alone";
    }
  }
}

// Sheets that name one page 200 times describe a pack of three pages; the
// patch, in a child that the kernel stops should it make a file longer than
// 4 MiB, writes no more than that pack, then fetches it whole.
TEST_F(PicturePatch, APageNamedAgainAndAgainIsWrittenOnce) {
  const uint64_t head = pack_head_size(3);
  const std::vector<std::string> old_three = {old_pages[0], old_pages[1], old_pages[2]};
  std::vector<std::string> changed_last = old_three, changed_middle = old_three;
  changed_last[2] = pattern_bytes(5000, 71);
  changed_middle[1] = pattern_bytes(70000, 72);
  auto repeating = [&](const std::vector<std::string>& pages) {
    std::string sheets = sheets_json(pages), middle = sheets.substr(sheets.find("],[") + 2);
    middle = middle.substr(0, middle.find("],[") + 1);
    std::string json = sheets.substr(0, sheets.find("],[") + 1);
    for (int i = 0; i < 200; ++i) json += "," + middle;
    return json + sheets.substr(sheets.rfind("],[") + 1);
  };
  struct CASE {
    const char* what;
    std::vector<std::string> pages;
    std::vector<std::string> requests;
  } cases[] = {
      {"a page the old pack has", changed_last, {range(0, head - 1), WHOLE}},
      {"a page to fetch", changed_middle, {range(0, head - 1), range(head + 3000, head + 72999), WHOLE}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder / "game");
    place_old_pack(make_pack(old_three));
    const std::string pack = make_pack(c.pages);
    json::VALUE m = release(pack, repeating(c.pages), head);
    clear_site_log(site);
    int status = update_with_file_limit(m, 4 << 20);
    ASSERT_TRUE(WIFEXITED(status)) << "stopped by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(requests(), c.requests);
    expect_new_pack(pack);
  }
}

namespace {

// The round's entry: sheets that name one page 2,000 times and then one
// [1e12, 1, "00"x32], with the pack's size declared; and sheets that run on
// back to back past the declared size, or, with no size declared, past the
// pack the head describes. In a child that the kernel stops should it make
// a file longer than the pack, the patch refuses the sheet outside and
// fetches the pack whole, at its own size.
TEST_F(PicturePatch, NoSheetWritesPastThePackItsEntryDeclares) {
  const uint64_t head = pack_head_size(4);
  std::vector<std::string> changed_last = old_pages, changed_middle = old_pages;
  changed_last[3] = pattern_bytes(40000, 80);
  changed_middle[1] = pattern_bytes(70000, 81);
  // The first page, the second 2,000 times, then the rest.
  auto named_again = [](const std::vector<std::string>& pages) {
    std::string json = "[";
    uint64_t offset = pack_head_size(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
      std::string sheet = "[" + std::to_string(offset) + "," + std::to_string(pages[i].size()) + ",\"" +
                          digest_of(pages[i]) + "\"]";
      for (int n = 0; n < (i == 1 ? 2000 : 1); ++n) json += (json.size() > 1 ? "," : "") + sheet;
      offset += pages[i].size();
    }
    return json + "]";
  };
  auto far_sheet = [](std::string sheets) {
    return sheets.insert(sheets.size() - 1, ",[1e12,1,\"" + std::string(64, '0') + "\"]");
  };
  auto past_the_end = [](std::string sheets, const std::string& pack) {
    return sheets.insert(sheets.size() - 1, ",[" + std::to_string(pack.size()) + ",1000000,\"" +
                                                digest_of(pattern_bytes(1000000, 82)) + "\"]");
  };
  struct CASE {
    const char* what;
    bool old_pack;
    std::vector<std::string> pages;
    bool size_declared;
    std::vector<std::string> requests;
  } cases[] = {
      {"one page named 2,000 times, kept in the old pack, and a far sheet", true, changed_last, true,
       {range(0, head - 1), WHOLE}},
      {"one page named 2,000 times, to fetch, and a far sheet", true, changed_middle, true,
       {range(0, head - 1), range(head + 3000, head + 72999), WHOLE}},
      {"a sheet back to back past the declared size", false, changed_last, true,
       {range(0, head - 1), range(head, head + 118000 - 1), WHOLE}},
      {"a sheet back to back past the pack the head describes", false, changed_last, false,
       {range(0, head - 1), range(head, head + 118000 - 1), WHOLE}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder / "game");
    if (c.old_pack) place_old_pack(make_pack(old_pages));
    const std::string pack = make_pack(c.pages);
    std::string sheets = c.old_pack ? far_sheet(named_again(c.pages)) : past_the_end(sheets_json(c.pages), pack);
    std::string entry = pictures_json(pack, "pics/pictures.ypak", head, sheets);
    if (c.size_declared) entry.insert(1, "\"size\":" + std::to_string(pack.size()) + ",");
    publish("pictures.ypak", "pics/pictures.ypak", pack);
    json::VALUE m = manifest({}, entry);
    clear_site_log(site);
    int status = update_with_file_limit(m, pack.size());
    ASSERT_TRUE(WIFEXITED(status)) << "stopped by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(requests(), c.requests);
    expect_new_pack(pack);
    EXPECT_EQ(std::filesystem::file_size(game + "pictures.ypak"), pack.size());
  }
}

}  // namespace
