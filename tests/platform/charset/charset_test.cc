// Windows-1252 both ways, and strict UTF-8 turned into Windows-1252.
#include <gtest/gtest.h>

#include "platform/charset/utf8.h"
#include "platform/charset/windows1252.h"

namespace {

TEST(Windows1252Test, EveryByteComesBackFromItsCodePoint) {
  for (int byte = 0; byte < 256; ++byte) {
    // Every byte maps to a code point and back to the same byte, for example 0x80 to U+20AC and
    // back.
    const char32_t code_point = charset::FromWindows1252(static_cast<unsigned char>(byte));
    EXPECT_EQ(static_cast<unsigned char>(charset::ToWindows1252(code_point)), byte) << byte;
  }
  EXPECT_EQ(charset::FromWindows1252(0x80), U'\u20AC');
  EXPECT_EQ(charset::FromWindows1252(0x9F), U'\u0178');
  EXPECT_EQ(charset::FromWindows1252(0xE9), U'\u00E9');
}

TEST(Windows1252Test, CharactersTheSetLacksBecomeAQuestionMark) {
  // U+0080 and U+009F are controls, not the euro sign and Y diaeresis those bytes hold.
  for (char32_t code_point : {U'\u0080', U'\u009F', U'\u0100', U'\u2603', U'\U0001F600'}) {
    // Code points the set lacks give '?', including U+0080 and U+009F, which no byte maps to.
    EXPECT_EQ(charset::ToWindows1252(code_point), '?') << static_cast<uint32_t>(code_point);
  }
}

TEST(Utf8Test, ValidUtf8BecomesWindows1252AndAnythingElseIsRefused) {
  // A nullopt result means the whole input is refused as invalid UTF-8.
  const struct {
    const char* name;
    std::string utf8;
    std::optional<std::string> windows1252;
  } cases[] = {
      {"ASCII", "Ana Rivas", "Ana Rivas"},
      {"empty", "", ""},
      {"two-byte letters", "Jos\xC3\xA9 Mu\xC3\xB1oz", "Jos\xE9 Mu\xF1oz"},
      {"three-byte euro sign", "\xE2\x82\xAC 5", "\x80 5"},
      {"outside the set, three and four bytes", "\xE2\x98\x95\xF0\x9F\x98\x80", "??"},
      {"highest code point", "\xF4\x8F\xBF\xBF", "?"},
      {"control of an unassigned byte", "\xC2\x81", "\x81"},
      {"Windows-1252 bytes", "Jos\xE9", std::nullopt},
      {"lone continuation byte", "a\x80", std::nullopt},
      {"over-long slash, two bytes", "\xC0\xAF", std::nullopt},
      {"over-long e acute, three bytes", "\xE0\x83\xA9", std::nullopt},
      {"over-long euro sign, four bytes", "\xF0\x82\x82\xAC", std::nullopt},
      {"truncated at the end", "Jos\xC3", std::nullopt},
      {"truncated before an ASCII byte", "\xE2\x82 5", std::nullopt},
      {"surrogate", "\xED\xA0\x80", std::nullopt},
      {"above U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"lead byte beyond four bytes", "\xF8\x88\x80\x80\x80", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(charset::Utf8ToWindows1252(c.utf8), c.windows1252) << c.name;
  }
}

}  // namespace
