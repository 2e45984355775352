#pragma once
#include "commands/table/excel/limits.h"
#include "commands/table/excel/workbook.h"

namespace gw::table::excel {

// An `.xlsx` workbook (Office Open XML). Failure: our text.
Result<std::unique_ptr<Workbook>> open_xlsx(const std::string& path, const Limits& limits);

}  // namespace gw::table::excel
