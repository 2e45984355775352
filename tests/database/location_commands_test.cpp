// get_database_path and delete_database: the file they name, what they log,
// their error texts, and that nothing else in the folder is touched.
#include "database_fixture.h"

namespace gw::testing {
namespace {

using ::testing::HasSubstr;

using LocationTest = DatabaseTest;

// The fixture sets environment variables without creating the configuration folder, so a folder
// found after the first call would have been made by the path query itself.
TEST_F(LocationTest, PathNamesTheFileTheFacilityOpensAndCreatesNothing) {
  EXPECT_EQ(ok("get_database_path"), db_file().string());
  EXPECT_FALSE(fs::exists(config_dir()));
  EXPECT_THAT(log_text(), HasSubstr("[INFO] get_database_path: Database path: " + db_file().string()));

  // Once loaded, the file must exist at the reported path, which shows that the command and the
  // facility work out the same location.
  ok("sql.load", {{"db", kDb}});
  EXPECT_TRUE(fs::is_regular_file(fs::path(ok("get_database_path").get<std::string>())));
}

TEST_F(LocationTest, PathErrors) {
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("HOME");
  for (const char* command : {"get_database_path", "delete_database"}) {
    const std::string e = error(command);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The reason after the colon is left open.
    EXPECT_EQ(e.rfind("Failed to get app data directory: ", 0), 0u) << e;
  }
  EXPECT_THAT(log_text(), HasSubstr("[ERROR] get_database_path: Failed to get app data directory: "));

  ::setenv("XDG_CONFIG_HOME", (root_ / "conf\xff\xfe").c_str(), 1);
  // The bytes 0xff and 0xfe cannot occur in UTF-8, so the path has no valid text form. The
  // caller's error says "path" where the log line says "database path".
  EXPECT_EQ(error("get_database_path"), "Failed to convert path to string");
  EXPECT_THAT(log_text(), HasSubstr("[ERROR] get_database_path: Failed to convert database path to string"));
}

TEST_F(LocationTest, DeleteOnAFreshInstallAndTwiceInARowSucceeds) {
  EXPECT_EQ(ok("delete_database"), nullptr);
  EXPECT_FALSE(fs::exists(config_dir()));
  EXPECT_THAT(log_text(), HasSubstr("[DEBUG] delete_database: Database file does not exist, skipping deletion"));

  // Loading creates a real file and closing gives up its handle, so the first delete below removes
  // something and the second finds nothing. Both answer null.
  ok("sql.load", {{"db", kDb}});
  ok("sql.close", {{"db", kDb}});
  EXPECT_EQ(ok("delete_database"), nullptr);
  EXPECT_EQ(ok("delete_database"), nullptr);
  const std::string log = log_text();
  EXPECT_THAT(log, HasSubstr("[INFO] delete_database: Deleting database"));
  EXPECT_THAT(log, HasSubstr("[INFO] delete_database: Database file deleted successfully"));
  EXPECT_THAT(log, HasSubstr("[INFO] delete_database: Database deletion completed"));
  EXPECT_TRUE(fs::is_directory(config_dir())) << "the app's own folder stays";
}

TEST_F(LocationTest, DeleteRemovesOnlyTheDatabaseAndItsSqliteCompanions) {
  fs::create_directories(config_dir());
  // The contents are not real databases, as deletion goes by name. The .bak file shares the prefix
  // and must survive.
  for (const char* name : {"gridwren_local.db", "gridwren_local.db-wal", "gridwren_local.db-shm",
                           "gridwren_local.db-journal", "settings.json", "gridwren_local.db.bak", "other.db"})
    std::ofstream(config_dir() / name) << "x";
  fs::create_directories(config_dir() / "sub");
  std::ofstream(config_dir() / "sub" / "gridwren_local.db") << "x";

  ok("delete_database");
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(config_dir()))
    left.push_back(fs::relative(e.path(), config_dir()).string());
  // Directory iteration has no fixed order, so the names are sorted before the exact comparison.
  std::sort(left.begin(), left.end());
  EXPECT_THAT(left, ::testing::ElementsAre("gridwren_local.db.bak", "other.db", "settings.json", "sub",
                                           "sub/gridwren_local.db"));
}

TEST_F(LocationTest, DeleteReportsAFailureAndKeepsWhatItCouldNotDelete) {
  // A folder where the file should be cannot be unlinked; it is neither
  // emptied nor reported as deleted.
  fs::create_directories(db_file());
  std::ofstream(db_file() / "keep") << "x";
  // The text after the prefix is the system's own message for unlinking a directory.
  EXPECT_EQ(error("delete_database"), "Failed to delete database file: Is a directory");
  EXPECT_TRUE(fs::exists(db_file() / "keep"));
  EXPECT_THAT(log_text(), HasSubstr("[ERROR] delete_database: Failed to delete database file: Is a directory"));
  EXPECT_THAT(log_text(), ::testing::Not(HasSubstr("Database file deleted successfully")));
}

}  // namespace
}  // namespace gw::testing
