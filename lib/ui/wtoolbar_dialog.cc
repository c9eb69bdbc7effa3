/*
 * Builds the toolbar strip and keeps the application's MDI frame pointing at it only while the
 * strip's window lives. Init creates the window through WDIALOG::Init, then either registers the
 * strip as that frame's oToolBar, so UpdateClient lays the client out below it, or simply
 * stretches it to another frame's width. LeaveFrame runs at WM_NCDESTROY and again in the
 * destructor; the second run finds oToolBar no longer pointing here and does nothing.
 */
#include "lib/ui/wtoolbar_dialog.h"

#include "lib/ui/app.h"
#include "lib/ui/globals.h"
#include "platform/win/window.h"

namespace ui {

WTOOLBARDIALOG::~WTOOLBARDIALOG() { LeaveFrame(); }

WTOOLBARDIALOG* WTOOLBARDIALOG::Init(WindowObject* frame, const std::string& template_name) {
  if (!WDIALOG::Init(frame, template_name, FindDialogTemplate(template_name), 0, true, true) ||
      !hwnd) {
    return nullptr;
  }
  auto* mdi_frame = dynamic_cast<MDIFRAME*>(frame);
  if (mdi_frame && frame == Globals().OAPP) {
    mdi_frame->oToolBar = this;
    mdi_frame->UpdateClient();
  } else if (frame) {
    FitWidth(win::GetClientRect(frame->WindowHandle()).right);
  }
  return this;
}

uint32_t WTOOLBARDIALOG::HeaderStyle(bool) const {
  return win::WS_CHILD | win::WS_CLIPSIBLINGS | win::DS_SETFONT;
}

int WTOOLBARDIALOG::Height() const {
  if (!win::IsWindow(hwnd)) return 0;
  win::Rect outer = win::GetWindowRect(hwnd);
  return outer.bottom - outer.top;
}

void WTOOLBARDIALOG::FitWidth(int width) {
  if (!win::IsWindow(hwnd)) return;
  win::Rect outer = win::GetWindowRect(hwnd);
  win::MoveWindow(hwnd, 0, 0, width, outer.bottom - outer.top, true);
}

Result WTOOLBARDIALOG::OnNCDESTROY(WPARAM, LPARAM) {
  LeaveFrame();
  return {};
}

void WTOOLBARDIALOG::LeaveFrame() {
  auto* mdi_frame = dynamic_cast<MDIFRAME*>(Globals().OAPP);
  // A strip that was never registered, or that another strip has replaced, must leave the frame's
  // current toolbar alone.
  if (!mdi_frame || mdi_frame->oToolBar != this) return;
  mdi_frame->oToolBar = nullptr;
  // The frame's window may already be gone while it is being torn down, so relayout is asked for
  // only while it still exists.
  if (win::IsWindow(mdi_frame->hwnd)) mdi_frame->UpdateClient();
}

}  // namespace ui
