// get_table_data over a view: sorts, filters and conditions over CSV, Parquet,
// JSON and a chat table's rows, the same answers with and without a columnar
// copy and from a kept view, and a condition or filter value that tries to do
// more than filter.
#include "commands/table/engine/duck.h"
#include "commands/table/views/condition_check.h"
#include "commands/table/views/view_page.h"
#include "commands/table/views/view_store.h"
#include "table_harness.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

namespace gw::table::testing {
namespace {

using Views = TableHarness;

// Unicode text with a missing value, numbers kept as text (leading zeros),
// decimals with a missing value and a tie, dates (text in CSV, dates elsewhere).
const char* const kCsv =
    "name,code,amount,day\n"
    "Émile,007,2.5,2024-03-01\n"
    "zoë,10,,2024-01-15\n"
    "Ada,9,10,2023-12-31\n"
    ",12,-1.25,\n"
    "Ångström,010,2.5,2024-02-29\n"
    "bob,3,7,2024-01-15\n";

// The same six rows as the CSV, so one list of expected names serves both. The codes are strings,
// as JSON numbers cannot have leading zeros, and the CSV's empty fields are nulls here.
const char* const kJson =
    "[{\"name\":\"Émile\",\"code\":\"007\",\"amount\":2.5,\"day\":\"2024-03-01\"},"
    "{\"name\":\"zoë\",\"code\":\"10\",\"amount\":null,\"day\":\"2024-01-15\"},"
    "{\"name\":\"Ada\",\"code\":\"9\",\"amount\":10,\"day\":\"2023-12-31\"},"
    "{\"name\":null,\"code\":\"12\",\"amount\":-1.25,\"day\":null},"
    "{\"name\":\"Ångström\",\"code\":\"010\",\"amount\":2.5,\"day\":\"2024-02-29\"},"
    "{\"name\":\"bob\",\"code\":\"3\",\"amount\":7,\"day\":\"2024-01-15\"}]";

// The same rows once more, with real DATE values and codes as text. It is a bare query without a
// semicolon because it is placed inside COPY (...) below.
const char* const kParquetRows =
    "SELECT * FROM (VALUES ('Émile', '007', 2.5, DATE '2024-03-01'), ('zoë', '10', NULL, DATE '2024-01-15'), "
    "('Ada', '9', 10.0, DATE '2023-12-31'), (NULL, '12', -1.25, NULL), "
    "('Ångström', '010', 2.5, DATE '2024-02-29'), ('bob', '3', 7.0, DATE '2024-01-15')) t(name, code, amount, day)";

// The names are enough to identify rows: the six are all different, the missing one included, so
// their order fixes the order of the view.
struct ViewCase {
  const char* name;
  json view;
  json names;  // the name column of the view's rows, in order
};

// In file order the rows are Émile, zoë, Ada, the one without a name, Ångström and bob. Émile and
// Ångström tie at 2.5, and the tie goes to Ångström by name, the first other column, whose second
// byte is lower; by code, 007 would have put Émile first. The tie keeps that order under a
// descending sort too. An empty result is spelled json::array(), as empty braces would make a
// null.
std::vector<ViewCase> view_cases() {
  const json null = nullptr;
  return {
      {"no view", json::object(), {"Émile", "zoë", "Ada", null, "Ångström", "bob"}},
      {"number ascending, missing last, ties by the other columns",
       {{"sort", {{{"column", "amount"}, {"direction", "asc"}}}}},
       {null, "Ångström", "Émile", "bob", "Ada", "zoë"}},
      {"number descending, missing still last",
       {{"sort", {{{"column", "amount"}, {"direction", "desc"}}}}},
       {"Ada", "bob", "Ångström", "Émile", null, "zoë"}},
      {"unicode text by its bytes",
       {{"sort", {{{"column", "name"}}}}},
       {"Ada", "bob", "zoë", "Ångström", "Émile", null}},
      {"numbers stored as text sort as text",
       {{"sort", {{{"column", "code"}}}}},
       {"Émile", "Ångström", "zoë", null, "bob", "Ada"}},
      {"two keys: date, then number descending",
       {{"sort", {{{"column", "day"}}, {{"column", "amount"}, {"direction", "desc"}}}}},
       {"Ada", "bob", "zoë", "Ångström", "Émile", null}},
      {"contains ignores case, unicode too",
       {{"filters", {{{"column", "name"}, {"op", "contains"}, {"value", "Ö"}}}}},
       {"Ångström"}},
      {"starts_with", {{"filters", {{{"column", "name"}, {"op", "starts_with"}, {"value", "é"}}}}}, {"Émile"}},
      {"equals on text is exact",
       {{"filters", {{{"column", "code"}, {"op", "equals"}, {"value", "010"}}}}},
       {"Ångström"}},
      {"gt on numbers keeps file order",
       {{"filters", {{{"column", "amount"}, {"op", "gt"}, {"value", "2"}}}}},
       {"Émile", "Ada", "Ångström", "bob"}},
      {"between includes both ends",
       {{"filters", {{{"column", "amount"}, {"op", "between"}, {"value", "-1.25"}, {"value2", "2.5"}}}}},
       {"Émile", null, "Ångström"}},
      {"ne keeps missing values",
       {{"filters", {{{"column", "amount"}, {"op", "ne"}, {"value", "2.5"}}}}},
       {"zoë", "Ada", null, "bob"}},
      {"is_empty", {{"filters", {{{"column", "amount"}, {"op", "is_empty"}}}}}, {"zoë"}},
      {"is_not_empty on text",
       {{"filters", {{{"column", "name"}, {"op", "is_not_empty"}}}}},
       {"Émile", "zoë", "Ada", "Ångström", "bob"}},
      {"dates from a day on",
       {{"filters", {{{"column", "day"}, {"op", "ge"}, {"value", "2024-02-01"}}}}},
       {"Émile", "Ångström"}},
      {"a filter and a sort combine",
       {{"filters", {{{"column", "amount"}, {"op", "gt"}, {"value", "0"}}}},
        {"sort", {{{"column", "name"}, {"direction", "desc"}}}}},
       {"Émile", "Ångström", "bob", "Ada"}},
      {"condition", {{"condition", "amount * 2 > 5 AND code <> '9'"}}, {"bob"}},
      {"condition with a trailing comment and unicode", {{"condition", "name LIKE '%ë' -- the last letter"}}, {"zoë"}},
      {"condition, filter and sort together",
       {{"condition", "day IS NOT NULL"},
        {"filters", {{{"column", "name"}, {"op", "contains"}, {"value", "m"}}}},
        {"sort", {{{"column", "day"}, {"direction", "desc"}}}}},
       {"Émile", "Ångström"}},
      {"a quote in a value is only a value",
       {{"filters", {{{"column", "name"}, {"op", "equals"}, {"value", "x' OR '1'='1"}}}}},
       json::array()},
  };
}

// Runs the one table of cases over each kind of source, so that a difference between CSV, JSON,
// Parquet and pasted rows shows as a failing case with its name.
class ViewsOverFiles : public Views {
 protected:
  // Written through an engine session of this process, since the file is only input for the test.
  // The checks are EXPECT because ASSERT returns without a value and cannot be used in a method
  // that returns a string.
  std::string parquet(const std::string& name) {
    auto p = path(name);
    auto session = engine::open_session();
    EXPECT_TRUE(session.ok());
    EXPECT_TRUE(
        (*session)
            ->exec(std::string("COPY (") + kParquetRows + ") TO " + engine::sql_literal(p) + " (FORMAT parquet)")
            .ok());
    return p;
  }

