#include "platform/win/message.h"
#include "tests/support/message_loop.h"

// After the window system's own headers (see there).
#include "platform/win/win32_api.h"

namespace testing_support {

bool RunMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  UINT_PTR wake_up = ::SetTimer(nullptr, 0, 10, nullptr);  // bounds each wait
  const auto deadline = std::chrono::steady_clock::now() + limit;
  win::Msg msg;
  bool held = true;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      held = false;
      break;
    }
    if (win::PeekMessage(&msg, PM_REMOVE)) {
      win::DispatchMessage(&msg);
    } else {
      win::WaitMessage();
    }
  }
  ::KillTimer(nullptr, wake_up);
  return held;
}

}  // namespace testing_support
