// Addresses locked out after too many "Bad User" replies within ten minutes.
#include "exchange/server/bad_user_lockout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kMinute = 60000;
constexpr uint32_t kStart = 0xFFFF0000u;  // the tick counter wraps during the lock

TEST(BadUserLockoutTest, TheLastAllowedFailureWithinTenMinutesLocksOnlyThatAddress) {
  BadUserLockout lockout(3, 15);
  EXPECT_FALSE(lockout.Refused("10.0.0.7", kStart));
  EXPECT_FALSE(lockout.Refused("10.0.0.7", kStart + 4 * kMinute));
  EXPECT_FALSE(lockout.Refused("10.0.0.8", kStart + 5 * kMinute));
  EXPECT_TRUE(lockout.Refused("10.0.0.7", kStart + 9 * kMinute));
  EXPECT_TRUE(lockout.Locked("10.0.0.7", kStart + 9 * kMinute));
  EXPECT_FALSE(lockout.Locked("10.0.0.8", kStart + 9 * kMinute));
  // Failures of a locked address do not lengthen or repeat its lock.
  EXPECT_FALSE(lockout.Refused("10.0.0.7", kStart + 10 * kMinute));

  EXPECT_TRUE(lockout.Unlock(kStart + 23 * kMinute).empty());
  EXPECT_TRUE(lockout.Locked("10.0.0.7", kStart + 24 * kMinute - 1));
  EXPECT_FALSE(lockout.Locked("10.0.0.7", kStart + 24 * kMinute));
  EXPECT_EQ(lockout.Unlock(kStart + 24 * kMinute), std::vector<std::string>{"10.0.0.7"});
  EXPECT_TRUE(lockout.Unlock(kStart + 25 * kMinute).empty());
  // Unlocked, it starts counting afresh.
  EXPECT_FALSE(lockout.Refused("10.0.0.7", kStart + 25 * kMinute));
}

TEST(BadUserLockoutTest, FailuresOlderThanTenMinutesDoNotCount) {
  BadUserLockout lockout(3, 15);
  const uint32_t failures[] = {0, 5 * kMinute, 10 * kMinute, 14 * kMinute};
  // At 10 minutes the first one has left the window; at 14 the second has not.
  const bool locks[] = {false, false, false, true};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lockout.Refused("10.0.0.7", kStart + failures[i]), locks[i]) << i;
  }
}

TEST(BadUserLockoutTest, ZeroForEitherSettingTurnsItOff) {
  for (const auto& [limit, minutes] : {std::pair{0, 15}, std::pair{10, 0}, std::pair{-1, 15}}) {
    BadUserLockout lockout(limit, minutes);
    for (uint32_t i = 0; i < 50; ++i) EXPECT_FALSE(lockout.Refused("10.0.0.7", kStart + i));
    EXPECT_FALSE(lockout.Locked("10.0.0.7", kStart + 50));
  }
}

}  // namespace
