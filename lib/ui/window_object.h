#pragma once
// Anything that owns a window: dialogs and the application object.
//
// Lifetime. A dialog object (KV_WDIALOG and its heirs) is made with std::make_shared and kept
// alive by its window: the callbacks in the window's handler chain hold it until the window's
// WM_NCDESTROY, so a dialog ends with its window unless someone else still holds it. The
// application object (KV_APP and its heirs) is owned by whoever made it and must outlive its
// window, whose callbacks refer to it without owning it.

#include "platform/win/types.h"

namespace ui {

class WindowObject {
 public:
  virtual ~WindowObject() = default;
  virtual win::Hwnd WindowHandle() const = 0;
};

}  // namespace ui
