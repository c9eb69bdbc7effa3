// MULTITASK pumps the waiting messages only on every n-th call, never inside itself.
#include "frame/pump.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/settings/settings.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "tests/support/headless.h"

namespace {

// g_delivered counts deliveries within one MULTITASK call. g_inside_pump is true only during that
// call, so the nested call in CountingProc is made only from inside a pump.
int g_delivered = 0;
bool g_inside_pump = false;

win::LRESULT CountingProc(win::Hwnd hwnd, uint32_t message, win::WPARAM w, win::LPARAM l) {
  if (message == win::WM_USER) {
    ++g_delivered;
    if (g_inside_pump) frame::MULTITASK(1, true);  // from inside a pump: returns at once
    return 0;
  }
  return win::DefWindowProc(hwnd, message, w, l);
}

TEST(PumpTest, MultitaskPumpsOnEveryNthCallUnlessForced) {
  testing_support::RunHeadless();
  win::EnsureApplication();
  ASSERT_TRUE(win::RegisterClass("PumpTestWindow", CountingProc));
  win::Hwnd window = win::CreateWindowEx(0, "PumpTestWindow", "", 0, 0, 0, 10, 10, 0, 0);
  ASSERT_NE(window, 0);

  struct Case {
    int divisor;
    bool force;
    std::string pumped;  // per call: 1 when the waiting message was delivered
  };
  // With a divisor of 3, only the third and sixth calls pump, giving "001001". Divisors of 1 and 0
  // pump on every call, and force pumps regardless of the divisor.
  const Case cases[] = {
      {3, false, "001001"},
      {1, false, "111111"},
      {0, false, "111111"},
      {3, true, "111111"},
  };
  for (const Case& c : cases) {
    settings::Reset();
    settings::Current().XMULTITASK = {1, c.divisor};
    std::string pumped;
    for (size_t call = 0; call < c.pumped.size(); ++call) {
      win::PostMessage(window, win::WM_USER, 0, 0);
      g_delivered = 0;
      g_inside_pump = true;
      frame::MULTITASK(1, c.force);
      g_inside_pump = false;
      pumped += g_delivered ? '1' : '0';
      // This drains any message that MULTITASK skipped, so every call starts with exactly one
      // waiting message.
      win::DispatchPending();
    }
    EXPECT_EQ(pumped, c.pumped) << "divisor " << c.divisor << " force " << c.force;
    // The nesting flag must be back to 0 after each case, even though nested calls were made.
    EXPECT_EQ(settings::Current().XINMULTITASK, 0);
  }
  win::DestroyWindow(window);
}

}  // namespace
