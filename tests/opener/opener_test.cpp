// Opening addresses and files with the desktop's default handlers. The test
// installs its own handler for a file type of its own in private XDG folders.
#include "facilities/opener/opener_facility.h"
#include "platform/gtk/launcher_gio.h"
#include "support/files.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace gw {
namespace {

namespace fs = std::filesystem;

// The folder, the handler and the XDG variables are set up once for the suite, while the launcher
// and the harness are built anew for each test. The marker file is shared, so a test that looks at
// it removes it first.
class OpenerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = std::make_unique<test::TempDir>("opener");
    root_ = tmp_->path();
    fs::create_directories(root_ / "data/applications");
    fs::create_directories(root_ / "data/mime/packages");
    fs::create_directories(root_ / "config");
    marker_ = root_ / "launched";
    test::write_file(root_ / "data/mime/packages/gwtest.xml",
        "<?xml version=\"1.0\"?><mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">"
           "<mime-type type=\"application/x-gwtest\"><glob pattern=\"*.gwtest\"/></mime-type></mime-info>");
    // %f becomes the path of the opened file, which the shell sees as $1, with the word sh as $0.
    // Opening /x/table.gwtest thus leaves that path and a newline in the marker.
    test::write_file(root_ / "data/applications/gwtest-handler.desktop",
                     "[Desktop Entry]\nType=Application\nName=gwtest\nExec=sh -c 'echo \"$1\" > " + marker_.string() +
                         "' sh %f\nMimeType=application/x-gwtest;\n");
    test::write_file(root_ / "config/mimeapps.list",
                     "[Default Applications]\napplication/x-gwtest=gwtest-handler.desktop\n");
    // Turns the XML package into the tables GIO looks types up in. Without this step *.gwtest has
    // no type of its own, and so no default handler.
    ASSERT_EQ(std::system(("update-mime-database " + (root_ / "data/mime").string() + " >/dev/null 2>&1").c_str()), 0);
    // GIO reads these once, on first use.
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    // Points at the same private folder, so the types and handlers installed on the machine do not
    // take part.
    setenv("XDG_DATA_DIRS", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  static void TearDownTestSuite() { tmp_.reset(); }

  // Members are destroyed in reverse order of declaration, so the launcher outlives the harness
  // whose registry received it.
  OpenerTest() { facilities::register_opener_facility(commands_.registry, launcher_); }

  Outcome call(const std::string& name, const json& args) { return commands_.call(name, args); }

  static std::string wait_for_marker() {
    // The handler runs in a process of its own, so its result is polled for: 100 waits of 50 ms,
    // about five seconds at most.
    for (int i = 0; i < 100 && !fs::exists(marker_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string text = test::read_file(marker_);
    return text.substr(0, text.find('\n'));
  }

  static inline std::unique_ptr<test::TempDir> tmp_;
  static inline fs::path root_, marker_;
  platform::gtk::LauncherGio launcher_;
  test::CommandHarness commands_{
      PermissionList({"opener.open_url", "opener.open_path", "opener.reveal_item_in_dir"})};
};

TEST_F(OpenerTest, OpensAFileWithItsDefaultApplication) {
  fs::path file = root_ / "table.gwtest";
  test::write_file(file, "x");
  // Makes sure that the marker read below comes from this launch. Removing a file that is not
  // there is no error.
  fs::remove(marker_);
  Outcome o = call("opener.open_path", {{"path", file.string()}});
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_EQ(wait_for_marker(), file.string());
}

TEST_F(OpenerTest, RefusesAddressesThatAreNotWebOrMail) {
  fs::remove(marker_);
  // Other schemes, the test type's name used as a scheme, and a bare path with no scheme at all.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "gwtest:x", "/etc/passwd", "smb://host/share"}) {
    Outcome o = call("opener.open_url", {{"url", url}});
    ASSERT_FALSE(o.ok()) << url;
    EXPECT_EQ(o.error(), std::string("Refusing to open '") + url + "': only http, https and mailto addresses open in the browser");
  }
  EXPECT_FALSE(fs::exists(marker_));
  // Accepted addresses are put to the check alone, so the test starts no browser or mail program.
  EXPECT_TRUE(facilities::is_openable_url("https://example.com/a?b"));
  EXPECT_TRUE(facilities::is_openable_url("mailto:a@b.c"));
}

TEST_F(OpenerTest, MissingAndRelativePathsAreErrors) {
  EXPECT_EQ(call("opener.open_path", {{"path", (root_ / "missing.gwtest").string()}}).error(),
            "Failed to open '" + (root_ / "missing.gwtest").string() + "': no such file or folder");
  EXPECT_EQ(call("opener.reveal_item_in_dir", {{"path", "relative.csv"}}).error(),
            "invalid args `path` for command `opener.reveal_item_in_dir`: invalid value: expected an absolute path");
}

}  // namespace
}  // namespace gw
