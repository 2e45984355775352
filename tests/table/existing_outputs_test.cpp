// Outputs whose name is taken: no command replaces a file unless the user
// confirmed that very path in the save dialog, and a confirmed save leaves the
// file what it was (mode, link, other names), or refuses and changes nothing.
#include "table_harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

namespace gw::table::testing {
namespace {

namespace fs = std::filesystem;

// What a folder entry is, beyond its bytes.
struct Entry {
  // Stays '?' only until snapshot() sorts the entry into one of the three kinds, so a '?' never
  // reaches a comparison.
  char type = '?';  // f file, l link, d folder
  mode_t mode = 0;
  nlink_t links = 0;
  std::string link_target;
  // Filled for regular files only. A link keeps 0, so new bytes in its target show up under the
  // target's own entry and not under the link's.
  std::size_t digest = 0;
  // Compares every field, which lets two whole snapshots be checked with a single map comparison.
  bool operator==(const Entry&) const = default;
};

// Lets a failed comparison print readable entries. The mode is in octal, as chmod takes it, and
// the stream goes back to decimal for the link count and digest.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << e.type << " mode " << std::oct << e.mode << std::dec << " links " << e.links << " -> '" << e.link_target
             << "' digest " << e.digest;
}

class ExistingOutputs : public TableHarness {
 protected:
  // Describes everything below dir, keyed by path relative to it, such as "work/private.csv". The
  // iterator does not descend into linked folders by default, and lstat describes a link itself
  // instead of what it points to, so a dangling link is recorded too.
  std::map<std::string, Entry> snapshot(const fs::path& dir) {
    std::map<std::string, Entry> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      struct stat st {};
      if (::lstat(e.path().c_str(), &st) != 0) continue;
      Entry entry;
      // Keeps the permission, setuid, setgid and sticky bits. The file kind is dropped here
      // because type holds it.
      entry.mode = st.st_mode & 07777;
      entry.links = st.st_nlink;
      if (S_ISLNK(st.st_mode)) {
        entry.type = 'l';
        entry.link_target = fs::read_symlink(e.path()).string();
      } else if (S_ISDIR(st.st_mode)) {
        entry.type = 'd';
        entry.links = 0;  // counts sub-folders, not what this test is about
      } else {
        entry.type = 'f';
        entry.digest = std::hash<std::string>{}(read(e.path().string()));
      }
      // lexically: relative() would resolve the links this test is about
      out[e.path().lexically_relative(dir).string()] = entry;
    }
    return out;
  }

  // Builds a table for the half-open range from..to: rows(0, 2) gives the header, then "0,0" and
  // "1,3". rows(0, 10) therefore has ten data rows, which the split names below depend on.
  static std::string rows(int from, int to) {
    std::string text = "id,v\n";
    for (int i = from; i < to; ++i) text += std::to_string(i) + "," + std::to_string(i * 3) + "\n";
    return text;
  }
};

