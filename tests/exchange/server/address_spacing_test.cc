// Events paced per address: a spacing after the last one, never sooner, and only for that
// address.
#include "exchange/server/address_spacing.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressSpacingTest, AnAddressWaitsOutTheSpacingAfterItsLastEventOthersDoNot) {
  AddressSpacing pacing(1000);
  const uint32_t start = 0xFFFFFF00u;  // the tick counter wraps within the second
  pacing.Happened("10.0.0.7", start);
  struct Case {
    const char* address;
    uint32_t after_ms;
    uint32_t wait;
  } cases[] = {
      {"10.0.0.7", 0, 1000}, {"10.0.0.8", 0, 0},    {"10.0.0.7", 400, 600}, {"", 400, 0},
      {"10.0.0.7", 999, 1},  {"10.0.0.7", 1000, 0}, {"10.0.0.7", 5000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pacing.WaitFor(c.address, start + c.after_ms), c.wait)
        << c.address << " +" << c.after_ms;
  }
  // A new refusal starts a new second.
  pacing.Happened("10.0.0.7", start + 5000);
  EXPECT_EQ(pacing.WaitFor("10.0.0.7", start + 5250), 750u);
}

}  // namespace
