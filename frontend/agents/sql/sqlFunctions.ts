// The functions and clauses the SQL model is told it may use. The list is only
// told to the model; nothing checks a query against it. Every name runs on the
// engine behind the host's execute_sql.
export interface SqlFunctionGroup {
  label: string;
  names: readonly string[];
}

export const SQL_FUNCTION_GROUPS: readonly SqlFunctionGroup[] = [
  { label: "SQL Clauses", names: ["SELECT", "DISTINCT", "FROM", "JOIN", "WHERE", "GROUP BY", "HAVING", "ORDER BY", "LIMIT", "OFFSET"] },
  {
    label: "Aggregation",
    names: ["AVG", "CORR", "COUNT", "COVAR", "FIRST", "LAST", "MAX", "MEDIAN", "MIN", "QUANTILE_CONT", "QUANTILE_DISC", "STDDEV", "SUM", "VARIANCE"],
  },
  {
    label: "Array Functions",
    names: [
      "ARRAY_AGG", "ARRAY_CONTAINS", "ARRAY_GET", "ARRAY_LENGTH", "ARRAY_LOWER", "ARRAY_MEAN",
      "ARRAY_REVERSE", "ARRAY_SUM", "ARRAY_TO_STRING", "ARRAY_UNIQUE", "ARRAY_UPPER", "UNNEST",
    ],
  },
  { label: "Bitwise", names: ["BIT_AND", "BIT_COUNT", "BIT_OR", "BIT_XOR"] },
  { label: "Conditional", names: ["COALESCE", "GREATEST", "IF", "IFNULL", "LEAST", "NULLIF"] },
  {
    label: "Mathematical",
    names: ["ABS", "CBRT", "CEIL", "DIV", "EXP", "FLOOR", "LN", "LOG", "LOG2", "LOG10", "LOG1P", "MOD", "PI", "POW", "ROUND", "SIGN", "SQRT"],
  },
  {
    label: "String Functions",
    names: [
      "BIT_LENGTH", "CONCAT", "CONCAT_WS", "DATE", "ENDS_WITH", "INITCAP", "LEFT", "LENGTH", "LOWER",
      "LTRIM", "NORMALIZE", "OCTET_LENGTH", "REGEXP_LIKE", "REPLACE", "REVERSE", "RIGHT", "RTRIM",
      "SPLIT_PART", "STARTS_WITH", "STRING_TO_ARRAY", "STRPOS", "STRPTIME", "SUBSTR", "TIMESTAMP", "UPPER",
    ],
  },
  { label: "Temporal", names: ["DATE_PART", "EXTRACT", "STRFTIME"] },
  {
    label: "Trigonometry",
    names: [
      "ACOS", "ACOSD", "ASIN", "ASIND", "ATAN", "ATAND", "ATAN2", "ATAN2D", "COT", "COTD",
      "COS", "COSD", "DEGREES", "RADIANS", "SIN", "SIND", "TAN", "TAND",
    ],
  },
  { label: "Type Conversion", names: ["CAST", "TRY_CAST"] },
  { label: "Table Operations", names: ["EXCEPT", "INTERSECT", "UNION", "UNION ALL", "UNION BY NAME"] },
];

export const SQL_FUNCTION_COUNT = SQL_FUNCTION_GROUPS.reduce((n, g) => n + g.names.length, 0);
