#pragma once
// The program's top-level windows (frames, dialogs outside an MDI area, message boxes), as the
// window system's backend knows them.

#include <string_view>
#include <vector>

#include "platform/win/types.h"

namespace testing_support {

// Every live top-level window of this thread, shown or not, in no particular order.
std::vector<win::Hwnd> TopLevelWindows();

// The shown top-level windows with `title`.
std::vector<win::Hwnd> VisibleWindowsTitled(std::string_view title);

}  // namespace testing_support