  // Every case over one table, as whole pages and as pages of two rows.
  void expect_cases(const json& table) {
    // A failed ASSERT in here ends this helper and skips its remaining cases, but the calling test
    // goes on.
    for (const auto& c : view_cases()) {
      SCOPED_TRACE(c.name);
      // `table` brings only the source, either "filepath" or "csvData"; paging and the view are
      // added to a copy for each case.
      json args = table;
      args["page"] = 0;
      args["pageSize"] = 10;
      args["view"] = c.view;
      auto page = invoke("get_table_data", args);
      ASSERT_TRUE(page.ok()) << page.error();
      EXPECT_EQ(page.value()["data"]["name"], c.names);
      // The total counts the rows of the view and not those of the page or the table.
      EXPECT_EQ(page.value()["total_rows"], c.names.size());
      EXPECT_EQ(page.value()["columns"], json({"name", "code", "amount", "day"}));
      // The count before filtering is reported only when something filters. A sort leaves the
      // number of rows as it is, so the field must then be absent and not merely equal to the
      // total.
      const bool filters = c.view.contains("filters") || c.view.contains("condition");
      if (filters)
        EXPECT_EQ(page.value()["unfiltered_rows"], 6);
      else
        EXPECT_FALSE(page.value().contains("unfiltered_rows"));
      // The second page of two holds rows 2 and 3 of the same order. For the amounts above 2 that
      // is Ångström and bob; a view with two rows or fewer must answer with an empty page and not
      // with an error.
      args["pageSize"] = 2;
      args["page"] = 1;
      auto second = invoke("get_table_data", args);
      ASSERT_TRUE(second.ok()) << second.error();
      json expected = json::array();
      // Stops at the end of the view, so a view of three rows expects one name here.
      for (std::size_t i = 2; i < 4 && i < c.names.size(); ++i) expected.push_back(c.names[i]);
      EXPECT_EQ(second.value()["data"]["name"], expected);
    }
  }
};

TEST_F(ViewsOverFiles, CsvWithAndWithoutItsColumnarCopy) {
  // This file has not been queried with SQL, so its views are read without a copy.
  expect_cases({{"filepath", write("t.csv", kCsv)}});
  // A query keeps the file's columnar copy; the views then read that copy.
  const auto copied = write("copied.csv", kCsv);
  // The query uses none of the table's rows, yet running it over the file is enough to leave the
  // copy behind.
  ASSERT_TRUE(invoke("execute_sql", {{"inputPath", copied}, {"sql", "SELECT 1"}}).ok());
  // Without this check the second pass could read the CSV again and pass without having tested the
  // copy.
  ASSERT_FALSE(std::filesystem::is_empty(dir_ / "cache" / "app.gridwren.desktop" / "tables"));
  expect_cases({{"filepath", copied}});
}

TEST_F(ViewsOverFiles, JsonWithAndWithoutItsColumnarCopy) {
  expect_cases({{"filepath", write("t.json", kJson)}});
  const auto copied = write("copied.json", kJson);
  // As with CSV, a second file gets its copy first, while the file above is read without one.
  ASSERT_TRUE(invoke("execute_sql", {{"inputPath", copied}, {"sql", "SELECT 1"}}).ok());
  expect_cases({{"filepath", copied}});
}

// Types come from the file here and not from reading text, and the same filters, given as strings,
// have to select the same rows.
TEST_F(ViewsOverFiles, Parquet) { expect_cases({{"filepath", parquet("t.parquet")}}); }

// The rows travel with each call and there is no file behind them.
TEST_F(ViewsOverFiles, ChatTableRows) { expect_cases({{"csvData", kCsv}}); }

TEST_F(Views, ConditionsThatAreNotOneExpressionAreRefused) {
  const auto csv = write("t.csv", kCsv);
  // Holds a word that must not turn up in any answer or error below.
  const std::string secret = write("secret.csv", "password\nhunter2\n");
  struct Attack {
    const char* condition;
    const char* expected;  // part of the error
  };
  // The first seven close a bracket they did not open and open one they do not close, so they
  // would fit between a pair of brackets and still add a clause or a statement of their own. They
  // are refused for their form. The next two are single expressions that fail on what they try to
  // read, and the last is incomplete.
  const Attack attacks[] = {
      {"1=1) UNION ALL SELECT * FROM data WHERE (1=1", views::kNotOneExpression},
      {"1=1); COPY data TO 'out.csv'; SELECT (1", views::kNotOneExpression},
      {"1=1) ORDER BY (name", views::kNotOneExpression},
      {"1=1) GROUP BY (name", views::kNotOneExpression},
      {"1=1) LIMIT (1", views::kNotOneExpression},
      {"1=1) QUALIFY (1=1", views::kNotOneExpression},
      {"1=1\n)\n; SELECT (1", views::kNotOneExpression},
      {"name IN (SELECT password FROM read_csv('SECRET'))", "SQL error"},
      {"name IN (SELECT * FROM other_table)", "other_table"},
      {"amount >", "SQL syntax error"},
  };
  for (const auto& a : attacks) {
    std::string condition = a.condition;
    // The path is known only at run time. Putting in a file that exists means the refusal cannot
    // come from a missing file.
    if (auto at = condition.find("SECRET"); at != std::string::npos) condition.replace(at, 6, secret);
    auto page = invoke("get_table_data",
                       {{"filepath", csv}, {"page", 0}, {"pageSize", 10}, {"view", {{"condition", condition}}}});
    ASSERT_FALSE(page.ok()) << condition;
    EXPECT_NE(page.error().find(a.expected), std::string::npos) << condition << ": " << page.error();
    // An error may quote the condition, which contains the path, but not what the file holds.
    EXPECT_EQ(page.error().find("hunter2"), std::string::npos);
  }
  // COPY was given a relative name, so the output is looked for in the test's folder and in the
  // working directory.
  EXPECT_FALSE(std::filesystem::exists(path("out.csv")));
  EXPECT_FALSE(std::filesystem::exists("out.csv"));
}

TEST_F(Views, BadFilterValuesAndColumnsAreWorded) {
  const auto csv = write("t.csv", kCsv);
  auto view_page = [&](const json& view) {
    return invoke("get_table_data", {{"filepath", csv}, {"page", 0}, {"pageSize", 10}, {"view", view}});
  };
  // A value that is not a number, compared with a number column, is an error that repeats the
  // value. An empty page would look like a filter that matched nothing.
  auto number = view_page({{"filters", {{{"column", "amount"}, {"op", "lt"}, {"value", "abc"}}}}});
  ASSERT_FALSE(number.ok());
  EXPECT_NE(number.error().find("abc"), std::string::npos) << number.error();
  auto missing = view_page({{"sort", {{{"column", "nope"}}}}});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "the table has no column \"nope\"");
  auto op = view_page({{"filters", {{{"column", "amount"}, {"op", "like"}, {"value", "1"}}}}});
  ASSERT_FALSE(op.ok());
  EXPECT_NE(op.error().find("unknown filter op \"like\""), std::string::npos) << op.error();
  // A table comes from a file or from rows in the call; giving both is refused even when they hold
  // the same data.
  auto both = invoke("get_table_data",
                     {{"filepath", csv}, {"csvData", kCsv}, {"page", 0}, {"pageSize", 10}, {"view", json::object()}});
  EXPECT_FALSE(both.ok());
}

// In this process (no engine child), so that the kept view can be waited for.
TEST_F(Views, KeptViewsAnswerAsTheDirectQueryAndGoWithTheirFile) {
  const auto csv = write("kept.csv", kCsv);
  views::ViewPageRequest rq;
  rq.table.path = csv;
  rq.page_size = 2;
  rq.page = 1;
  // `true` sorts descending: the expected second page starts after 10 and 7.
  rq.view.sort = {{"amount", true}};
  auto& store = views::ViewStore::shared();
  // The first request is answered from the file and also starts building the kept view in the
  // background, which is why the wait below comes before the lookup.
  auto direct = views::get_view_page(rq);
  ASSERT_TRUE(direct.ok()) << direct.error();
  store.wait_for_builds();
  // Taken while the file has its first contents and reused after the change, to ask for the view
  // of those old contents.
  auto id = views::identify(rq.table);
  ASSERT_TRUE(id.ok());
  // A kept view is found by the table's identity together with the canonical text of the view.
  auto kept = store.find(*id, rq.view.canonical());
  ASSERT_NE(kept, nullptr);
  // A sort drops no rows, so the row with the missing amount is counted too.
  EXPECT_EQ(kept->rows, 6u);
  auto from_kept = views::get_view_page(rq);
  ASSERT_TRUE(from_kept.ok()) << from_kept.error();
  // The entire answers are compared, so counts and columns must agree as well as the rows.
  EXPECT_EQ(from_kept.value(), direct.value());
  // Pins the content, since two equal answers could both be wrong. In descending order Ada and bob
  // fill page 0, and the pair with 2.5 fills page 1.
  EXPECT_EQ(direct.value()["data"]["name"], json({"Ångström", "Émile"}));

  // A changed file drops its old views: the next page reads the new rows.
  write_raw(csv, "name,code,amount,day\nNew,1,100,2024-01-01\n");
  rq.page = 0;
  auto changed = views::get_view_page(rq);
  ASSERT_TRUE(changed.ok()) << changed.error();
  EXPECT_EQ(changed.value()["data"]["name"], json({"New"}));
  // The old identity must find nothing, so the earlier rows can no longer be served.
  EXPECT_EQ(store.find(*id, rq.view.canonical()), nullptr);
  // Waits so that a build started by the last request does not run on past the end of the test.
  store.wait_for_builds();
}

// Pages of a kept view are found by the rows' places in the view: deep pages,
// a page across the engine's row groups (122,880 rows) and the last, short
// page all hold the rows of the view's order, even when the table has a
// column of the name the places would take.
TEST_F(Views, KeptViewPagesHoldTheViewsRowsAtEveryDepth) {
  struct Row {
    int pos, amount;
    std::string name;
  };
  // 300 full pages of 1000 and one row more, so the last page is as short as it can be without
  // being empty.
  constexpr int kRows = 300001;
  std::vector<Row> rows;
  std::string text = "gw_pos,amount,name\n";
  for (int i = 0; i < kRows; ++i) {
    // The product is taken in 64 bits because 300,000 * 7919 is about 2.4 billion, more than an
    // int holds. Amounts repeat every 1000 rows and names every 977, so a pair of both could recur
    // only after 977,000 rows: the two sort keys alone settle the order here.
    rows.push_back({i, static_cast<int>((static_cast<std::int64_t>(i) * 7919) % 1000), "n" + std::to_string(i % 977)});
    text += std::to_string(i) + "," + std::to_string(rows.back().amount) + "," + rows.back().name + "\n";
  }
  // amount descending, name ascending, then the remaining column in table order.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    // Swapping a and b for the amount alone turns that key to descending. Names compare byte by
    // byte, so n10 comes before n2, as the engine sorts text.
    return std::tie(b.amount, a.name, a.pos) < std::tie(a.amount, b.name, b.pos);
  });
  views::ViewPageRequest rq;
  rq.table.path = write("deep.csv", text);
  rq.page_size = 1000;
  rq.view.sort = {{"amount", true}, {"name", false}};
  // Cuts a page out of the sorted rows in the column layout of the answer. The upper bound is
  // limited to the row count, so page 300 expects just row 300,000.
  auto expected = [&](std::uint64_t page) {
    json data = {{"gw_pos", json::array()}, {"amount", json::array()}, {"name", json::array()}};
    for (std::uint64_t i = page * rq.page_size; i < std::min<std::uint64_t>(kRows, (page + 1) * rq.page_size); ++i) {
      data["gw_pos"].push_back(rows[i].pos);
      data["amount"].push_back(rows[i].amount);
      data["name"].push_back(rows[i].name);
    }
    return data;
  };
  auto& store = views::ViewStore::shared();
  // Rows 122,000 to 122,999 include the boundary at 122,880. The page is compared once straight
  // from the file and later from the kept view.
  rq.page = 122;
  auto direct = views::get_view_page(rq);
  ASSERT_TRUE(direct.ok()) << direct.error();
  EXPECT_EQ(direct.value()["data"], expected(122));
  store.wait_for_builds();
  auto id = views::identify(rq.table);
  ASSERT_TRUE(id.ok());
  auto kept = store.find(*id, rq.view.canonical());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->rows, static_cast<std::uint64_t>(kRows));
  // Pages 122 and 245 cross the first and second row group boundary, at 122,880 and 245,760. The
  // others are the two first pages, one inside a group and the last page with its single row.
  for (const std::uint64_t page : {0, 1, 122, 150, 245, 300}) {
    SCOPED_TRACE("page " + std::to_string(page));
    rq.page = page;
    auto from_kept = views::get_view_page(rq);
    ASSERT_TRUE(from_kept.ok()) << from_kept.error();
    EXPECT_EQ(from_kept.value()["data"], expected(page));
    // The total stays that of the view on the short last page as well.
    EXPECT_EQ(from_kept.value()["total_rows"], kRows);
  }
}

