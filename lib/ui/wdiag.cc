/*
 * Sets up application dialogs on top of WDIALOG and keeps the frame's menu in step with them. Init
 * resets the per-dialog vectors, logs the opening and builds the window from the named template.
 * Create must follow once hwnd exists: it shows the window and hooks MenuSwitching into it.
 * MenuSwitching turns each MDI activation into a posted switch message, which calls the
 * application's MENUSET and records in TAB_VARS whether menus are shown. DIALOG_BOX runs a modal
 * dialog with the active MDI child deactivated, then restores that child and the focus.
 */
#include "lib/ui/wdiag.h"

#include "lib/settings/settings.h"
#include "lib/ui/app.h"
#include "lib/ui/dialog_log.h"
#include "lib/ui/globals.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace ui {
namespace {

// Private message through which activation reaches the menu logic: wParam 1 or 2 switches menus
// on, and 0 switches them off.
constexpr uint32_t kMenuSwitch = 2825;
// Hooked as the suite hooks them, never acted on here: the toolbar's help-topic request and
// message 4, which the system does not assign.
constexpr uint32_t kClearHelpTopic = 2023;
constexpr uint32_t kUnassigned4 = 4;

}  // namespace

WDIAG* WDIAG::Init(WindowObject* parent, const std::string& template_name, bool, bool,
                   bool tab_flag, int position, bool visible, bool resizable) {
  FONTS.clear();
  T_FONTS.clear();
  FIX_POS.clear();
  // Eighteen slots exist so the indexes 14 and 16 used here and in MenuSwitching are valid.
  // MenuSwitching still checks for emptiness because the vector is cleared at WM_NCDESTROY.
  TAB_VARS.assign(18, 0);
  TAB_VARS[14] = tab_flag ? 1 : 0;
  LogDialogOpening(template_name);
  const win::DialogTemplate* description = FindDialogTemplate(template_name);
  // A missing template still returns this, because WDIALOG::Init reports it and returns this. Only
  // a failed window creation gives null.
  return WDIALOG::Init(parent, template_name, description, position, visible, resizable) ? this
                                                                                         : nullptr;
}

int WDIAG::Create(const std::string& template_name) {
  win::ShowWindow(hwnd, win::SW_SHOW);
  settings::Current().XDGROUPLIMIT = 3500;
  cnID_aDlg = template_name;
  // The subclass holds a shared reference, so the dialog object lives while the hook is installed;
  // shared_from_this needs the object to be owned by a shared_ptr.
  auto self = std::static_pointer_cast<WDIAG>(shared_from_this());
  ui::Subclass(
      hwnd, [self](const Message& m, const PassOn& below) { return self->MenuSwitching(m, below); },
      {win::WM_SIZE, win::WM_MDIACTIVATE, win::WM_NCDESTROY, kClearHelpTopic, kMenuSwitch,
       win::WM_WINDOWPOSCHANGING, win::WM_WINDOWPOSCHANGED, win::WM_NULL, win::WM_CREATE,
       win::WM_DESTROY, win::WM_MOVE, kUnassigned4});
  // Posting wParam 1 makes the first menu switch happen from the queue, after Create has returned.
  win::PostMessage(hwnd, kMenuSwitch, 1, 0);
  return 0;
}

intptr_t WDIAG::MenuSwitching(const Message& m, const PassOn& below) {
  const Hwnd h = m.hwnd;
  const WPARAM w = m.wparam;
  switch (m.message) {
    case win::WM_MDIACTIVATE:
      // Activation is deferred: the same wParam and lParam come back later as kMenuSwitch instead
      // of switching menus inside the activation.
      win::PostMessage(h, kMenuSwitch, w, m.lparam);
      break;
    case kMenuSwitch:
      // Menus are not set while XCONSTRUCTINGMENU is nonzero, and then slot 16 keeps its value. A
      // wParam other than 0, 1 or 2 also leaves it unchanged.
      if ((w == 1 || w == 2) && settings::Current().XCONSTRUCTINGMENU == 0) {
        if (Globals().OAPP) Globals().OAPP->MENUSET();
        if (!TAB_VARS.empty()) TAB_VARS[16] = 1;
      } else if (w == 0 && !TAB_VARS.empty()) {
        TAB_VARS[16] = 0;
      }
      break;
    case win::WM_NCDESTROY:
      FONTS.clear();
      TAB_VARS.clear();
      break;
    case win::WM_WINDOWPOSCHANGED:
      // When the second XWIN_ATRIB entry is 1, a window whose rect does not start at 0,0 is moved
      // there at its current width and height. The message is then not passed down the chain.
      if (settings::Current().XWIN_ATRIB.size() > 1 && settings::Current().XWIN_ATRIB[1] == 1) {
        win::Rect r = win::GetWindowRect(h);
        if (r.left != 0 || r.top != 0) {
          win::MoveWindow(h, 0, 0, r.right - r.left, r.bottom - r.top, true);
        }
        return 0;
      }
      break;
    default:
      break;
  }
  return below(m);
}

intptr_t DIALOG_BOX(int instance, const std::string& template_name, Hwnd owner, Callback callback) {
  (void)owner;  // the main frame owns every modal dialog
  KV_APP* app = Globals().OAPP;
  // The active child loses its caption and MDI activation while the modal dialog runs.
  Hwnd previous = app ? app->ACTIVE_CHILD : 0;
  if (previous) {
    win::SendMessage(previous, win::WM_NCACTIVATE, 0, 0);
    win::SendMessage(previous, win::WM_MDIACTIVATE, 0, 0);
  }
  LogDialogOpening(template_name);
  Hwnd focus = win::GetFocus();
  intptr_t result =
      DIALOGBOX(instance, template_name, settings::Current().XAPPHANDLE, std::move(callback));
  // The previous child is restored only if its window still exists when the modal dialog returns.
  if (app && previous && win::IsWindow(previous)) {
    app->ACTIVE_CHILD = previous;
    win::SendMessage(previous, win::WM_NCACTIVATE, 1, 0);
    win::SendMessage(previous, win::WM_MDIACTIVATE, 1, 0);
  }
  // Focus goes back to whichever window held it before the dialog opened.
  if (focus) win::SetFocus(focus);
  return result;
}

}  // namespace ui
