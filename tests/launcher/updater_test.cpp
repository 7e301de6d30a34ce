// The updater against the maker's site stand-in over loopback HTTPS: what
// it asks for, what it writes, and what a failure leaves behind.
#include "launcher/updater.h"

#include <gtest/gtest.h>
#include <fcntl.h>

#include <set>

#include "../peers/http_peer_process.h"
#include "net/sha256.h"
#include "update_fixture.h"

using namespace y3d;
using namespace y3d::test;
using namespace y3d::launcher;

// Digests are checked against a known value for "abc" and against sha256sum_of on the same bytes.
// A failure shows as an empty string, which the later cases rely on: a finished hasher, a range
// outside the file, a missing file and a folder each give "".
TEST(Sha256, AgreesWithSha256sum) {
  net::SHA256 hasher;
  ASSERT_TRUE(net::sha256_start(hasher));
  // Fed in two pieces, so the hasher must carry an unfinished block from one add to the next. The
  // expected digest is that of the three bytes "abc".
  net::sha256_add(hasher, "ab", 2);
  net::sha256_add(hasher, "c", 1);
  EXPECT_EQ(net::sha256_finish(hasher), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(net::sha256_finish(hasher), "");  // finished: no digest until started again

  TEMP_FOLDER t;
  // One byte either side of 1 MiB, 1 MiB itself and three times that (3 << 20 = 3145728) catch
  // mistakes in reading piece by piece; 0 checks that an empty file still has a digest, unlike a
  // missing one.
  for (size_t size : {size_t{0}, size_t{1048575}, size_t{1048576}, size_t{1048577}, size_t{3 << 20}}) {
    std::string path = t / "f";
    std::string bytes = pattern_bytes(size, 3);
    write_whole(path, bytes);
    EXPECT_EQ(hash_file(path), sha256sum_of(path)) << size;
    // A range across a block boundary.
    if (size > 1000) {
      // The range leaves off 500 bytes at each end: for 1048577 it covers 1047577 bytes from
      // offset 500. The guard on size also keeps size - 1000 from wrapping round for the empty
      // file.
      write_whole(t / "part", bytes.substr(500, size - 1000));
      int fd = open(path.c_str(), O_RDONLY);
      EXPECT_EQ(hash_range(fd, 500, size - 1000), sha256sum_of(t / "part")) << size;
      // Offset 500 plus the full size ends 500 bytes past the end. The range is refused outright,
      // not hashed as far as it goes.
      EXPECT_EQ(hash_range(fd, 500, size), "") << "past the end";
      // UINT64_MAX - 10 + 100 wraps to 89, so a bounds check that merely adds the two would take
      // this range to lie inside the file.
      EXPECT_EQ(hash_range(fd, UINT64_MAX - 10, 100), "");
      close(fd);
    }
  }
  EXPECT_EQ(hash_file(t / "missing"), "");
  EXPECT_EQ(hash_file(t.path), "");  // a folder has no digest

  // Letter case is ignored, but nothing is trimmed: a trailing space makes digests differ. Two
  // empty strings do not match either, because "" is what a failed hash returns and it must not
  // pass as agreement with an empty digest.
  struct CASE {
    const char *a, *b;
    bool same;
  } cases[] = {
      {"ab12", "AB12", true}, {"ab12", "ab12", true}, {"ab12", "ab13", false},
      {"ab12", "ab12 ", false}, {"", "", false},     {"", "ab12", false},
  };
  for (const CASE& c : cases) EXPECT_EQ(net::same_digest(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// Encoding works byte by byte: the two UTF-8 bytes of one accented letter become %C3%A9. A slash
// stays, as it separates folders, while a raw space, CR or LF would end the request target or
// start a header line of its own. The NUL row gives its length of 5 because a plain C string would
// stop at "nul".
TEST(ReleaseUrl, EncodesWhatCannotStandInARequestLine) {
  struct CASE {
    std::string path, url;
  } cases[] = {
      {"linux/yorvane3d", "https://s/releases/linux/yorvane3d"},
      {"a b/c%d", "https://s/releases/a%20b/c%25d"},
      {"x?y#z", "https://s/releases/x%3Fy%23z"},
      {"crlf\r\nHost: evil", "https://s/releases/crlf%0D%0AHost:%20evil"},
      {std::string("nul\0x", 5), "https://s/releases/nul%00x"},
      {"\xc3\xa9t\xc3\xa9", "https://s/releases/%C3%A9t%C3%A9"},
      {"keep-._~!$&'()*+,;=:@", "https://s/releases/keep-._~!$&'()*+,;=:@"},
      {"\"<>\\^`{|}", "https://s/releases/%22%3C%3E%5C%5E%60%7B%7C%7D"},
  };
  for (const CASE& c : cases) EXPECT_EQ(release_url("https://s/", c.path), c.url);
}

TEST(SiteBase, OnlyAnHttpsAddressReplacesTheBuiltInOne) {
  ENVIRONMENT env;
  env.set("YORVANE_SITE", nullptr);
  // Read with the variable unset, so the table can name the fallback without repeating the address
  // here.
  std::string built_in = site_base();
  EXPECT_EQ(built_in.rfind("https://", 0), 0u);
  EXPECT_EQ(built_in.back(), '/');
  // A missing final slash is added and a present one is not doubled, since release_url appends
  // directly to the base. Other schemes and an empty value fall back to the built-in address.
  struct CASE {
    const char* given;
    std::string base;
  } cases[] = {
      {"https://localhost:8443", "https://localhost:8443/"},
      {"https://localhost:8443/site/", "https://localhost:8443/site/"},
      {"http://localhost:8080/", built_in},
      {"file:///tmp/", built_in},
      {"", built_in},
  };
  for (const CASE& c : cases) {
    env.set("YORVANE_SITE", c.given);
    EXPECT_EQ(site_base(), c.base) << c.given;
  }
}

// Manifest numbers arrive as doubles. Converting one outside the range of uint64_t is undefined in
// C++, so the ends are clamped: negatives give 0, too large gives UINT64_MAX, and fractions are
// dropped, not rounded (1234.7 gives 1234).
TEST(ByteCount, CutsManifestNumbers) {
  EXPECT_EQ(byte_count(-5), 0u);
  EXPECT_EQ(byte_count(0.9), 0u);
  EXPECT_EQ(byte_count(1234.7), 1234u);
  EXPECT_EQ(byte_count(1e30), UINT64_MAX);
  // This is 2^64, one more than UINT64_MAX and the smallest double that does not fit. UINT64_MAX
  // itself has no exact double and would round up to this value.
  EXPECT_EQ(byte_count(18446744073709551616.0), UINT64_MAX);
}

// Four files cover the choices: one already right on disk, one with other bytes, and two absent.
// Only the last three may be requested, in the manifest's order, and a second run over the result
// must request nothing.
TEST_F(UpdateTest, FetchesOnlyWhatDiffers) {
  RELEASE_FILE same = publish("same.dat", "1/same.dat", pattern_bytes(5000, 1));
  RELEASE_FILE changed = publish("changed.dat", "1/changed.dat", pattern_bytes(70000, 2));
  RELEASE_FILE missing = publish("missing.dat", "1/missing.dat", pattern_bytes(1, 3));
  RELEASE_FILE program = publish("yorvane3d", "1/linux/yorvane3d", pattern_bytes(300000, 4));
  make_dirs(game);
  write_whole(game + "same.dat", pattern_bytes(5000, 1));
  write_whole(game + "changed.dat", "the old bytes");
  json::VALUE m = manifest({same, changed, missing, program});

  ASSERT_TRUE(update(m));
  EXPECT_EQ(requests(), (std::vector<std::string>{"GET /releases/1/changed.dat -", "GET /releases/1/missing.dat -",
                                                  "GET /releases/1/linux/yorvane3d -"}));
  for (const RELEASE_FILE& f : {same, changed, missing, program})
    EXPECT_EQ(sha256sum_of(game + f.name), f.sha256) << f.name;
  // Only the program gets its execute bits; the mask 0111 checks that owner, group and others all
  // lack them on a data file.
  EXPECT_EQ(file_mode(game + "yorvane3d"), 0755u);
  EXPECT_EQ(file_mode(game + "changed.dat") & 0111u, 0u);
  EXPECT_FALSE(file_exists(game + "changed.dat.new"));

  ASSERT_GE(reports.size(), 5u);
  EXPECT_EQ(reports.front().text, "Checking your files");
  EXPECT_EQ(reports.front().total, 0u);
  std::vector<std::string> phases;
  // Runs of reports with the same text are folded into one entry, so the check below depends on
  // the order of the phases and not on how many progress reports each happened to send.
  for (const REPORT& r : reports)
    if (phases.empty() || phases.back() != r.text) phases.push_back(r.text);
  EXPECT_EQ(phases, (std::vector<std::string>{"Checking your files", "Fetching the game's files", "Fetching the game",
                                              "Up to date"}));
  // 70000 + 1 + 300000 = 370001: the totals count the bytes to be fetched, so the 5000 of same.dat
  // are left out.
  EXPECT_EQ(reports.back().done, 370001u);
  EXPECT_EQ(reports.back().total, 370001u);

  // The log is emptied first, or the three requests of the first run would still be in it.
  clear_site_log(site);
  ASSERT_TRUE(update(m));
  EXPECT_TRUE(requests().empty());
}

TEST_F(UpdateTest, NamesThatLeaveTheGameFolderAreNeverFetched) {
  std::vector<RELEASE_FILE> files;
  // Parent paths, subfolders, backslashes, the dot names, an empty name and an embedded NUL. The
  // NUL row needs its length of 7; cut at the NUL it would become the harmless-looking "nul". Each
  // entry is really published under a path such as bad0, so a fetch would succeed and show in the
  // log.
  for (const std::string& name : {std::string("../escape"), std::string("sub/inner"), std::string("back\\slash"),
                                  std::string("."), std::string(".."), std::string(""), std::string("nul\0cut", 7)})
    files.push_back(publish(name, "bad" + std::to_string(files.size()), "bad bytes"));
  files.push_back(publish("good", "good", "good bytes"));
  // substr(1) drops the opening bracket of the list so that a number, a string and a null can be
  // put in front. Elements that are not objects must be passed over without failing the run.
  std::string text = "{\"linux\":{\"files\":[1,\"text\",null," + files_json(files).substr(1) + "}}";
  json::VALUE m;
  ASSERT_TRUE(json::parse(text.data(), text.size(), m));

  ASSERT_TRUE(update(m));
  EXPECT_EQ(requests(), std::vector<std::string>{"GET /releases/good -"});
  std::string listing;
  // Listed from the folder above the game's, so that a file written through "../escape" would show
  // up too.
  FILE* p = popen(("cd '" + folder.path + "' && find . | sort").c_str(), "r");
  char line[512];
  while (fgets(line, sizeof line, p)) listing += line;
  pclose(p);
  EXPECT_EQ(listing, ".\n./game\n./game/good\n");
}

TEST_F(UpdateTest, AFailedFileLeavesEveryOldFileWhole) {
  HTTP_PEER plain = start_http_peer(false);
  ASSERT_GT(plain.port, 0);
  // The plain peer's /file bytes, published so that following the redirect
  // would have verified.
  std::string peer_bytes(4096, '\0');
  for (size_t i = 0; i < peer_bytes.size(); ++i) peer_bytes[i] = static_cast<char>(i % 251);
  std::string to_plain = "http://127.0.0.1:" + std::to_string(plain.port) + "/file?size=4096";
  // Each rule makes the site spoil bad.dat in its own way while the manifest keeps the right
  // digest. In the redirect row even the bytes would verify, so only the change from https to http
  // can be the reason for refusal.
  struct CASE {
    const char* what;
    std::string rule;
    std::string bytes;
  } cases[] = {
      {"wrong bytes", "{\"corrupt\":true}", pattern_bytes(200000, 9)},
      {"not found", "{\"status\":404}", pattern_bytes(200000, 9)},
      {"cut short", "{\"close_after\":100000}", pattern_bytes(200000, 9)},
      {"redirected from https to http", "{\"redirect\":\"" + to_plain + "\"}", peer_bytes},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // good.dat comes first in the manifest, so it is verified before bad.dat fails. It must still
    // not replace the old file: files are moved into place only once the whole set has been
    // verified.
    RELEASE_FILE good = publish("good.dat", "good.dat", pattern_bytes(100000, 8));
    RELEASE_FILE bad = publish("bad.dat", "bad.dat", c.bytes);
    make_dirs(game);
    write_whole(game + "good.dat", "old good");
    write_whole(game + "bad.dat", "old bad");
    set_site_rules(site, "{\"/releases/bad.dat\":" + c.rule + "}");
    EXPECT_FALSE(update(manifest({good, bad})));
    EXPECT_EQ(reports.back().text, "Some files could not be fetched");
    // A failed run also ends with done equal to total, so a progress display is not left part of
    // the way.
    EXPECT_EQ(reports.back().done, reports.back().total);
    EXPECT_EQ(read_whole(game + "good.dat"), "old good");
    EXPECT_EQ(read_whole(game + "bad.dat"), "old bad");
    EXPECT_EQ(sha256sum_of(game + "good.dat.new"), good.sha256) << "kept for the next run";
    EXPECT_FALSE(file_exists(game + "bad.dat.new"));
  }
  // The same bytes by an https redirect are taken.
  RELEASE_FILE moved = publish("moved.dat", "moved.dat", pattern_bytes(1000, 5));
  // The target holds the same bytes as moved.dat, so the manifest's digest holds for what the
  // redirect leads to.
  publish("elsewhere", "elsewhere.dat", pattern_bytes(1000, 5));
  set_site_rules(site, "{\"/releases/moved.dat\":{\"redirect\":\"" + site.base() + "releases/elsewhere.dat\"}}");
  EXPECT_TRUE(update(manifest({moved})));
  EXPECT_EQ(sha256sum_of(game + "moved.dat"), moved.sha256);
  stop_http_peer(plain);
}

// A flaky line breaks from the third of five files on: the old set stays
// whole, and the next run fetches the three still missing and puts all five
// in place.
TEST_F(UpdateTest, ARetryFetchesOnlyWhatTheFailedRunDidNotVerify) {
  std::vector<RELEASE_FILE> files;
  make_dirs(game);
  for (int i = 1; i <= 5; ++i) {
    std::string name = std::to_string(i) + ".dat";
    files.push_back(publish(name, "v2/" + name, pattern_bytes(60000 + 1000 * i, i)));
    write_whole(game + name, "old " + name);
  }
  json::VALUE release = manifest(files);
  // Three different breaks: file 3 ends after 1000 bytes, file 4 answers 503, and file 5 closes
  // before any body byte.
  set_site_rules(site, "{\"/releases/v2/3.dat\":{\"close_after\":1000},\"/releases/v2/4.dat\":{\"status\":503},"
                       "\"/releases/v2/5.dat\":{\"close_after\":0}}");
  EXPECT_FALSE(update(release));
  // All five are asked for, so the run goes on after a failure. Stopping at the first one would
  // give three requests and leave later files untried.
  EXPECT_EQ(requests().size(), 5u);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(read_whole(game + std::to_string(i) + ".dat"), "old " + std::to_string(i) + ".dat");

  set_site_rules(site, "{}");
  clear_site_log(site);
  // Files 1 and 2 waited as ".new" since the failed run. Their digests still match, so they are
  // used without a request and moved into place along with the other three.
  EXPECT_TRUE(update(release));
  EXPECT_EQ(requests(), (std::vector<std::string>{"GET /releases/v2/3.dat -", "GET /releases/v2/4.dat -",
                                                  "GET /releases/v2/5.dat -"}));
  for (const RELEASE_FILE& f : files) {
    EXPECT_EQ(sha256sum_of(game + f.name), f.sha256) << f.name;
    EXPECT_FALSE(file_exists(game + f.name + ".new")) << f.name;
  }
  EXPECT_EQ(reports.back().text, "Up to date");
  EXPECT_EQ(reports.back().done, reports.back().total);
}

// A kept download counts only while it is still the file the manifest
// names: one changed on disk, or one the manifest has since moved past, is
// fetched again.
TEST_F(UpdateTest, AKeptDownloadIsHashedAgainBeforeUse) {
  make_dirs(game);
  RELEASE_FILE f = publish("data.bin", "data.bin", pattern_bytes(5000, 11));
  // The second row has the right length of 5000 bytes and only other contents, so comparing sizes
  // would accept it; the digest is what decides. The first row needs no request at all.
  struct CASE {
    const char* what;
    std::string kept;
    bool fetched;
  } cases[] = {
      {"whole", pattern_bytes(5000, 11), false},
      {"changed on disk", pattern_bytes(5000, 12), true},
      {"cut short", pattern_bytes(4000, 11), true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    write_whole(game + "data.bin", "old");
    write_whole(game + "data.bin.new", c.kept);
    clear_site_log(site);
    EXPECT_TRUE(update(manifest({f})));
    EXPECT_EQ(requests().size(), c.fetched ? 1u : 0u);
    EXPECT_EQ(sha256sum_of(game + "data.bin"), f.sha256);
  }
}

TEST_F(UpdateTest, DigestsMatchInEitherCaseAndPathsAreEncoded) {
  RELEASE_FILE f = publish("notes.txt", "1.2/a b%c.txt", "release notes");
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : f.sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  json::VALUE m = manifest({f});
  ASSERT_TRUE(update(m));
  EXPECT_EQ(requests(), std::vector<std::string>{"GET /releases/1.2/a%20b%25c.txt -"});
  EXPECT_EQ(read_whole(game + "notes.txt"), "release notes");
  // The second run checks the other use of the digest: a comparison with files on disk that minded
  // letter case would fetch the file again on each run.
  clear_site_log(site);
  ASSERT_TRUE(update(m));
  EXPECT_TRUE(requests().empty());
}

TEST_F(UpdateTest, NoGameFolderNothingHappens) {
  RELEASE_FILE f = publish("yorvane3d", "yorvane3d", "program");
  // Called directly to pass an empty folder. It must be refused before the first report or
  // request.
  EXPECT_FALSE(launcher::update_game_files(site.base(), manifest({f}), "", keep_report, &reports));
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(requests().empty());
}

// Even a link to the very bytes the manifest names is no kept download:
// the game's file would become a link out of the game folder.
TEST_F(UpdateTest, ALeftoverLinkIsReplacedNotFollowed) {
  RELEASE_FILE f = publish("data.bin", "data.bin", pattern_bytes(3000, 6));
  // The first target has other bytes, the second exactly the right ones. In the second round a
  // check that followed the link would find a matching digest and skip the request, so one request
  // is expected in both.
  for (const std::string& outside : {std::string("not yours"), pattern_bytes(3000, 6)}) {
    std::filesystem::remove_all(folder / "game");
    make_dirs(game);
    write_whole(folder / "outside", outside);
    ASSERT_EQ(symlink((folder / "outside").c_str(), (game + "data.bin.new").c_str()), 0);
    clear_site_log(site);
    ASSERT_TRUE(update(manifest({f})));
    // Writing through the link would have overwritten this file; the link itself has to go before
    // the download is written.
    EXPECT_EQ(read_whole(folder / "outside"), outside);
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_FALSE(std::filesystem::is_symlink(game + "data.bin"));
    EXPECT_EQ(sha256sum_of(game + "data.bin"), f.sha256);
  }
}

TEST_F(UpdateTest, ProgressComesAtMostTenTimesASecond) {
  RELEASE_FILE f = publish("slow.bin", "slow.bin", pattern_bytes(400000, 7));
  // The rate rule stretches the download over several report intervals; the checks below need at
  // least three reports from within it.
  set_site_rules(site, "{\"/releases/slow.bin\":{\"rate\":500000}}");
  ASSERT_TRUE(update(manifest({f})));
  // Reports with done still at 0 are left out: the one that opens the phase is not held to the
  // spacing.
  std::vector<REPORT> downloading;
  for (const REPORT& r : reports)
    if (r.text == "Fetching the game's files" && r.done > 0) downloading.push_back(r);
  ASSERT_GE(downloading.size(), 3u);
  for (size_t i = 1; i < downloading.size(); ++i) {
    // Ten a second means 100 ms apart; 95 leaves a little room for timing differences between the
    // sender and the recorded times.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(downloading[i].when - downloading[i - 1].when).count(),
              95);
    EXPECT_GT(downloading[i].done, downloading[i - 1].done);
    EXPECT_EQ(downloading[i].total, 400000u);
  }
  EXPECT_EQ(reports.back().text, "Up to date");
  EXPECT_EQ(reports.back().done, 400000u);
}

// The limit is exclusive: 8388607 bytes pass, while 8388608, exactly 8 MiB, gives "" and not a
// shortened text. A missing text gives "" as well, so a caller cannot tell the two apart.
TEST_F(UpdateTest, TextsStopAtEightMiB) {
  publish("under", "under.txt", std::string(8388607, 'a'));
  publish("at", "at.txt", std::string(8388608, 'a'));
  EXPECT_EQ(fetch_text(site.base() + "releases/under.txt").size(), 8388607u);
  EXPECT_EQ(fetch_text(site.base() + "releases/at.txt"), "");
  EXPECT_EQ(fetch_text(site.base() + "releases/none.txt"), "");
}

TEST_F(UpdateTest, ManifestNeedsLinuxFiles) {
  // A string under "files" passes just as an empty list does, so success does not promise that
  // "files" is an array. A missing "files", the number 0, or text after the closing brace does
  // make the manifest unusable.
  struct CASE {
    const char* text;  // null: none published
    bool usable;
  } cases[] = {
      {nullptr, false},
      {"not json", false},
      {"{\"linux\":{}}", false},
      {"{\"linux\":{\"files\":0}}", false},
      {"{\"linux\":{\"files\":[]}}", true},
      {"{\"linux\":{\"files\":\"x\"}}", true},
      {"{\"linux\":{\"files\":[]}} trailing", false},
  };
  for (const CASE& c : cases) {
    // Cleared for each row, so that no manifest from an earlier row can answer for this one.
    std::filesystem::remove_all(site.root() + "/releases");
    if (c.text) publish("manifest", "manifest.json", c.text);
    json::VALUE m;
    EXPECT_EQ(fetch_manifest(site.base(), m), c.usable) << (c.text ? c.text : "(none)");
  }
}

TEST_F(UpdateTest, ANewerLauncherIsFetchedOnlyWhenItDiffers) {
  std::string appimage = folder / "Yorvane-x86_64.AppImage";
  write_whole(appimage, "running launcher");
  RELEASE_FILE newer = publish("launcher", "launcher/Yorvane-x86_64.AppImage", "newer launcher");
  RELEASE_FILE same = publish("launcher", "launcher/same.AppImage", "running launcher");
  auto with_launcher = [&](const std::string& entry) {
    std::string text = "{\"linux\":{\"files\":[],\"launcher\":" + entry + "}}";
    json::VALUE m;
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this lambda has
    // to return one.
    EXPECT_TRUE(json::parse(text.data(), text.size(), m));
    return m;
  };
  // An entry without a digest cannot be verified, and one whose digest is the running launcher's
  // brings nothing new. Both are turned down before any request is made.
  EXPECT_FALSE(update_launcher(site.base(), with_launcher("{\"path\":" + json_text(newer.path) + "}"), appimage));
  EXPECT_FALSE(update_launcher(site.base(), with_launcher("{\"path\":" + json_text(same.path) + ",\"sha256\":" +
                                                          json_text(same.sha256) + "}"), appimage));
  EXPECT_TRUE(requests().empty());
  json::VALUE m = with_launcher("{\"path\":" + json_text(newer.path) + ",\"sha256\":" + json_text(newer.sha256) + "}");
  set_site_rules(site, "{\"/releases/launcher/Yorvane-x86_64.AppImage\":{\"corrupt\":true}}");
  EXPECT_FALSE(update_launcher(site.base(), m, appimage));
  EXPECT_FALSE(file_exists(appimage + ".new"));
  set_site_rules(site, "{}");
  // True means that a verified, executable launcher waits beside the running one as ".new". The
  // running file is not touched here, as the last check shows.
  EXPECT_TRUE(update_launcher(site.base(), m, appimage));
  EXPECT_EQ(read_whole(appimage + ".new"), "newer launcher");
  EXPECT_EQ(file_mode(appimage + ".new"), 0755u);
  EXPECT_EQ(read_whole(appimage), "running launcher");
}

namespace {

// Holds bare names of one level, without "." and "..". Comparing the whole set also catches
// leftovers that a test did not think to look for.
std::set<std::string> folder_names(const std::string& path) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.insert(entry.path().filename());
  return names;
}

// Takes its file by value, so the published original keeps its name. Path, size and digest stay
// valid, which leaves the name as the only possible reason for refusing the result.
RELEASE_FILE named(RELEASE_FILE file, const std::string& name) {
  file.name = name;
  return file;
}

}  // namespace

// The release's game and land, and one more element whose name the game
// folder cannot hold for it alone: that one is left out and said so, the
// rest is put in place exactly as it was verified.
TEST_F(UpdateTest, AFileIsPutInPlaceOnlyUnderANameOfItsOwn) {
  const std::string program = pattern_bytes(40000, 71), land = pattern_bytes(30000, 72);
  const RELEASE_FILE game_file = publish("yorvane3d", "v2/yorvane3d", program);
  const RELEASE_FILE land_file = publish("land.bin", "v2/land.bin", land);
  const char* const DOWNLOAD = "its name is where another file's download waits";
  const char* const PACK = "its name is the picture pack's";
  const char* const LONG = "its name is too long for the game folder";
  // If "yorvane3d.new" were accepted, the land's bytes could overwrite the game's waiting download
  // and then be moved into place as the game. The length rows follow from the ".new" suffix and
  // the 255-byte limit on a file name: 252 + 4 = 256 is too long, 251 + 4 = 255 just fits.
  struct CASE {
    const char* what;
    RELEASE_FILE extra;
    bool first;       // listed before the release's files
    const char* why;  // null: a file of its own, kept
  } cases[] = {
      {"the game's download, with the land's bytes", named(land_file, "yorvane3d.new"), false, DOWNLOAD},
      {"the game's download, listed first", named(land_file, "yorvane3d.new"), true, DOWNLOAD},
      {"the land's download, with the game's bytes", named(game_file, "land.bin.new"), false, DOWNLOAD},
      {"the picture pack", named(land_file, "pictures.ypak"), false, PACK},
      {"the picture pack's download", named(land_file, "pictures.ypak.new"), false, PACK},
      {"the picture pack's digest", named(land_file, "pictures.sha256"), false, PACK},
      {"the land again, with the game's bytes", named(game_file, "land.bin"), false, "its name is listed before"},
      {"a name of 300 bytes", named(land_file, std::string(300, 'n')), false, LONG},
      {"a name whose download's would be 256 bytes", named(land_file, std::string(252, 'n')), false, LONG},
      {"a name whose download's is 255 bytes", named(land_file, std::string(251, 'n')), false, nullptr},
      {"a name of its own that ends as a download's", named(land_file, "notes.new"), false, nullptr},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder / "game");
    make_dirs(game);
    write_whole(game + "yorvane3d", "the old game");
    chmod((game + "yorvane3d").c_str(), 0755);
    write_whole(game + "land.bin", "the old land");
    std::vector<RELEASE_FILE> files = {game_file, land_file};
    files.insert(c.first ? files.begin() : files.end(), c.extra);
    clear_site_log(site);
    // No ASSERT may stand between this and the matching Get call: returning early would leave
    // stderr captured for the tests that follow.
    testing::internal::CaptureStderr();
    bool ok = update(manifest(files));
    std::string said = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(ok);
    EXPECT_EQ(reports.back().text, "Up to date");
    // Compared inside EXPECT_TRUE so that a failure prints the message and not tens of thousands
    // of binary bytes.
    EXPECT_TRUE(read_whole(game + "yorvane3d") == program) << "the game is not the verified one";
    EXPECT_EQ(file_mode(game + "yorvane3d"), 0755u);
    EXPECT_TRUE(read_whole(game + "land.bin") == land) << "the land is not the verified one";
    std::set<std::string> expected = {"land.bin", "yorvane3d"};
    if (!c.why) expected.insert(c.extra.name);
    EXPECT_EQ(folder_names(game), expected);
    // The left-out element is not even requested: two requests for game and land, three when the
    // extra file is kept.
    EXPECT_EQ(requests().size(), c.why ? 2u : 3u);
    if (c.why) {
      EXPECT_NE(said.find(std::string("is left out: ") + c.why + "\n"), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.find("left out"), std::string::npos) << said;
    }
  }
}

// Each case in a child that the kernel stops should it make a file longer
// than 1 MiB: a body that never ends would otherwise fill the disk.
TEST_F(UpdateTest, ABodyIsStoppedAtItsDeclaredSize) {
  const std::string hundred = pattern_bytes(100, 81);
  // The declared size is an upper bound, not an exact length: 100 bytes declared as 1000 are
  // taken, since the digest matches. The 300000-byte body also matches its digest and stays below
  // the kernel's limit, so only the declared 100 can be what refuses it.
  struct CASE {
    const char* what;
    std::string bytes;  // on the site
    uint64_t declared;
    const char* rule;
    bool taken;
  } cases[] = {
      {"no length, never ending", hundred, 100, "{\"endless\":true}", false},
      {"no length, as long as declared", hundred, 100, "{\"no_length\":true}", true},
      {"a length beyond the declared size", pattern_bytes(300000, 82), 100, "{}", false},
      {"shorter than declared", hundred, 1000, "{}", true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder / "game");
    make_dirs(game);
    write_whole(game + "bigdata.bin", "old");
    RELEASE_FILE file = publish("bigdata.bin", "v2/bigdata.bin", c.bytes);
    // Set after publishing, so the digest still belongs to the bytes on the site while the size no
    // longer does.
    file.size = c.declared;
    set_site_rules(site, std::string("{\"/releases/v2/bigdata.bin\":") + c.rule + "}");
    int status = update_with_file_limit(manifest({file}), 1 << 20);
    // WEXITSTATUS means something only for a child that exited by itself, so this must stop the
    // test when a signal ended it.
    ASSERT_TRUE(WIFEXITED(status)) << "stopped by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.taken ? 0 : 1);
    EXPECT_TRUE(read_whole(game + "bigdata.bin") == (c.taken ? c.bytes : "old"));
    EXPECT_FALSE(file_exists(game + "bigdata.bin.new"));
  }
}

// ".new" files that no run will put in place go; what a failed run verified
// waits for the next, and folders and the release's own names stay.
TEST_F(UpdateTest, DownloadsNoRunWillFinishAreRemoved) {
  RELEASE_FILE a = publish("a.dat", "v2/a.dat", pattern_bytes(5000, 91));
  RELEASE_FILE b = publish("b.dat", "v2/b.dat", pattern_bytes(6000, 92));
  // A release file whose own name ends in ".new". Its download waits as "notes.new.new", and the
  // clean-up must spare both names.
  RELEASE_FILE notes = publish("notes.new", "v2/notes", "notes");
  for (bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "a failed run" : "a run that went through");
    std::filesystem::remove_all(folder / "game");
    make_dirs(game + "saved.new");
    write_whole(game + "saved.new/inside", "a folder is not a download");
    write_whole(game + "gone.dat.new", "a file the release no longer lists");
    write_whole(game + "yorvane3d.new.new", "left by an odd name");
    write_whole(game + "pictures.ypak.new", "a pack the release no longer has");
    write_whole(game + "a.dat.new", "a download of another release");
    set_site_rules(site, fails ? "{\"/releases/v2/b.dat\":{\"status\":503}}" : "{}");
    EXPECT_EQ(update(manifest({a, b, notes})), !fails);
    if (fails) {
      // The clean-up runs after a failure too: the three strays are gone, while the verified
      // downloads of a.dat and notes.new wait. b.dat got a 503 and leaves nothing. The stale
      // a.dat.new was replaced by the right bytes, as its digest shows.
      EXPECT_EQ(folder_names(game), (std::set<std::string>{"a.dat.new", "notes.new.new", "saved.new"}));
      EXPECT_EQ(sha256sum_of(game + "a.dat.new"), a.sha256);
    } else {
      EXPECT_EQ(folder_names(game), (std::set<std::string>{"a.dat", "b.dat", "notes.new", "saved.new"}));
    }
    EXPECT_EQ(read_whole(game + "saved.new/inside"), "a folder is not a download");
  }
  // A download that cannot be moved over what stands in its way goes too.
  std::filesystem::remove_all(folder / "game");
  // A folder with something in it stands where the file "lib" should go, and a file cannot be
  // renamed over a folder.
  make_dirs(game + "lib/inner");
  RELEASE_FILE lib = publish("lib", "v2/lib", "not a folder");
  set_site_rules(site, "{}");
  // This failure comes while moving files, after both downloads were verified. So the run reports
  // false although a.dat is already in place, and the stuck lib.new is removed and not kept for a
  // next run.
  EXPECT_FALSE(update(manifest({a, lib})));
  EXPECT_EQ(folder_names(game), (std::set<std::string>{"a.dat", "lib"}));
  EXPECT_TRUE(std::filesystem::is_directory(game + "lib/inner"));
}
