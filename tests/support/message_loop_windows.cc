#include "platform/win/message.h"
#include "tests/support/message_loop.h"

// After the window system's own headers (see there).
#include "platform/win/win32_api.h"

namespace testing_support {
namespace {

// A window off the screen altogether, as the loaded components make for their own events (the
// socket component's Winsock notices): what it gets is the system's work, not the program's.
bool IsMessageOnly(HWND window) {
  return window && ::GetAncestor(::GetAncestor(window, GA_ROOT), GA_PARENT) != ::GetDesktopWindow();
}

}  // namespace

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

// Posted messages only: timers (a wake-up of an enclosing RunMessagesUntil among them) and
// repaints are the system's, and WaitMessage would return at any of them.
std::optional<win::Msg> WaitUntilQueued(std::chrono::milliseconds limit) {
  constexpr UINT kPostedOnly = QS_POSTMESSAGE << 16;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  MSG native{};
  for (;;) {
    while (::PeekMessageW(&native, nullptr, 0, 0, PM_NOREMOVE | kPostedOnly)) {
      if (!IsMessageOnly(native.hwnd)) {
        return win::Msg{win::internal::Handle(native.hwnd), native.message, native.wParam,
                        native.lParam};
      }
      ::PeekMessageW(&native, native.hwnd, native.message, native.message, PM_REMOVE | kPostedOnly);
      ::DispatchMessageW(&native);
    }
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    ::MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_POSTMESSAGE, MWMO_INPUTAVAILABLE);
  }
}

}  // namespace testing_support
