#pragma once
// Internal: what the shared message box logic needs of the backend, and what it offers it.

#include <string_view>
#include <vector>

#include "platform/win/types.h"

namespace win::internal {

// The buttons of a box type, in the order shown, and the one taken by default.
std::vector<int> ButtonsOf(uint32_t type);
int DefaultButton(uint32_t type);

// Shows the box to the user and waits for the answer (backend).
int ShowMessageBoxOnScreen(Hwnd owner, std::string_view text, std::string_view caption,
                           uint32_t type);

}  // namespace win::internal
