// Windows, classes and window procedures over user32. The program's procedures run behind
// trampolines (win32_api.h), so the system only ever calls functions of this backend.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "platform/callchain/call_scope.h"
#include "platform/win/call_chain.h"
#include "platform/win/wide_text.h"
#include "platform/win/window.h"

// After the window system's own headers (see there).
#include "platform/win/win32_api.h"

namespace win {
namespace internal {
namespace {

// Window property holding a program procedure installed by SetWindowLongPtr; it wins over the
// class procedure.
constexpr wchar_t kProcProperty[] = L"zvWndProc";
// Set on a window holding an MDI client, naming that client, so DefWindowProc routes to
// DefFrameProcW.
constexpr wchar_t kMdiClientProperty[] = L"zvMdiClient";
// The id given to the first MDI child; later ones follow.
constexpr int kFirstMdiChildId = 1000;

// The program's procedure of each class registered here, by class atom.
std::map<ATOM, WndProc>& ClassProcs() {
  static std::map<ATOM, WndProc> procs;
  return procs;
}

// Procedures of the system (built-in controls, the dialog class) handed to the program: they
// must be called through CallWindowProcW.
std::set<WndProc>& NativeProcs() {
  static std::set<WndProc> procs;
  return procs;
}

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// The subclass property is checked first, then the procedure registered for the window's class
// atom. It returns null for windows of classes not registered here.
WndProc ProgramProcOf(HWND hwnd) {
  if (HANDLE subclass = GetPropW(hwnd, kProcProperty)) return reinterpret_cast<WndProc>(subclass);
  auto it = ClassProcs().find(static_cast<ATOM>(GetClassWord(hwnd, GCW_ATOM)));
  return it == ClassProcs().end() ? nullptr : it->second;
}

}  // namespace

LRESULT CallProtected(WndProc proc, Hwnd hwnd, uint32_t msg, WPARAM wparam, LPARAM lparam) {
  // Names the call "class:message" for the call chain, and keeps handler exceptions from unwinding
  // through the system's dispatch.
  callchain::CallScope scope(GetClassName(hwnd) + ":" + MessageName(msg));
  try {
    return proc(hwnd, msg, wparam, lparam);
  } catch (...) {
    return ReportHandlerException();
  }
}

LRESULT CALLBACK ClassTrampoline(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  WndProc proc = ProgramProcOf(hwnd);
  // Windows without a program procedure get the system's default handling.
  LRESULT result = proc ? CallProtected(proc, Handle(hwnd), msg, wparam, lparam)
                        : DefWindowProcW(hwnd, msg, wparam, lparam);
  // The properties are removed only after the procedure has handled WM_NCDESTROY, so that handler
  // can still reach its procedure and MDI client.
  if (msg == WM_NCDESTROY) {
    RemovePropW(hwnd, kProcProperty);
    RemovePropW(hwnd, kMdiClientProperty);
  }
  return result;
}

// A procedure read from the system: the program may call it later through CallWindowProc.
WndProc RememberNative(LONG_PTR proc) {
  auto as_proc = reinterpret_cast<WndProc>(proc);
  // Recording the procedure lets SetWindowLongPtr and CallWindowProc tell system procedures from
  // the program's.
  if (as_proc) NativeProcs().insert(as_proc);
  return as_proc;
}

}  // namespace internal

using internal::Handle;
using internal::Native;

// The system needs no application object.
void EnsureApplication() {}

bool IsHeadless() {
  // Tests and unattended runs can ask for it; a service's window station shows nothing. Every
  // repaint asks, and the station of a process does not change: it is asked once.
  const char* forced = std::getenv("ZV_HEADLESS");
  // Only the exact value "1" forces headless mode; the variable is read on every call.
  if (forced && std::string_view(forced) == "1") return true;
  static const bool invisible_station = [] {
    USEROBJECTFLAGS flags{};
    HWINSTA station = GetProcessWindowStation();
    return station &&
           GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
           !(flags.dwFlags & WSF_VISIBLE);
  }();
  return invisible_station;
}

bool RegisterClass(const std::string& class_name, WndProc proc) {
  std::wstring name = Widen(class_name);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // Refused when the procedure is null or a class of that name is already known to this module,
  // the system's classes included.
  if (!proc || GetClassInfoExW(internal::Instance(), name.c_str(), &existing)) return false;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  // The system always calls the trampoline, and the program's procedure is looked up by atom.
  // CS_DBLCLKS enables double-click messages.
  wc.lpfnWndProc = internal::ClassTrampoline;
  wc.hInstance = internal::Instance();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // The system-color brush convention: color index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name.c_str();
  ATOM atom = RegisterClassExW(&wc);
  if (!atom) return false;
  internal::ClassProcs()[atom] = proc;
  return true;
}

bool UnregisterClass(const std::string& class_name) {
  std::wstring name = Widen(class_name);
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  // GetClassInfoExW returns the class atom on success.
  ATOM atom = static_cast<ATOM>(GetClassInfoExW(internal::Instance(), name.c_str(), &info));
  // Only classes registered through RegisterClass can be removed, and only if the system agrees.
  if (!atom || !internal::ClassProcs().count(atom)) return false;
  if (!UnregisterClassW(name.c_str(), internal::Instance())) return false;
  internal::ClassProcs().erase(atom);
  return true;
}

Hwnd CreateWindowEx(uint32_t ex_style, const std::string& class_name, std::string_view text,
                    uint32_t style, int x, int y, int width, int height, Hwnd parent, int id) {
  if (parent && !IsWindow(parent)) return 0;
  // WS_CHILD needs a parent, so a window made without one is top-level.
  if (!parent) style &= ~WS_CHILD;
  std::wstring name = Widen(class_name);
  std::wstring title = Widen(text);
  // The MDI client is told where the ids of its children start.
  CLIENTCREATESTRUCT mdi{nullptr, internal::kFirstMdiChildId};
  // Compared ignoring case.
  bool is_mdi_client = CompareStringOrdinal(name.c_str(), -1, L"MDICLIENT", -1, TRUE) == CSTR_EQUAL;
  // For top-level windows this slot is a menu handle, so the id is passed only for children.
  HMENU child_id =
      (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<intptr_t>(id)) : nullptr;
  HWND hwnd = CreateWindowExW(ex_style, name.c_str(), title.c_str(), style, x, y, width, height,
                              Native(parent), child_id, internal::Instance(),
                              is_mdi_client ? &mdi : nullptr);
  // Marks the parent as the MDI frame for DefWindowProc.
  if (hwnd && is_mdi_client && parent) SetPropW(Native(parent), internal::kMdiClientProperty, hwnd);
  return Handle(hwnd);
}

// Windows handles destroy messages and children itself.
bool DestroyWindow(Hwnd hwnd) { return ::DestroyWindow(Native(hwnd)) != FALSE; }
// Handle 0 is never a window.
bool IsWindow(Hwnd hwnd) { return hwnd && ::IsWindow(Native(hwnd)); }

intptr_t GetWindowLongPtr(Hwnd hwnd, int index) {
  HWND h = Native(hwnd);
  if (!IsWindow(hwnd)) return 0;
  if (index == GWLP_WNDPROC) {
    LONG_PTR current = GetWindowLongPtrW(h, GWLP_WNDPROC);
    // Behind the trampoline, the program's procedure is reported, not the trampoline. Any other
    // procedure is a system one and is remembered so it can be called or installed again.
    if (current == reinterpret_cast<LONG_PTR>(internal::ClassTrampoline)) {
      return reinterpret_cast<intptr_t>(internal::ProgramProcOf(h));
    }
    return reinterpret_cast<intptr_t>(internal::RememberNative(current));
  }
  if (index == DWLP_DLGPROC) {
    LONG_PTR current = GetWindowLongPtrW(h, DWLP_DLGPROC);
    // The program's dialog procedure sits in a property behind DialogTrampoline.
    if (current == reinterpret_cast<LONG_PTR>(internal::DialogTrampoline)) {
      return reinterpret_cast<intptr_t>(GetPropW(h, internal::kDialogProcProperty));
    }
    return current;
  }
  return GetWindowLongPtrW(h, index);
}

intptr_t SetWindowLongPtr(Hwnd hwnd, int index, intptr_t value) {
  HWND h = Native(hwnd);
  if (!IsWindow(hwnd)) return 0;
  // Read before the change. For a window procedure this also remembers a system procedure being
  // replaced.
  intptr_t previous = GetWindowLongPtr(hwnd, index);
  if (index == GWLP_WNDPROC) {
    // A null procedure is ignored, so the window keeps a callable procedure.
    if (!value) return previous;
    // A remembered system procedure goes back into the system's slot directly, and the subclass
    // property is dropped. A program procedure is stored as the property, and the trampoline is
    // installed to call it.
    if (internal::NativeProcs().count(reinterpret_cast<WndProc>(value))) {
      RemovePropW(h, internal::kProcProperty);
      SetWindowLongPtrW(h, GWLP_WNDPROC, value);
    } else {
      SetPropW(h, internal::kProcProperty, reinterpret_cast<HANDLE>(value));
      SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(internal::ClassTrampoline));
    }
    return previous;
  }
  if (index == DWLP_DLGPROC) {
    // Only the property changes; the system's dialog procedure slot is left as it is.
    SetPropW(h, internal::kDialogProcProperty, reinterpret_cast<HANDLE>(value));
    return previous;
  }
  SetWindowLongPtrW(h, index, value);
  return previous;
}

