// The system's message box, with the texts converted at the edge.

#include "platform/win/message.h"
#include "platform/win/message_box_internal.h"
#include "platform/win/wide_text.h"

// After the window system's own headers (see there).
#include "platform/win/win32_api.h"

namespace win::internal {

int ShowMessageBoxOnScreen(Hwnd owner, std::string_view text, std::string_view caption,
                           uint32_t type) {
  NestedLoopScope nested;
  return MessageBoxW(Native(owner), Widen(text).c_str(), Widen(caption).c_str(), type);
}

}  // namespace win::internal
