// The sql.* operations as the front end calls them: handles, parameter
// binding, row shapes, execute's answer, closing, refused connection
// strings, and many calls at once.
#include "commands/database/register.h"
#include "database_fixture.h"

#include <atomic>
#include <future>
#include <thread>

namespace gw::testing {
namespace {

using ::testing::HasSubstr;

// Each test starts with kDb loaded and one chat, c1. Several tests end by comparing the chats
// table with this row to show that a refused call changed nothing.
class SqlFacilityTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    ok("sql.load", {{"db", kDb}});
    execute("INSERT INTO chats VALUES ('c1', 'First', NULL, 100, 200)");
  }
};

TEST_F(SqlFacilityTest, RegistersTheFourOperationsAsFacilityCommands) {
  // A fresh registry shows what register_database_commands adds by itself, apart from what the
  // fixture has registered for the harness.
  CommandRegistry registry;
  database::register_database_commands(registry, facility_);
  for (const char* name : {"sql.load", "sql.select", "sql.execute", "sql.close"}) {
    const Command* c = registry.find(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_TRUE(c->facility) << name;
    // Database calls wait on files and locks, so they must run on the blocking pool and not occupy
    // the general workers.
    EXPECT_EQ(c->execution, Execution::Blocking) << name;
    EXPECT_TRUE(PermissionList::app_default().allows(name)) << name;
  }
  for (const char* name : {"get_database_path", "delete_database"}) {
    // The two location commands come from the same registration but do not carry the facility
    // mark.
    ASSERT_NE(registry.find(name), nullptr) << name;
    EXPECT_FALSE(registry.find(name)->facility) << name;
  }
}

TEST_F(SqlFacilityTest, RowsAreObjectsKeyedByColumnWithTypedValues) {
  execute(
      "INSERT INTO chat_messages (id, chat_id, type, content, reasoning_progress, created_at)"
      " VALUES ('m1', 'c1', 'text', 'hi', 62.5, 300)");
  // One row covers the five SQLite value types: text, null, integer, real and blob. A blob becomes
  // a list of byte values, so x'00ff' gives 0 and 255, and a null column keeps its key.
  json rows = select("SELECT id, emoji, created_at, 1.5 AS half, x'00ff' AS bytes FROM chats");
  EXPECT_EQ(rows, json::parse(R"([{"id":"c1","emoji":null,"created_at":100,"half":1.5,"bytes":[0,255]}])"));
  EXPECT_EQ(select("SELECT reasoning_progress, image_url FROM chat_messages"),
            json::parse(R"([{"reasoning_progress":62.5,"image_url":null}])"));
  // No match gives an empty list, not null or an error.
  EXPECT_EQ(select("SELECT * FROM chats WHERE id = 'none'"), json::array());
}

TEST_F(SqlFacilityTest, PositionalParametersBindByTheirNumber) {
  // $2 appears before $1 and $1 twice: values bind by number, not by order of appearance.
  execute("INSERT INTO chats (id, title, emoji, created_at, updated_at) VALUES ($2, $1, $3, $4, $4)",
          json::array({"Second", "c2", nullptr, 500}));
  // The second value, c2, went to id and the first to title, and the single 500 filled both time
  // columns.
  EXPECT_EQ(select("SELECT id, title, emoji, created_at, updated_at FROM chats WHERE id = $1", json::array({"c2"})),
            json::parse(R"([{"id":"c2","title":"Second","emoji":null,"created_at":500,"updated_at":500}])"));

  // The value list is data, never SQL.
  const std::string hostile = "x'); DROP TABLE chats; --";
  execute("UPDATE chats SET title = $1 WHERE id = $2", json::array({hostile, "c1"}));
  EXPECT_EQ(select("SELECT title FROM chats WHERE id = 'c1'")[0]["title"], hostile);

  // Booleans become 0/1, lists and objects their JSON text.
  execute(
      "INSERT INTO chat_messages (id, chat_id, type, content, is_user, created_at) VALUES ($1, 'c1', 'text', $2, $3, "
      "1)",
      json::array({"m-json", json{{"text", "hi"}, {"files", json::array()}}, true}));
  // The JSON library keeps object keys sorted, so files comes before text although the call listed
  // them the other way round.
  EXPECT_EQ(select("SELECT content, is_user FROM chat_messages WHERE id = 'm-json'"),
            json::parse(R"([{"content":"{\"files\":[],\"text\":\"hi\"}","is_user":1}])"));
}

TEST_F(SqlFacilityTest, ExecuteAnswersRowsAffectedAndLastInsertId) {
  json inserted = execute("INSERT INTO chats VALUES ('c2', 'B', NULL, 1, 1)");
  EXPECT_EQ(inserted["rowsAffected"], 1);
  // The table's own id is text, so the answer gives the hidden rowid that SQLite assigns to the
  // row.
  EXPECT_EQ(inserted["lastInsertId"], select("SELECT rowid AS r FROM chats WHERE id = 'c2'")[0]["r"]);
  // The UPDATE has no WHERE and reaches both c1 and c2.
  EXPECT_EQ(execute("UPDATE chats SET title = 'all'")["rowsAffected"], 2);
  // A statement that matches nothing is a success with zero rows, not an error.
  EXPECT_EQ(execute("UPDATE chats SET title = 'none' WHERE id = 'missing'")["rowsAffected"], 0);
  // DDL changes no rows, whatever the statement before it did.
  EXPECT_EQ(execute("CREATE TABLE IF NOT EXISTS scratch (x)")["rowsAffected"], 0);
}

TEST_F(SqlFacilityTest, BadCallsAnswerClearErrorsAndChangeNothing) {
  struct Case {
    const char* what;
    std::string op;
    json args;
    const char* error;
  };
  // The cases cover the value count in both directions, the statement itself and the shape of the
  // arguments. Where the message is built from the arguments, the expected text includes the
  // parameter, count or connection string, so the caller can see which part was wrong.
  const std::vector<Case> cases = {
      {"too few values",
       "sql.execute",
       {{"db", kDb}, {"query", "UPDATE chats SET title = $1 WHERE id = $2"}, {"values", {"x"}}},
       "uses parameter $2 but only 1 values were given"},
      {"too many values",
       "sql.execute",
       {{"db", kDb}, {"query", "UPDATE chats SET title = $1"}, {"values", {"x", "y"}}},
       "takes 1 values but 2 were given"},
      {"two statements",
       "sql.execute",
       {{"db", kDb}, {"query", "UPDATE chats SET title = 'a'; DELETE FROM chats"}},
       "only one SQL statement can run per call"},
      {"named parameter",
       "sql.select",
       {{"db", kDb}, {"query", "SELECT :name"}, {"values", {"x"}}},
       "unsupported parameter name ':name'"},
      {"empty query", "sql.select", {{"db", kDb}, {"query", "  -- nothing"}}, "holds no SQL statement"},
      {"syntax error", "sql.select", {{"db", kDb}, {"query", "SELEC 1"}}, "syntax error"},
      {"values not a list", "sql.select", {{"db", kDb}, {"query", "SELECT 1"}, {"values", "x"}}, "sql.select"},
      {"missing query", "sql.execute", {{"db", kDb}}, "query"},
      {"not loaded",
       "sql.select",
       {{"db", "sqlite:other.db"}, {"query", "SELECT 1"}},
       "database 'sqlite:other.db' is not loaded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(error(c.op, c.args), HasSubstr(c.error));
  }
  // The title is still First. Had the first half of the two-statement case run, it would now be a.
  EXPECT_EQ(select("SELECT id, title FROM chats"), json::parse(R"([{"id":"c1","title":"First"}])"));
  // A trailing semicolon and comment are one statement.
  EXPECT_EQ(select("SELECT title FROM chats; -- done\n").size(), 1u);
}

TEST_F(SqlFacilityTest, OnlyPlainFileNamesInsideTheConfigFolderAreAccepted) {
  // After the prefix the rest must be a plain file name. Folders in any form, an empty name,
  // memory databases, URI options, a leading dot and a backslash are refused, and so are another
  // scheme and a missing one.
  for (const char* url : {"sqlite:../escape.db", "sqlite:/tmp/abs.db", "sqlite:sub/x.db",
                          "sqlite:", "sqlite::memory:", "sqlite:file:x.db?mode=memory", "sqlite:.hidden.db",
                          "postgres://localhost/x", "gridwren_local.db", "sqlite:a\\b.db"}) {
    SCOPED_TRACE(url);
    EXPECT_THAT(error("sql.load", {{"db", url}}), HasSubstr("invalid connection string"));
  }
  // This is where the first string would lead: one level up from the app's folder.
  EXPECT_FALSE(fs::exists(root_ / "config" / "escape.db"));
  EXPECT_FALSE(fs::exists("/tmp/abs.db"));
  // The fixture's database is open, so companions such as a -wal file may lie beside it. A prefix
  // test accepts those and still finds any other file.
  for (const auto& entry : fs::directory_iterator(config_dir()))
    EXPECT_EQ(entry.path().filename().string().rfind("gridwren_local.db", 0), 0u) << entry.path();
}

TEST_F(SqlFacilityTest, NoStatementReachesAnotherDatabaseFile) {
  // The target lies outside the configuration folder and does not exist yet, so its presence after
  // a call would mean that a statement had written there.
  const fs::path target = root_ / "copy.db";
  const std::string quoted = "'" + target.string() + "'";
  struct Case {
    const char* what;
    std::string op;
    std::string query;
    json values;
  };
  // The path arrives as a literal, as a bound value and as a URI, so a check of the query text for
  // paths would not be enough: the kind of statement is what gets refused. One VACUUM goes through
  // sql.select, which must refuse it as sql.execute does.
  const std::vector<Case> cases = {
      {"attach a literal path", "sql.execute", "ATTACH DATABASE " + quoted + " AS other", json::array()},
      {"attach a bound path", "sql.execute", "ATTACH $1 AS other", json::array({target.string()})},
      {"attach a URI", "sql.execute", "ATTACH 'file:" + target.string() + "?mode=rwc' AS other", json::array()},
      {"vacuum into a literal path", "sql.execute", "VACUUM INTO " + quoted, json::array()},
      {"vacuum into a bound path", "sql.execute", "VACUUM INTO $1", json::array({target.string()})},
      {"vacuum a schema into a path", "sql.select", "VACUUM main INTO " + quoted, json::array()},
      {"detach", "sql.execute", "DETACH DATABASE main", json::array()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(error(c.op, {{"db", kDb}, {"query", c.query}, {"values", c.values}}),
                HasSubstr("ATTACH, DETACH and VACUUM are not allowed"));
    // Checked after each case, so a failure names the statement that created the file.
    EXPECT_FALSE(fs::exists(target));
  }
  // The store is still there and still usable.
  EXPECT_EQ(select("SELECT id FROM chats"), json::parse(R"([{"id":"c1"}])"));
}

TEST_F(SqlFacilityTest, PragmasThatChangeTheStoreAreRefusedAndReadingOnesRun) {
  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directories(elsewhere);
  struct Case {
    std::string query;
    std::string refused;  // empty: the pragma runs
  };
  const std::vector<Case> cases = {
      {"PRAGMA writable_schema = ON", "PRAGMA writable_schema with a value is not allowed"},
      {"PRAGMA writable_schema", "PRAGMA writable_schema is not allowed"},
      {"PRAGMA temp_store_directory = '" + elsewhere.string() + "'", "PRAGMA temp_store_directory with a value"},
      {"PRAGMA foreign_keys = OFF", "PRAGMA foreign_keys with a value is not allowed"},
      {"PRAGMA journal_mode = OFF", "PRAGMA journal_mode with a value is not allowed"},
      {"PRAGMA main.user_version = 99", "PRAGMA user_version with a value is not allowed"},
      {"pragma Synchronous = 0", "PRAGMA synchronous with a value is not allowed"},
      {"PRAGMA foreign_keys", ""},
      {"PRAGMA user_version", ""},
      {"PRAGMA table_info(chats)", ""},
      {"PRAGMA index_list('messages')", ""},
      {"SELECT name FROM pragma_table_info('chats') WHERE name = 'id'", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    for (const char* op : {"sql.select", "sql.execute"}) {
      if (c.refused.empty())
        ok(op, {{"db", kDb}, {"query", c.query}, {"values", json::array()}});
      else
        EXPECT_THAT(error(op, {{"db", kDb}, {"query", c.query}, {"values", json::array()}}), HasSubstr(c.refused));
    }
  }
  // Nothing changed: enforcement is on, the schema as it was, no file elsewhere.
  EXPECT_EQ(select("PRAGMA foreign_keys"), json::parse(R"([{"foreign_keys":1}])"));
  // The folder was offered as SQLite's place for temporary files, so it has to be still empty.
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_THAT(error("sql.execute", {{"db", kDb}, {"query", "ATTACH 'x.db' AS x"}, {"values", json::array()}}),
              HasSubstr("ATTACH, DETACH and VACUUM are not allowed"));
}

TEST_F(SqlFacilityTest, CloseEndsTheHandle) {
  // The answer tells whether a handle was open: true for the first close, false for the repeat,
  // which is not an error.
  EXPECT_EQ(ok("sql.close", {{"db", kDb}}), true);
  EXPECT_EQ(ok("sql.close", {{"db", kDb}}), false);
  EXPECT_THAT(error("sql.select", {{"db", kDb}, {"query", "SELECT 1"}}), HasSubstr("not loaded"));
  // Two handles are opened so that the close without a name has more than one to end.
  ok("sql.load", {{"db", kDb}});
  ok("sql.load", {{"db", "sqlite:second.db"}});
  EXPECT_EQ(ok("sql.close"), true);  // no db: closes every handle
  EXPECT_THAT(error("sql.select", {{"db", "sqlite:second.db"}, {"query", "SELECT 1"}}), HasSubstr("not loaded"));
}

TEST_F(SqlFacilityTest, ConcurrentCallsAllLandAndEveryConnectionEnforcesForeignKeys) {
  // More calls than pooled connections and blocking threads, writers and
  // readers mixed, with loads replacing the pool in between.
  constexpr int kCalls = 60;
  // The vector gets its full size at once and does not grow, so the references the callbacks hold
  // to its elements stay valid while calls are running.
  std::vector<std::promise<Outcome>> answers(kCalls);
  for (int i = 0; i < kCalls; ++i) {
    json args;
    std::string op;
    // This picks calls 7, 22, 37 and 52. None of them is a multiple of 3, so the 60 calls split
    // into 4 loads, 20 reads and 36 inserts.
    if (i % 15 == 7) {
      op = "sql.load";
      args = {{"db", kDb}};
    } else if (i % 3 == 0) {
      // SQLite keeps the foreign_keys setting per connection, so each read reports on whichever
      // pooled connection served it. A connection opened without the setting would answer 0.
      op = "sql.select";
      args = {{"db", kDb}, {"query", "SELECT foreign_keys FROM pragma_foreign_keys"}};
    } else {
      op = "sql.execute";
      // The message id is made from the call number, so no two inserts can clash.
      args = {{"db", kDb},
              {"query",
               "INSERT INTO chat_messages (id, chat_id, type, content, created_at) VALUES ($1, 'c1', 'text', 'x', $2)"},
              {"values", {"m" + std::to_string(i), i}}};
    }
    commands_.dispatcher().dispatch(op, args, test::kAppCaller,
                                    [&answers, i](Outcome o) { answers[i].set_value(std::move(o)); });
  }
  int writes = 0;
  for (int i = 0; i < kCalls; ++i) {
    // Answers are collected in call order, whatever order they finish in, and waiting for each one
    // means that all calls are done before the count below.
    Outcome o = answers[i].get_future().get();
    ASSERT_TRUE(o.ok()) << i << ": " << o.error();
    if (i % 15 == 7) continue;
    if (i % 3 == 0) {
      EXPECT_EQ(o.value(), json::parse(R"([{"foreign_keys":1}])"));
    } else {
      ++writes;
    }
  }
  // Every insert reported as successful must be in the table, including those that ran while a
  // load was replacing the pool.
  EXPECT_EQ(select("SELECT count(*) AS n FROM chat_messages")[0]["n"], writes);
  EXPECT_THAT(
      execute_error(
          "INSERT INTO chat_messages (id, chat_id, type, content, created_at) VALUES ('z', 'nope', 't', 'c', 1)"),
      HasSubstr("FOREIGN KEY constraint failed"));
}

// The sidebar's catalogue read: eleven columns, two of them from a joined
// table that some entries lack. Every row must come back with every column
// under its own name, also while writers add entries beside many readers.
TEST_F(SqlFacilityTest, TheElevenColumnCatalogueReadAnswersEveryColumnOfEveryRowUnderLoad) {
  // The catalogue table gives eight columns and the joined table three. The file's own id and time
  // columns are not selected, as they would share names with those of the catalogue row.
  constexpr const char* kCatalogue =
      "SELECT lt.*, tf.filepath, tf.filesize, tf.modified_at"
      "  FROM logical_tables lt LEFT JOIN table_files tf ON tf.table_id = lt.id ORDER BY lt.created_at";
  // Builds the row expected for entry i, with gaps in a fixed pattern: each fourth has no file,
  // each fifth no column names or row count, and modified_at is set for even entries with a file.
  // Entry 3 has 3007 rows and no file; entry 5 has a file of 20481 bytes but a null row count. The
  // times need 64-bit integers, and created_at rises with i, so the query returns entry r at row
  // r.
  auto entry = [](int i) {
    const std::string id = "table-" + std::to_string(1765000000000LL + i) + "-abcdefghi";
    const bool has_file = i % 4 != 3;
    return json{{"id", id},
                {"name", "file " + std::to_string(i) + ".csv"},
                {"table_type", has_file ? "local_csv" : "table_data"},
                {"database_id", nullptr},
                {"column_names", i % 5 == 0 ? json(nullptr) : json(R"(["id","name","price","code"])")},
                {"num_rows", i % 5 == 0 ? json(nullptr) : json(1000 * i + 7)},
                {"created_at", 1765000000000LL + i},
                {"updated_at", 1765000000500LL + i},
                {"filepath", has_file ? json("/data/tables/" + std::to_string(i) + ".csv") : json(nullptr)},
                {"filesize", has_file ? json(4096LL * i + 1) : json(nullptr)},
                {"modified_at", has_file && i % 2 == 0 ? json(1764000000000LL + i) : json(nullptr)}};
  };
  // Writes the entry from the same description the checks use. The file row is skipped when there
  // is no path, which leaves the join with nulls for its three columns.
  auto insert = [&](int i) {
    const json e = entry(i);
    execute(
        "INSERT INTO logical_tables (id, name, table_type, database_id, column_names, num_rows, created_at, "
        "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
        json::array({e["id"], e["name"], e["table_type"], e["database_id"], e["column_names"], e["num_rows"],
                     e["created_at"], e["updated_at"]}));
    if (!e["filepath"].is_null()) {
      execute(
          "INSERT INTO table_files (id, table_id, filepath, filesize, modified_at, created_at, updated_at)"
          " VALUES ($1, $2, $3, $4, $5, $6, $6)",
          json::array(
              {"file-" + std::to_string(i), e["id"], e["filepath"], e["filesize"], e["modified_at"], e["created_at"]}));
    }
  };
  constexpr int kFirst = 25;
  for (int i = 0; i < kFirst; ++i) insert(i);
  json expected = json::array();
  for (int i = 0; i < kFirst; ++i) expected.push_back(entry(i));
  // The result is compared once without any load, so a difference found later is due to the calls
  // running side by side.
  ASSERT_EQ(select(kCatalogue), expected);

  // Readers in a crowd, writers adding entries after the first 25 meanwhile:
  // each answer is the first 25 entries exactly, followed by some of the new ones.
  // A new entry is written as two statements (its catalogue row, then its file's),
  // as the app writes it, so a reader may see the last one without its file yet.
  auto without_file = [&](int i) {
    // Gives the row as the join shows it between the two statements: the file columns are null and
    // the rest is complete.
    json e = entry(i);
    e["filepath"] = e["filesize"] = e["modified_at"] = nullptr;
    return e;
  };
  constexpr int kReads = 80;
  std::vector<std::promise<Outcome>> answers(kReads);
  // All reads are queued before the writer starts, and there are far more of them than threads to
  // run them, so later ones overlap with the inserts.
  for (int i = 0; i < kReads; ++i) {
    commands_.dispatcher().dispatch("sql.select", {{"db", kDb}, {"query", kCatalogue}}, test::kAppCaller,
                                    [&answers, i](Outcome o) { answers[i].set_value(std::move(o)); });
  }
  std::thread writer([&] {
    // Adds entries 25 to 34, one after the other. As each has a later created_at than the one
    // before, new rows appear at the end and the first 25 keep their places.
    for (int i = kFirst; i < kFirst + 10; ++i) insert(i);
  });
  for (int i = 0; i < kReads; ++i) {
    Outcome o = answers[i].get_future().get();
    ASSERT_TRUE(o.ok()) << i << ": " << o.error();
    const json& rows = o.value();
    ASSERT_GE(rows.size(), static_cast<std::size_t>(kFirst)) << i;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const int at = static_cast<int>(r);
      // The half-written form is accepted for new entries only. One of the first 25 without its
      // file falls through to the exact comparison and fails.
      if (at >= kFirst && rows[r] == without_file(at)) continue;
      ASSERT_EQ(rows[r], entry(at)) << "answer " << i << ", row " << r;
    }
  }
  // The writer uses local lambdas and the fixture's commands, so it must have finished before the
  // test goes on.
  writer.join();

  // Past nine and ten columns, names that sort apart from their position keep their values.
  std::string wide = "SELECT ";
  json wide_row = json::object();
  for (int c = 1; c <= 14; ++c) {
    // Column c1 holds 11, c2 holds 22 and so on up to c14 with 154. Sorted by name, c10 comes
    // right after c1, so matching names to values by sorted position would give c10 the 22 that
    // belongs to c2.
    wide += (c > 1 ? ", " : "") + std::to_string(c * 11) + " AS c" + std::to_string(c);
    wide_row["c" + std::to_string(c)] = c * 11;
  }
  EXPECT_EQ(select(wide), json::array({wide_row}));
}

}  // namespace
}  // namespace gw::testing
