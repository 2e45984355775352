/*
 * Feeds XML to expat and hands elements and text to an XmlHandler, with namespace prefixes cut
 * from element names. Expat calls the static callbacks with the stream as user data; each handler
 * call is followed by a look at the handler's `failure`, and a non-empty one stops the parser. The
 * stop comes back as an error from XML_Parse, and `feed` then works out which text to return. A
 * document type declaration takes the same path through the `doctype_` flag.
 */
#include "commands/table/excel/xml_stream.h"

#include "commands/table/excel/texts.h"

#include <climits>

namespace gw::table::excel {

std::string_view local_name(const char* name) {
  std::string_view n(name);
  const auto colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

XmlStream::XmlStream(XmlHandler& handler, std::string part_name)
    : parser_(XML_ParserCreate("UTF-8")), handler_(handler), part_name_(std::move(part_name)) {
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, &XmlStream::on_start, &XmlStream::on_end);
  XML_SetCharacterDataHandler(parser_, &XmlStream::on_text);
  XML_SetStartDoctypeDeclHandler(parser_, &XmlStream::on_doctype);
  // Never read an external entity or DTD, whatever the document says.
  XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlStream::~XmlStream() { XML_ParserFree(parser_); }

void XmlStream::on_start(void* self, const XML_Char* name, const XML_Char** attributes) {
  static_cast<XmlStream*>(self)->handler_.start(local_name(name), attributes);
  if (!static_cast<XmlStream*>(self)->handler_.failure.empty())
    XML_StopParser(static_cast<XmlStream*>(self)->parser_, XML_FALSE);
}

void XmlStream::on_end(void* self, const XML_Char* name) {
  static_cast<XmlStream*>(self)->handler_.end(local_name(name));
  if (!static_cast<XmlStream*>(self)->handler_.failure.empty())
    XML_StopParser(static_cast<XmlStream*>(self)->parser_, XML_FALSE);
}

void XmlStream::on_text(void* self, const XML_Char* s, int len) {
  static_cast<XmlStream*>(self)->handler_.text(std::string_view(s, static_cast<std::size_t>(len)));
  if (!static_cast<XmlStream*>(self)->handler_.failure.empty())
    XML_StopParser(static_cast<XmlStream*>(self)->parser_, XML_FALSE);
}

void XmlStream::on_doctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  auto* me = static_cast<XmlStream*>(self);
  me->doctype_ = true;
  XML_StopParser(me->parser_, XML_FALSE);
}

Result<bool> XmlStream::feed(std::string_view block, bool last) {
  while (true) {
    // XML_Parse takes its length as an int, so a larger block goes in slices, and only the slice
    // that reaches the block's end may carry `last`.
    const std::size_t n = std::min<std::size_t>(block.size(), INT_MAX / 2);
    const XML_Status status = XML_Parse(parser_, block.data(), static_cast<int>(n), last && n == block.size());
    if (doctype_)
      return Result<bool>::failure(
          texts::damaged("the part " + part_name_ + " declares a document type, which workbooks never do"));
    // A stop from a callback also makes XML_Parse report an error. The document type and the
    // handler's text therefore come before expat's status, which would only say that parsing was
    // aborted.
    if (!handler_.failure.empty()) return Result<bool>::failure(handler_.failure);
    if (status != XML_STATUS_OK)
      return Result<bool>::failure(texts::damaged(
          "the part " + part_name_ + " is not well-formed XML: " + XML_ErrorString(XML_GetErrorCode(parser_)) +
          " at line " + std::to_string(XML_GetCurrentLineNumber(parser_))));
    block.remove_prefix(n);
    // Tested after the parse, so an empty block with `last` set still reaches expat and ends the
    // document.
    if (block.empty()) return true;
  }
}

const char* attribute(const char** attributes, std::string_view name) {
  // Expat lays attributes out as name, value, name, value, closed by a null pointer, hence the
  // step of two.
  for (std::size_t i = 0; attributes[i] != nullptr; i += 2)
    if (local_name(attributes[i]) == name) return attributes[i + 1];
  return nullptr;
}

Result<bool> parse_whole(XmlHandler& handler, const std::string& part_name, std::string_view xml) {
  XmlStream stream(handler, part_name);
  return stream.feed(xml, true);
}

}  // namespace gw::table::excel
