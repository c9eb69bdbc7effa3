/*
 * Checks that CORRECT_XML maps each input byte to exactly one output byte, so lengths always
 * match, and that only '&', '`' and the listed non-ASCII or control bytes change.
 */
#include "exchange/xml/correct_xml.h"

#include <gtest/gtest.h>

#include <string>

namespace exchange {
namespace {

using namespace std::string_literals;

TEST(CorrectXml, FoldsAccentsAndBlanksTheRest) {
  const std::string in = "&\xE1\xE9\xED\xF3\xFA\xF1\xC1\xC9\xCD\xD3\xDA\xD1\xB4\xDD`"s;
  EXPECT_EQ(CORRECT_XML(in), " aeiounAEIOUN'  ");
  // Tab, NUL, other control bytes, DEL and high bytes each become one blank, while CR and LF pass
  // through.
  EXPECT_EQ(CORRECT_XML("a\xFC\t\x7F\x80\xFF\0\x1F\r\nz"s), "a" + std::string(7, ' ') + "\r\nz");
  EXPECT_EQ(CORRECT_XML("<E COMMENT=\"Caf&amp;\xE9 &apos;\"/>\r\n"),
            "<E COMMENT=\"Caf amp;e  apos;\"/>\r\n");
  std::string printable;
  for (char c = ' '; c <= '~'; ++c) {
    if (c != '&' && c != '`') printable += c;
  }
  EXPECT_EQ(CORRECT_XML(printable), printable);
}

}  // namespace
}  // namespace exchange
