/*
 * Turns the JSON sent for a view into a TableView, and a TableView into one compact text. Both
 * directions use the same list of operator names, so a filter is written out under the name it was
 * read with. Decoding checks the shape of the input and does not look at the table's columns.
 */
#include "commands/table/views/table_view.h"

#include <array>
#include <utility>

namespace gw::table::views {

namespace {

// A new FilterOp needs a row here: without one, decode_view rejects its name and canonical()
// writes it as an empty string.
constexpr std::array<std::pair<std::string_view, FilterOp>, 12> kOps{{
    {"contains", FilterOp::Contains},
    {"equals", FilterOp::Equals},
    {"starts_with", FilterOp::StartsWith},
    {"eq", FilterOp::Eq},
    {"ne", FilterOp::Ne},
    {"lt", FilterOp::Lt},
    {"le", FilterOp::Le},
    {"gt", FilterOp::Gt},
    {"ge", FilterOp::Ge},
    {"between", FilterOp::Between},
    {"is_empty", FilterOp::IsEmpty},
    {"is_not_empty", FilterOp::IsNotEmpty},
}};

std::string_view op_name(FilterOp op) {
  for (const auto& [name, value] : kOps)
    if (value == op) return name;
  return "";
}

bool needs_value(FilterOp op) { return op != FilterOp::IsEmpty && op != FilterOp::IsNotEmpty; }

// Treats a JSON null like an absent member. The pointer refers into `object`, which must outlive
// it.
const json* member(const json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

// Order counts: the same filters listed differently give a different text. A single descending
// sort on "a" is written as [["a",true]] under "s".
std::string TableView::canonical() const {
  json out = json::object();
  json keys = json::array();
  for (const auto& k : sort) keys.push_back({k.column, k.descending});
  json conditions = json::array();
  for (const auto& f : filters) conditions.push_back({f.column, op_name(f.op), f.value, f.value2});
  out["s"] = std::move(keys);
  out["f"] = std::move(conditions);
  out["c"] = condition;
  return out.dump();
}

// An absent argument gives nullopt, while an empty object gives a view without sort, filters or
// condition.
std::optional<TableView> decode_view(const ArgReader& reader, std::string_view key) {
  auto raw = reader.optional<json>(key);
  if (!raw) return std::nullopt;
  // The checks below rely on `fail` not returning, since the code after them goes on to use the
  // value just rejected.
  auto fail = [&](const std::string& why) { reader.fail(key, why); };
  if (!raw->is_object()) fail("the view must be an object");
  TableView view;
  auto text_of = [&](const json& object, const char* name, bool required) -> std::string {
    const json* v = member(object, name);
    if (v == nullptr) {
      if (required) fail(std::string("missing `") + name + "`");
      return "";
    }
    if (!v->is_string()) fail(std::string("`") + name + "` must be a string");
    return v->get<std::string>();
  };
  if (const json* sort = member(*raw, "sort")) {
    if (!sort->is_array()) fail("`sort` must be an array");
    for (const auto& k : *sort) {
      if (!k.is_object()) fail("a sort key must be an object");
      SortKey s{text_of(k, "column", true), false};
      const std::string direction = text_of(k, "direction", false);
      // A missing, null or empty direction sorts ascending.
      if (direction == "desc")
        s.descending = true;
      else if (!direction.empty() && direction != "asc")
        fail("a sort direction is \"asc\" or \"desc\"");
      view.sort.push_back(std::move(s));
    }
  }
  if (const json* filters = member(*raw, "filters")) {
    if (!filters->is_array()) fail("`filters` must be an array");
    for (const auto& f : *filters) {
      if (!f.is_object()) fail("a filter must be an object");
      ColumnFilter filter;
      filter.column = text_of(f, "column", true);
      const std::string op = text_of(f, "op", true);
      bool known = false;
      for (const auto& [name, value] : kOps)
        if (name == op) filter.op = value, known = true;
      if (!known) fail("unknown filter op \"" + op + "\"");
      // Required means present, not filled: "equals" with an empty string passes, but without
      // `value` it fails.
      filter.value = text_of(f, "value", needs_value(filter.op));
      // Other operators may carry a `value2` too; it must still be a string, and it is stored.
      filter.value2 = text_of(f, "value2", filter.op == FilterOp::Between);
      view.filters.push_back(std::move(filter));
    }
  }
  // A condition of blanks ends up as the empty string, so it has the same canonical text as no
  // condition, and rows_of skips its check. Blanks around real text are kept.
  if (member(*raw, "condition") != nullptr) view.condition = text_of(*raw, "condition", false);
  // A condition of blanks filters nothing.
  if (view.condition.find_first_not_of(" \t\r\n") == std::string::npos) view.condition.clear();
  return view;
}

}  // namespace gw::table::views
