#pragma once
// Reading the texts a request carries: an element that is missing and one that is present but
// empty are different faults, answered "No <name>" and "Bad <name>: Empty". Every text is
// taken in the tables' character set (RequestText).

#include <string>
#include <string_view>

#include "exchange/xml/xml_iterator.h"
#include "exchange/xml/xml_node.h"

namespace exchange {

// True when an element was found but carries no text.
inline bool HasNoText(const TXmlNode& element) {
  return !element.CData() || element.CData()->empty();
}

// The element's text (which it must have) in the tables' character set, Windows-1252. The peer
// declares UTF-8, so a text that is valid UTF-8 is converted, a character the set lacks
// becoming '?'; any other text (Windows-1252 bytes, for one) is kept byte for byte. A text of
// ASCII bytes reads the same either way.
std::string RequestText(const TXmlNode& element);

struct ArgumentText {
  std::string text;   // the element's text when it was found with one
  std::string error;  // else the error reply text
  bool ok() const { return error.empty(); }
};

// Searches on `scan`, from where it stands, for the element `name` and takes its text.
ArgumentText TakeArgumentText(TXmlIteratorScan& scan, std::string_view name);

// Searches below `top` from its start for the element `name` and takes its text.
ArgumentText FindArgumentText(const TXmlNode& top, std::string_view name);

}  // namespace exchange
