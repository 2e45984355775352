#pragma once
// What users read when a workbook cannot be opened. Commands put
// "Failed to read Excel file: " (or the file's name and that) in front.
#include <string>

namespace gw::table::excel::texts {

inline constexpr const char* kPasswordProtected =
    "the workbook is password-protected; remove the password in your spreadsheet program, save it and open it again";

inline std::string damaged(const std::string& detail) {
  return "the workbook is damaged or not an Excel file (" + detail + ")";
}

inline std::string too_large(const std::string& detail) { return "the workbook is too large to read: " + detail; }

inline std::string unknown_sheet(const std::string& name) { return "the workbook has no sheet named \"" + name + "\""; }

}  // namespace gw::table::excel::texts