TEST_F(Views, FindMovesThroughTheViewAndWraps) {
  const auto csv = write("t.csv", kCsv);
  // `from` is the row the search starts at, with -1 for none, and `row` is the place of the match
  // within the view, counted from 0, or null when there is no match. `total` counts the matches in
  // the view whatever the start.
  struct Case {
    const char* name;
    json view;
    const char* text;
    int from;
    const char* direction;
    json row;
    int total;
  };
  // The order becomes Ada, bob, Ångström, Émile, so the first 2.5 is at row 2 and not at row 0 as
  // in the file.
  const json by_amount_desc = {{"sort", {{{"column", "amount"}, {"direction", "desc"}}}}};
  // Drops zoë, whose amount is missing, and the row with -1.25. One of the two matching days goes
  // with zoë, and bob moves from row 5 to row 3.
  const json positive = {{"filters", {{{"column", "amount"}, {"op", "gt"}, {"value", "0"}}}}};
  // 2024-01-15 stands in rows 1 and 5. The starting row is left out of the search: from row 1 the
  // next match is 5, and from 5 it is 1 again after wrapping. Likewise 2.5 is found at row 4 from
  // row 0, although row 0 holds it too.
  const Case cases[] = {
      {"from the top", json::object(), "2024-01-15", -1, "next", 1, 2},
      {"the next one", json::object(), "2024-01-15", 1, "next", 5, 2},
      {"wraps to the top", json::object(), "2024-01-15", 5, "next", 1, 2},
      {"previous", json::object(), "2024-01-15", 5, "previous", 1, 2},
      {"previous wraps to the end", json::object(), "2024-01-15", 1, "previous", 5, 2},
      {"previous from nowhere is the last", json::object(), "2024-01-15", -1, "previous", 5, 2},
      {"any case, unicode too", json::object(), "ÅNG", -1, "next", 4, 1},
      {"numbers as shown", json::object(), "2.5", 0, "next", 4, 2},
      {"nothing", json::object(), "zzz", -1, "next", nullptr, 0},
      {"in a sorted view's order", by_amount_desc, "2.5", -1, "next", 2, 2},
      {"in a filtered view", positive, "2024-01-15", -1, "next", 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json args = {{"filepath", csv}, {"text", c.text}, {"fromRow", c.from}, {"direction", c.direction}};
    // Cases without a view leave the field out altogether, so the call with no view is covered as
    // well.
    if (!c.view.empty()) args["view"] = c.view;
    auto found = invoke("find_in_table", args);
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_EQ(found.value()["row"], c.row);
    EXPECT_EQ(found.value()["total_matches"], c.total);
    // The same over the chat table's rows.
    args.erase("filepath");
    args["csvData"] = kCsv;
    auto chat = invoke("find_in_table", args);
    ASSERT_TRUE(chat.ok()) << chat.error();
    // The complete answer must match the one for the file, as the source of the rows makes no
    // difference to a search.
    EXPECT_EQ(chat.value(), found.value());
  }
}

TEST_F(Views, ColumnProfiles) {
  const auto csv = write("t.csv", kCsv);
  auto amount = invoke("profile_column", {{"filepath", csv}, {"column", "amount"}});
  ASSERT_TRUE(amount.ok()) << amount.error();
  const json& a = amount.value();
  EXPECT_EQ(a["type"], "decimal");
  // All six rows count, including the one without an amount. The missing value has its own number
  // and is not one of the 4 distinct values.
  EXPECT_EQ(a["count"], 6);
  EXPECT_EQ(a["empty"], 1);
  EXPECT_EQ(a["distinct"], 4);
  EXPECT_EQ(a["distinct_is_estimate"], false);
  EXPECT_EQ(a["min"], "-1.25");
  EXPECT_EQ(a["max"], "10.0");
  // The mean leaves the missing value out: 20.75 / 5 = 4.15. Dividing by all six rows would give
  // about 3.46.
  EXPECT_EQ(a["mean"], "4.15");
  // Ordered by count, then by value as numbers, so 7.0 precedes 10.0, with the missing value after
  // the others of the same count.
  EXPECT_EQ(a["top"], json::parse(R"([{"value":"2.5","count":2},{"value":"-1.25","count":1},)"
                                  R"({"value":"7.0","count":1},{"value":"10.0","count":1},{"value":null,"count":1}])"));
  ASSERT_TRUE(a["histogram"].is_array());
  int binned = 0;
  for (const auto& bin : a["histogram"]) binned += bin["count"].get<int>();
  // The bins hold the five amounts present; the missing one is in none.
  EXPECT_EQ(binned, 5);
  EXPECT_EQ(a["histogram"].front()["from"], "-1.25");
  EXPECT_EQ(a["histogram"].back()["to"], "10.0");
  EXPECT_EQ(a["histogram"].size(), 20u);  // empty bins too
  // Nothing lies between -1.25 and 2.5, so the second bin is empty and is still listed, which
  // keeps the bars at their places on the scale.
  EXPECT_EQ(a["histogram"][1]["count"], 0);

  auto name = invoke("profile_column", {{"filepath", csv}, {"column", "name"}});
  ASSERT_TRUE(name.ok()) << name.error();
  EXPECT_EQ(name.value()["type"], "text");
  EXPECT_EQ(name.value()["empty"], 1);
  EXPECT_EQ(name.value()["min"], "Ada");
  // Text is ordered by its bytes, which puts Émile after zoë and after Ångström.
  EXPECT_EQ(name.value()["max"], "Émile");
  // Text has no mean and no histogram; both fields are present and null.
  EXPECT_TRUE(name.value()["mean"].is_null());
  EXPECT_TRUE(name.value()["histogram"].is_null());

  // Over a view: only its rows; dates get a mean and a histogram.
  const auto dated = write("t.json", kJson);
  auto day =
      invoke("profile_column", {{"filepath", dated},
                                {"column", "day"},
                                {"view", {{"filters", {{{"column", "amount"}, {"op", "gt"}, {"value", "0"}}}}}}});
  ASSERT_TRUE(day.ok()) << day.error();
  EXPECT_EQ(day.value()["type"], "date");
  // The filter leaves Émile, Ada, Ångström and bob. The earliest and latest day below are taken
  // from these four rows.
  EXPECT_EQ(day.value()["count"], 4);
  EXPECT_EQ(day.value()["min"], "2023-12-31");
  EXPECT_EQ(day.value()["max"], "2024-03-01");
  EXPECT_TRUE(day.value()["mean"].is_string());
  ASSERT_TRUE(day.value()["histogram"].is_array());
  EXPECT_EQ(day.value()["histogram"].front()["from"], "2023-12-31");

  auto missing = invoke("profile_column", {{"filepath", csv}, {"column", "nope"}});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "the table has no column \"nope\"");
}

