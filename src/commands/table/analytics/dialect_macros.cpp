#include "commands/table/analytics/dialect_macros.h"

namespace gw::table::analytics {

const std::vector<std::string>& dialect_macros() {
  static const std::vector<std::string> macros = {
      // Aggregation: sample covariance.
      "CREATE TEMP MACRO covar(a, b) AS covar_samp(a, b)",
      // Arrays (lists): 1-based element access, smallest and largest element, mean and sum.
      "CREATE TEMP MACRO array_get(l, i) AS list_extract(l, i)",
      // With a dimension they answer PostgreSQL's bounds: lower 1 and upper the
      // length for dimension 1 of a non-empty list, otherwise null.
      "CREATE TEMP MACRO array_lower(l) AS list_min(l), (l, d) AS CASE WHEN d = 1 AND len(l) > 0 THEN 1 END",
      "CREATE TEMP MACRO array_upper(l) AS list_max(l), (l, d) AS CASE WHEN d = 1 AND len(l) > 0 THEN len(l) END",
      "CREATE TEMP MACRO array_mean(l) AS list_avg(l)",
      "CREATE TEMP MACRO array_sum(l) AS list_sum(l)",
      // Mathematics.
      "CREATE TEMP MACRO div(a, b) AS a // b",
      "CREATE TEMP MACRO log1p(x) AS ln(1 + x)",
      // Text.
      "CREATE TEMP MACRO initcap(s) AS array_to_string(list_transform(string_split(lower(s), ' '), "
      "w -> upper(w[1]) || w[2:]), ' ')",
      // The byte length of text (the built-in one takes only binary values).
      "CREATE TEMP MACRO octet_length(s) AS strlen(s)",
      "CREATE TEMP MACRO normalize(s) AS nfc_normalize(s)",
      "CREATE TEMP MACRO regexp_like(s, p) AS regexp_matches(s, p)",
      // TIMESTAMP 'text' is a typed literal; the quoted name also works as a function.
      "CREATE TEMP MACRO \"timestamp\"(x) AS CAST(x AS TIMESTAMP)",
      // Trigonometry in degrees.
      "CREATE TEMP MACRO acosd(x) AS degrees(acos(x))",
      "CREATE TEMP MACRO asind(x) AS degrees(asin(x))",
      "CREATE TEMP MACRO atand(x) AS degrees(atan(x))",
      "CREATE TEMP MACRO atan2d(y, x) AS degrees(atan2(y, x))",
      "CREATE TEMP MACRO cosd(x) AS cos(radians(x))",
      "CREATE TEMP MACRO sind(x) AS sin(radians(x))",
      "CREATE TEMP MACRO tand(x) AS tan(radians(x))",
      "CREATE TEMP MACRO cotd(x) AS cot(radians(x))",
  };
  return macros;
}

Result<bool> install_dialect_macros(engine::Connection& con) {
  for (const auto& sql : dialect_macros()) {
    if (auto ok = con.exec(sql); !ok) return ok;
  }
  return true;
}

}  // namespace gw::table::analytics
