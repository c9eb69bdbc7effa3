// The exchange's settings in [Exchange] of ziruvuz.ini beside the program.
#include "exchange/server/exchange_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/progdir/program_dir.h"
#include "platform/win/profile.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ExchangeSettingsTest, KeysOverrideTheDefaultsOnlyWithWholeNumbersFromZeroOn) {
  testing_support::TempDir dir;
  progdir::SetProgramDirectory(dir.path().string());
  struct Case {
    const char* ini;
    int request_timeout;
    int lock_wait;
    bool serve_during_pause;
  } cases[] = {
      {"", 60, 20, false},
      {"[Exchange]\r\nRequestTimeoutSeconds=90\r\nLockWaitSeconds=5\r\nServeDuringPause=1\r\n", 90,
       5, true},
      {"[exchange]\r\nrequesttimeoutseconds=0\r\nlockwaitseconds=0\r\nserveduringpause=1\r\n", 0, 0,
       true},
      {"[Exchange]\r\nRequestTimeoutSeconds=-5\r\nLockWaitSeconds=ten\r\nServeDuringPause=2\r\n",
       60, 20, false},
      {"[Fenster]\r\nLockWaitSeconds=3\r\nServeDuringPause=1\r\n", 60, 20, false},
  };
  for (const Case& c : cases) {
    std::ofstream(win::ProfilePath(), std::ios::binary | std::ios::trunc) << c.ini;
    const ExchangeSettings read = ReadExchangeSettings();
    EXPECT_EQ(read.request_timeout_seconds, c.request_timeout) << c.ini;
    EXPECT_EQ(read.lock_wait_seconds, c.lock_wait) << c.ini;
    EXPECT_EQ(read.serve_during_pause, c.serve_during_pause) << c.ini;
  }
  progdir::SetProgramDirectory("");
}

}  // namespace
