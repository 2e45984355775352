/*
 * Reads one page of a table as column-wise JSON, with a total and a summary line. For a table with
 * a key, far pages start from a mark: the key of every kRowsPerMark-th row, collected by one query
 * and cached. The page query then begins at the nearest usable mark and skips only the rest by
 * OFFSET. Tables without a key skip the whole offset. The total comes from the page itself, a
 * count or the server's estimate, and the answer says whether it is exact.
 */
#include "commands/database_remote/page_reader.h"

#include "commands/database_remote/value_text.h"

#include <cstdlib>

namespace gw::remote {

const char* const kOffsetPagingText =
    "This table has no primary key and no unique index on columns that cannot be empty, so its pages are read by "
    "OFFSET: the server reads every row before the page, and later pages take longer.";

namespace {

constexpr Oid kBytea = 17;
constexpr std::size_t kBytesShown = 16;

// Puts a comma wherever the digits left are a multiple of three: for 1234567, before the digits at
// index 1 (six left) and index 4 (three left), giving 1,234,567.
std::string with_thousands(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The selection of marks, the WHERE comparison and the ORDER BY all use this list. They must name
// the same columns in the same order, or a mark would no longer point at the row it was taken for.
std::string key_list(PGconn* conn, const TableInfo& t) {
  std::string out;
  for (std::size_t i : t.key) out += (out.empty() ? "" : ", ") + quote_identifier(conn, t.columns[i].name);
  return out;
}

// A bytea value arrives as its first bytes in hex and its length: a page
// never carries a large value across the network.
std::string select_list(PGconn* conn, const TableInfo& t) {
  std::string out;
  for (const auto& c : t.columns) {
    const std::string q = quote_identifier(conn, c.name);
    if (!out.empty()) out += ", ";
    if (c.type == kBytea)
      out += "CASE WHEN " + q + " IS NULL THEN NULL ELSE '\\x' || encode(substring(" + q + " FROM 1 FOR " +
             std::to_string(kBytesShown) + "), 'hex') || CASE WHEN octet_length(" + q + ") > " +
             std::to_string(kBytesShown) + " THEN '… (' || octet_length(" + q + ") || ' bytes)' ELSE '' END END AS " +
             q;
    else
      out += q;
  }
  return out;
}

// Numbers the rows in key order and keeps rows 1, kRowsPerMark + 1, 2 * kRowsPerMark + 1 and so
// on. keys[m] is thus the key of the row at zero-based offset m * kRowsPerMark. An empty table
// gives no marks.
Result<std::shared_ptr<const Marks>> read_marks(PGconn* conn, const TableInfo& t) {
  using R = Result<std::shared_ptr<const Marks>>;
  const std::string keys = key_list(conn, t);
  const std::string sql = "SELECT " + keys + " FROM (SELECT " + keys + ", row_number() OVER (ORDER BY " + keys +
                          ") AS gw_row FROM " + qualified_name(conn, t) + ") AS numbered WHERE gw_row % " +
                          std::to_string(kRowsPerMark) + " = 1 ORDER BY gw_row";
  auto r = run(conn, sql);
  if (!r) return R::failure(r.error());
  auto marks = std::make_shared<Marks>();
  marks->made = std::chrono::steady_clock::now();
  const PGresult* res = r.value().get();
  for (int row = 0; row < PQntuples(res); ++row) {
    std::vector<Param> key;
    for (int col = 0; col < PQnfields(res); ++col) {
      auto v = value_at(res, row, col);
      // The text is copied because the marks outlive the query result, which is released when this
      // function returns.
      key.emplace_back(v ? Param(std::string(*v)) : std::nullopt);
    }
    marks->keys.push_back(std::move(key));
  }
  return std::shared_ptr<const Marks>(std::move(marks));
}

Result<std::uint64_t> count_rows(PGconn* conn, const TableInfo& t) {
  auto r = run(conn, "SELECT count(*) FROM " + qualified_name(conn, t));
  if (!r) return Result<std::uint64_t>::failure(r.error());
  return static_cast<std::uint64_t>(std::strtoull(PQgetvalue(r.value().get(), 0, 0), nullptr, 10));
}

}  // namespace

// Entries past max_age_ are reported as missing but stay in the map until store() replaces them or
// forget() erases them. The shared pointer keeps marks usable for a caller even after their entry
// is gone.
std::shared_ptr<const Marks> MarkCache::find(const std::string& table_key) const {
  std::lock_guard lock(mutex_);
  auto it = marks_.find(table_key);
  if (it == marks_.end() || std::chrono::steady_clock::now() - it->second->made > max_age_) return nullptr;
  return it->second;
}

void MarkCache::store(const std::string& table_key, std::shared_ptr<const Marks> marks) {
  std::lock_guard lock(mutex_);
  marks_[table_key] = std::move(marks);
}

// Drops the entries whose key starts with `prefix`. erase() answers the next iterator, so the loop
// goes on without touching the removed one.
void MarkCache::forget(const std::string& prefix) {
  std::lock_guard lock(mutex_);
  for (auto it = marks_.begin(); it != marks_.end();)
    it = it->first.compare(0, prefix.size(), prefix) == 0 ? marks_.erase(it) : std::next(it);
}

// `first` is one-based. With first 101, shown 100, total 1234567 and an inexact total, the text is
// "Showing 101-200 of about 1,234,567 rows".
std::string page_summary(std::uint64_t first, std::uint64_t shown, std::uint64_t total, bool exact) {
  const std::string of = std::string(exact ? " of " : " of about ") + with_thousands(total) + " rows";
  if (shown == 0) return "Showing 0" + of;
  return "Showing " + with_thousands(first) + "-" + with_thousands(first + shown - 1) + of;
}

Result<json> read_page(PGconn* conn, const TableInfo& t, const PageRequest& rq, MarkCache& cache,
                       const std::string& table_key) {
  using R = Result<json>;
  if (rq.page_size == 0 || rq.page_size > 100000) return R::failure("pageSize must be from 1 to 100000");
  // Keeps page * page_size at or below half the 64-bit range, so neither the product nor the later
  // sums with the row count can wrap. The check above must come first, as it rules out dividing by
  // zero.
  if (rq.page > UINT64_MAX / rq.page_size / 2) return R::failure("page is past the end of any table");
  const std::uint64_t offset = rq.page * rq.page_size;
  const bool keyed = !t.key.empty();
  std::string sql = "SELECT " + select_list(conn, t) + " FROM " + qualified_name(conn, t);
  std::vector<Param> params;
  std::vector<Oid> types;
  std::uint64_t skip = offset;
  // Below kRowsPerMark the only mark in reach is the table's first row, so marks would save
  // nothing and are not fetched.
  if (keyed && offset >= kRowsPerMark) {
    auto marks = cache.find(table_key);
    if (!marks) {
      auto made = read_marks(conn, t);
      if (!made) return R::failure(made.error());
      marks = made.value();
      cache.store(table_key, marks);
    }
    if (!marks->keys.empty()) {
      // Takes the last mark at or before the offset, or the last one there is when the offset lies
      // beyond them. If kRowsPerMark were 10,000, offset 25,000 would use mark 2 and skip 5,000
      // rows; with only two marks it would use mark 1 and skip 15,000.
      const std::uint64_t mark = std::min<std::uint64_t>(offset / kRowsPerMark, marks->keys.size() - 1);
      std::string placeholders;
      for (std::size_t i = 0; i < t.key.size(); ++i) {
        placeholders += (i == 0 ? "$" : ", $") + std::to_string(i + 1);
        params.push_back(marks->keys[mark][i]);
        // The column types go along with the values so that the server compares them as the key's
        // own types.
        types.push_back(t.columns[t.key[i]].type);
      }
      // This compares whole rows, column by column from the left, in the same order as ORDER BY.
      // It has to be >= because the mark's own row is the one at offset mark * kRowsPerMark.
      sql += " WHERE (" + key_list(conn, t) + ") >= (" + placeholders + ")";
      skip = offset - mark * kRowsPerMark;
    }
  }
  if (keyed) sql += " ORDER BY " + key_list(conn, t);
  sql += " LIMIT " + std::to_string(rq.page_size) + " OFFSET " + std::to_string(skip);
  auto page = run(conn, sql, params, types);
  if (!page) return R::failure(page.error());
  const PGresult* res = page.value().get();
  const int rows = PQntuples(res);

  json names = json::array();
  json column_types = json::array();
  json data = json::object();
  // Result column c belongs to t.columns[c], since select_list writes the columns in that order.
  for (std::size_t c = 0; c < t.columns.size(); ++c) {
    const auto& col = t.columns[c];
    names.push_back(col.name);
    column_types.push_back({{"name", col.name}, {"type", col.type_name}, {"kind", grid_kind(col.type)}});
    json values = json::array();
    for (int row = 0; row < rows; ++row)
      values.push_back(col.type == kBytea ? (PQgetisnull(res, row, static_cast<int>(c))
                                                 ? json(nullptr)
                                                 : json(PQgetvalue(res, row, static_cast<int>(c))))
                                          : grid_value(col.type, value_at(res, row, static_cast<int>(c))));
    data[col.name] = std::move(values);
  }

  // The server's estimate until the user asks for a count; a table never
  // analysed has none, and is counted. A short page ends the table, which
  // gives the total as it is; an empty page past the start says only that
  // the estimate was too high, so the table is counted.
  const auto shown = static_cast<std::uint64_t>(rows);
  // For example, 37 rows at offset 200 with a page size of 100 end the table at 237 rows, without
  // a count.
  const bool short_page = shown > 0 && shown < rq.page_size;
  bool exact = rq.exact_count || !t.estimated_rows || short_page || (shown == 0 && offset > 0);
  std::uint64_t total = 0;
  // An explicit request for an exact count is always answered by counting, even when the page is
  // short.
  if (short_page && !rq.exact_count) {
    total = offset + shown;
  } else if (exact) {
    auto counted = count_rows(conn, t);
    if (!counted) return R::failure(counted.error());
    total = counted.value();
  } else {
    total = static_cast<std::uint64_t>(*t.estimated_rows);
    // An estimate below what the pages already show is plainly wrong.
    if (total < offset + static_cast<std::uint64_t>(rows)) total = offset + static_cast<std::uint64_t>(rows);
  }

  json out;
  out["columns"] = std::move(names);
  out["column_types"] = std::move(column_types);
  out["data"] = std::move(data);
  out["total_rows"] = total;
  out["total_is_exact"] = exact;
  out["page"] = rq.page;
  out["page_size"] = rq.page_size;
  out["paging"] = keyed ? "keyset" : "offset";
  out["paging_details"] = keyed ? json(nullptr) : json(kOffsetPagingText);
  // The offset is zero-based while the summary numbers rows from one.
  out["summary"] = page_summary(offset + 1, static_cast<std::uint64_t>(rows), total, exact);
  return out;
}

}  // namespace gw::remote
