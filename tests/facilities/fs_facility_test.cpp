// The file-system facility: what the scope refuses (outside the data folder,
// `..` escapes, symlinks leading out) and that the allowed operations work.
#include "facilities/fs/fs_facility.h"
#include "facilities/common/bytes.h"
#include "facilities/fs/file_io.h"
#include "root/system_facilities.h"
#include "support/files.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

namespace gw::facilities {
namespace {

namespace fs = std::filesystem;
using test::invoke;

using test::read_file;
using test::write_file;

// Member order matters here. The temporary folder must exist before the environment variables
// point into it, and both must be set before `scope` is built, because it takes the data folder
// from `XDG_DATA_HOME`. Moving `scope` up would make the tests run against the real user's data
// folder.
class FsFacility : public ::testing::Test {
 protected:
  test::TempDir tmp;
  test::ScopedEnv data_home{"XDG_DATA_HOME", (tmp / "xdg-data").string()};
  test::ScopedEnv home{"HOME", (tmp / "home").string()};
  // Must name the same folder that the scope derives from `XDG_DATA_HOME`; otherwise the calls
  // meant to succeed would be refused.
  fs::path data = tmp / "xdg-data" / "app.gridwren.desktop";
  fs::path outside = tmp / "outside";
  FsScope scope;  // the production scope: the data folder from XDG_DATA_HOME
  CommandRegistry registry;
  // Shared by both registrations below, so an id handed out by `fs.create` can be closed through
  // `resources.close`.
  std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>();

  // Plants three ways out of the data folder: a folder link, a file link, and a link whose target
  // does not exist. Writing through the last one would create `planted.txt` outside, which a check
  // limited to existing targets would miss.
  void SetUp() override {
    fs::create_directories(data);
    fs::create_directories(outside);
    write_file(outside / "secret.txt", "outside secret");
    write_file(data / "notes.txt", "inside");
    fs::create_symlink(outside, data / "link-to-outside");
    fs::create_symlink(outside / "secret.txt", data / "secret-link");
    fs::create_symlink(outside / "planted.txt", data / "dangling-link");
    register_fs_facility(registry, scope, resources);
    register_resources_facility(registry, resources);
  }

