#pragma once
// Bounds that keep a hostile or broken workbook from costing unbounded time,
// memory or disk. A workbook past one fails with a text naming the bound.
#include <cstdint>

namespace gw::table::excel {

// The format's own limits: a sheet has at most this many rows and columns.
inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint32_t kMaxColumns = 16384;

struct Limits {
  // All parts read from one workbook, unpacked (GRIDWREN_EXCEL_MAX_UNPACKED_MB, 4096 by default).
  std::uint64_t max_unpacked_bytes = 0;
  // Unpacked bytes per byte of the workbook file; past a first 16 MiB only.
  // Real workbooks pack 5 to 30 times; a zip bomb packs a thousand times.
  std::uint64_t max_ratio = 200;
  std::uint64_t ratio_grace_bytes = 16ull << 20;
  // Rows times columns of one sheet's table (GRIDWREN_EXCEL_MAX_CELLS, 200 million by default).
  std::uint64_t max_cells = 0;
  // Total text of the shared-string table, held in memory while a sheet is read
  // (GRIDWREN_EXCEL_MAX_SHARED_TEXT_MB, 512 by default).
  std::uint64_t max_shared_text_bytes = 0;
  // XML parts other than sheets and shared strings (the workbook, its
  // relationships, styles) are small; a larger one is refused.
  std::uint64_t max_small_part_bytes = 64ull << 20;
};

// The bounds from the environment's settings.
Limits limits();

}  // namespace gw::table::excel
