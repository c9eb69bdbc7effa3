#pragma once
// Internal to the Windows backend: the Win32 headers. Include it after the window system's own
// headers: <windows.h> defines the message numbers and styles as macros, and the names of its
// text functions (SendMessage, CreateWindowEx, ...) as macros for their A / W variants. Those
// names are the window system's own, so they are undefined here and the backend calls the W
// functions by their full names.

#include <windows.h>

#include "platform/win/types.h"

#undef AppendMenu
#undef CallWindowProc
#undef CreateDialogIndirect
#undef CreateWindowEx
#undef DefWindowProc
#undef DialogBoxIndirect
#undef DispatchMessage
#undef GetClassName
#undef GetMessage
#undef GetObject
#undef GetWindowLongPtr
#undef GetWindowText
#undef IsDialogMessage
#undef MessageBox
#undef PeekMessage
#undef PostMessage
#undef RegisterClass
#undef SendMessage
#undef SetWindowLongPtr
#undef SetWindowText
#undef UnregisterClass

namespace win::internal {

inline HWND Native(Hwnd hwnd) { return reinterpret_cast<HWND>(hwnd); }
inline Hwnd Handle(HWND hwnd) { return reinterpret_cast<Hwnd>(hwnd); }
inline Rect FromNative(const RECT& r) {
  return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
          static_cast<int>(r.bottom)};
}

// The procedure that the system calls for a window of a class registered here, for a window
// subclassed with one of the program's procedures, and for a dialog: each finds the program's
// procedure and calls it inside a named call scope, so that no exception unwinds into user32.
constexpr wchar_t kDialogProcProperty[] = L"zvDlgProc";

// Calls one of the program's procedures inside a named call scope; an exception goes to the
// handler error callback (call_chain.h) and its answer is the result.
LRESULT CallProtected(WndProc proc, Hwnd hwnd, uint32_t msg, WPARAM wparam, LPARAM lparam);

LRESULT CALLBACK ClassTrampoline(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK DialogTrampoline(HWND, UINT, WPARAM, LPARAM);
// The dialog procedure of the next dialog that CreateDialogIndirectParamW makes.
void SetPendingDialogProc(WndProc proc);

}  // namespace win::internal
