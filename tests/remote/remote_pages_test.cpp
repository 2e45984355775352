// Pages of remote tables: by key they hold exactly the rows ORDER BY key
// LIMIT/OFFSET holds, wherever they start; without a key by OFFSET, said in
// the details; values converted as the grid reads them.
#include "commands/database_remote/register.h"
#include "memory_secrets.h"
#include "pg_test_server.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

class RemotePages : public ::testing::Test {
 protected:
  void SetUp() override {
    GW_REQUIRE_PG();
    // The page requests carry no password; the commands find this one by the connection's id,
    // db-pages.
    secrets->items["database-password-db-pages"] = test::kReaderPassword;
    remote::register_remote_database_commands(commands.registry, secrets, events);
  }
  json page(const std::string& schema, const std::string& table, std::uint64_t n, std::uint64_t size,
            bool exact = false) {
    // Page numbers start at 0, so page n begins after n * size rows. A command that answers with
    // an error fails the test here.
    return commands.ok("remote_get_table_data", {{"connection", test::pg_connection("db-pages")},
                                                 {"schema", schema},
                                                 {"table", table},
                                                 {"page", n},
                                                 {"pageSize", size},
                                                 {"exactCount", exact}});
  }
  // The same rows read by the superuser with ORDER BY … LIMIT/OFFSET, one column as text.
  std::vector<std::string> expected(const std::string& sql) {
    auto su = test::pg_superuser();
    auto r = remote::run(su.get(), sql);
    EXPECT_TRUE(r) << r.error();
    std::vector<std::string> out;
    // A failed query is recorded above and yields an empty list, because testing r in the
    // condition keeps value() from being called on an error.
    for (int i = 0; r && i < PQntuples(r.value().get()); ++i) out.emplace_back(PQgetvalue(r.value().get(), i, 0));
    return out;
  }
  std::shared_ptr<test::MemorySecrets> secrets = std::make_shared<test::MemorySecrets>();
  NullEventEmitter events;
  test::CommandHarness commands;
};

std::vector<std::string> as_text(const json& values) {
  std::vector<std::string> out;
  // Brings JSON values into the form PQgetvalue gives: the number 17 becomes 17 and a string loses
  // its quotes, which dump() would have kept.
  for (const auto& v : values) out.push_back(v.is_string() ? v.get<std::string>() : v.dump());
  return out;
}

TEST_F(RemotePages, KeysetPagesEqualOrderByLimitOffset) {
  // First pages, pages across marks, a page starting on a mark, the last page and one past the end.
  for (std::uint64_t n : {0, 1, 10, 11, 1023, 1024, 5000, 9999, 10000}) {
    const json p = page("public", "big", n, 100);
    EXPECT_EQ(p["paging"], "keyset");
    // Page 11 is held against OFFSET 1100. Page 10000 starts at OFFSET 1000000, just past the last
    // of the million rows, where both sides have to be empty.
    EXPECT_EQ(as_text(p["data"]["id"]),
              expected("SELECT id FROM public.big ORDER BY id LIMIT 100 OFFSET " + std::to_string(n * 100)))
        << "page " << n;
  }
  // A page size that does not divide the mark spacing.
  for (std::uint64_t n : {7, 4001}) {
    // Page 7 starts at 7 * 333 = 2331, so the read has to begin between two marks and skip ahead
    // to the right row.
    EXPECT_EQ(as_text(page("public", "big", n, 333)["data"]["name"]),
              expected("SELECT name FROM public.big ORDER BY id LIMIT 333 OFFSET " + std::to_string(n * 333)))
        << "page " << n;
  }
}

TEST_F(RemotePages, UniqueIndexOfTwoColumnsIsAKeyToo) {
  // The table has 3000 rows, so page 29 is the last one, rows 2901 to 3000.
  for (std::uint64_t n : {0, 11, 29}) {
    const json p = page("sales", "orders", n, 100);
    EXPECT_EQ(p["paging"], "keyset");
    // The order is by region first. Since seq alone does not order the table, a page that resumed
    // from only one of the two columns would hold other rows.
    EXPECT_EQ(as_text(p["data"]["seq"]),
              expected("SELECT seq FROM sales.orders ORDER BY region, seq LIMIT 100 OFFSET " + std::to_string(n * 100)))
        << "page " << n;
  }
}

