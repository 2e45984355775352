/*
 * Reads an old `.xls` workbook through libfreexl and passes its sheets on as rows of text cells.
 * Opening gets a handle, and loading checks for a password and collects the sheet names; after
 * that a sheet is read by making it the handle's active worksheet and walking its cells row by
 * row. The workbook object owns the handle and closes it when destroyed. The active worksheet is
 * state of that one handle, so reads of two sheets of the same workbook must not overlap.
 */
#include "commands/table/excel/xls_workbook.h"

#include "commands/table/excel/texts.h"

#include <freexl.h>

#include <charconv>

namespace gw::table::excel {

namespace {

std::string freexl_text(int code) {
  switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
      return "not enough memory";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
      return "it holds no workbook stream";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
      return "it is not an OLE compound file";
    case FREEXL_CRAFTED_FILE:
      return "its structure is severely corrupted";
    default:
      return "libfreexl error " + std::to_string(code);
  }
}

std::string number_text(double v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

class XlsWorkbook : public Workbook {
 public:
  explicit XlsWorkbook(const void* handle) : handle_(handle) {}
  ~XlsWorkbook() override { freexl_close(handle_); }
  XlsWorkbook(const XlsWorkbook&) = delete;
  XlsWorkbook& operator=(const XlsWorkbook&) = delete;

  Result<bool> load() {
    // The password is looked for first; if that query itself fails, loading goes on to the sheet
    // count.
    unsigned int password = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
      return Result<bool>::failure(texts::kPasswordProtected);
    unsigned int count = 0;
    if (int r = freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count); r != FREEXL_OK)
      return Result<bool>::failure(texts::damaged(freexl_text(r)));
    // libfreexl takes the sheet index as an unsigned short. Stopping at 65535 names keeps the cast
    // here, and the one in `read_sheet` for an index into `names_`, from wrapping.
    for (unsigned int i = 0; i < count && i < 65535; ++i) {
      const char* name = nullptr;
      if (int r = freexl_get_worksheet_name(handle_, static_cast<unsigned short>(i), &name); r != FREEXL_OK)
        return Result<bool>::failure(texts::damaged(freexl_text(r)));
      names_.emplace_back(name != nullptr ? name : "");
    }
    if (names_.empty()) return Result<bool>::failure(texts::damaged("it lists no worksheet"));
    return true;
  }

  const std::vector<std::string>& sheet_names() const override { return names_; }

  Result<bool> read_sheet(std::size_t index, const RowSink& sink, const SizeSink& size) override {
    if (int r = freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)); r != FREEXL_OK)
      return Result<bool>::failure(texts::damaged(freexl_text(r)));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (int r = freexl_worksheet_dimensions(handle_, &rows, &columns); r != FREEXL_OK)
      return Result<bool>::failure(texts::damaged(freexl_text(r)));
    // The row count becomes a 0-based last row: 10 rows are announced as 9. Zero rows announce
    // nothing, as 0 - 1 would wrap.
    if (size && rows > 0) size(rows - 1);
    Row row;
    for (unsigned int r = 0; r < rows; ++r) {
      row.index = r;
      row.count = 0;
      for (unsigned short c = 0; c < columns; ++c) {
        FreeXL_CellValue value{};
        if (int e = freexl_get_cell_value(handle_, r, c, &value); e != FREEXL_OK)
          return Result<bool>::failure(texts::damaged(freexl_text(e)));
        Cell cell;
        cell.column = c;
        switch (value.type) {
          case FREEXL_CELL_INT:
            cell.kind = CellKind::Number;
            cell.text = std::to_string(value.value.int_value);
            break;
          case FREEXL_CELL_DOUBLE:
            cell.kind = CellKind::Number;
            cell.text = number_text(value.value.double_value);
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
            cell.kind = CellKind::Text;
            cell.text = value.value.text_value != nullptr ? value.value.text_value : "";
            break;
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME:
            cell.kind = CellKind::Date;
            cell.text = value.value.text_value != nullptr ? value.value.text_value : "";
            break;
          // `continue` goes on to the next column, past the append below, so the cell takes no
          // slot.
          default:
            continue;  // an empty cell
        }
        // Slots left by longer rows are overwritten: after a row of 5 cells, a row of 2 leaves 5
        // in the vector and `count` at 2, so a sink must stop at `count`.
        if (row.count == row.cells.size()) row.cells.emplace_back();
        row.cells[row.count++] = std::move(cell);
      }
      // Rows without a value are not passed on, so the indexes a sink sees can have gaps.
      if (row.count == 0) continue;
      if (auto ok = sink(row); !ok) return ok;
    }
    return true;
  }

 private:
  const void* handle_;
  std::vector<std::string> names_;
};

}  // namespace

Result<std::unique_ptr<Workbook>> open_xls(const std::string& path) {
  using R = Result<std::unique_ptr<Workbook>>;
  const void* handle = nullptr;
  if (int r = freexl_open(path.c_str(), &handle); r != FREEXL_OK) {
    if (handle != nullptr) freexl_close(handle);
    return R::failure(texts::damaged(freexl_text(r)));
  }
  // From here on the object closes the handle, also when `load` fails.
  auto book = std::make_unique<XlsWorkbook>(handle);
  if (auto ok = book->load(); !ok) return R::failure(ok.error());
  return std::unique_ptr<Workbook>(std::move(book));
}

}  // namespace gw::table::excel
