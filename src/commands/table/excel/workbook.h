#pragma once
// A workbook read one sheet at a time, whatever its format: `.xlsx` (a zip of
// XML parts, streamed) or the old binary `.xls`. The content decides the
// reader, not the extension, so an old workbook saved under `.xlsx` still opens.
#include "core/outcome.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gw::table::excel {

enum class CellKind { Number, Text, Boolean, Date, Error };

// One cell that holds a value. `text` is its value as users read it: a
// number as the workbook stores it ("1.5"), a boolean "true"/"false", a date
// or time as ISO text, an error as Excel shows it ("#DIV/0!").
struct Cell {
  std::uint32_t column = 0;  // 0 = column A
  CellKind kind = CellKind::Text;
  std::string text;
};

// One row that exists in the sheet; `cells` holds only cells with a value, by column.
struct Row {
  std::uint32_t index = 0;  // 0 = row 1
  std::vector<Cell> cells;
  std::size_t count = 0;  // cells[0, count) are this row's (the rest is reused storage)
};

// Called for each row in order; a failure text stops the read and becomes its error.
using RowSink = std::function<Result<bool>(const Row&)>;
// Called before the rows when the sheet declares its extent, with its last row (0 = row 1).
// A declaration is a hint for progress only: rows past it are still read.
using SizeSink = std::function<void(std::uint32_t last_row)>;

class Workbook {
 public:
  virtual ~Workbook() = default;
  virtual const std::vector<std::string>& sheet_names() const = 0;
  // Streams the sheet's rows; `size` (may be empty) hears the declared extent.
  // Failure: our text saying what is wrong with the workbook.
  virtual Result<bool> read_sheet(std::size_t index, const RowSink& sink, const SizeSink& size) = 0;
};

// Opens the workbook at `path` (reads its list of sheets and what every sheet
// shares). Failure: our text (missing file, password-protected, damaged, too large).
Result<std::unique_ptr<Workbook>> open_workbook(const std::string& path);

}  // namespace gw::table::excel
