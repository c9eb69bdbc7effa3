#include "exchange/reply_body.h"

namespace exchange {

std::string CREATE_XML(std::string_view text) {
  std::string body = "<ZIRUVUZ><ERROR>";
  body += text;
  body += "</ERROR></ZIRUVUZ>\r\n";
  return body;
}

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
