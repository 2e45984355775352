// register_system_facilities: exactly the permitted operations, and the
// front end's log records.
#include "root/system_facilities.h"
#include "core/logger.h"
#include "core/permissions.h"
#include "support/captured_log.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

#include <sstream>

namespace gw::facilities {
namespace {

// Pins the full set of registered names. Adding or removing an operation means changing this list
// and the permission list together, or the test fails.
TEST(SystemFacilities, RegistersEveryPermittedOperationAndNothingElse) {
  test::TempDir tmp;
  CommandRegistry registry;
  NullEventEmitter events;
  FsScope scope({tmp.path()});
  register_system_facilities(registry, events, scope);

  // Grouped by area for reading; the order does not matter because a sorted copy is compared.
  const std::vector<std::string> expected = {"fs.copy_file",
                                             "fs.create",
                                             "fs.exists",
                                             "fs.truncate",
                                             "fs.ftruncate",
                                             "fs.mkdir",
                                             "fs.read_dir",
                                             "fs.read_file",
                                             "fs.read_text_file",
                                             "fs.read_text_file_lines",
                                             "fs.remove",
                                             "fs.rename",
                                             "fs.write_file",
                                             "fs.write_text_file",
                                             "http.fetch",
                                             "http.fetch_read_body",
                                             "http.fetch_cancel",
                                             "log.write",
                                             "path.basename",
                                             "path.dirname",
                                             "path.extname",
                                             "path.is_absolute",
                                             "path.join",
                                             "path.normalize",
                                             "path.resolve",
                                             "path.resolve_directory",
                                             "process.restart",
                                             "resources.close",
                                             "secrets.get",
                                             "secrets.set",
                                             "secrets.delete",
                                             "updater.check",
                                             "updater.download",
                                             "updater.install",
                                             "updater.download_and_install"};
  const auto permissions = PermissionList::app_default();
  // Both lists are sorted, so registration order is irrelevant. Comparing whole vectors catches a
  // name that is absent, extra or listed twice.
  std::vector<std::string> registered = registry.names();
  std::sort(registered.begin(), registered.end());
  std::vector<std::string> wanted = expected;
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(registered, wanted);
  // These names come from the registry itself, so find has an entry for each. Every operation must
  // be marked as a facility, be allowed by the default permissions and work without a window.
  for (const auto& name : registered) {
    EXPECT_TRUE(registry.find(name)->facility) << name;
    EXPECT_TRUE(permissions.allows(name)) << name;
    EXPECT_FALSE(registry.find(name)->needs_window) << name;
  }
}

// Sends four records: two must be written, one is dropped for its level and one is refused.
TEST(LogWrite, WritesFrontEndRecordsThroughTheHostLog) {
  test::TempDir tmp;
  test::CapturedLog host_log(tmp / "Grid Wren.log");
  CommandRegistry registry;
  register_log_facility(registry);

  ASSERT_TRUE(
      test::invoke(registry, "log.write", {{"level", "warn"}, {"message", "Update failed"}, {"target", "updates"}})
          .ok());
  // The level may also be a number; 5 comes out as ERROR. The message holds a real newline, which
  // must be logged as a backslash and an n, so that text from the front end cannot start a line
  // that looks like a record of its own.
  ASSERT_TRUE(
      test::invoke(registry, "log.write", {{"level", 5}, {"message", "line one\nforged [x][ERROR] line"}}).ok());
  // Being below the minimum level is no error: the call succeeds and the record is left out.
  ASSERT_TRUE(test::invoke(registry, "log.write", {{"level", "debug"}, {"message", "below the minimum"}}).ok());
  // An unknown level word is refused, not mapped to a default, and the error names the field.
  Outcome bad = test::invoke(registry, "log.write", {{"level", "loud"}, {"message", "x"}});
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().find("level"), std::string::npos);

  // Counting lines checks two things at once. A raw newline in the second message would give three
  // lines, and so would a written debug record.
  std::istringstream in(host_log.text());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  // The target is added after "webview:" when given; the second record has none, so its tag is
  // plain "webview".
  EXPECT_NE(lines[0].find("[webview:updates][WARN] Update failed"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("[webview][ERROR] line one\\nforged [x][ERROR] line"), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace gw::facilities
