#pragma once
// The message-only window that Winsock reports the transport's sockets to (WSAAsyncSelect), so
// that socket events arrive as window messages on the thread that made it, in the same queue as
// the owner's own messages; the timers that tick on it, and the wake-up other threads post to
// it. Windows only.

#include <winsock2.h>  // also windows.h

#include <atomic>
#include <chrono>
#include <functional>
#include <unordered_map>

#include "platform/sockets/transport.h"

namespace sock {

// The message-only window the sockets report to, and which object each socket's events go to.
class EventWindow {
 public:
  using Handler = std::function<void(WORD event, WORD error)>;

  EventWindow() = default;
  ~EventWindow();
  EventWindow(const EventWindow&) = delete;
  EventWindow& operator=(const EventWindow&) = delete;

  // Makes the window; false when the system refuses.
  bool Start();
  HWND handle() const { return window_; }

  // `socket`'s `events` go to `handler` from now on (the socket becomes non-blocking); false
  // when the system refuses.
  bool Route(SOCKET socket, long events, Handler handler);
  void Unroute(SOCKET socket) { routes_.erase(socket); }
  // WM_TIMER with `id` goes to `on_tick` until UnrouteTimer.
  void RouteTimer(UINT_PTR id, std::function<void()> on_tick) { timers_[id] = std::move(on_tick); }
  void UnrouteTimer(UINT_PTR id) { timers_.erase(id); }
  // The wake message goes to `on_wake` (none: it is dropped).
  void RouteWake(std::function<void()> on_wake) { on_wake_ = std::move(on_wake); }
  // From any thread: posts the wake message.
  void PostWake() { ::PostMessageW(window_, kWakeMessage, 0, 0); }

 private:
  static constexpr UINT kWakeMessage = WM_APP + 2;

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void Deliver(SOCKET socket, WORD event, WORD error);

  HWND window_ = nullptr;
  std::unordered_map<SOCKET, Handler> routes_;
  std::unordered_map<UINT_PTR, std::function<void()>> timers_;
  std::function<void()> on_wake_;
};

// A single-shot timer: WM_TIMER on the event window, stopped at its first tick.
class WinsockTimer final : public Timer {
 public:
  // `id` is one no other timer on `window` has; `window` must outlive the timer.
  WinsockTimer(EventWindow& window, UINT_PTR id, std::function<void()> on_tick);
  ~WinsockTimer() override;

  void Start(std::chrono::milliseconds delay) override;
  bool Pending() override { return pending_; }

 private:
  void Stop();

  EventWindow& window_;
  UINT_PTR id_;
  bool pending_ = false;
};

// Wakes the event window's thread with its wake message.
class WinsockWaker final : public Waker {
 public:
  // `window` must outlive the waker.
  WinsockWaker(EventWindow& window, std::function<void()> on_wake);
  ~WinsockWaker() override { window_.RouteWake(nullptr); }

  void Wake() override {
    if (!pending_.exchange(true)) window_.PostWake();
  }

 private:
  EventWindow& window_;
  std::atomic<bool> pending_{false};
};

}  // namespace sock