TEST_F(RemotePages, TableWithoutKeyPagesByOffsetAndSaysSo) {
  const json p = page("public", "no_key", 2, 100);
  EXPECT_EQ(p["paging"], "offset");
  EXPECT_NE(p["paging_details"].get<std::string>().find("read by OFFSET"), std::string::npos);
  // Page 2 skips 200 rows and finds 50, as the table holds 250. The first value, 201, shows that
  // the skip is exact.
  EXPECT_EQ(p["data"]["n"].size(), 50u);
  EXPECT_EQ(p["data"]["n"][0], 201);
  // The description must agree with the page: no key columns, and the same way of paging.
  json d = commands.ok("remote_describe_table",
                       {{"connection", test::pg_connection("db-pages")}, {"schema", "public"}, {"table", "no_key"}});
  EXPECT_EQ(d["paging"], "offset");
  EXPECT_EQ(d["key_columns"].size(), 0u);
}

TEST_F(RemotePages, TotalIsTheServersEstimateUntilACountIsAsked) {
  const json about = page("public", "big", 0, 100);
  EXPECT_FALSE(about["total_is_exact"].get<bool>());
  const auto estimate = about["total_rows"].get<std::uint64_t>();
  EXPECT_EQ(about["summary"], "Showing 1-100 of about " + std::string(estimate == 1000000 ? "1,000,000" : "") +
                                  (estimate == 1000000 ? "" : std::to_string(estimate)) + " rows");
  // Page 3 covers rows 3 * 100 + 1 = 301 to 400. With the count asked for, the total is exact and
  // the word "about" disappears from the summary.
  const json counted = page("public", "big", 3, 100, true);
  EXPECT_TRUE(counted["total_is_exact"].get<bool>());
  EXPECT_EQ(counted["total_rows"], 1000000);
  EXPECT_EQ(counted["summary"], "Showing 301-400 of 1,000,000 rows");
}

TEST_F(RemotePages, AnEstimateTooHighIsReplacedByTheRealEndOfTheTable) {
  // The order of the statements makes the case: ANALYZE runs between the insert and the delete, so
  // the server goes on believing in 1,000 rows. The DROP at the start lets the test be repeated on
  // the same server.
  auto su = test::pg_superuser();
  // Rows deleted after the last ANALYZE (and no autovacuum to notice): the estimate says 1,000, the table holds 500.
  for (const char* sql : {"DROP TABLE IF EXISTS public.shrunk",
                          "CREATE TABLE public.shrunk (id int PRIMARY KEY) WITH (autovacuum_enabled = false)",
                          "INSERT INTO public.shrunk SELECT generate_series(1, 1000)", "ANALYZE public.shrunk",
                          "DELETE FROM public.shrunk WHERE id > 500", "GRANT SELECT ON public.shrunk TO gw_reader"})
    test::pg_scalar(su.get(), sql);
  const json first = page("public", "shrunk", 0, 100);
  // A full page says nothing about where the table ends, so the estimate stands.
  EXPECT_EQ(first["summary"], "Showing 1-100 of about 1,000 rows");
  // The last page by the estimate is empty: the table is counted.
  const json past = page("public", "shrunk", 9, 100);
  // Page 9 starts after 900 rows, beyond the 500 that exist. An empty page shows only that the end
  // lies somewhere before it, so the total has to come from a count.
  EXPECT_EQ(past["data"]["id"].size(), 0u);
  EXPECT_TRUE(past["total_is_exact"].get<bool>());
  EXPECT_EQ(past["total_rows"], 500);
  // A short page is the end: its total is exact without a count.
  const json end = page("public", "shrunk", 1, 333);
  // Page 1 skips 333 rows and finds 167 of the 333 asked for. Some rows but not a full page means
  // the end was reached: 333 + 167 = 500.
  EXPECT_EQ(end["summary"], "Showing 334-500 of 500 rows");
}

TEST_F(RemotePages, MissingTableAndBadPageSizeAreClearErrors) {
  const std::string missing = commands.error("remote_get_table_data", {{"connection", test::pg_connection("db-pages")},
                                                                       {"schema", "public"},
                                                                       {"table", "nope\"; DROP TABLE big; --"},
                                                                       {"page", 0},
                                                                       {"pageSize", 10}});
  // The quote and the SQL after it are part of a name that does not exist, and come back unchanged
  // in the message. Nothing in them may run as a statement.
  EXPECT_EQ(missing,
            "Table 'public.nope\"; DROP TABLE big; --' was not found on the server, or this user may not read it");
  // The written table is not readable to the reader; it is not offered either.
  const std::string hidden = commands.error("remote_get_table_data", {{"connection", test::pg_connection("db-pages")},
                                                                      {"schema", "public"},
                                                                      {"table", "written"},
                                                                      {"page", 0},
                                                                      {"pageSize", 10}});
  // A table the user may not read gives the same answer as one that does not exist.
  EXPECT_NE(hidden.find("was not found"), std::string::npos) << hidden;
  const std::string size = commands.error("remote_get_table_data", {{"connection", test::pg_connection("db-pages")},
                                                                    {"schema", "public"},
                                                                    {"table", "big"},
                                                                    {"page", 0},
                                                                    {"pageSize", 0}});
  // A size of 0 is refused with the allowed range, not answered with an empty page.
  EXPECT_EQ(size, "pageSize must be from 1 to 100000");
}