LRESULT CallWindowProc(WndProc proc, Hwnd hwnd, uint32_t msg, WPARAM wparam, LPARAM lparam) {
  if (!proc) return 0;
  // System procedures must be called through CallWindowProcW. Program procedures are called
  // directly, without the exception guard CallProtected gives.
  if (internal::NativeProcs().count(proc)) {
    // Same calling convention; only the handle's type differs.
    auto native = reinterpret_cast<WNDPROC>(reinterpret_cast<void (*)()>(proc));
    return CallWindowProcW(native, Native(hwnd), msg, wparam, lparam);
  }
  return proc(hwnd, msg, wparam, lparam);
}

// The system's default handling: the frame's MDI handling for a window that holds an MDI
// client, the MDI child's for MDI children.
LRESULT DefWindowProc(Hwnd hwnd, uint32_t msg, WPARAM wparam, LPARAM lparam) {
  HWND h = Native(hwnd);
  // A frame holding an MDI client must use DefFrameProcW with that client, and MDI children must
  // use DefMDIChildProcW.
  if (HANDLE client = GetPropW(h, internal::kMdiClientProperty)) {
    return DefFrameProcW(h, static_cast<HWND>(client), msg, wparam, lparam);
  }
  if (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_MDICHILD) {
    return DefMDIChildProcW(h, msg, wparam, lparam);
  }
  return DefWindowProcW(h, msg, wparam, lparam);
}

