/*
 * Turns each window message a dialog receives into a call on one of KV_WDIALOG's virtual handlers.
 * HandleMessage is asked first, and any value it gives ends the dispatch. Otherwise the message's
 * own handler runs, and a handler that returns nothing yields 0. Some messages also update the
 * application object from Globals: activation records which dialog handle is current or last, and
 * creation and destruction add or remove the handle in the application's list. Paint, system
 * commands, the control-colour family and two private messages return fixed or direct values
 * instead of a handler's Result.
 */
#include "lib/ui/kv_wdialog.h"

#include "lib/ui/app.h"
#include "lib/ui/globals.h"
#include "lib/ui/run_loop.h"
#include "platform/win/window.h"

namespace ui {
namespace {

// Private message that is routed to Show like any table handler.
constexpr uint32_t kShowMessage = 4117;
// Private message answered with 0 without calling any handler.
constexpr uint32_t kZOrderBehind = 4111;

}  // namespace

intptr_t KV_WDIALOG::DispatchTable(uint32_t message, WPARAM w, LPARAM l) {
  // A derived dialog can claim any message here, including those below, and then the application
  // bookkeeping is skipped too; for example, a value returned for WM_DESTROY leaves the handle
  // registered.
  if (Result first = HandleMessage(message, w, l)) return *first;
  // The application object may be absent, so every use below checks it for null.
  KV_APP* app = Globals().OAPP;
  Result result;
  switch (message) {
    case win::WM_DRAWITEM:
      result = OnDRAWITEM(w, l);
      break;
    case win::WM_ERASEBKGND:
      result = OnERASEBKGND(w, l);
      break;
    case win::WM_PAINT:
      // OnPAINT's result is discarded, and the message always returns 0.
      OnPAINT(w, l);
      return 0;
    case win::WM_CTLCOLORMSGBOX:
    case win::WM_CTLCOLOREDIT:
    case win::WM_CTLCOLORLISTBOX:
    case win::WM_CTLCOLORBTN:
    case win::WM_CTLCOLORDLG:
    case win::WM_CTLCOLORSCROLLBAR:
    case win::WM_CTLCOLORSTATIC:
      // All seven control-colour messages share one handler. It gets the message number to tell
      // them apart, and its return value goes back unchanged.
      return OnCTLCOLOR(w, l, message);
    case win::WM_MEASUREITEM:
      result = OnMEASUREITEM(w, l);
      break;
    case win::WM_SETCURSOR:
      // While the application is locked, the cursor message returns 1 and no handler is called.
      if (app && app->lLockApplication) return 1;
      break;
    case win::WM_WININICHANGE:
      result = OnWinIniChange(w, l);
      break;
    case win::WM_SYSCOLORCHANGE:
      result = OnSYSCOLORCHANGE(w, l);
      break;
    case win::WM_MOUSEMOVE:
      result = OnMOUSEMOVE(w, l);
      break;
    case win::WM_NCHITTEST:
      result = OnNCHITTEST(w, l);
      break;
    case win::WM_VKEYTOITEM:
      result = OnVKEYTOITEM(w, l);
      break;
    case win::WM_VSCROLL:
      result = OnVSCROLL(w, l);
      break;
    case win::WM_COMMAND:
      result = OnCOMMAND(w, l);
      break;
    case kShowMessage:
      result = Show(w, l);
      break;
    case win::WM_ACTIVATE:
      // A nonzero low word of wParam means the dialog is being activated. It then becomes the
      // current dialog and the last one is cleared; otherwise it becomes the last one and the
      // current one is cleared. This runs before OnACTIVATE, so the handler already sees the new
      // values.
      if (app && win::LoWord(w) > 0) {
        app->hglobal = hwnd;
        app->hglobalLast = 0;
      } else if (app) {
        app->hglobal = 0;
        app->hglobalLast = hwnd;
      }
      result = OnACTIVATE(w, l);
      break;
    case win::WM_CHARTOITEM:
      result = OnCHARTOITEM(w, l);
      break;
    case win::WM_CLOSE:
      result = OnCLOSE(w, l);
      break;
    case win::WM_DESTROY:
      // The handle leaves the application's list before OnDESTROY runs.
      if (app) app->DeleteDlgHandle(hwnd);
      LOCALEXEC();
      result = OnDESTROY(w, l);
      break;
    case win::WM_DROPFILES:
      result = OnDROPFILES(w, l);
      break;
    case win::WM_ENABLE:
      result = OnENABLE(w, l);
      break;
    case win::WM_HSCROLL:
      result = OnHSCROLL(w, l);
      break;
    case win::WM_INITDIALOG: {
      // The handle is registered under cDlgName before OnINITDIALOG runs. A client rect starts at
      // 0,0, so right and bottom are the client width and height at creation.
      if (app) app->AddDlgHandle({hwnd, 0, cDlgName, true});
      win::Rect client = win::GetClientRect(hwnd);
      last_client_size = {client.right, client.bottom};
      result = OnINITDIALOG(w, l);
      break;
    }
    case win::WM_INITMENU:
      result = OnINITMENU(w, l);
      break;
    case win::WM_KILLFOCUS:
      result = OnKILLFOCUS(w, l);
      break;
    case win::WM_LBUTTONDBLCLK:
      result = OnLBUTTONDBLCLK(w, l);
      break;
    case win::WM_LBUTTONDOWN:
      result = OnLBUTTONDOWN(w, l);
      break;
    case win::WM_LBUTTONUP:
      result = OnLBUTTONUP(w, l);
      break;
    case win::WM_MOVE:
      result = OnMOVE(w, l);
      break;
    case win::WM_NCDESTROY:
      result = OnNCDESTROY(w, l);
      break;
    case win::WM_NEXTDLGCTL:
      result = OnNEXTDLGCTL(w, l);
      break;
    case win::WM_QUERYDRAGICON:
      return 0;  // no dialog icon
    case win::WM_SETFOCUS:
      result = OnSETFOCUS(w, l);
      break;
    case win::WM_SETFONT:
      result = OnSETFONT(w, l);
      break;
    case win::WM_SHOWWINDOW:
      result = OnSHOWWINDOW(w, l);
      break;
    case win::WM_SIZE:
      result = OnSIZE(w, l);
      break;
    case win::WM_SYSCOMMAND:
      OnSYSCOMMAND(w, l);
      return 0;
    case win::WM_TIMER:
      result = OnTIMER(w, l);
      break;
    case kZOrderBehind:
      return 0;  // stacking is left to the MDI area
    default:
      break;
  }
  // Messages without a case, and handlers returning nothing, give 0.
  return result.value_or(0);
}

}  // namespace ui