TEST_F(RemotePages, ValuesAreConvertedForTheGrid) {
  // The table has two rows. The first holds a value in each column checked, the second mostly
  // NULLs and edge cases such as NaN, empty text and empty bytes.
  const json p = page("public", "every_type", 0, 10);
  const json& d = p["data"];
  struct Case {
    const char* column;
    json first;
    json second;
  };
  // The largest 64-bit integer must arrive digit for digit, which a double could not hold. Times
  // with a zone end in Z for UTC, intervals take the ISO 8601 form, and empty bytes are the bare
  // prefix \x, distinct from a missing value.
  const std::vector<Case> cases{
      {"small", -32768, nullptr},
      {"big", std::int64_t{9223372036854775807}, nullptr},
      {"real_v", 1.5, nullptr},                        // NaN has no JSON number
      {"double_v", 2.25, nullptr},                     // -Infinity neither
      {"numeric_v", "12345678901234.56789", nullptr},  // more digits than a double keeps: text
      {"bool_v", true, false},
      {"text_v", "héllo, \"world\"", ""},  // empty text is not missing
      {"char_v", "abc", nullptr},
      {"date_v", "2024-02-29", nullptr},
      {"time_v", "13:45:06.5", nullptr},
      {"timestamp_v", "2024-02-29T13:45:06.123456", nullptr},
      {"timestamptz_v", "2024-02-29T13:45:06Z", nullptr},
      {"interval_v", "P1DT2H", nullptr},
      {"json_v", "{\"a\": [1, 2]}", nullptr},
      {"jsonb_v", "{\"b\": null}", nullptr},
      {"bytea_v", "\\x00ff10abcdef0123456789", "\\x"},
      {"uuid_v", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", nullptr},
      {"int_array", "{1,2,3}", nullptr},
      {"inet_v", "192.168.0.1", nullptr},
  };
  for (const auto& c : cases) {
    // Has to come first, because indexing a const json object with a key it does not hold is
    // undefined.
    ASSERT_TRUE(d.contains(c.column)) << c.column;
    EXPECT_EQ(d[c.column][0], c.first) << c.column;
    EXPECT_EQ(d[c.column][1], c.second) << c.column;
  }
  // Types as the server names them, with the kind the grid aligns by.
  for (const auto& t : p["column_types"]) {
    if (t["name"] == "numeric_v") {
      // The type carries the declared precision and scale, while the kind is only a broad class.
      EXPECT_EQ(t["type"], "numeric(20,5)");
      EXPECT_EQ(t["kind"], "number");
    }
    if (t["name"] == "bytea_v") {
      EXPECT_EQ(t["kind"], "binary");
    }
  }
}

TEST_F(RemotePages, LargeByteaIsAShortPreview) {
  // The table outlives the test. IF NOT EXISTS and ON CONFLICT DO NOTHING, which relies on the
  // primary key, let the same statements run again on a server that already has it.
  auto su = test::pg_superuser();
  test::pg_scalar(su.get(), "CREATE TABLE IF NOT EXISTS public.blobs (id int PRIMARY KEY, b bytea)");
  test::pg_scalar(su.get(), "GRANT SELECT ON public.blobs TO gw_reader");
  test::pg_scalar(su.get(),
                  "INSERT INTO public.blobs VALUES (1, decode(repeat('ab', 100000), 'hex')) ON CONFLICT DO NOTHING");
  const json p = page("public", "blobs", 0, 10);
  // Two hex digits make one byte, so 100000 repeats of ab are 100000 bytes. The grid gets the
  // first few, an ellipsis and the full size instead of some 200,000 characters.
  EXPECT_EQ(p["data"]["b"][0], "\\xabababababababababababababababab… (100000 bytes)");
}

}  // namespace
}  // namespace gw
