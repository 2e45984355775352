#pragma once
// One row of PostgreSQL's COPY text format (FORMAT text: fields separated by
// tabs, \N for NULL, backslash escapes), as the server sends it for COPY ...
// TO STDOUT. The text format is read rather than CSV because every row
// arrives whole in one message and a missing value is told apart from empty
// text without quoting rules.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw::remote {

// Splits `line` (with or without its closing line break) into its fields,
// unescaped; nullopt for NULL. `fields` is reused between rows.
void decode_copy_text_row(std::string_view line, std::vector<std::optional<std::string>>& fields);

}  // namespace gw::remote