// Past a million rows the distinct count is the engine's estimate: the same
// estimate it makes over the rows, though the profile counts each value once.
TEST_F(Views, ProfilesPastAMillionRowsEstimateAsOverTheRows) {
  // 7919 is prime to 250,000: every value once per 250,000 rows, so the
  // values of the last 100,000 rows appear five times, all others four.
  constexpr int kRows = 1'100'000;
  std::string text = "x\n";
  std::vector<int> fives;
  for (int i = 0; i < kRows; ++i) {
    // The product reaches about 8.7 billion, so it is computed in 64 bits before the remainder
    // brings it back into the range of an int.
    const int x = static_cast<int>((static_cast<std::int64_t>(i) * 7919) % 250000);
    text += std::to_string(x) + "\n";
    // The first million rows are four complete rounds of 250,000 values. The 100,000 after them
    // are less than a round, so they are all different and each is its value's fifth appearance.
    if (i >= 1'000'000) fives.push_back(x);
  }
  // Values with equal counts are listed in ascending order, so the ten smallest of these are the
  // expected top values.
  std::sort(fives.begin(), fives.end());
  const auto csv = write("many.csv", text);
  auto profile = invoke("profile_column", {{"filepath", csv}, {"column", "x"}});
  ASSERT_TRUE(profile.ok()) << profile.error();
  const json& p = profile.value();
  auto session = engine::open_session();
  ASSERT_TRUE(session.ok()) << session.error();
  // The comparison figures are computed over the rows themselves. The mean is turned to text by
  // the engine, so that both sides use the same formatting.
  auto over_rows = (*session)->query("SELECT approx_count_distinct(x), CAST(avg(x) AS VARCHAR) FROM read_csv(" +
                                     engine::sql_literal(csv) + ")");
  ASSERT_TRUE(over_rows.ok()) << over_rows.error();
  EXPECT_EQ(p["count"], kRows);
  EXPECT_EQ(p["empty"], 0);
  EXPECT_EQ(p["distinct_is_estimate"], true);
  // An estimate may miss the true 250,000, so the test asks for equality with the engine's own
  // estimate and not for the exact number.
  EXPECT_EQ(p["distinct"], over_rows.value().scalar_int(0));
  EXPECT_EQ(p["mean"], over_rows.value().scalar_text(1, 0));
  EXPECT_EQ(p["min"], "0");
  EXPECT_EQ(p["max"], "249999");
  ASSERT_EQ(p["top"].size(), 10u);
  for (std::size_t k = 0; k < 10; ++k) {
    EXPECT_EQ(p["top"][k]["value"], std::to_string(fives[k]));
    EXPECT_EQ(p["top"][k]["count"], 5);
  }
  int binned = 0;
  for (const auto& bin : p["histogram"]) binned += bin["count"].get<int>();
  // No value is missing, so the bins together must hold every row. This would fail if each
  // distinct value were put in a bin once instead of with its count.
  EXPECT_EQ(binned, kRows);
  EXPECT_EQ(p["histogram"].size(), 20u);
}

