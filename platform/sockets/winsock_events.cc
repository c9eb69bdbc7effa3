/*
 * Registers a message-only window and routes its messages to callbacks kept in maps on the
 * EventWindow: Winsock notifications by socket, WM_TIMER by timer id, and the wake message to a
 * single callback. The window's user data holds the EventWindow pointer, which Start stores after
 * creation. WinsockTimer and WinsockWaker install wrapped callbacks in their constructors; each
 * wrapper resets the pending flag before calling the user's callback. Both need the window to stay
 * alive while they exist.
 */
#include "platform/sockets/winsock_events.h"

namespace sock {
namespace {

constexpr UINT kSocketEvent = WM_APP + 1;  // wParam: the socket; lParam: event and error
constexpr wchar_t kWindowClass[] = L"ZvSocketComponent";

// Finds the module that holds this code from the address of this function, without taking a
// reference on it, so registering and unregistering use the same module.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

}  // namespace

bool EventWindow::Start() {
  const HINSTANCE module = ThisModule();
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &WindowProcedure;
  window_class.hInstance = module;
  window_class.lpszClassName = kWindowClass;
  // A second EventWindow in the process finds the class already registered, and that counts as
  // success.
  if (!::RegisterClassExW(&window_class) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return false;
  }
  // HWND_MESSAGE makes a message-only window: it is never shown and only receives messages, on the
  // thread that calls Start.
  window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module,
                              nullptr);
  if (!window_) return false;
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

EventWindow::~EventWindow() {
  // A window that Start never made leaves nothing to destroy or unregister.
  if (!window_) return;
  ::DestroyWindow(window_);
  // The class's window procedure goes with this module.
  ::UnregisterClassW(kWindowClass, ThisModule());
}

bool EventWindow::Route(SOCKET socket, long events, Handler handler) {
  // The handler is stored before WSAAsyncSelect so that an event arriving right after the call
  // finds it; when the call fails, the route stays in the map.
  routes_[socket] = std::move(handler);
  return ::WSAAsyncSelect(socket, window_, kSocketEvent, events) == 0;
}

LRESULT CALLBACK EventWindow::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  // This is null until Start stores the pointer, so messages sent while the window is being
  // created go to DefWindowProcW.
  auto* events = reinterpret_cast<EventWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (events && message == kSocketEvent) {
    events->Deliver(static_cast<SOCKET>(wparam), WSAGETSELECTEVENT(lparam),
                    WSAGETSELECTERROR(lparam));
    return 0;
  }
  if (events && message == kWakeMessage) {
    if (events->on_wake_) events->on_wake_();
    return 0;
  }
  if (events && message == WM_TIMER) {
    // A WM_TIMER whose id has no route falls through to DefWindowProcW.
    if (auto timer = events->timers_.find(wparam); timer != events->timers_.end()) {
      const std::function<void()> on_tick = timer->second;  // the tick may end the timer
      on_tick();
      return 0;
    }
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

void EventWindow::Deliver(SOCKET socket, WORD event, WORD error) {
  if (auto route = routes_.find(socket); route != routes_.end()) {
    const Handler handler = route->second;  // the handler may unroute its socket
    handler(event, error);
  }
}

WinsockTimer::WinsockTimer(EventWindow& window, UINT_PTR id, std::function<void()> on_tick)
    : window_(window), id_(id) {
  // WM_TIMER repeats until KillTimer, so each tick stops the timer first, which makes it
  // single-shot; on_tick may then Start it again.
  window_.RouteTimer(id_, [this, on_tick = std::move(on_tick)] {
    Stop();
    on_tick();
  });
}

WinsockTimer::~WinsockTimer() {
  Stop();
  window_.UnrouteTimer(id_);
}

void WinsockTimer::Start(std::chrono::milliseconds delay) {
  // SetTimer with an id the window already uses replaces that timer, so a second Start moves the
  // deadline; pending_ records whether the system took it.
  pending_ = ::SetTimer(window_.handle(), id_, static_cast<UINT>(delay.count()), nullptr) != 0;
}

WinsockWaker::WinsockWaker(EventWindow& window, std::function<void()> on_wake) : window_(window) {
  // pending_ is cleared before on_wake runs, so a Wake made during on_wake posts a new message
  // instead of being lost.
  window_.RouteWake([this, on_wake = std::move(on_wake)] {
    pending_ = false;
    on_wake();
  });
}

void WinsockTimer::Stop() {
  ::KillTimer(window_.handle(), id_);
  // The tick wrapper calls this as well, so Pending() is already false while on_tick runs.
  pending_ = false;
}

}  // namespace sock