namespace {

// List and combo boxes that keep no texts take lParam as the item's data.
bool KeepsStrings(HWND hwnd, uint32_t msg) {
  LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  if (msg == LB_ADDSTRING)
    return !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS);
  return !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (style & CBS_HASSTRINGS);
}

// True for messages whose lParam points to program text that must be widened to UTF-16 before it
// is sent.
bool CarriesText(HWND hwnd, uint32_t msg) {
  switch (msg) {
    case WM_SETTEXT:
    case EM_REPLACESEL:
      return true;
    case LB_ADDSTRING:
    case CB_ADDSTRING:
      return KeepsStrings(hwnd, msg);
    default:
      return false;
  }
}

}  // namespace

// Texts that the program sends are bytes of its character set; the windows get UTF-16.
LRESULT SendMessage(Hwnd hwnd, uint32_t msg, WPARAM wparam, LPARAM lparam) {
  HWND h = Native(hwnd);
  if (!IsWindow(hwnd)) return 0;
  if (CarriesText(h, msg) && lparam) {
    std::wstring text = Widen(reinterpret_cast<const char*>(lparam));
    // The wide copy lives until SendMessageW returns, which is as long as the window may read it.
    return SendMessageW(h, msg, wparam, reinterpret_cast<LPARAM>(text.c_str()));
  }
  // wparam is taken as the wide buffer's size too. Narrowed bytes beyond wparam - 1 are cut off,
  // and the terminator is always written. With wparam 4 and the text "Hello", the window copies
  // "Hel", so 3 is returned.
  if (msg == WM_GETTEXT && wparam > 0 && lparam) {
    std::wstring text(wparam, L'\0');
    LRESULT copied = SendMessageW(h, msg, wparam, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max<LRESULT>(copied, 0)));
    std::string bytes = Narrow(text);
    char* out = reinterpret_cast<char*>(lparam);
    size_t n = std::min(bytes.size(), static_cast<size_t>(wparam - 1));
    std::copy_n(bytes.data(), n, out);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
  }
  return SendMessageW(h, msg, wparam, lparam);
}

