#pragma once
// Server values as the grid shows them: numbers as JSON numbers, booleans as
// JSON booleans, dates and times as ISO 8601 text, JSON as its text, bytea as
// a short hex preview (made on the server, see page_reader), NULL as missing.
#include "core/outcome.h"

#include <libpq-fe.h>

#include <optional>
#include <string_view>

namespace gw::remote {

// `text` is the server's text output of a value of type `type` (NULL: nullopt).
json grid_value(Oid type, std::optional<std::string_view> text);

// How the grid reads a column of this type: "number", "boolean", "date",
// "time", "timestamp", "json", "binary" or "text".
const char* grid_kind(Oid type);

}  // namespace gw::remote