TEST_F(ExistingOutputs, ATakenNameIsReplacedOnlyByAConfirmedSaveAndStaysWhatItWas) {
  const fs::path root = path("t");  // everything the cases may touch, and nothing else
  const fs::path work = root / "work";
  const fs::path second = work / "second";
  const fs::path elsewhere = root / "elsewhere";  // a link target outside the output folder
  fs::create_directories(second);
  fs::create_directories(elsewhere);
  const std::string input = write("sales.csv", rows(0, 10));
  const std::string json_input = write("list.json", R"([{"a": 1}])");
  // The explicit chmod makes the mode exact whatever the umask is, so the modes compared later are
  // the ones given here.
  auto put = [&](const fs::path& p, const std::string& text, mode_t mode) {
    write_raw(p, text);
    ::chmod(p.c_str(), mode);
    return p.string();
  };
  // Ten input rows in two parts give the ranges 0_5 and 5_10, so this takes the name of the first
  // part.
  const std::string users_part = put(work / "sales_0_5.csv", "my own notes\n", 0644);
  // Only the last part's name is taken in this folder. If sales_0_5.csv were written before the
  // clash was noticed, it would appear as an extra entry in the second snapshot.
  const std::string later_part = put(second / "sales_5_10.csv", "later part of mine\n", 0644);
  // Four rows of pasted text in two parts start with data_0_2.csv, the name taken here.
  const std::string users_data = put(work / "data_0_2.csv", "mine too\n", 0644);
  const std::string private_file = put(work / "private.csv", "secret,1\n", 0600);
  const std::string target = put(elsewhere / "real.csv", "linked\n", 0640);
  const std::string link = (work / "link.csv").string();
  fs::create_symlink(target, link);
  // The target does not exist, so an existence check that follows links would call this name free.
  // A write through it would create gone.csv, which the snapshot of elsewhere would reveal.
  const std::string dangling = (work / "dangling.csv").string();
  fs::create_symlink((elsewhere / "gone.csv").string(), dangling);
  const std::string hard = put(work / "hard.csv", "two names\n", 0644);
  // Gives the file a second name, so its link count is 2 and the expected message speaks of 1
  // other hard link.
  fs::create_hard_link(hard, elsewhere / "hard_too.csv");
  const std::string other_jsonl = put(work / "list.jsonl", "{}\n", 0644);

  auto save = [&](const std::string& to) { return json{{"inputPath", input}, {"outputPath", to}}; };
  const std::string exists = " already exists and is not replaced";
  struct Case {
    const char* what;
    std::string command;
    json args;
    std::string confirmed;          // the path the save dialog handed over, if any
    std::string error;              // empty: the command succeeds
    // Names must match the keys of snapshot(root). For a save through a link, that is the target's
    // path, not the link's.
    std::set<std::string> changed;  // entries (below the test folder) whose bytes change
  };
  // The cases share one folder and run in order. The last one needs the earlier confirmed save to
  // private.csv: by then the file already holds the same rows, so a wrongly repeated save would
  // leave the snapshot equal, and only the expected error exposes it.
  const std::vector<Case> cases = {
      {"a split whose first part name is taken",
       "split_table",
       {{"inputPath", input}, {"outputDir", work.string()}, {"numSplits", 2}},
       "",
       "Failed to create output file: " + users_part + exists,
       {}},
      {"a split whose last part name is taken writes no part",
       "split_table",
       {{"inputPath", input}, {"outputDir", second.string()}, {"numSplits", 2}},
       "",
       "Failed to create output file: " + later_part + exists,
       {}},
      {"a split of text onto a taken part name",
       "split_table",
       {{"csvData", rows(0, 4)}, {"outputDir", work.string()}, {"numSplits", 2}},
       "",
       "Failed to create output file: " + users_data + exists,
       {}},
      {"a save nobody confirmed",
       "save_table",
       save(private_file),
       "",
       "Failed to create output file: " + private_file + exists,
       {}},
      {"a consent claimed in the arguments is no consent",
       "save_table",
       {{"inputPath", input}, {"outputPath", private_file}, {"replaceConfirmed", true}},
       "",
       "Failed to create output file: " + private_file + exists,
       {}},
      {"a consent for another path",
       "save_table",
       save(private_file),
       hard,
       "Failed to create output file: " + private_file + exists,
       {}},
      {"a save onto a dangling link nobody confirmed",
       "save_table",
       save(dangling),
       "",
       "Failed to create output file: " + dangling + exists,
       {}},
      {"a join onto a taken name",
       "join_files",
       {{"inputPaths", {input, input}}, {"outputPath", private_file}},
       "",
       "Failed to create output file: " + private_file + exists,
       {}},
      {"a conversion onto a taken name",
       "convert_json_to_jsonl",
       {{"inputPath", json_input}, {"outputPath", other_jsonl}},
       "",
       "Failed to create output file: " + other_jsonl + exists,
       {}},
      {"a confirmed save onto a file with another hard link",
       "save_table",
       save(hard),
       hard,
       "Failed to create output file: " + hard +
           " has 1 other hard link that replacing it would break; nothing was changed",
       {}},
      {"a confirmed save onto a private file keeps it private",
       "save_table",
       save(private_file),
       private_file,
       "",
       {"work/private.csv"}},
      {"a confirmed save onto a link writes its target and keeps the link",
       "save_table",
       save(link),
       link,
       "",
       {"elsewhere/real.csv"}},
      {"a consent is used up by the save that used it",
       "save_table",
       save(private_file),
       "",
       "Failed to create output file: " + private_file + exists,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto before = snapshot(root);
    if (!c.confirmed.empty()) confirm_save(c.confirmed);
    auto r = invoke(c.command, c.args);
    if (c.error.empty()) {
      // Stops the whole test, not just this case, since later cases build on the files this one
      // leaves.
      ASSERT_TRUE(r.ok()) << r.error();
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), c.error);
    }
    auto after = snapshot(root);
    for (const auto& name : c.changed) {
      // Must come before the lookups below, because operator[] would quietly add a blank entry for
      // a missing name.
      ASSERT_TRUE(after.count(name)) << name;
      EXPECT_NE(after[name].digest, before[name].digest) << name;
      EXPECT_EQ(read((root / name).string()), rows(0, 10)) << name;
      // Accepts the new bytes only, so the comparison below still catches a changed mode, link
      // target or link count.
      before[name].digest = after[name].digest;  // only the bytes change: mode, links and kind stay
    }
    // Comparing whole maps also catches files that were added, left behind or removed. For a
    // refused command nothing was adjusted, so the folder must be exactly as before.
    EXPECT_EQ(after, before);
  }
}

}  // namespace
}  // namespace gw::table::testing
