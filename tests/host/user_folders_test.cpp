// The user's own folders reach `path.resolve_directory` and the file
// facility's `baseDir` through the injected UserFolders, and only from there.
#include "facilities/fs/fs_facility.h"
#include "facilities/path/path_facility.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace gw::facilities {
namespace {

using platform::UserFolder;
using test::invoke;

// Stands in for the desktop's folder lookup with a map each test fills, so results do not depend
// on the account running them. The tests wrap it in a BaseDirectories and hand that to the path or
// file facility, then call an operation by name and compare the answer or the written file.
class FakeUserFolders final : public platform::UserFolders {
 public:
  std::map<UserFolder, std::filesystem::path> configured;
  std::optional<std::filesystem::path> find(UserFolder folder) const override {
    auto it = configured.find(folder);
    return it == configured.end() ? std::nullopt : std::optional(it->second);
  }
};

TEST(UserFolders, ResolveThroughTheInjectedFoldersAndSayWhenOneIsNotConfigured) {
  auto folders = std::make_shared<FakeUserFolders>();
  folders->configured = {{UserFolder::Documents, "/u/Docs"}, {UserFolder::Music, "/u/Tunes"}};
  // Two registries with the same operation, one given folders and one not, so a folder found
  // without injection would show up in the second.
  CommandRegistry with, without;
  register_path_facility(with, std::make_shared<const BaseDirectories>(folders));
  register_path_facility(without);

  struct Case {
    const CommandRegistry* registry;
    const char* directory;
    std::optional<std::string> path;
    std::string error;
  };
  // Video is missing from the map, so find returns nullopt and the operation fails by naming the
  // folder. The registry without folders fails the same way for document.
  const std::vector<Case> cases = {
      {&with, "document", "/u/Docs", ""},
      {&with, "audio", "/u/Tunes", ""},
      {&with, "video", std::nullopt, "the video folder is not configured for this user"},
      {&without, "document", std::nullopt, "the document folder is not configured for this user"},
  };
  for (const auto& c : cases) {
    Outcome o = invoke(*c.registry, "path.resolve_directory", {{"directory", c.directory}});
    if (c.path) {
      ASSERT_TRUE(o.ok()) << c.directory << ": " << o.error();
      EXPECT_EQ(o.value(), *c.path);
    } else {
      ASSERT_FALSE(o.ok()) << c.directory;
      EXPECT_EQ(o.error(), c.error);
    }
  }
}

TEST(UserFolders, TheFileFacilityFindsABaseDirInTheSameFolders) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "Docs");
  auto folders = std::make_shared<FakeUserFolders>();
  folders->configured = {{UserFolder::Documents, dir / "Docs"}};
  // The scope's root is the parent of Docs, so the resolved file lies inside it and the write is
  // not refused for its place.
  FsScope scope{{dir.path()}};
  CommandRegistry registry;
  register_fs_facility(registry, scope, std::make_shared<ResourceTable>(),
                       std::make_shared<const BaseDirectories>(folders));
  // The relative path is joined to the configured folder: note.txt with document becomes
  // Docs/note.txt under the temporary folder.
  Outcome o = invoke(registry, "fs.write_text_file", {{"path", "note.txt"}, {"data", "hi"}, {"baseDir", "document"}});
  ASSERT_TRUE(o.ok()) << o.error();
  std::ifstream in(dir / "Docs" / "note.txt");
  // Reads the file to its end, so extra bytes after the text would fail as well.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hi");
}

}  // namespace
}  // namespace gw::facilities
