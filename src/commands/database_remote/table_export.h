#pragma once
// A remote table written to a local CSV or Parquet file through the server's
// COPY ... TO STDOUT: the file appears under its name only when complete (an
// existing file is never replaced). Progress is reported as rows arrive; the
// export can be stopped by its id.
#include "commands/database_remote/catalog.h"
#include "commands/database_remote/running_queries.h"
#include "core/outcome.h"

#include <cstdint>
#include <functional>
#include <string>

namespace gw::remote {

enum class ExportFormat { Csv, Parquet };

struct ExportRequest {
  std::string output_path;
  std::string export_id;
  ExportFormat format = ExportFormat::Csv;
};

// Called about four times a second with the rows and bytes written so far.
using ExportProgress = std::function<void(std::uint64_t rows, std::uint64_t bytes)>;

// {outputPath, rows, bytes}. On failure nothing is left at `output_path`.
// Rows stream straight into the file; `bytes` is its size.
Outcome export_table_csv(PGconn* conn, const TableInfo& table, const ExportRequest& request, RunningQueries& running,
                         const ExportProgress& progress, bool& session_usable);

// The same as Parquet, every column in the type of its server column
// (parquet_columns.h). Progress counts the rows and bytes received; the
// answer's `bytes` is the file's size.
Outcome export_table_parquet(PGconn* conn, const TableInfo& table, const ExportRequest& request,
                             RunningQueries& running, const ExportProgress& progress, bool& session_usable);

}  // namespace gw::remote
