#pragma once
// Split parts written straight from the file's bytes. A part is the engine's
// reading of its records with every column as text, written by our CSV writer
// (csv_writer.h). For records that are plainly well formed that reading is
// known without the engine: an unquoted field's text is its bytes (missing
// when empty), a quoted field's text is what lies between its quotes with ""
// read as ". Such records are rewritten here in one pass over their bytes,
// most of them copied as they stand. Anything else is left to the engine's
// reader, which decides what it means and words the failure: a record with
// another number of fields, a blank line, a quote inside an unquoted field, a
// character after a closing quote, a carriage return that does not end a
// line, a line end other than the header's (the engine's strict reader
// refuses a file of both "\n" and "\r\n"), a NUL byte, text that is not
// UTF-8, a record longer than the row bound.
#include "commands/table/io/csv_schema.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace gw::table::io {

// Writes the part for the records in bytes [begin, end) of `source` (whole
// data records after a header ending at `header_end`; `end` may be the
// file's end) to `dest`, truncating it first:
// the header `schema.names`, then every record, separated by
// `schema.separator` in the source and by ',' in the part. False when any of
// those records needs the engine's reader, or when a read or a write failed
// (the engine's path meets the same failure and words it); `dest` then holds
// no part.
// `block_bytes`: how much is read at a time (a record cut by a block's end is
// read again whole with the next block; one longer than a block goes to the engine).
inline constexpr std::size_t kPlainBlockBytes = 8u << 20;
bool write_plain_part(const std::string& source, std::uint64_t header_end, std::uint64_t begin, std::uint64_t end,
                      const CsvSchema& schema, const std::string& dest, std::size_t block_bytes = kPlainBlockBytes);

}  // namespace gw::table::io
