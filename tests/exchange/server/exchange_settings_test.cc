// The exchange's settings in [Exchange] of ziruvuz.ini beside the program.
#include "exchange/server/exchange_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/progdir/program_dir.h"
#include "platform/win/profile.h"
#include "tests/support/temp_dir.h"

namespace {

// The empty file gives the defaults. Section and key names match regardless of case, and zero is
// accepted. Negative numbers, words and values other than 0 or 1 keep the defaults, and keys
// outside [Exchange] are ignored.
TEST(ExchangeSettingsTest, KeysOverrideTheDefaultsOnlyWithWholeNumbersFromZeroOn) {
  testing_support::TempDir dir;
  progdir::SetProgramDirectory(dir.path().string());
  struct Case {
    const char* ini;
    int request_timeout;
    int lock_wait;
    bool repeat_check;
    bool serve_during_pause;
  } cases[] = {
      {"", 60, 20, true, false},
      {"[Exchange]\r\nRequestTimeoutSeconds=90\r\nLockWaitSeconds=5\r\nRepeatOrderCheck=0\r\n"
       "ServeDuringPause=1\r\n",
       90, 5, false, true},
      {"[exchange]\r\nrequesttimeoutseconds=0\r\nlockwaitseconds=0\r\nrepeatordercheck=1\r\n"
       "serveduringpause=1\r\n",
       0, 0, true, true},
      {"[Exchange]\r\nRequestTimeoutSeconds=-5\r\nLockWaitSeconds=ten\r\nRepeatOrderCheck=no\r\n"
       "ServeDuringPause=2\r\n",
       60, 20, true, false},
      {"[Fenster]\r\nLockWaitSeconds=3\r\nRepeatOrderCheck=0\r\nServeDuringPause=1\r\n", 60, 20,
       true, false},
  };
  for (const Case& c : cases) {
    // Rewrites the profile in the temporary program folder for each case.
    std::ofstream(win::ProfilePath(), std::ios::binary | std::ios::trunc) << c.ini;
    const ExchangeSettings read = ReadExchangeSettings();
    EXPECT_EQ(read.request_timeout_seconds, c.request_timeout) << c.ini;
    EXPECT_EQ(read.lock_wait_seconds, c.lock_wait) << c.ini;
    EXPECT_EQ(read.repeat_order_check, c.repeat_check) << c.ini;
    EXPECT_EQ(read.serve_during_pause, c.serve_during_pause) << c.ini;
  }
  // Clears the program folder so later tests don't use the temporary one.
  progdir::SetProgramDirectory("");
}

// AllowFrom is kept as written, and a bad-user limit of 0 is accepted, while -1 and a non-number
// keep the defaults of 10 and 15.
TEST(ExchangeSettingsTest, TheDoorKeysKeepTheirDefaultsUnlessSet) {
  testing_support::TempDir dir;
  progdir::SetProgramDirectory(dir.path().string());
  struct Case {
    const char* ini;
    const char* allow_from;
    int bad_user_limit;
    int lock_minutes;
  } cases[] = {
      {"", "", 10, 15},
      {"[Exchange]\r\nAllowFrom=203.0.113.0/24, 10.1.2.3\r\nBadUserLimit=0\r\n"
       "BadUserLockMinutes=60\r\n",
       "203.0.113.0/24, 10.1.2.3", 0, 60},
      {"[Exchange]\r\nBadUserLimit=-1\r\nBadUserLockMinutes=x\r\n", "", 10, 15},
  };
  for (const Case& c : cases) {
    std::ofstream(win::ProfilePath(), std::ios::binary | std::ios::trunc) << c.ini;
    const ExchangeSettings read = ReadExchangeSettings();
    EXPECT_EQ(read.allow_from, c.allow_from) << c.ini;
    EXPECT_EQ(read.bad_user_limit, c.bad_user_limit) << c.ini;
    EXPECT_EQ(read.bad_user_lock_minutes, c.lock_minutes) << c.ini;
  }
  progdir::SetProgramDirectory("");
}

}  // namespace
