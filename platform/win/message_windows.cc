// The thread's own message queue: posting, the loops, nested loops and timers are the system's.

#include <map>
#include <set>
#include <utility>

#include "platform/clock/clock.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

// After the window system's own headers (see there).
#include "platform/win/win32_api.h"

namespace win {
namespace {

int nesting_depth = 0;

std::set<std::pair<Hwnd, uintptr_t>>& Timers() {
  static std::set<std::pair<Hwnd, uintptr_t>> timers;
  return timers;
}

Msg FromNative(const MSG& m) { return {internal::Handle(m.hwnd), m.message, m.wParam, m.lParam}; }

MSG ToNative(const Msg& m) {
  MSG native{};
  native.hwnd = internal::Native(m.hwnd);
  native.message = m.message;
  native.wParam = m.wparam;
  native.lParam = m.lparam;
  native.time = GetMessageTime();
  return native;
}

}  // namespace

bool PostMessage(Hwnd hwnd, uint32_t msg, WPARAM wparam, LPARAM lparam) {
  if (hwnd != 0 && !IsWindow(hwnd)) return false;
  return PostMessageW(internal::Native(hwnd), msg, wparam, lparam) != FALSE;
}

int PostMessageForModule(intptr_t hwnd, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  return PostMessage(hwnd, msg, wparam, lparam) ? 1 : 0;
}

void PostQuitMessage(int exit_code) { ::PostQuitMessage(exit_code); }

bool PeekMessage(Msg* msg, uint32_t remove) {
  MSG native{};
  if (!PeekMessageW(&native, nullptr, 0, 0, remove == PM_REMOVE ? PM_REMOVE : PM_NOREMOVE)) {
    return false;
  }
  *msg = FromNative(native);
  return true;
}

bool GetMessage(Msg* msg) {
  MSG native{};
  BOOL result = GetMessageW(&native, nullptr, 0, 0);
  *msg = FromNative(native);
  return result > 0;
}

void WaitMessage() { ::WaitMessage(); }

bool TranslateMessage(const Msg* msg) {
  MSG native = ToNative(*msg);
  return ::TranslateMessage(&native) != FALSE;
}

bool IsDialogMessage(Hwnd dialog, const Msg* msg) {
  if (dialog == 0 || !IsWindow(dialog)) return false;
  MSG native = ToNative(*msg);
  return ::IsDialogMessageW(internal::Native(dialog), &native) != FALSE;
}

LRESULT DispatchMessage(const Msg* msg) {
  MSG native = ToNative(*msg);
  return DispatchMessageW(&native);
}

void DispatchPending(const std::function<bool(const Msg&)>& take) {
  MSG native{};
  while (PeekMessageW(&native, nullptr, 0, 0, PM_REMOVE)) {
    if (native.message == WM_QUIT) {
      // Nested loops leave WM_QUIT to the main loop, like the system's modal loops do.
      ::PostQuitMessage(static_cast<int>(native.wParam));
      return;
    }
    Msg msg = FromNative(native);
    if (take && take(msg)) continue;
    ::TranslateMessage(&native);
    DispatchMessageW(&native);
  }
}

// The system's modal loops dispatch posted messages themselves; the depth is for callers that
// want to know whether a nested loop runs.
NestedLoopScope::NestedLoopScope() { ++nesting_depth; }
NestedLoopScope::~NestedLoopScope() { --nesting_depth; }
int NestingDepth() { return nesting_depth; }

void RepaintDuring(int ms) {
  uint32_t start = zvclock::TickCount();
  do {
    MSG native{};
    // Only paint messages: nothing posted by the program runs during the pause.
    while (PeekMessageW(&native, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&native);
    if (ms > 0) zvclock::BusyWaitMs(10);
  } while (zvclock::TickCount() - start < static_cast<uint32_t>(ms));
}

// The system keeps at most one WM_TIMER waiting per timer and drops it when the timer stops.
uintptr_t SetTimer(Hwnd hwnd, uintptr_t id, uint32_t interval_ms) {
  if (!IsWindow(hwnd)) return 0;
  if (!::SetTimer(internal::Native(hwnd), id, interval_ms, nullptr)) return 0;
  Timers().insert({hwnd, id});
  return id;
}

bool KillTimer(Hwnd hwnd, uintptr_t id) {
  Timers().erase({hwnd, id});
  return ::KillTimer(internal::Native(hwnd), id) != FALSE;
}

void KillTimersOf(Hwnd hwnd) {
  for (auto it = Timers().begin(); it != Timers().end();) {
    if (it->first == hwnd) {
      ::KillTimer(internal::Native(hwnd), it->second);
      it = Timers().erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace win
