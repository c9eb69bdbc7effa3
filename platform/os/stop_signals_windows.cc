// Stop requests on Windows. The console's control handler runs on a thread of its own: it posts
// a message to a hidden top-level window of the GUI thread, whose procedure makes the call. For
// the console's close and the end of the session the system ends the process as soon as the
// handler returns, so those make the call that ends the work at once, and the handler waits (a
// little less than the system's 5 s grace) until it has run. The session's end reaches the same
// window as WM_ENDSESSION, whose answer is likewise the last moment the process is sure to live.
#include <windows.h>

#include <atomic>
#include <utility>

#include "platform/os/stop_signals.h"

namespace os {
namespace {

constexpr UINT kStopMessage = WM_APP + 0x5A;
constexpr DWORD kCloseGraceMs = 4500;

struct StopListener {
  HWND window = nullptr;
  HANDLE stopped = nullptr;  // set once the call has run
  std::function<void()> request_stop;
  std::function<void()> end_now;
  std::atomic<bool> ignore_log_off{false};  // read by the console handler's thread
};

StopListener& Listener() {
  static StopListener listener;
  return listener;
}

void Stop(bool process_ends_on_return) {
  const std::function<void()>& call =
      process_ends_on_return ? Listener().end_now : Listener().request_stop;
  if (call) call();
  ::SetEvent(Listener().stopped);
}

LRESULT CALLBACK StopWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kStopMessage) {
    Stop(wparam != 0);
    return 0;
  }
  if (message == WM_ENDSESSION) {
    const bool log_off = (lparam & ENDSESSION_LOGOFF) != 0;
    if (wparam && !(log_off && Listener().ignore_log_off)) Stop(true);
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

// Asks the GUI thread for the stop; for a stop that ends the process, waits until it has run.
bool PostStop(bool process_ends_on_return) {
  if (!::PostMessageW(Listener().window, kStopMessage, process_ends_on_return, 0)) return false;
  if (process_ends_on_return) ::WaitForSingleObject(Listener().stopped, kCloseGraceMs);
  return true;
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event == CTRL_LOGOFF_EVENT && Listener().ignore_log_off) return TRUE;
  const bool process_ends_on_return = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT ||
                                      event == CTRL_SHUTDOWN_EVENT;
  return PostStop(process_ends_on_return) ? TRUE : FALSE;
}

}  // namespace

bool CallOnStopSignal(std::function<void()> request_stop, std::function<void()> end_now) {
  StopListener& listener = Listener();
  listener.request_stop = std::move(request_stop);
  listener.end_now = std::move(end_now);
  if (listener.window) return true;
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = StopWindowProc;
  window_class.hInstance = instance;
  window_class.lpszClassName = L"ZvStopRequests";
  if (!::RegisterClassW(&window_class)) return false;
  // Top-level (never shown), not message-only: only top-level windows hear of the session's end.
  listener.window = ::CreateWindowExW(0, window_class.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0,
                                      nullptr, nullptr, instance, nullptr);
  listener.stopped = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return listener.window && listener.stopped && ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void EndFromAnyThread() { PostStop(true); }

void IgnoreLogOff() { Listener().ignore_log_off = true; }

}  // namespace os
