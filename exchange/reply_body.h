#pragma once
// The bodies of error and success replies. The text goes in as it is, without escaping.

#include <string>
#include <string_view>

namespace exchange {

// "<ZIRUVUZ><ERROR>" text "</ERROR></ZIRUVUZ>" CR LF.
std::string CREATE_XML(std::string_view text);
// Whether `body` is one that CREATE_XML made.
bool IsErrorBody(std::string_view body);
// "<ZIRUVUZ><MESSAGE>" text "</MESSAGE></ZIRUVUZ>" CR LF.
std::string CREATE_XML_SUCCESS(std::string_view text);

// The error text of a request that gave up waiting for `table` (a table or record of it that
// another station holds): "Table " table " in use".
std::string TableInUse(std::string_view table);

}  // namespace exchange
