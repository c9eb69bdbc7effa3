/*
 * Builds reply bodies by wrapping a text in fixed ZIRUVUZ tags. The error opening is shared, so
 * IsErrorBody can recognize CREATE_XML output.
 */
#include "exchange/reply_body.h"

namespace exchange {
namespace {

constexpr std::string_view kErrorStart = "<ZIRUVUZ><ERROR>";

}  // namespace

std::string CREATE_XML(std::string_view text) {
  std::string body(kErrorStart);
  body += text;
  body += "</ERROR></ZIRUVUZ>\r\n";
  return body;
}

// Only the opening is checked, so anything after it counts as an error body.
bool IsErrorBody(std::string_view body) { return body.starts_with(kErrorStart); }

std::string CREATE_XML_SUCCESS(std::string_view text) {
  std::string body = "<ZIRUVUZ><MESSAGE>";
  body += text;
  body += "</MESSAGE></ZIRUVUZ>\r\n";
  return body;
}

std::string TableInUse(std::string_view table) {
  std::string text = "Table ";
  text += table;
  text += " in use";
  return text;
}

}  // namespace exchange