  Outcome call(const std::string& name, json args) { return invoke(registry, name, args); }
};

TEST_F(FsFacility, EveryOperationIsAFacilityOperation) {
  for (const auto& name : registry.names()) {
    // This operation comes from the resources registration but lives in the same registry, so the
    // rule for file operations is not applied to it.
    if (name == "resources.close") continue;
    EXPECT_TRUE(registry.find(name)->facility) << name;
    EXPECT_EQ(registry.find(name)->execution, Execution::Blocking) << name;
  }
}

TEST_F(FsFacility, RefusesPathsThatLeadOutOfTheScope) {
  const std::string d = data.string();
  const std::vector<std::string> escapes = {
      (outside / "secret.txt").string(),             // plainly outside
      d + "/../../outside/secret.txt",               // `..` escape
      d + "/sub/../../../outside/secret.txt",        // `..` through a folder that does not exist
      d + "/link-to-outside/secret.txt",             // a folder symlink leading out
      d + "/secret-link",                            // a file symlink leading out
      d + "/link-to-outside/../outside/secret.txt",  // `..` applied after the symlink, as the kernel does
      (tmp / "xdg-data" / "app.gridwren.desktop-other" / "x").string(),  // a sibling sharing the prefix
      "/etc/passwd",
  };
  for (const auto& path : escapes) {
    Outcome read = call("fs.read_text_file", {{"path", path}});
    ASSERT_FALSE(read.ok()) << path;
    EXPECT_NE(read.error().find("forbidden path"), std::string::npos) << path << ": " << read.error();
    // Even `fs.exists` must fail rather than answer false, since either answer would tell the
    // caller something about files outside the scope.
    EXPECT_FALSE(call("fs.exists", {{"path", path}}).ok()) << path;
  }
}

TEST_F(FsFacility, RefusedWritesLeaveNothingBehind) {
  const std::string d = data.string();
  // A new file below a folder link, a link to a file that does not exist yet, and a `..` climb: in
  // each case the target is absent beforehand, so a write that got through would show up as an
  // extra name.
  for (const std::string& path : {d + "/link-to-outside/new.txt", d + "/dangling-link", d + "/../../outside/new.txt"}) {
    Outcome w = call("fs.write_text_file", {{"path", path}, {"data", "x"}});
    EXPECT_FALSE(w.ok()) << path;
  }
  // With `recursive` the operation may create several folders, so the refusal has to come before
  // the first one is made.
  EXPECT_FALSE(call("fs.mkdir", {{"path", d + "/link-to-outside/made"}, {"recursive", true}}).ok());
  EXPECT_FALSE(
      call("fs.copy_file", {{"fromPath", d + "/notes.txt"}, {"toPath", (outside / "copy.txt").string()}}).ok());
  // The source is inside and allowed, so the destination alone must stop the rename. The last
  // check of this test confirms that `notes.txt` is still in place.
  EXPECT_FALSE(call("fs.rename", {{"oldPath", d + "/notes.txt"}, {"newPath", (outside / "moved.txt").string()}}).ok());
  EXPECT_FALSE(call("fs.remove", {{"path", d + "/link-to-outside/secret.txt"}}).ok());
  EXPECT_FALSE(call("fs.truncate", {{"path", d + "/secret-link"}}).ok());
  EXPECT_FALSE(call("fs.read_dir", {{"path", d + "/link-to-outside"}}).ok());

  // The return values alone would not show a file created before the error, so the folder itself
  // is compared: one name, with its content unchanged.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(outside)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"secret.txt"});
  EXPECT_EQ(read_file(outside / "secret.txt"), "outside secret");
  EXPECT_EQ(read_file(data / "notes.txt"), "inside");
}

// The names (and contents) in the outside folder, to show nothing there changed.
std::map<std::string, std::string> listing(const fs::path& folder) {
  // A map sorts by name, so two listings compare equal whatever order the directory iterator
  // returns the entries in.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out[e.path().filename().string()] = read_file(e.path());
  return out;
}

TEST_F(FsFacility, NoPathReachesOutsideThroughMissingFoldersFilesOrSymlinks) {
  const std::string d = data.string();
  // A relative target is resolved from the folder that holds the link. From the data folder, two
  // steps up reach the temporary root, so this leads to `outside`. The link in `inner` sits one
  // level deeper and needs three.
  fs::create_symlink("../../outside", data / "relative-link-out");
  fs::create_directories(data / "inner");
  fs::create_symlink("../../../outside/secret.txt", data / "inner" / "climbing-file-link");
  struct Case {
    const char* what;
    std::string folder;  // leads to the outside folder if the escape works
  };
  // The first two rows go through something that cannot be entered. Cancelling `..` as text turns
  // them into the plain folder link, while the kernel would fail on the missing folder or on the
  // file, so a check and an open that disagree could be played against each other.
  const std::vector<Case> cases = {
      {"a missing folder, then ..", d + "/nope/../link-to-outside"},
      {"a file taken as a folder, then ..", d + "/notes.txt/x/../../link-to-outside"},
      {"an absolute symlink to outside", d + "/link-to-outside"},
      {"a relative symlink climbing out", d + "/relative-link-out"},
      {"a symlink, then .. and back in", d + "/link-to-outside/../outside"},
  };
  // Taken once, before the first attempt, and used as the reference for all rows.
  const auto before = listing(outside);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string secret = c.folder + "/secret.txt";
    Outcome read = call("fs.read_text_file", {{"path", secret}});
    // The message is evaluated only if the expectation fails, that is when the read succeeded, so
    // there is a value to print.
    EXPECT_FALSE(read.ok()) << read.value();
    EXPECT_FALSE(call("fs.read_file", {{"path", secret}}).ok());
    EXPECT_FALSE(call("fs.write_text_file", {{"path", secret}, {"data", "overwritten"}}).ok());
    EXPECT_FALSE(call("fs.write_text_file", {{"path", c.folder + "/planted.txt"}, {"data", "planted"}}).ok());
    EXPECT_FALSE(call("fs.create", {{"path", c.folder + "/planted.txt"}}).ok());
    EXPECT_FALSE(call("fs.remove", {{"path", secret}}).ok());
    EXPECT_FALSE(call("fs.truncate", {{"path", secret}}).ok());
    EXPECT_FALSE(call("fs.mkdir", {{"path", c.folder + "/made"}, {"recursive", true}}).ok());
    // Compared inside the loop, so that the trace names the row that changed something.
    EXPECT_EQ(listing(outside), before);
  }
  // A file symlink climbing out is refused, and a final symlink is not followed when removed.
  EXPECT_FALSE(call("fs.read_text_file", {{"path", d + "/inner/climbing-file-link"}}).ok());
  EXPECT_FALSE(call("fs.write_text_file", {{"path", d + "/inner/climbing-file-link"}, {"data", "x"}}).ok());
  // The link exists but its target does not, so this must neither write to the target nor create
  // it.
  EXPECT_FALSE(call("fs.write_text_file", {{"path", d + "/dangling-link"}, {"data", "planted"}}).ok());
  EXPECT_EQ(listing(outside), before);
}

TEST_F(FsFacility, AFolderSwappedForASymlinkDuringTheOperationsNeverLeadsOut) {
  // `swap` is a real folder and `alt` a symlink to outside; a thread keeps
  // exchanging the two names while reads, writes and removes go through `swap`.
  fs::create_directories(data / "swap");
  write_file(data / "swap" / "secret.txt", "inside secret");
  fs::create_symlink(outside, data / "alt");
  // A descriptor stays bound to the folder itself, not to its name. It has to be opened before the
  // swapping starts, while `swap` is certain to be the real folder.
  file_io::Fd inside_fd(::open((data / "swap").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(inside_fd.valid());
  const auto before = listing(outside);

  std::atomic<bool> stop{false};
  // The exchange is atomic, so both names exist at all times and only what they stand for changes.
  // That puts the swap between a path check and the use of the path, the gap this test is after.
  std::thread swapper([&] {
    const std::string a = (data / "swap").string(), b = (data / "alt").string();
    while (!stop) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
  });
  const std::string through = (data / "swap").string();
  int reads_inside = 0;
  for (int i = 0; i < 300; ++i) {
    Outcome read = call("fs.read_text_file", {{"path", through + "/secret.txt"}});
    // A read may fail, because the name can be the symlink at that moment. If it succeeds, the
    // text must be the inside one; "outside secret" would mean that the link was followed.
    if (read.ok()) {
      EXPECT_EQ(read.value(), "inside secret") << "iteration " << i;
      ++reads_inside;
    }
    // The results of these three calls are ignored, since each may succeed or be refused depending
    // on the timing. What counts is the state of the outside folder at the end.
    call("fs.write_text_file", {{"path", through + "/secret.txt"}, {"data", "inside secret"}});
    call("fs.write_text_file", {{"path", through + "/planted.txt"}, {"data", "planted"}});
    call("fs.remove", {{"path", through + "/secret.txt"}});
    // Put the inside file back through the folder itself, wherever its name is now.
    file_io::Fd again(::openat(inside_fd.get(), "secret.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_TRUE(again.valid());
    // "inside secret" is 13 bytes long. The file must be complete again before the next round,
    // because a successful read there is compared with the full text.
    ASSERT_EQ(::write(again.get(), "inside secret", 13), 13);
  }
  stop = true;
  // The thread must have ended before the folders are compared and the fixture removes them.
  swapper.join();
  EXPECT_EQ(listing(outside), before);
  // Guards against an empty pass: if all reads had been refused, the checks above would hold
  // without showing anything.
  EXPECT_GT(reads_inside, 0);  // the operations did run against the real folder
}

TEST_F(FsFacility, RelativePathsNeedABaseFolder) {
  Outcome relative = call("fs.read_text_file", {{"path", "notes.txt"}});
  ASSERT_FALSE(relative.ok());
  EXPECT_NE(relative.error().find("must be absolute"), std::string::npos);
  Outcome based = call("fs.read_text_file", {{"path", "notes.txt"}, {"baseDir", "appData"}});
  ASSERT_TRUE(based.ok()) << based.error();
  EXPECT_EQ(based.value(), "inside");
  // The base only anchors the path and does not widen the scope: two steps up from the data folder
  // reach the temporary root, and from there `outside`.
  EXPECT_FALSE(call("fs.read_text_file", {{"path", "../../outside/secret.txt"}, {"baseDir", "appData"}}).ok());
  // `HOME` points to the temporary `home` folder here, so knowing the base name is not enough to
  // read from it.
  EXPECT_FALSE(call("fs.read_text_file", {{"path", ".bashrc"}, {"baseDir", "home"}}).ok());
}

TEST_F(FsFacility, ReadsAndWritesInsideTheDataFolder) {
  const std::string d = data.string();
  ASSERT_TRUE(call("fs.mkdir", {{"path", d + "/a/b/c"}, {"recursive", true}}).ok());
  EXPECT_FALSE(call("fs.mkdir", {{"path", d + "/a/b/c"}}).ok());  // exists already

  // Bytes go in as base64 or as an array of numbers and come back as base64.
  const std::string binary("\x00\x01\xfe\xff rest", 8);
  ASSERT_TRUE(call("fs.write_file", {{"path", d + "/a/bin"}, {"data", to_base64(binary)}}).ok());
  EXPECT_EQ(read_file(data / "a" / "bin"), binary);
  // 104 and 105 are "hi". With `append` they follow the bytes already there, which the read below
  // confirms.
  ASSERT_TRUE(
      call("fs.write_file", {{"path", d + "/a/bin"}, {"data", json::array({104, 105})}, {"append", true}}).ok());
  Outcome read = call("fs.read_file", {{"path", d + "/a/bin"}});
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*from_base64(read.value().get<std::string>()), binary + "hi");

  ASSERT_TRUE(call("fs.write_text_file", {{"path", d + "/a/lines.txt"}, {"data", "one\r\ntwo\n\nfour"}}).ok());
  Outcome lines = call("fs.read_text_file_lines", {{"path", d + "/a/lines.txt"}});
  ASSERT_TRUE(lines.ok()) << lines.error();
  // Both CRLF and LF end a line and are stripped, the blank line is kept as an empty string, and
  // the last line counts although no newline follows it.
  EXPECT_EQ(lines.value(), json({"one", "two", "", "four"}));
  // `createNew` refuses an existing file; the copy made further down still has the original four
  // lines.
  EXPECT_FALSE(call("fs.write_text_file", {{"path", d + "/a/lines.txt"}, {"data", "x"}, {"createNew", true}}).ok());

  EXPECT_EQ(call("fs.exists", {{"path", d + "/a/lines.txt"}}).value(), true);
  // Inside the scope a missing file is an ordinary false, unlike a path outside, where the call
  // itself fails.
  EXPECT_EQ(call("fs.exists", {{"path", d + "/a/none.txt"}}).value(), false);
  EXPECT_EQ(call("fs.exists", {{"path", d}}).value(), true);

  ASSERT_TRUE(call("fs.copy_file", {{"fromPath", d + "/a/lines.txt"}, {"toPath", d + "/a/copy.txt"}}).ok());
  ASSERT_TRUE(call("fs.rename", {{"oldPath", d + "/a/copy.txt"}, {"newPath", d + "/a/b/moved.txt"}}).ok());
  EXPECT_EQ(read_file(data / "a" / "b" / "moved.txt"), "one\r\ntwo\n\nfour");
  ASSERT_TRUE(call("fs.truncate", {{"path", d + "/a/b/moved.txt"}, {"len", 3}}).ok());
  EXPECT_EQ(read_file(data / "a" / "b" / "moved.txt"), "one");

  Outcome listing = call("fs.read_dir", {{"path", d + "/a"}});
  ASSERT_TRUE(listing.ok()) << listing.error();
  // The entries are `b`, `bin` and `lines.txt`; the copy was moved into `b` and no longer counts.
  // The index checks rely on the listing having a fixed order.
  ASSERT_EQ(listing.value().size(), 3u);
  EXPECT_EQ(listing.value()[0], json({{"name", "b"}, {"isDirectory", true}, {"isFile", false}, {"isSymlink", false}}));
  EXPECT_EQ(listing.value()[1]["name"], "bin");

  // The refused call must leave the folder in place, since the recursive one after it has to find
  // it.
  EXPECT_FALSE(call("fs.remove", {{"path", d + "/a"}}).ok());  // not empty, not recursive
  ASSERT_TRUE(call("fs.remove", {{"path", d + "/a"}, {"recursive", true}}).ok());
  EXPECT_FALSE(fs::exists(data / "a"));
}

TEST_F(FsFacility, CreateGivesAHandleThatCanBeTruncatedAndClosed) {
  const std::string p = (data / "made.bin").string();
  write_file(data / "made.bin", "old content");
  Outcome created = call("fs.create", {{"path", p}});
  ASSERT_TRUE(created.ok()) << created.error();
  // The file held 11 bytes, so size 0 shows that creating over an existing file empties it.
  EXPECT_EQ(fs::file_size(p), 0u);  // created afresh
  const auto rid = created.value().get<std::uint64_t>();
  // A length beyond the end extends the file, here from 0 to 10 bytes.
  ASSERT_TRUE(call("fs.ftruncate", {{"rid", rid}, {"len", 10}}).ok());
  EXPECT_EQ(fs::file_size(p), 10u);
  ASSERT_TRUE(call("resources.close", {{"rid", rid}}).ok());
  // After closing, the id is dead for both operations, and closing it a second time is an error
  // rather than a silent success.
  EXPECT_FALSE(call("fs.ftruncate", {{"rid", rid}}).ok());
  EXPECT_FALSE(call("resources.close", {{"rid", rid}}).ok());
}

TEST_F(FsFacility, RemovingALinkRemovesTheLinkNotItsTarget) {
  ASSERT_TRUE(call("fs.remove", {{"path", (data / "secret-link").string()}}).ok());
  // `recursive` is the risky case: following the link would empty the outside folder, so the link
  // has to be removed as an entry without being entered.
  ASSERT_TRUE(call("fs.remove", {{"path", (data / "link-to-outside").string()}, {"recursive", true}}).ok());
  EXPECT_EQ(read_file(outside / "secret.txt"), "outside secret");
  // The data folder itself is not an entry the front end may remove.
  EXPECT_FALSE(call("fs.remove", {{"path", data.string()}, {"recursive", true}}).ok());
  EXPECT_TRUE(fs::exists(data / "notes.txt"));
}

TEST_F(FsFacility, BadInputLeavesTheFileAsItWas) {
  const std::string p = (data / "notes.txt").string();
  // Decoding must finish before the file is opened for writing. Opening first would truncate it,
  // and the text checked below would be lost. In the array, 256 is one above the largest byte
  // value.
  EXPECT_FALSE(call("fs.write_file", {{"path", p}, {"data", "not*base64!"}}).ok());
  EXPECT_FALSE(call("fs.write_file", {{"path", p}, {"data", json::array({1, 256})}}).ok());
  EXPECT_FALSE(call("fs.write_file", {{"path", p}}).ok());
  EXPECT_EQ(read_file(data / "notes.txt"), "inside");

  // In UTF-8 the byte 0xE9 opens a three-byte sequence, and here nothing follows it.
  write_file(data / "latin1.txt", "caf\xe9");
  Outcome text = call("fs.read_text_file", {{"path", (data / "latin1.txt").string()}});
  ASSERT_FALSE(text.ok());
  EXPECT_NE(text.error().find("not valid UTF-8"), std::string::npos);
}

TEST_F(FsFacility, ReadsTextOnlyWhenEveryByteIsUtf8Text) {
  // A NUL is valid UTF-8 but is refused as text all the same. The overlong row encodes "/" in two
  // bytes, the surrogate row is U+D800, and the beyond row is U+110000, one past the last code
  // point. The cut row ends after two bytes of a three-byte character, and the stray row has a
  // continuation byte without a lead. That last literal is split so that "b" is not read as part
  // of the hex escape.
  const struct {
    const char* name;
    std::string bytes;
    bool text;
  } cases[] = {
      {"ascii.txt", "plain", true},
      {"accents.txt", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true},
      {"empty.txt", "", true},
      {"nul.txt", std::string("a\0b", 3), false},
      {"overlong.txt", "\xc0\xaf", false},
      {"surrogate.txt", "\xed\xa0\x80", false},
      {"beyond.txt", "\xf4\x90\x80\x80", false},
      {"cut.txt", "ab\xe2\x82", false},
      {"stray.txt",
       "a\x80"
       "b",
       false},
  };
  for (const auto& c : cases) {
    write_file(data / c.name, c.bytes);
    Outcome text = call("fs.read_text_file", {{"path", (data / c.name).string()}});
    // Must be an assertion that stops the test, because the branches below take either the value
    // or the error, and only one of them is present.
    ASSERT_EQ(text.ok(), c.text) << c.name;
    if (c.text)
      EXPECT_EQ(text.value(), c.bytes) << c.name;
    else
      EXPECT_EQ(text.error(), "file '" + (data / c.name).string() + "' is not valid UTF-8 text") << c.name;
  }
}

TEST_F(FsFacility, PickedFilesAreAllowedAndNothingBesideThem) {
  const fs::path picked_export = outside / "export.csv";
  const fs::path picked_attachment = outside / "secret.txt";
  // The same call succeeds after the pick, so the pick alone makes the difference. The file does
  // not exist yet: a picked path may be created as well as overwritten.
  EXPECT_FALSE(call("fs.write_text_file", {{"path", picked_export.string()}, {"data", "a,b"}}).ok());
  scope.allow_picked(picked_export);
  scope.allow_picked(picked_attachment);
  ASSERT_TRUE(call("fs.write_text_file", {{"path", picked_export.string()}, {"data", "a,b"}}).ok());
  EXPECT_EQ(read_file(picked_export), "a,b");
  EXPECT_EQ(call("fs.read_text_file", {{"path", picked_attachment.string()}}).value(), "outside secret");
  // Neighbours, the folder and escapes through the picked path stay refused.
  EXPECT_FALSE(call("fs.write_text_file", {{"path", (outside / "other.csv").string()}, {"data", "x"}}).ok());
  // Two files in this folder are allowed by now, yet listing it would reveal the names of their
  // neighbours.
  EXPECT_FALSE(call("fs.read_dir", {{"path", outside.string()}}).ok());
  EXPECT_FALSE(call("fs.read_text_file", {{"path", picked_export.string() + "/../secret2.txt"}}).ok());
}

TEST_F(FsFacility, APickedFolderAllowsWhatIsBelowIt) {
  fs::create_directories(outside / "parts");
  scope.allow_picked_directory(outside / "parts");
  ASSERT_TRUE(call("fs.write_text_file", {{"path", (outside / "parts" / "p1.csv").string()}, {"data", "1"}}).ok());
  // The path begins with the picked folder as text, but `..` takes it to `outside/secret.txt`, so
  // comparing prefixes without resolving the path would let it through.
  EXPECT_FALSE(call("fs.read_text_file", {{"path", (outside / "parts" / ".." / "secret.txt").string()}}).ok());
}

}  // namespace
}  // namespace gw::facilities
