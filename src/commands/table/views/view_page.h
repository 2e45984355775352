#pragma once
// get_table_data over a view (sorted, filtered) or over a chat table's rows:
// pages in the view's order, total_rows counting the view's rows and
// unfiltered_rows the table's when the view filters. The first pages of a
// new view are answered by a direct query (DuckDB's top-N for a sort) while
// the whole view is computed once in the background; later pages then read
// the kept rows (view_store.h).
#include "commands/table/views/table_source.h"
#include "commands/table/views/table_view.h"
#include "core/outcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gw::table::views {

struct ViewPageRequest {
  TableRef table;
  std::uint64_t page = 0;
  std::uint64_t page_size = 0;
  std::optional<std::vector<std::string>> column_names;
  TableView view;
};

Outcome get_view_page(const ViewPageRequest& request);

// The view's rows in its order, as SQL over `data` with the view's bound
// parameters; `columns` empty selects every column. Failure: a column the
// table does not have, or a condition check's text.
struct ViewQuery {
  std::string select;  // "SELECT … FROM data WHERE … ORDER BY …"
  std::string count;   // "SELECT count(*) FROM data WHERE …"
  std::vector<std::string> params;
};
Result<ViewQuery> view_query(OpenTable& table, const TableView& view, const std::vector<std::string>& columns = {});

// Builds the kept form of a view (its rows in order) for the store.
Result<std::unique_ptr<struct KeptView>> build_kept_view(const TableRef& ref, const TableView& view);

}  // namespace gw::table::views
