// The exchange's options in ziruvuz.ini: read at start into the settings record.
#include "frame/exchange_options.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/settings/settings.h"
#include "tests/frame/program_folder.h"

namespace {

class ExchangeOptionsTest : public testing_support::ProgramFolderTest {};

TEST_F(ExchangeOptionsTest, RepeatOrderCheckIsOnUnlessTheSiteTurnsItOff) {
  const struct {
    const char* ini;  // nullptr: no ziruvuz.ini at all
    bool check;
  } cases[] = {
      {nullptr, true},
      {"[Fenster]\nTARVISEN32_X=30\n", true},
      {"[Exchange]\nRepeatOrderCheck=0\n", false},
      {"[exchange]\r\nrepeatordercheck = 0\r\n", false},
      {"[Exchange]\nRepeatOrderCheck=1\n", true},
      {"[Exchange]\nRepeatOrderCheck=no\n", true},  // not a number: the default
      {"[Other]\nRepeatOrderCheck=0\n", true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir_.File("ziruvuz.ini"));
    if (c.ini) WriteFile("ziruvuz.ini", c.ini);
    settings::Reset();
    frame::ReadExchangeOptions();
    EXPECT_EQ(settings::Current().repeat_order_check, c.check) << (c.ini ? c.ini : "no file");
  }
}

}  // namespace
