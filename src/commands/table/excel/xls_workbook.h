#pragma once
#include "commands/table/excel/workbook.h"

namespace gw::table::excel {

// An old binary `.xls` workbook (BIFF in an OLE container), read by libfreexl.
// Failure: our text.
Result<std::unique_ptr<Workbook>> open_xls(const std::string& path);

}  // namespace gw::table::excel
