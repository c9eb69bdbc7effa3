#include "tests/support/top_windows.h"

// After the window system's own headers (see there).
#include "platform/win/win32_api.h"

namespace testing_support {

std::vector<win::Hwnd> TopLevelWindows() {
  std::vector<win::Hwnd> found;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM list) {
        reinterpret_cast<std::vector<win::Hwnd>*>(list)->push_back(win::internal::Handle(window));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace testing_support
