/*
 * Finds request elements, turns a missing or empty one into its error text, and converts found
 * text to Windows-1252.
 */
#include "exchange/request_arguments.h"

#include "platform/charset/utf8.h"

namespace exchange {

std::string RequestText(const TXmlNode& element) {
  // CData is dereferenced unchecked; TakeArgumentText calls HasNoText first.
  const std::string& text = *element.CData();
  // When the conversion yields nothing, the bytes are kept as they came.
  return charset::Utf8ToWindows1252(text).value_or(text);
}

ArgumentText TakeArgumentText(TXmlIteratorScan& scan, std::string_view name) {
  const TXmlNode* element = scan.Find(name);
  if (!element) return {{}, "No " + std::string(name)};
  if (HasNoText(*element)) return {{}, "Bad " + std::string(name) + ": Empty"};
  return {RequestText(*element), {}};
}

ArgumentText FindArgumentText(const TXmlNode& top, std::string_view name) {
  TXmlIteratorScan scan(top);
  return TakeArgumentText(scan, name);
}

}  // namespace exchange
