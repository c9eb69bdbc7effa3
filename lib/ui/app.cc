/*
 * Builds the main frame and runs its messages. KV_APP::Init makes the object OAPP, registers a
 * class whose procedure is the platform default, creates the frame and subclasses it with WndProc.
 * A close request takes this path: SC_CLOSE, then HandleMessage's veto, then a posted WM_CLOSE,
 * then CloseApp. CloseApp asks an open dialog to close, or calls OnClose, before DestroyWindow;
 * WM_DESTROY then closes the tables and ends the loop. WAPP::EXEC22 pumps messages until that quit
 * and sends menu ids to item actions. MDIFRAME adds the MDI client and lays it out under the
 * toolbar.
 */
#include "lib/ui/app.h"

#include <algorithm>
#include <cstdio>

#include "lib/ui/frame_placement.h"
#include "lib/ui/globals.h"
#include "lib/ui/menu_builder.h"
#include "lib/ui/run_loop.h"
#include "lib/ui/socket_hooks.h"
#include "lib/ui/wheel_routing.h"
#include "lib/ui/wtoolbar_dialog.h"
#include "platform/callchain/call_scope.h"
#include "platform/win/menu.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace ui {
namespace {

constexpr uint32_t kFrameStyle = win::WS_OVERLAPPEDWINDOW | win::WS_CLIPCHILDREN;
constexpr uint32_t kMdiClientStyle = win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPCHILDREN;
constexpr uint32_t kChildCommand = 4101;
constexpr uint32_t kSetActive = 4128;
// Asks an open dialog to close; wParam carries the suite's code for the way the frame closes.
constexpr uint32_t kAskToClose = 4100;

// STR() of a number: right-aligned in 10 characters.
std::string Str(int number) {
  // "%10d" needs at most 11 characters for any int, so 16 bytes hold it: 42 gives "        42".
  char text[16];
  std::snprintf(text, sizeof text, "%10d", number);
  return text;
}

}  // namespace

KV_APP::~KV_APP() {
  // Cleared only while OAPP is still this object, so a newer application object keeps its place.
  if (Globals().OAPP == this) Globals().OAPP = nullptr;
}

bool KV_APP::Init(const std::string& class_name, const std::string& caption, int width,
                  int height) {
  // Set before anything can fail, so OAPP stays this object even when Init returns false.
  Globals().OAPP = this;
  InstallSocketHooks();
  cClassName = class_name;
  cCaption = caption;
  aEVars[kWheelOffset] = 25;
  aEVars[kSetAtStart] = aEVars[kActive] = 1;
  if (!REGISTERCLASS(class_name)) return false;
  // Placed at (0, 0) with the given size, 640 by 480 unless a size is passed.
  hwnd = win::CreateWindowEx(0, class_name, caption, kFrameStyle, 0, 0, width, height, 0, 0);
  if (!hwnd) return false;
  // The lambda holds `this` unowned, so the window must be destroyed before the object.
  Subclass(hwnd, [this](const Message& m, const PassOn& below) { return WndProc(m, below); });
  return true;
}