std::string GetWindowText(Hwnd hwnd) {
  if (!IsWindow(hwnd)) return {};
  int length = GetWindowTextLengthW(Native(hwnd));
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  // The text may be shorter than the length first reported, so the string is trimmed to the count
  // actually copied.
  text.resize(static_cast<size_t>(GetWindowTextW(Native(hwnd), text.data(), length + 1)));
  return Narrow(text);
}

bool SetWindowText(Hwnd hwnd, std::string_view text) {
  return IsWindow(hwnd) && SetWindowTextW(Native(hwnd), Widen(text).c_str()) != FALSE;
}

std::string GetClassName(Hwnd hwnd) {
  // Room for a 256-character class name plus the terminator; a dead window gives an empty name.
  wchar_t name[257];
  int length = IsWindow(hwnd) ? GetClassNameW(Native(hwnd), name, 257) : 0;
  return Narrow(std::wstring_view(name, static_cast<size_t>(std::max(length, 0))));
}

bool ShowWindow(Hwnd hwnd, int command) {
  return IsWindow(hwnd) && ::ShowWindow(Native(hwnd), command) != FALSE;
}

bool IsWindowVisible(Hwnd hwnd) {
  return IsWindow(hwnd) && (GetWindowLongPtrW(Native(hwnd), GWL_STYLE) & WS_VISIBLE);
}

bool EnableWindow(Hwnd hwnd, bool enable) {
  return IsWindow(hwnd) && ::EnableWindow(Native(hwnd), enable) != FALSE;
}

bool IsWindowEnabled(Hwnd hwnd) { return IsWindow(hwnd) && ::IsWindowEnabled(Native(hwnd)); }
// Passed straight through; the system's own rules for dead handles apply.
Hwnd SetFocus(Hwnd hwnd) { return Handle(::SetFocus(Native(hwnd))); }
Hwnd GetFocus() { return Handle(::GetFocus()); }

bool BringWindowToTop(Hwnd hwnd) {
  return IsWindow(hwnd) && ::BringWindowToTop(Native(hwnd)) != FALSE;
}

Hwnd GetParent(Hwnd hwnd) {
  if (!IsWindow(hwnd)) return 0;
  HWND h = Native(hwnd);
  // A top-level window made with a parent has it as owner.
  if (GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) return Handle(GetAncestor(h, GA_PARENT));
  return Handle(GetWindow(h, GW_OWNER));
}

Hwnd GetDlgItem(Hwnd dialog, int id) {
  return IsWindow(dialog) ? Handle(::GetDlgItem(Native(dialog), id)) : 0;
}

int GetDlgCtrlID(Hwnd hwnd) { return IsWindow(hwnd) ? ::GetDlgCtrlID(Native(hwnd)) : 0; }

// In z-order, which is creation order unless a window was brought to the top.
std::vector<Hwnd> GetChildren(Hwnd hwnd) {
  std::vector<Hwnd> children;
  if (!IsWindow(hwnd)) return children;
  // Follows GW_HWNDNEXT from the first child, which covers direct children only.
  for (HWND child = GetWindow(Native(hwnd), GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(Handle(child));
  }
  return children;
}

Hwnd GetNextSibling(Hwnd hwnd) {
  return IsWindow(hwnd) ? Handle(GetWindow(Native(hwnd), GW_HWNDNEXT)) : 0;
}

// The system picks the window; no check is made for visibility or enabled state.
Hwnd WindowFromPoint(int x, int y) { return Handle(::WindowFromPoint(POINT{x, y})); }

bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint) {
  return IsWindow(hwnd) && ::MoveWindow(Native(hwnd), x, y, std::max(width, 0),
                                        std::max(height, 0), repaint && !IsHeadless());
}

