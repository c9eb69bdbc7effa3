#include <QTimer>

#include "platform/win/message.h"
#include "tests/support/message_loop.h"

namespace testing_support {

bool RunMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QTimer wake_up;  // bounds each wait, so that the deadline is seen
  wake_up.start(10);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  win::Msg msg;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (win::PeekMessage(&msg, win::PM_REMOVE)) {
      win::DispatchMessage(&msg);
    } else {
      win::WaitMessage();
    }
  }
  return true;
}

// The socket component works in the toolkit's events, which WaitMessage runs; the program's
// messages wait in the window system's own queue until a loop takes them.
std::optional<win::Msg> WaitUntilQueued(std::chrono::milliseconds limit) {
  QTimer wake_up;
  wake_up.start(10);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  win::Msg msg;
  while (!win::PeekMessage(&msg, win::PM_NOREMOVE)) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    win::WaitMessage();
  }
  return msg;
}

}  // namespace testing_support
