#pragma once
// Tables left open between commands: opening one (an engine, the dialect
// macros, the copy attached, the lock-down) costs more than a filtered page
// of a million rows, so the page, profile and search commands hand their
// table back when done and the next command over the same contents takes it.
// At most kKept are left open, the least recently used going first; only
// chat tables and files read through their columnar copy are left open.
#include "commands/table/views/table_source.h"

#include <list>
#include <memory>
#include <mutex>

namespace gw::table::views {

class OpenTables {
 public:
  static constexpr std::size_t kKept = 2;
  static OpenTables& shared();

  // An open table of these contents, or one opened now. Its connection
  // belongs to the calling job while it is out (a cancel interrupts it).
  Result<std::unique_ptr<OpenTable>> take(const TableRef& ref);
  // Leaves the table open for the next command, unless it may not be kept.
  void give_back(const TableRef& ref, std::unique_ptr<OpenTable> table);

 private:
  struct Slot {
    TableIdentity id;
    std::unique_ptr<OpenTable> table;
  };
  std::mutex mutex_;
  std::list<Slot> slots_;  // most recently given back first
};

// Takes a table for one command's scope and hands it back when the command
// succeeded (keep() called).
class BorrowedTable {
 public:
  static Result<BorrowedTable> take(const TableRef& ref);
  BorrowedTable(BorrowedTable&&) = default;
  ~BorrowedTable();
  OpenTable& operator*() const { return *table_; }
  OpenTable* operator->() const { return table_.get(); }
  void keep() { keep_ = true; }

 private:
  BorrowedTable(TableRef ref, std::unique_ptr<OpenTable> table) : ref_(std::move(ref)), table_(std::move(table)) {}
  TableRef ref_;
  std::unique_ptr<OpenTable> table_;
  bool keep_ = false;
};

}  // namespace gw::table::views