Rect GetWindowRect(Hwnd hwnd) {
  RECT r{};
  if (!IsWindow(hwnd) || !::GetWindowRect(Native(hwnd), &r)) return {};
  // A child's position is given in its parent's client area, as MoveWindow takes it.
  if (GetWindowLongPtrW(Native(hwnd), GWL_STYLE) & WS_CHILD) {
    // The RECT is treated as two POINTs, mapped from screen coordinates into the parent's client
    // area.
    MapWindowPoints(nullptr, GetAncestor(Native(hwnd), GA_PARENT), reinterpret_cast<POINT*>(&r), 2);
  }
  return internal::FromNative(r);
}

WindowPlacement GetWindowPlacement(Hwnd hwnd) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!IsWindow(hwnd) || !::GetWindowPlacement(Native(hwnd), &wp)) return {};
  // The system's other show states, such as SW_SHOWMINNOACTIVE, are reported as SW_SHOWNORMAL.
  int show = wp.showCmd == SW_SHOWMINIMIZED   ? SW_SHOWMINIMIZED
             : wp.showCmd == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED
                                              : SW_SHOWNORMAL;
  return {show, internal::FromNative(wp.rcNormalPosition)};
}

Rect GetClientRect(Hwnd hwnd) {
  RECT r{};
  if (!IsWindow(hwnd) || !::GetClientRect(Native(hwnd), &r)) return {};
  return internal::FromNative(r);
}

// Repaints the program asks for are left out of a headless run: nobody sees its windows, and a
// picture asked for (SaveWindowImage) repaints the whole window first.
bool InvalidateRect(Hwnd hwnd) {
  if (!IsWindow(hwnd)) return false;
  // Headless runs skip the invalidation and still report success.
  return IsHeadless() || ::InvalidateRect(Native(hwnd), nullptr, TRUE) != FALSE;
}

bool SetLayeredAlpha(Hwnd hwnd, int alpha) {
  if (!IsWindow(hwnd)) return false;
  HWND h = Native(hwnd);
  // The layered style must be set before the layered attributes can take effect.
  SetWindowLongPtrW(h, GWL_EXSTYLE, GetWindowLongPtrW(h, GWL_EXSTYLE) | WS_EX_LAYERED);
  return SetLayeredWindowAttributes(h, 0, static_cast<BYTE>(std::clamp(alpha, 0, 255)),
                                    LWA_ALPHA) != FALSE;
}

bool RemoveLayered(Hwnd hwnd) {
  if (!IsWindow(hwnd)) return false;
  HWND h = Native(hwnd);
  SetWindowLongPtrW(h, GWL_EXSTYLE, GetWindowLongPtrW(h, GWL_EXSTYLE) & ~WS_EX_LAYERED);
  // After the layered style is gone, the window and its children are redrawn with an erased
  // background and a new frame. This step is skipped, and reported as success, when headless.
  return IsHeadless() || RedrawWindow(h, nullptr, nullptr,
                                      RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN) !=
                             FALSE;
}

int GetLayeredAlpha(Hwnd hwnd) {
  if (!IsWindow(hwnd)) return 0;
  HWND h = Native(hwnd);
  BYTE alpha = 255;
  DWORD flags = 0;
  // A window that is not layered, or whose layering sets no alpha, counts as fully opaque: 255.
  if (!(GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_LAYERED) ||
      !GetLayeredWindowAttributes(h, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) {
    return 255;
  }
  return alpha;
}

// The index is passed to the system as is, so kRemoteSessionMetric gets the system's real answer.
int GetSystemMetrics(uint32_t index) { return ::GetSystemMetrics(static_cast<int>(index)); }

}  // namespace win
