#pragma once
// A CSV "slice": the header of a file followed by a run of its records, copied
// into a scratch file so the engine parses only those records. Finding where
// a record starts is a fast quote-aware byte scan, far cheaper than letting
// the engine parse and drop every earlier row.
#include "core/outcome.h"

#include <cstdint>
#include <string>

namespace gw::table::io {

// Writes bytes [0, header_end) and [begin, end) of `source` to `dest`.
Result<bool> write_csv_slice(const std::string& source, std::uint64_t header_end, std::uint64_t begin,
                             std::uint64_t end, const std::string& dest);

// The same bytes read into memory.
Result<std::string> read_csv_bytes(const std::string& source, std::uint64_t header_end, std::uint64_t begin,
                                   std::uint64_t end);

}  // namespace gw::table::io
