/*
 * Keeps the shown top-level windows whose title matches exactly, in the order TopLevelWindows
 * gives them.
 */
#include "tests/support/top_windows.h"

#include "platform/win/window.h"

namespace testing_support {

std::vector<win::Hwnd> VisibleWindowsTitled(std::string_view title) {
  std::vector<win::Hwnd> found;
  for (win::Hwnd hwnd : TopLevelWindows()) {
    if (win::IsWindowVisible(hwnd) && win::GetWindowText(hwnd) == title) found.push_back(hwnd);
  }
  return found;
}

}  // namespace testing_support
