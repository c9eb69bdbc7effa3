// Menus are the system's; texts are converted at the edge.

#include "platform/win/menu.h"
#include "platform/win/message.h"
#include "platform/win/wide_text.h"
#include "platform/win/window.h"

// After the window system's own headers (see there).
#include "platform/win/win32_api.h"

namespace win {
namespace {

HMENU Native(Hmenu menu) { return reinterpret_cast<HMENU>(menu); }

// Whether `menu` or one of its popups holds an enabled item with `id`: several items may share
// an id, and the user can choose any of them that is not grayed.
bool HasEnabledItem(HMENU menu, UINT id) {
  const int count = ::GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    if (HMENU popup = ::GetSubMenu(menu, position)) {
      if (HasEnabledItem(popup, id)) return true;
    } else if (::GetMenuItemID(menu, position) == id &&
               !(::GetMenuState(menu, position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED))) {
      return true;
    }
  }
  return false;
}

}  // namespace

Hmenu CreateMenu() { return reinterpret_cast<Hmenu>(::CreateMenu()); }
Hmenu CreatePopupMenu() { return reinterpret_cast<Hmenu>(::CreatePopupMenu()); }
bool DestroyMenu(Hmenu menu) { return ::DestroyMenu(Native(menu)) != FALSE; }
bool IsMenu(Hmenu menu) { return menu && ::IsMenu(Native(menu)); }

bool AppendMenu(Hmenu menu, uint32_t flags, uintptr_t id_or_popup, std::string_view text) {
  if (flags & MF_SEPARATOR) return AppendMenuW(Native(menu), MF_SEPARATOR, 0, nullptr) != FALSE;
  // The program has no bitmaps for its items: a bitmap item shows no text.
  std::wstring shown = (flags & MF_BITMAP) ? std::wstring() : Widen(text);
  return AppendMenuW(Native(menu), (flags & ~MF_BITMAP) | MF_STRING, id_or_popup, shown.c_str()) !=
         FALSE;
}

int GetMenuItemCount(Hmenu menu) { return ::GetMenuItemCount(Native(menu)); }

uint32_t GetMenuState(Hmenu menu, uint32_t id) {
  return ::GetMenuState(Native(menu), id, MF_BYCOMMAND);
}

uint32_t CheckMenuItem(Hmenu menu, uint32_t id, uint32_t check) {
  return static_cast<uint32_t>(::CheckMenuItem(Native(menu), id, MF_BYCOMMAND | check));
}

uint32_t EnableMenuItem(Hmenu menu, uint32_t id, uint32_t enable) {
  return static_cast<uint32_t>(::EnableMenuItem(Native(menu), id, MF_BYCOMMAND | enable));
}

// The system's HiliteMenuItem wants the window of a menu bar; the state bit serves any menu.
uint32_t HiliteMenuItem(Hmenu menu, uint32_t id, bool hilite) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE;
  if (!GetMenuItemInfoW(Native(menu), id, FALSE, &info)) return kMenuStateError;
  uint32_t previous = info.fState & MF_HILITE;
  info.fState = hilite ? (info.fState | MFS_HILITE) : (info.fState & ~MFS_HILITE);
  SetMenuItemInfoW(Native(menu), id, FALSE, &info);
  return previous;
}

bool SetMenu(Hwnd hwnd, Hmenu menu) {
  if (!::SetMenu(internal::Native(hwnd), Native(menu))) return false;
  DrawMenuBar(internal::Native(hwnd));
  return true;
}

Hmenu GetMenu(Hwnd hwnd) { return reinterpret_cast<Hmenu>(::GetMenu(internal::Native(hwnd))); }

bool ChooseMenuItem(Hwnd hwnd, uint32_t id) {
  HMENU bar = ::GetMenu(internal::Native(hwnd));
  if (!bar || !HasEnabledItem(bar, id)) return false;
  return PostMessage(hwnd, WM_COMMAND, MakeWParam(static_cast<uint16_t>(id), 0), 0);
}

}  // namespace win