TEST_F(Views, ProfileAllColumns) {
  auto all = invoke("profile_table", {{"csvData", kCsv}});
  ASSERT_TRUE(all.ok()) << all.error();
  const json& columns = all.value()["columns"];
  // One entry per column, in table order, which the indexes below depend on.
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_EQ(columns[0]["column"], "name");
  EXPECT_EQ(columns[2]["type"], "decimal");
  EXPECT_EQ(columns[2]["count"], 6);
  EXPECT_EQ(columns[2]["empty"], 1);
  // Profiling the whole table estimates even for six rows, where profile_column counts exactly.
  // The true number is 4, so the test accepts 3 to 5.
  EXPECT_EQ(columns[2]["distinct_is_estimate"], true);
  EXPECT_GE(columns[2]["distinct"].get<int>(), 3);
  EXPECT_LE(columns[2]["distinct"].get<int>(), 5);
  EXPECT_EQ(columns[2]["mean"], "4.15");
  // The days are text in this table, and written year first they sort in the order of time.
  EXPECT_EQ(columns[3]["min"], "2023-12-31");
}

TEST_F(Views, ExportWritesTheViewAndNeverOverTheSource) {
  const auto csv = write("t.csv", kCsv);
  // Leaves four rows in the order Ada, bob, Ångström, Émile.
  const json view = {{"filters", {{{"column", "amount"}, {"op", "gt"}, {"value", "0"}}}},
                     {"sort", {{{"column", "amount"}, {"direction", "desc"}}}}};
  const std::string out = path("out.csv");
  auto written = invoke("export_view", {{"filepath", csv}, {"view", view}, {"outputPath", out}});
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(written.value()["rows_written"], 4);
  EXPECT_EQ(written.value()["output_path"], out);
  // Amounts are written as the numbers they were read as, so 10 becomes 10.0 and 7 becomes 7.0,
  // while the text code 007 keeps its zeros.
  const std::string expected =
      "name,code,amount,day\nAda,9,10.0,2023-12-31\nbob,3,7.0,2024-01-15\nÅngström,010,2.5,2024-02-29\n"
      "Émile,007,2.5,2024-03-01\n";
  EXPECT_EQ(read(out), expected);

  // An existing file stays as it is unless the save dialog confirmed it.
  write_raw(out, "mine\n");
  // No save dialog has recorded consent for this path, so the export is refused and the file keeps
  // its contents. The same call succeeds once the path is confirmed.
  auto refused = invoke("export_view", {{"filepath", csv}, {"view", view}, {"outputPath", out}});
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("already exists and is not replaced"), std::string::npos) << refused.error();
  EXPECT_EQ(read(out), "mine\n");
  // Goes into the same record of confirmations that the commands were registered with, so the next
  // export can find it.
  confirm_save(out);
  ASSERT_TRUE(invoke("export_view", {{"filepath", csv}, {"view", view}, {"outputPath", out}}).ok());
  EXPECT_EQ(read(out), expected);

  // Never the table's own file, confirmed or not.
  confirm_save(csv);
  auto source = invoke("export_view", {{"filepath", csv}, {"view", view}, {"outputPath", csv}});
  ASSERT_FALSE(source.ok());
  EXPECT_NE(source.error().find("is the table being exported"), std::string::npos) << source.error();
  EXPECT_EQ(read(csv), kCsv);

  // A chat table's rows.
  const std::string chat_out = path("chat.csv");
  auto chat = invoke("export_view", {{"csvData", kCsv}, {"view", view}, {"outputPath", chat_out}});
  ASSERT_TRUE(chat.ok()) << chat.error();
  EXPECT_EQ(read(chat_out), expected);
}

