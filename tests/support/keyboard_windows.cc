#include "platform/win/message.h"
#include "platform/win/window.h"
#include "tests/support/keyboard.h"

namespace testing_support {
namespace {

// The dialog that holds `hwnd` (itself when it is one), else 0.
win::Hwnd DialogHolding(win::Hwnd hwnd) {
  for (; hwnd != 0; hwnd = win::GetParent(hwnd)) {
    if (win::GetClassName(hwnd) == "#32770") return hwnd;
  }
  return 0;
}

}  // namespace

// The run loop hands a key message to the dialog manager first (EXEC22's IsDialogMessage), which
// turns Enter and Escape into the dialog's commands; what it leaves goes to the window.
void PressKey(win::Hwnd target, win::WPARAM virtual_key) {
  const win::LPARAM kPressed = 1, kReleased = static_cast<win::LPARAM>(0xC0000001);
  for (const win::Msg& msg : {win::Msg{target, win::WM_KEYDOWN, virtual_key, kPressed},
                              win::Msg{target, win::WM_KEYUP, virtual_key, kReleased}}) {
    if (!win::IsWindow(target)) return;  // the key closed it
    if (!win::IsDialogMessage(DialogHolding(target), &msg)) win::DispatchMessage(&msg);
  }
}

}  // namespace testing_support
