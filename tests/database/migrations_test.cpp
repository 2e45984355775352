// The shipped migrations and how the SQL facility applies them: fresh file,
// an old database, refusals of edited or dirty histories, atomic steps, and a
// database deleted while the app runs.
#include "commands/database/preload.h"
#include "database_fixture.h"
#include "facilities/sql/migrator.h"

namespace gw::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Copies the first n shipped steps, to build the history an older app would have left. n must not
// exceed the number of shipped steps, or the end iterator runs past the list.
std::vector<sql::Migration> first(std::size_t n) {
  const auto& all = database::migrations();
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)};
}

// Both helpers query through the sql.select command, so kDb has to be loaded before they are
// called.
class MigrationsTest : public DatabaseTest {
 protected:
  // Includes the bookkeeping table, which sorts first because the underscore comes before the
  // lower-case letters in SQLite's default byte order.
  std::vector<std::string> tables() {
    return names_of(select("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
  }
  // Lists each recorded step whatever its success flag says, so a dirty step would show up here
  // too.
  std::vector<std::int64_t> recorded_versions() {
    std::vector<std::int64_t> out;
    for (const auto& r : select("SELECT version FROM _gw_migrations ORDER BY version")) out.push_back(r["version"]);
    return out;
  }
};

// The whole list is compared at once, which pins order, count and descriptions together. Adding a
// step means extending this list, the log text below and the other places in these tests that
// expect six versions.
TEST_F(MigrationsTest, ShipsTheSixStepsInOrder) {
  std::vector<std::pair<std::int64_t, std::string>> got;
  for (const auto& m : database::migrations()) {
    got.emplace_back(m.version, m.description);
    EXPECT_EQ(m.kind, sql::MigrationKind::Up);
    EXPECT_FALSE(m.sql.empty());
  }
  EXPECT_THAT(got, ElementsAre(std::pair<std::int64_t, std::string>{1, "create_databases_and_tables_schema"},
                               std::pair<std::int64_t, std::string>{2, "create_chats_and_tables_schema"},
                               std::pair<std::int64_t, std::string>{3, "create_notes_and_transcriptions_schema"},
                               std::pair<std::int64_t, std::string>{4, "add_output_path_to_transactions"},
                               std::pair<std::int64_t, std::string>{5, "add_execution_time_to_transactions"},
                               std::pair<std::int64_t, std::string>{6, "drop_notes_and_transcriptions_tables"}));
  EXPECT_THAT(log_text(), HasSubstr("[gridwren::commands::database][INFO] Database migrations loaded: "
                                    "connection='sqlite:gridwren_local.db', total=6, latest=version 6 "
                                    "(drop_notes_and_transcriptions_tables)"));
}

// Compares the scripts on disk with the ones built into the program, so a changed file without a
// rebuilt list, or the reverse, shows up as a difference.
TEST_F(MigrationsTest, EmbedsEachScriptByteForByte) {
  const auto& list = database::migrations();
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(GW_MIGRATIONS_DIR)) {
    if (entry.path().extension() != ".sql") continue;
    ++files;
    const std::string name = entry.path().stem().string();
    // The number before the first underscore selects the step: a stem starting with 4_ gives
    // version 4, and leading zeros would not matter. A script whose name does not start with a
    // number makes stoll throw and fails the test.
    auto it = std::find_if(list.begin(), list.end(), [&](const sql::Migration& m) {
      return std::stoll(name.substr(0, name.find('_'))) == m.version;
    });
    // This has to stop the test, because the next lines dereference the iterator.
    ASSERT_NE(it, list.end()) << name;
    EXPECT_EQ(it->sql, test::read_file(entry.path())) << name;
    EXPECT_EQ(name, (name.substr(0, name.find('_')) + "_" + it->description));
  }
  // The loop only shows that each file has a step. Equal counts add the other direction, that no
  // step lacks its file.
  EXPECT_EQ(files, list.size());
}

TEST_F(MigrationsTest, FreshLoadCreatesFolderFileAndFullSchema) {
  // Makes sure that the folder and file seen later come from the load and not from the fixture.
  ASSERT_FALSE(fs::exists(config_dir()));
  // A load answers with the connection string it was given, which is the handle that later calls
  // pass as db.
  EXPECT_EQ(ok("sql.load", {{"db", kDb}}), kDb);
  EXPECT_TRUE(fs::is_regular_file(db_file()));

  EXPECT_THAT(tables(), ElementsAre("_gw_migrations", "chat_messages", "chats", "databases", "logical_tables",
                                    "reasoning_steps", "table_files", "tables_data", "transactions",
                                    "verification_results"));
  // The name filter leaves out the indexes SQLite makes by itself for keys and UNIQUE columns,
  // whose names start with sqlite_autoindex.
  EXPECT_THAT(names_of(select("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%' ORDER BY name")),
              ElementsAre("idx_chat_messages_chat_id", "idx_chats_updated_at", "idx_databases_created_at",
                          "idx_logical_tables_created_at", "idx_logical_tables_database_id",
                          "idx_logical_tables_table_type", "idx_logical_tables_updated_at",
                          "idx_reasoning_steps_message_id", "idx_table_files_created_at", "idx_table_files_filepath",
                          "idx_table_files_table_id", "idx_tables_data_chat_id", "idx_tables_data_table_id",
                          "idx_transactions_chat_id", "idx_transactions_created_at", "idx_transactions_table_id",
                          "idx_verification_results_chat_id", "idx_verification_results_created_at",
                          "idx_verification_results_table_id"));
  // Ordering by cid gives the columns in table order. The last two come from steps 4 and 5, as an
  // added column goes to the end.
  EXPECT_THAT(names_of(select("SELECT name FROM pragma_table_info('transactions') ORDER BY cid")),
              ElementsAre("id", "table_id", "chat_id", "table_name", "sql_query", "result_columns_json",
                          "result_rows_json", "row_count", "created_at", "output_path", "execution_time"));

  json records = select("SELECT version, description, success, checksum FROM _gw_migrations ORDER BY version");
  // The loop indexes six records, so a different count must end the test first.
  ASSERT_EQ(records.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    const auto& m = database::migrations()[i];
    EXPECT_EQ(records[i]["version"], m.version);
    EXPECT_EQ(records[i]["description"], m.description);
    EXPECT_EQ(records[i]["success"], 1);
    // The stored checksum is recomputed from the script text. A later load compares the two to
    // notice edited scripts.
    EXPECT_EQ(records[i]["checksum"], sql::migration_checksum(m.sql));
  }
  const std::string log = log_text();
  for (int v = 1; v <= 6; ++v) EXPECT_THAT(log, HasSubstr("applied migration " + std::to_string(v) + " ("));
}

TEST_F(MigrationsTest, DatabaseAtVersionThreeGetsOnlyFourToSixAndLosesNotes) {
  json before;
  {
    // A second facility that knows just three steps plays the older app. It resolves the same file
    // through the same environment, and the block ends its life before the current facility opens
    // that file.
    sql::SqlFacility old_app;
    old_app.add_migrations(kDb, first(3));
    ASSERT_TRUE(old_app.load(kDb).ok());
    // The notes and transcriptions rows give step 6 tables with data to drop, while the chat added
    // after them has to survive.
    ASSERT_TRUE(old_app.execute(kDb, "INSERT INTO notes VALUES ('n1', 'Groceries', NULL, 'milk', 1, 1)", json::array()).ok());
    ASSERT_TRUE(old_app.execute(kDb, "INSERT INTO transcriptions (id, note_id, text, language, duration, segments_json, created_at)"
                                     " VALUES ('t1', 'n1', 'hello', 'en', 1.5, '[]', 1)", json::array()).ok());
    ASSERT_TRUE(old_app.execute(kDb, "INSERT INTO chats VALUES ('c1', 'Kept', NULL, 1, 1)", json::array()).ok());
    // The installation times are kept so that the check after the upgrade can tell untouched
    // records from rewritten ones.
    before = old_app.select(kDb, "SELECT version, installed_on FROM _gw_migrations ORDER BY version", json::array()).value();
    ASSERT_EQ(before.size(), 3u);
  }
  // The captured log keeps growing, and the older facility's steps belong to the part before this
  // position. Cutting there lets the checks below judge the upgrade alone.
  const std::size_t old_log = log_text().size();
  ok("sql.load", {{"db", kDb}});

  EXPECT_THAT(recorded_versions(), ElementsAre(1, 2, 3, 4, 5, 6));
  EXPECT_EQ(select("SELECT version, installed_on FROM _gw_migrations WHERE version <= 3 ORDER BY version"), before);
  EXPECT_TRUE(select("SELECT name FROM sqlite_master WHERE name IN ('notes', 'transcriptions') OR name LIKE "
                     "'idx_notes%' OR name LIKE 'idx_transcriptions%'").empty());
  EXPECT_EQ(select("SELECT title FROM chats")[0]["title"], "Kept");
  EXPECT_EQ(select("SELECT count(*) AS n FROM pragma_table_info('transactions') WHERE name IN ('output_path', "
                   "'execution_time')")[0]["n"], 2);
  const std::string log = log_text().substr(old_log);
  EXPECT_THAT(log, Not(HasSubstr("applied migration 3 (")));
  EXPECT_THAT(log, HasSubstr("applied migration 4 ("));
  EXPECT_THAT(log, HasSubstr("applied migration 6 ("));
}

TEST_F(MigrationsTest, UpToDateDatabaseOpensWithoutRunningDdl) {
  ok("sql.load", {{"db", kDb}});
  // SQLite raises schema_version with each schema change, so an equal value after closing and
  // loading again shows that no DDL ran.
  const json version = select("PRAGMA schema_version");
  ok("sql.close", {{"db", kDb}});
  ok("sql.load", {{"db", kDb}});
  EXPECT_EQ(select("PRAGMA schema_version"), version);
  EXPECT_EQ(recorded_versions().size(), 6u);
}

TEST_F(MigrationsTest, RefusesADatabaseWhoseAppliedScriptWasEdited) {
  ok("sql.load", {{"db", kDb}});
  execute("INSERT INTO chats VALUES ('c1', 'Mine', NULL, 1, 1)");
  ok("sql.close", {{"db", kDb}});

  // This is a copy, so the edit does not reach the shipped list. Index 1 holds version 2, and the
  // added text is just an SQL comment: the checksum covers the bytes of the script, not its
  // effect.
  auto edited = database::migrations();
  edited[1].sql += "\n-- a harmless looking edit\n";
  sql::SqlFacility other;
  other.add_migrations(kDb, edited);
  auto loaded = other.load(kDb);
  ASSERT_FALSE(loaded.ok());
  EXPECT_THAT(loaded.error(), HasSubstr("migration 2 (create_chats_and_tables_schema)"));
  EXPECT_THAT(loaded.error(), HasSubstr("checksum mismatch"));

  // The unedited list still opens the file and the chat is there, so the refusal left the database
  // as it was.
  ok("sql.load", {{"db", kDb}});
  EXPECT_EQ(select("SELECT title FROM chats")[0]["title"], "Mine");
}

TEST_F(MigrationsTest, RefusesADirtyDatabase) {
  ok("sql.load", {{"db", kDb}});
  // Sets the record by hand to the state that counts as dirty: a step that is present but not
  // successful.
  execute("UPDATE _gw_migrations SET success = 0 WHERE version = 5");
  ok("sql.close", {{"db", kDb}});
  const std::string e = error("sql.load", {{"db", kDb}});
  EXPECT_THAT(e, HasSubstr("migration 5"));
  EXPECT_THAT(e, HasSubstr("dirty"));
  // A refused load must not leave a usable handle behind.
  EXPECT_THAT(error("sql.select", {{"db", kDb}, {"query", "SELECT 1"}}), HasSubstr("not loaded"));
}

TEST_F(MigrationsTest, FailingStepLeavesNothingBehindAndStopsLaterSteps) {
  const std::string db = "sqlite:steps.db";
  std::vector<sql::Migration> steps = {
      {1, "one", "CREATE TABLE a (x INTEGER);"},
      {2, "two", "CREATE TABLE b (x INTEGER);\nINSERT INTO missing_table VALUES (1);"},
      {3, "three", "CREATE TABLE c (x INTEGER);"},
  };
  facility_.add_migrations(db, steps);
  // Step 2 creates table b before its second statement fails, so b is the table that shows whether
  // the step was undone as a whole.
  const std::string e = error("sql.load", {{"db", db}});
  EXPECT_THAT(e, HasSubstr("migration 2 (two) failed: no such table: missing_table"));

  // No steps are registered with this facility for the file, so loading it here looks at the
  // tables without trying to migrate them.
  sql::SqlFacility inspector;
  ASSERT_TRUE(inspector.load(db).ok());
  auto names = inspector.select(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", json::array());
  ASSERT_TRUE(names.ok());
  // Table a stays because step 1 had already been committed, b is rolled back with step 2, and c
  // is missing because step 3 was not reached.
  EXPECT_THAT(names_of(*names), ElementsAre("_gw_migrations", "a"));

  // A rolled-back step is not recorded as failed: the fixed script runs next time.
  steps[1].sql = "CREATE TABLE b (x INTEGER);";
  // Registering again for the same database must put the corrected step 2 in force, otherwise the
  // next load would fail as before.
  facility_.add_migrations(db, steps);
  ok("sql.load", {{"db", db}});
  names = inspector.select(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", json::array());
  EXPECT_THAT(names_of(*names), ElementsAre("_gw_migrations", "a", "b", "c"));
}

TEST_F(MigrationsTest, LoadAfterDeletionRecreatesTheFullSchema) {
  // Both rounds use the same fixture. The second starts from the empty schema the first one
  // rebuilt, so inserting c1 again does not clash.
  for (bool close_first : {true, false}) {
    SCOPED_TRACE(close_first ? "closed before deleting" : "deleted under an open handle");
    ok("sql.load", {{"db", kDb}});
    execute("INSERT INTO chats VALUES ('c1', 'Old', NULL, 1, 1)");
    if (close_first) ok("sql.close", {{"db", kDb}});
    // In the second round the handle is still open. On Linux an unlinked file lives on for whoever
    // holds it, so the next load has to open a new file instead of reusing the old connections.
    ok("delete_database");
    ASSERT_FALSE(fs::exists(db_file()));

    ok("sql.load", {{"db", kDb}});
    EXPECT_TRUE(fs::exists(db_file()));
    EXPECT_TRUE(select("SELECT * FROM chats").empty());
    EXPECT_THAT(recorded_versions(), ElementsAre(1, 2, 3, 4, 5, 6));
    ok("sql.close", {{"db", kDb}});
  }
}

TEST_F(MigrationsTest, PreloadOpensTheAppDatabaseOrReportsWhy) {
  // An empty result means success; otherwise it holds the error text.
  EXPECT_EQ(database::preload(facility_), std::nullopt);
  EXPECT_TRUE(fs::exists(db_file()));
  EXPECT_EQ(recorded_versions().size(), 6u);  // the preloaded handle serves the front end's calls

  // A configuration folder that cannot be created is a start-up error.
  facility_.close(std::nullopt);
  // A plain file takes the place of the config folder, so the app's folder cannot be created
  // beneath it.
  fs::remove_all(root_ / "config");
  std::ofstream(root_ / "config") << "not a folder";
  auto failed = database::preload(facility_);
  ASSERT_TRUE(failed.has_value());
  EXPECT_THAT(*failed, HasSubstr("unable to create the folder"));
}

}  // namespace
}  // namespace gw::testing