// Tables left open between commands answer for the contents they were opened
// with only: a changed file is opened again.
TEST_F(Views, TablesLeftOpenFollowTheirFile) {
  const auto csv = write("open.csv", kCsv);
  // Any query over the file leaves a columnar copy of its present contents, which is all this is
  // called for.
  auto copy = [&] { ASSERT_TRUE(invoke("execute_sql", {{"inputPath", csv}, {"sql", "SELECT 1"}}).ok()); };
  // Reads the row count from the first column's profile, which counts missing values too. It
  // yields -1 on failure, a number no comparison below expects.
  auto rows = [&] {
    auto all = invoke("profile_table", {{"filepath", csv}});
    EXPECT_TRUE(all.ok()) << all.error();
    return all.ok() ? all.value()["columns"][0]["count"].get<int>() : -1;
  };
  copy();
  EXPECT_EQ(rows(), 6);
  // Asked again with the file unchanged, so that a table left open by the first call can be used.
  EXPECT_EQ(rows(), 6);
  auto found = invoke("find_in_table", {{"filepath", csv}, {"text", "bob"}, {"fromRow", -1}, {"direction", "next"}});
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(found.value()["row"], 5);
  // Six rows become one while the earlier copy still exists; neither that copy nor an open table
  // may answer for the new contents.
  write_raw(csv, "name,code,amount,day\nNew,1,100,2024-01-01\n");
  EXPECT_EQ(rows(), 1);  // read from the file
  copy();
  EXPECT_EQ(rows(), 1);  // from its new copy
  // This change comes after a copy of the one-row contents was made and read, so an outdated copy
  // would answer 1.
  write_raw(csv, "name,code,amount,day\nbob,1,100,2024-01-01\nNew,2,3,2024-01-02\n");
  EXPECT_EQ(rows(), 2);
  auto again = invoke("find_in_table", {{"filepath", csv}, {"text", "bob"}, {"fromRow", -1}, {"direction", "next"}});
  ASSERT_TRUE(again.ok()) << again.error();
  // The same question as before, but bob has moved from row 5 to row 0. The search must follow the
  // file just as the profile does.
  EXPECT_EQ(again.value()["row"], 0);
}

}  // namespace
}  // namespace gw::table::testing
