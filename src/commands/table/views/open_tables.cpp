#include "commands/table/views/open_tables.h"

#include "commands/table/common/file_kind.h"
#include "commands/table/common/job.h"

namespace gw::table::views {

namespace {

// Worth keeping and safe to keep: a chat table's rows, or a file read through
// its columnar copy (the engine holds the copy open; a file parsed into memory
// would hold the whole table there, and a Parquet view reads its file through
// a link that goes with the command that made it).
bool may_stay_open(const TableRef& ref) {
  if (ref.csv_data) return true;
  const auto ext = extension_of(*ref.path);
  return !ext || ext->kind != FileKind::Parquet;
}

bool may_stay_open(const TableRef& ref, const OpenTable& table) {
  return ref.csv_data || (may_stay_open(ref) && table.numbered_rows() == "gw_copy.data");
}

}  // namespace

OpenTables& OpenTables::shared() {
  static OpenTables tables;
  return tables;
}

Result<std::unique_ptr<OpenTable>> OpenTables::take(const TableRef& ref) {
  if (may_stay_open(ref)) {
    if (auto id = identify(ref)) {
      std::unique_ptr<OpenTable> found;
      {
        std::lock_guard lock(mutex_);
        for (auto it = slots_.begin(); it != slots_.end();) {
          if (it->id.table == id->table && it->id.version != id->version) {
            it = slots_.erase(it);  // contents that changed since
          } else if (!found && it->id.table == id->table) {
            found = std::move(it->table);
            it = slots_.erase(it);
          } else {
            ++it;
          }
        }
      }
      if (found) {
        if (job::Job* j = job::current()) j->attach(found->connection().handle());
        return found;
      }
    }
  }
  return OpenTable::open(ref);
}

void OpenTables::give_back(const TableRef& ref, std::unique_ptr<OpenTable> table) {
  if (!table) return;
  if (job::Job* j = job::current()) j->detach(table->connection().handle());
  if (!may_stay_open(ref, *table)) return;
  auto id = identify(ref);
  if (!id) return;
  std::lock_guard lock(mutex_);
  slots_.push_front({std::move(id).value(), std::move(table)});
  while (slots_.size() > kKept) slots_.pop_back();
}

Result<BorrowedTable> BorrowedTable::take(const TableRef& ref) {
  auto table = OpenTables::shared().take(ref);
  if (!table) return Result<BorrowedTable>::failure(table.error());
  return BorrowedTable(ref, std::move(table).value());
}

BorrowedTable::~BorrowedTable() {
  if (table_ && keep_) OpenTables::shared().give_back(ref_, std::move(table_));
}

}  // namespace gw::table::views
