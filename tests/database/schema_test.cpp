// What the final schema enforces: the delete cascades, the CHECK and UNIQUE
// constraints, foreign keys and defaults.
#include "database_fixture.h"

namespace gw::testing {
namespace {

using ::testing::HasSubstr;

// Loads the full schema and adds one small set of linked rows, which the tests then delete from or
// add to. The links matter more than the values: the remote table belongs to db1, the file table
// to no database, and records of both belong to chat c1. Each delete can thus show what goes and
// what stays.
class SchemaTest : public DatabaseTest {
 protected:
  void SetUp() override {
    // The base set-up must come first, since it installs the migrations and registers the commands
    // that the next line calls.
    DatabaseTest::SetUp();
    ok("sql.load", {{"db", kDb}});
    // One remote database with a table, one file table, and one chat holding
    // a message with steps, a snapshot of the remote table, a report and a query record.
    execute("INSERT INTO databases (id, name, type, host, port, database_name, created_at, updated_at)"
            " VALUES ('db1', 'Warehouse', 'postgres', 'localhost', 5432, 'wh', 1, 1)");
    execute("INSERT INTO logical_tables (id, name, table_type, database_id, created_at, updated_at)"
            " VALUES ('t-remote', 'Remote', 'remote_database', 'db1', 1, 1)");
    // With database_id left out this table belongs to no database, so deleting db1 must not touch
    // it.
    execute("INSERT INTO logical_tables (id, name, table_type, created_at, updated_at)"
            " VALUES ('t-file', 'File', 'local_csv', 2, 2)");
    execute("INSERT INTO table_files (id, table_id, filepath, filesize, created_at, updated_at)"
            " VALUES ('f1', 't-file', '/tmp/a.csv', 10, 2, 2)");
    execute("INSERT INTO chats VALUES ('c1', 'Chat', NULL, 1, 1)");
    execute("INSERT INTO chat_messages (id, chat_id, type, content, is_user, created_at)"
            " VALUES ('m1', 'c1', 'reasoning', 'answer', 0, 1)");
    execute("INSERT INTO reasoning_steps VALUES ('s1', 'm1', 0, 'step one'), ('s2', 'm1', 1, 'step two')");
    // Each table gets one snapshot, one report and one query record, with ids such as snap-t-file
    // and q-t-remote. That makes two rows per record table, all under chat c1.
    for (const char* table : {"t-remote", "t-file"}) {
      const std::string t = table;
      execute("INSERT INTO tables_data VALUES ('snap-" + t + "', $1, 'c1', 'Snap', '[]', '[]', 1)", json::array({t}));
      execute("INSERT INTO verification_results (id, table_id, chat_id, table_name, summary, created_at)"
              " VALUES ('v-" + t + "', $1, 'c1', 'Snap', 'fine', 1)", json::array({t}));
      execute("INSERT INTO transactions (id, table_id, chat_id, table_name, sql_query, result_columns_json,"
              " result_rows_json, created_at) VALUES ('q-" + t + "', $1, 'c1', 'Snap', 'SELECT 1', '[]', '[]', 1)", json::array({t}));
    }
  }

