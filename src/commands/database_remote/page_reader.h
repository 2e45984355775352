#pragma once
// Pages of a remote table. A table with a key is read by key: the pool keeps
// the key of every 1024th row (its "marks", read once in one index scan), and
// a page starts from the nearest mark, so any page costs the same as the
// first few. A table without a key is read by OFFSET, which reads every
// earlier row on the server; the answer says so.
#include "commands/database_remote/catalog.h"
#include "core/outcome.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gw::remote {

inline constexpr std::uint64_t kRowsPerMark = 1024;

// The key values of rows 0, 1024, 2048, … of one table, as server text.
struct Marks {
  std::vector<std::vector<Param>> keys;
  std::chrono::steady_clock::time_point made;
};

// Marks per table, shared by every request. A table's marks are read again
// after `max_age` (rows come and go on a server), and forgotten with its record.
class MarkCache {
 public:
  explicit MarkCache(std::chrono::milliseconds max_age = std::chrono::minutes(5)) : max_age_(max_age) {}
  std::shared_ptr<const Marks> find(const std::string& table_key) const;
  void store(const std::string& table_key, std::shared_ptr<const Marks> marks);
  // Forgets every table whose key starts with `prefix` (a record's pool key).
  void forget(const std::string& prefix);

 private:
  std::chrono::milliseconds max_age_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const Marks>> marks_;
};

struct PageRequest {
  std::uint64_t page = 0;  // 0 is the first
  std::uint64_t page_size = 100;
  bool exact_count = false;  // count the rows instead of the server's estimate
};

// {columns, column_types, data, total_rows, total_is_exact, page, page_size,
//  paging ("keyset" or "offset"), paging_details, summary}.
Result<json> read_page(PGconn* conn, const TableInfo& table, const PageRequest& request, MarkCache& marks,
                       const std::string& table_key);

// "Showing 1-100 of about 12,345,678 rows" ("of 250 rows" when counted).
std::string page_summary(std::uint64_t first, std::uint64_t shown, std::uint64_t total, bool exact);

// Why a table without a key pages more slowly, for its details.
extern const char* const kOffsetPagingText;

}  // namespace gw::remote
