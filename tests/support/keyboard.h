#pragma once
// Keys as the user types them, in a test.

#include "platform/win/types.h"

namespace testing_support {

// Presses `virtual_key` (VK_TAB, VK_RETURN, VK_ESCAPE, VK_UP, VK_DOWN) on the window `target` as
// the program's run loop passes it on: a dialog's navigation keys act on the dialog that holds
// `target` (Tab moves the focus, Enter presses the default button, Escape is the Cancel command).
void PressKey(win::Hwnd target, win::WPARAM virtual_key);

}  // namespace testing_support