intptr_t KV_APP::WndProc(const Message& m, const PassOn& below) {
  const Hwnd h = m.hwnd;
  const uint32_t message = m.message;
  const WPARAM w = m.wparam;
  const LPARAM l = m.lparam;
  auto chain = [&] { return below(m); };
  // While kBusy is set the frame handles nothing itself: every message, close and commands
  // included, goes straight below.
  if (Busy()) return chain();
  switch (message) {
    case win::WM_SETCURSOR:
      // Returning 1 tells the system the cursor is set, so a locked frame never changes its
      // cursor.
      return lLockApplication ? 1 : chain();
    case win::WM_SETFOCUS:
      // In WM_SETFOCUS, wParam is the window that held the focus before.
      aVars[kLastFocus] = static_cast<intptr_t>(w);
      OnSetfocus();
      return chain();
    case win::WM_ACTIVATEAPP:
      aEVars[kActive] = w != 0;
      return chain();
    case win::WM_SYSCOMMAND:
      // The system uses the low four bits of SC_ codes, so they are masked off before comparing.
      if ((w & 0xFFF0) == win::SC_CLOSE) {
        std::optional<intptr_t> answer = HandleMessage(message, w, l);
        // A value of 0 or less vetoes the close and is returned. No value, or a positive one, lets
        // it go on as a posted WM_CLOSE with lParam 0.
        if (answer && *answer <= 0) return *answer;
        win::PostMessage(h, win::WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    case win::WM_CLOSE: {
      // Only a negative lParam is a close mode (-1 or -2, see CloseApp); anything else is 0, as
      // when QUIT is used.
      int mode = l < 0 ? static_cast<int>(l) : 0;
      // 0 means a dialog was asked to close instead, or OnClose refused, so the frame stays.
      if (CloseApp(mode) == 0) return 0;
      win::DestroyWindow(h);
      return 1;
    }
    case win::WM_DESTROY:
      OnDestroy();
      CloseAllTables();
      // The quit message ends EXEC22's loop once the tables are closed.
      win::PostQuitMessage(0);
      return 0;
    case win::WM_MOVE:
      OnMove();
      return 0;
    case win::WM_SIZE:
      OnSize();
      return 0;
    case kSetActive:
      hActive = static_cast<Hwnd>(w);
      return 0;
    case win::WM_COMMAND: {
      int id = win::LoWord(w);
      // Ids 1 to 99 are also posted to the control with that id, in the MDI client when there is
      // one. OnCommand still runs for them.
      if (id >= 1 && id <= 99) {
        win::PostMessage(win::GetDlgItem(hMDIClient ? hMDIClient : h, id), kChildCommand,
                         static_cast<WPARAM>(id), 0);
      }
      OnCommand(w, l);
      return chain();
    }
    case win::WM_CREATE:
      OnCreate();
      return chain();
    default:
      break;
  }
  // Every message not finished above, including system commands other than close, gets
  // HandleMessage first; with no value it goes below.
  std::optional<intptr_t> answer = HandleMessage(message, w, l);
  return answer ? *answer : chain();
}

intptr_t KV_APP::CloseApp(int mode) {
  // Only the first dialog that is flagged 1 and whose window still exists is asked.
  auto open = std::find_if(aDlgWnd.begin(), aDlgWnd.end(), [](const DialogEntry& e) {
    return e.flag == 1 && win::IsWindow(e.hwnd);
  });
  if (open != aDlgWnd.end()) {
    hActive = open->hwnd;
    // Mode -1 sends 1106, -2 sends 1104, and any other mode sends 1002.
    WPARAM request = mode == -1 ? 1106 : mode == -2 ? 1104 : 1002;
    win::SendMessage(hActive, kAskToClose, request, 0);
    // The frame stays open; it closes only on a later close request, once no such dialog is open.
    return 0;
  }
  return OnClose() ? 1 : 0;
}

bool KV_APP::OnClose() {
  if (lSavePos && !hMasterWnd) SaveFramePlacement(hwnd, cClassName);
  return true;
}

void KV_APP::AddDlgHandle(const DialogEntry& entry) { aDlgWnd.push_back(entry); }

void KV_APP::DeleteDlgHandle(Hwnd dialog) {
  // Removes every entry for that window. When none are left, focus goes back to the frame if it
  // still exists.
  std::erase_if(aDlgWnd, [dialog](const DialogEntry& e) { return e.hwnd == dialog; });
  if (aDlgWnd.empty() && win::IsWindow(hwnd)) win::SetFocus(hwnd);
}

// QUIT uses the same SC_CLOSE path, so HandleMessage and open dialogs can still stop it.
void KV_APP::QUIT() { win::PostMessage(hwnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0); }

int WAPP::EXEC22() {
  callchain::CallScope scope("EXEC22");
  WheelRouter wheel;
  win::Msg msg;
  while (win::GetMessage(&msg)) {
    if (msg.message == win::WM_MOUSEWHEEL) {
      // Wheel messages go only to the router and are never dispatched.
      wheel.Route(msg);
      continue;
    }
    if (msg.message == win::WM_TIMER) wheel.EndScrollBeforeTimer();
    // F10 would open the menu bar.
    if (msg.message == win::WM_SYSKEYDOWN && msg.wparam == win::VK_F10) continue;
    // Gives the dialog in hglobal its keyboard navigation; what it consumes is not dispatched.
    if (win::IsDialogMessage(hglobal, &msg)) continue;
    win::TranslateMessage(&msg);
    win::DispatchMessage(&msg);
  }
  win::UnregisterClass(cClassName);
  // The exit code is WM_QUIT's wParam, 0 when WM_DESTROY posted it.
  return static_cast<int>(msg.wparam);
}

void WAPP::OnCommand(WPARAM w, LPARAM) {
  int id = win::LoWord(w);
  WMENUITEM* item = MENU ? MENU->GetItem(id) : nullptr;
  // The frame's own menu is searched first, then the current menu (OCURMENU).
  if (!item && Globals().OCURMENU) item = Globals().OCURMENU->GetItem(id);
  if (!item) {
    // For id 57 the text is "Menuitem no encontrado:         57".
    MESSAGE_BOX("Menuitem no encontrado: " + Str(id));
    return;
  }
  if (item->Action) item->Action();
}

void WAPP::MENUSET() {
  // SetMenu runs only when the frame shows a different bar.
  if (MENU && win::GetMenu(hwnd) != MENU->hMenu) win::SetMenu(hwnd, MENU->hMenu);
}

bool MDIFRAME::Init(const std::string& class_name, const std::string& caption) {
  if (!KV_APP::Init(class_name, caption)) return false;
  aEVars[kMdiFrame] = 16;
  // The client is created with no size; UpdateClient gives it its place.
  hMDIClient = win::CreateWindowEx(0, "MdiClient", "", kMdiClientStyle, win::kUseDefault,
                                   win::kUseDefault, 0, 0, hwnd, 0);
  UpdateClient();
  return hMDIClient != 0;
}

void MDIFRAME::UpdateClient() {
  win::Rect client = win::GetClientRect(hwnd);
  // Right and bottom are kept inclusive. For an 800 by 600 client with a toolbar 30 high and 20
  // reserved below, aClient becomes {0, 32, 799, 579`}` and the client is moved to (2, 34) with
  // size 796 by 544.
  aClient = {client.left, client.top, client.right - 1, client.bottom - 1};
  if (oToolBar) {
    oToolBar->FitWidth(client.right - client.left);
    aClient[1] += oToolBar->Height() + 2;
  }
  aClient[3] -= ReservedBottom();
  win::MoveWindow(hMDIClient, aClient[0] + 2, aClient[1] + 2, aClient[2] - aClient[0] - 3,
                  aClient[3] - aClient[1] - 3, true);
}

void MDIFRAME::Show(int command) {
  // The placement is restored before the first ShowWindow, so the frame appears where it was
  // saved.
  if (lSavePos) RestoreFramePlacement(hwnd, cClassName);
  win::ShowWindow(hwnd, command);
}

}  // namespace ui
