#pragma once
// A generated catalogue page: one table of `rows` rows, about 145 bytes of
// markup each (60,000 rows make some 8.7 MB), the kind of page an agent most
// wants a table from.
#include <string>

namespace gw::test {

inline std::string catalogue_row(int i) {
  const std::string n = std::to_string(i);
  return "<tr><td>SKU-" + std::string(6 - std::min<std::size_t>(6, n.size()), '0') + n + "</td><td>Catalogue item " +
         n + " in brushed stainless steel</td><td>" + std::to_string(i % 997) + "." + std::to_string(i % 89 + 10) +
         "</td><td>" + std::to_string(i % 53) + "</td><td><a href=\"/i/" + n + "\">view</a></td></tr>\n";
}

inline std::string catalogue_page(int rows) {
  std::string html =
      "<!doctype html><html><head><meta charset=\"utf-8\"><title>Catalogue</title>"
      "<style>td { padding: 2px 6px; }</style></head><body><h1>Catalogue</h1>"
      "<table id=\"items\"><thead><tr><th>SKU</th><th>Item</th><th>Price</th><th>Stock</th><th></th></tr></thead>"
      "<tbody>\n";
  html.reserve(static_cast<std::size_t>(rows) * 150 + 1024);
  for (int i = 0; i < rows; ++i) html += catalogue_row(i);
  html += "</tbody></table></body></html>\n";
  return html;
}

// The script an agent would run to extract the table: one array of cell texts per row.
inline constexpr const char* kExtractRows =
    "Array.from(document.querySelectorAll('#items tbody tr'), (tr) => Array.from(tr.cells, (td) => td.textContent))";

}  // namespace gw::test