  // A table name cannot be a bound parameter, so it is joined into the text. Pass only fixed
  // names.
  std::int64_t count(const std::string& table) {
    return select("SELECT count(*) AS n FROM " + table)[0]["n"].get<std::int64_t>();
  }
};

TEST_F(SchemaTest, DeletingAChatRemovesItsRecordsButKeepsCatalogueEntries) {
  // SQLite does not count rows removed by a cascade, so the answer is 1 although many more rows
  // go.
  EXPECT_EQ(execute("DELETE FROM chats WHERE id = 'c1'")["rowsAffected"], 1);
  // The reasoning steps refer to a message and not to the chat, so they go through a second
  // cascade from chat_messages.
  for (const char* table : {"chat_messages", "reasoning_steps", "tables_data", "verification_results", "transactions"})
    EXPECT_EQ(count(table), 0) << table;
  // Deletion runs from parent to child, so the tables that the deleted records pointed to stay.
  EXPECT_EQ(count("logical_tables"), 2);
  EXPECT_EQ(count("table_files"), 1);
}

TEST_F(SchemaTest, DeletingALogicalTableRemovesItsFileSnapshotsReportsAndQueries) {
  execute("DELETE FROM logical_tables WHERE id = 't-file'");
  EXPECT_EQ(count("table_files"), 0);
  // Of the two rows in each record table, the one for t-remote must be left. Comparing the ids,
  // and not just a count, shows that the right one went.
  for (const char* table : {"tables_data", "verification_results", "transactions"}) {
    EXPECT_EQ(select("SELECT table_id FROM " + std::string(table)),
              json::parse(R"([{"table_id":"t-remote"}])")) << table;
  }
  EXPECT_EQ(count("chats"), 1);
  EXPECT_EQ(count("chat_messages"), 1);
}

TEST_F(SchemaTest, DeletingADatabaseRemovesItsTablesAndTheirRecords) {
  // The cascade takes two steps: db1 removes t-remote, and t-remote removes its snapshot, report
  // and query record.
  execute("DELETE FROM databases WHERE id = 'db1'");
  EXPECT_EQ(select("SELECT id FROM logical_tables"), json::parse(R"([{"id":"t-file"}])"));
  EXPECT_EQ(select("SELECT id FROM tables_data"), json::parse(R"([{"id":"snap-t-file"}])"));
  // One of the two rows is left, the one for t-file.
  EXPECT_EQ(count("verification_results"), 1);
  EXPECT_EQ(count("transactions"), 1);
}

TEST_F(SchemaTest, DeletingAMessageRemovesItsSteps) {
  execute("DELETE FROM chat_messages WHERE id = 'm1'");
  EXPECT_EQ(count("reasoning_steps"), 0);
  EXPECT_EQ(count("chats"), 1);
}

TEST_F(SchemaTest, ConstraintsRejectBadRows) {
  // The error is matched as a part of the answer, so text around it may change.
  struct Case {
    const char* what;
    std::string sql;
    const char* error;
  };
  // Each row breaks one rule and is valid otherwise. The second file, for example, has a new id
  // and an existing table, so the UNIQUE rule on table_id is what stops it.
  const std::vector<Case> cases = {
      {"provider outside the list",
       "INSERT INTO chat_messages (id, chat_id, type, content, provider, created_at)"
       " VALUES ('m2', 'c1', 'text', 'x', 'ollama', 2)",
       "CHECK constraint failed"},
      {"second file for a table",
       "INSERT INTO table_files (id, table_id, filepath, filesize, created_at, updated_at)"
       " VALUES ('f2', 't-file', '/tmp/b.csv', 1, 3, 3)",
       "UNIQUE constraint failed: table_files.table_id"},
      {"message for a missing chat",
       "INSERT INTO chat_messages (id, chat_id, type, content, created_at) VALUES ('m3', 'nope', 'text', 'x', 2)",
       "FOREIGN KEY constraint failed"},
      {"query record for a missing chat",
       "INSERT INTO transactions (id, table_id, chat_id, table_name, sql_query, result_columns_json,"
       " result_rows_json, created_at) VALUES ('q9', 't-file', 'nope', 'T', 'S', '[]', '[]', 1)",
       "FOREIGN KEY constraint failed"},
      {"message without content",
       "INSERT INTO chat_messages (id, chat_id, type, created_at) VALUES ('m4', 'c1', 'text', 2)",
       "NOT NULL constraint failed: chat_messages.content"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(execute_error(c.sql), HasSubstr(c.error));
  }
  // These are the counts from the set-up, so none of the refused rows was stored.
  EXPECT_EQ(count("chat_messages"), 1);
  EXPECT_EQ(count("table_files"), 1);
  EXPECT_EQ(count("transactions"), 2);
}

TEST_F(SchemaTest, AcceptedProvidersAndDefaults) {
  // The CHECK list as the front end may use it; each provider gets its own message id, such as
  // m-groq.
  for (const char* provider : {"gemini", "openai", "groq", "gridwren"}) {
    execute("INSERT INTO chat_messages (id, chat_id, type, content, provider, created_at) VALUES ($1, 'c1', 'text', 'x', $2, 5)",
            json::array({std::string("m-") + provider, provider}));
  }
  // A missing provider is stored as null. It passes the CHECK because SQLite rejects a row only
  // when the condition is false, and a comparison with null is not.
  execute("INSERT INTO chat_messages (id, chat_id, type, content, created_at) VALUES ('m-none', 'c1', 'text', 'x', 5)");
  EXPECT_EQ(select("SELECT is_user, provider FROM chat_messages WHERE id = 'm-none'"),
            json::parse(R"([{"is_user":0,"provider":null}])"));

  // A default applies only when the column is left out of the INSERT, so name is not mentioned
  // here.
  execute("INSERT INTO logical_tables (id, table_type, created_at, updated_at) VALUES ('t-unnamed', 'table_data', 1, 1)");
  EXPECT_EQ(select("SELECT name FROM logical_tables WHERE id = 't-unnamed'")[0]["name"], "Untitled Table");

  // This is a second report for the same table and chat, so the pair need not be unique. The
  // columns left out must come back as empty JSON lists, a correct table name and no issues.
  execute("INSERT INTO verification_results (id, table_id, chat_id, table_name, summary, created_at)"
          " VALUES ('v-defaults', 't-file', 'c1', 'T', 's', 1)");
  EXPECT_EQ(select("SELECT table_name_correct, missing_columns_json, extra_columns_json, renamed_columns_json,"
                   " row_discrepancies_json, has_issues FROM verification_results WHERE id = 'v-defaults'"),
            json::parse(R"([{"table_name_correct":1,"missing_columns_json":"[]","extra_columns_json":"[]",
                             "renamed_columns_json":"[]","row_discrepancies_json":"[]","has_issues":0}])"));
  execute("INSERT INTO transactions (id, table_id, chat_id, table_name, sql_query, result_columns_json,"
          " result_rows_json, created_at) VALUES ('q-defaults', 't-file', 'c1', 'T', 'S', '[]', '[]', 1)");
  // The row count starts at zero, while the two columns added by later steps have no default and
  // stay null.
  EXPECT_EQ(select("SELECT row_count, output_path, execution_time FROM transactions WHERE id = 'q-defaults'"),
            json::parse(R"([{"row_count":0,"output_path":null,"execution_time":null}])"));
}

}  // namespace
}  // namespace gw::testing
