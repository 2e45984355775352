#pragma once
// A streaming XML parser (expat) for workbook parts. A document type
// declaration is refused outright: workbook parts never carry one, and
// refusing it rules out every entity trick (expansion bombs, external files).
#include "core/outcome.h"

#include <expat.h>

#include <string>
#include <string_view>

namespace gw::table::excel {

// Element names arrive without their namespace prefix ("x:row" → "row").
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void start(std::string_view name, const char** attributes) = 0;
  virtual void end(std::string_view name) = 0;
  virtual void text(std::string_view chunk) = 0;
  // A problem the handler found; stops the parse with that text.
  std::string failure;
};

class XmlStream {
 public:
  XmlStream(XmlHandler& handler, std::string part_name);
  ~XmlStream();
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  // Feeds the next block; `last` for the end of the part. Failure: our text.
  Result<bool> feed(std::string_view block, bool last);

 private:
  static void on_start(void* self, const XML_Char* name, const XML_Char** attributes);
  static void on_end(void* self, const XML_Char* name);
  static void on_text(void* self, const XML_Char* s, int len);
  static void on_doctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int);

  XML_Parser parser_;
  XmlHandler& handler_;
  std::string part_name_;
  bool doctype_ = false;
};

// A name without its namespace prefix ("x:row" → "row").
std::string_view local_name(const char* name);

// The value of attribute `name` (no prefix), or nullptr.
const char* attribute(const char** attributes, std::string_view name);

// Parses a part held whole. Failure: our text.
Result<bool> parse_whole(XmlHandler& handler, const std::string& part_name, std::string_view xml);

}  // namespace gw::table::excel
