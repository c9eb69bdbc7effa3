// The component's sockets over Winsock. Every socket reports to a message-only window of the
// transport's own through WSAAsyncSelect, so socket events arrive as window messages on the
// thread that made it, in the same queue as the owner's own messages.
#include <winsock2.h>  // also windows.h
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/sockets/csc32.h"
#include "platform/sockets/peer_end.h"
#include "platform/sockets/transport.h"
#include "platform/sockets/winsock_queue.h"

namespace sock {
namespace {

constexpr UINT kSocketEvent = WM_APP + 1;  // wParam: the socket; lParam: event and error
constexpr wchar_t kWindowClass[] = L"ZvSocketComponent";
constexpr long kConnectionEvents = FD_READ | FD_WRITE | FD_CLOSE | FD_CONNECT;

// Winsock for the process; never cleaned up, since the component may go while its module is
// unloaded, where WSACleanup must not be called.
bool StartWinsock() {
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

SOCKET NewSocket(int family) {
  return ::WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                      WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

// The address a listener takes for `host` (every IPv4 address when it is empty); false when
// `host` is no IPv4 or IPv6 address.
bool ParseListenAddress(std::string_view host, int32_t port, sockaddr_storage* address,
                        int* address_size) {
  *address = {};
  const std::string host_text(host);
  auto* ipv4 = reinterpret_cast<sockaddr_in*>(address);
  auto* ipv6 = reinterpret_cast<sockaddr_in6*>(address);
  if (host.empty() || ::inet_pton(AF_INET, host_text.c_str(), &ipv4->sin_addr) == 1) {
    ipv4->sin_family = AF_INET;
    ipv4->sin_port = ::htons(static_cast<u_short>(port));
    *address_size = sizeof *ipv4;
  } else if (::inet_pton(AF_INET6, host_text.c_str(), &ipv6->sin6_addr) == 1) {
    ipv6->sin6_family = AF_INET6;
    ipv6->sin6_port = ::htons(static_cast<u_short>(port));
    *address_size = sizeof *ipv6;
  } else {
    return false;
  }
  return true;
}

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
  // WM_TIMER with `id` goes to `on_tick` until Unroute.
  void RouteTimer(UINT_PTR id, std::function<void()> on_tick) { timers_[id] = std::move(on_tick); }
  void UnrouteTimer(UINT_PTR id) { timers_.erase(id); }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void Deliver(SOCKET socket, WORD event, WORD error);

  HWND window_ = nullptr;
  std::unordered_map<SOCKET, Handler> routes_;
  std::unordered_map<UINT_PTR, std::function<void()>> timers_;
};

class WinsockStream final : public Stream {
 public:
  // Reports `socket`'s events through `window`; a socket that cannot report is broken.
  WinsockStream(EventWindow& window, SOCKET socket, bool connecting) : window_(window) {
    queue_.socket = socket;
    queue_.connecting = connecting;
    // Also makes the socket non-blocking (an accepted one would report FD_ACCEPT otherwise).
    if (!window_.Route(socket, kConnectionEvents,
                       [this](WORD event, WORD error) { OnEvent(event, error); })) {
      queue_.broken = true;
    }
  }
  ~WinsockStream() override {
    if (queue_.socket == INVALID_SOCKET) return;
    window_.Unroute(queue_.socket);
    ::closesocket(queue_.socket);
  }

  SendQueue& queue() { return queue_; }

  void Watch(std::function<void()> on_readable, std::function<void()>) override {
    on_readable_ = std::move(on_readable);  // every event may bring bytes
  }
  int64_t Unread() override { return UnreadBytes(queue_.socket); }
  int64_t Read(char* buffer, int64_t size) override {
    return ::recv(queue_.socket, buffer, static_cast<int>(std::min<int64_t>(size, INT_MAX)), 0);
  }
  bool MaySend() override { return !queue_.broken; }
  bool Send(const char* data, int64_t length) override {
    queue_.outgoing.append(data, static_cast<size_t>(length));
    // What the system does not take now goes on FD_WRITE; a connection still being made sends
    // its queue once it is established.
    queue_.Flush();
    return true;
  }
  bool Established() override { return !queue_.connecting && !queue_.broken; }
  bool PeerEnded() override {
    return !queue_.connecting &&
           (queue_.broken || PeerHasEnded(static_cast<intptr_t>(queue_.socket)));
  }
  bool WaitReadable(std::chrono::milliseconds timeout) override {
    return Ready(queue_.socket, false, timeout);
  }
  std::string PeerAddress() override;

  bool Gone() override { return queue_.broken; }
  bool SendDone() override { return !queue_.broken && !queue_.connecting && queue_.Drained(); }
  void EndSending() override { ::shutdown(queue_.socket, SD_SEND); }
  bool DropIncoming() override { return sock::DropIncoming(queue_.socket); }
  void WaitSendProgress(std::chrono::milliseconds timeout) override {
    if (!Ready(queue_.socket, true, timeout)) return;
    queue_.connecting = false;
    queue_.Flush();
  }
  void Abort() override {
    window_.Unroute(queue_.socket);
    sock::Abort(std::exchange(queue_.socket, INVALID_SOCKET));
  }

 private:
  // A socket event: the connection made or failed, room to send, bytes or the peer's end.
  void OnEvent(WORD event, WORD error) {
    if (event == FD_CONNECT) queue_.Connected(error == 0);
    queue_.Flush();
    if (on_readable_) on_readable_();
  }

  EventWindow& window_;
  SendQueue queue_;
  std::function<void()> on_readable_;
};

std::string WinsockStream::PeerAddress() {
  sockaddr_storage address{};
  int address_size = sizeof address;
  if (::getpeername(queue_.socket, reinterpret_cast<sockaddr*>(&address), &address_size) != 0) {
    return {};
  }
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&address)->sin_addr, text, sizeof text);
  } else {
    const in6_addr& ipv6 = reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr;
    // An IPv4 peer on a dual-stack listener reads as its IPv4 address.
    if (IN6_IS_ADDR_V4MAPPED(&ipv6)) {
      ::inet_ntop(AF_INET, &ipv6.s6_addr[12], text, sizeof text);
    } else {
      ::inet_ntop(AF_INET6, &ipv6, text, sizeof text);
    }
  }
  return text;
}

class WinsockListenSocket final : public ListenSocket {
 public:
  WinsockListenSocket(EventWindow& window, SOCKET socket) : window_(window), socket_(socket) {}
  ~WinsockListenSocket() override {
    window_.Unroute(socket_);
    ::closesocket(socket_);
  }

  // Binds to `address`, listens and reports waiting connections; false when the system refuses.
  // Connections stay in the listen backlog until the owner accepts them.
  bool Open(sockaddr_storage address, int address_size, int32_t backlog);

  void Watch(std::function<void()> on_waiting) override { on_waiting_ = std::move(on_waiting); }
  bool ConnectionWaiting() override { return Ready(socket_, false, std::chrono::milliseconds(0)); }
  int32_t Port() override { return port_; }
  std::unique_ptr<Stream> Accept() override {
    const SOCKET socket = ::accept(socket_, nullptr, nullptr);
    if (socket == INVALID_SOCKET) return nullptr;
    return std::make_unique<WinsockStream>(window_, socket, false);
  }
  // A connection may be waiting.
  void OnEvent() {
    if (on_waiting_) on_waiting_();
  }

 private:
  EventWindow& window_;
  SOCKET socket_;
  int32_t port_ = 0;
  std::function<void()> on_waiting_;
};

// A single-shot timer: WM_TIMER on the event window, stopped at its first tick.
class WinsockTimer final : public Timer {
 public:
  WinsockTimer(EventWindow& window, UINT_PTR id, std::function<void()> on_tick)
      : window_(window), id_(id) {
    window_.RouteTimer(id_, [this, on_tick = std::move(on_tick)] {
      Stop();
      on_tick();
    });
  }
  ~WinsockTimer() override {
    Stop();
    window_.UnrouteTimer(id_);
  }

  void Start(std::chrono::milliseconds delay) override {
    pending_ = ::SetTimer(window_.handle(), id_, static_cast<UINT>(delay.count()), nullptr) != 0;
  }
  bool Pending() override { return pending_; }

 private:
  void Stop() {
    ::KillTimer(window_.handle(), id_);
    pending_ = false;
  }

  EventWindow& window_;
  UINT_PTR id_;
  bool pending_ = false;
};

class WinsockTransport final : public Transport {
 public:
  // Makes the window that receives the sockets' events; false when the system refuses.
  bool Start();

  bool IsListenAddress(std::string_view host) override {
    sockaddr_storage address;
    int address_size = 0;
    return ParseListenAddress(host, 0, &address, &address_size);
  }
  std::unique_ptr<ListenSocket> Listen(std::string_view host, int32_t port,
                                       int32_t backlog) override;
  std::unique_ptr<Stream> Connect(std::string_view host, int32_t port, int32_t* failure) override;
  std::unique_ptr<Timer> MakeTimer(std::function<void()> on_tick) override {
    return std::make_unique<WinsockTimer>(window_, ++last_timer_id_, std::move(on_tick));
  }

 private:
  EventWindow window_;
  UINT_PTR last_timer_id_ = 0;
};

bool EventWindow::Start() {
  const HINSTANCE module = ThisModule();
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &WindowProcedure;
  window_class.hInstance = module;
  window_class.lpszClassName = kWindowClass;
  if (!::RegisterClassExW(&window_class) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return false;
  }
  window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module,
                              nullptr);
  if (!window_) return false;
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

EventWindow::~EventWindow() {
  if (!window_) return;
  ::DestroyWindow(window_);
  // The class's window procedure goes with this module.
  ::UnregisterClassW(kWindowClass, ThisModule());
}

bool EventWindow::Route(SOCKET socket, long events, Handler handler) {
  routes_[socket] = std::move(handler);
  return ::WSAAsyncSelect(socket, window_, kSocketEvent, events) == 0;
}

LRESULT CALLBACK EventWindow::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  auto* events = reinterpret_cast<EventWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (events && message == kSocketEvent) {
    events->Deliver(static_cast<SOCKET>(wparam), WSAGETSELECTEVENT(lparam),
                    WSAGETSELECTERROR(lparam));
    return 0;
  }
  if (events && message == WM_TIMER) {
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

bool WinsockTransport::Start() { return StartWinsock() && window_.Start(); }

bool WinsockListenSocket::Open(sockaddr_storage address, int address_size, int32_t backlog) {
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), address_size) != 0 ||
      ::listen(socket_, backlog) != 0 ||
      !window_.Route(socket_, FD_ACCEPT, [this](WORD, WORD) { OnEvent(); }) ||
      ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &address_size) != 0) {
    return false;
  }
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(&address);
  const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(&address);
  port_ = ::ntohs(address.ss_family == AF_INET ? ipv4->sin_port : ipv6->sin6_port);
  return true;
}

std::unique_ptr<ListenSocket> WinsockTransport::Listen(std::string_view host, int32_t port,
                                                       int32_t backlog) {
  sockaddr_storage address;
  int address_size = 0;
  ParseListenAddress(host, port, &address, &address_size);
  const SOCKET socket = NewSocket(address.ss_family);
  if (socket == INVALID_SOCKET) return nullptr;
  auto listener = std::make_unique<WinsockListenSocket>(window_, socket);
  if (!listener->Open(address, address_size, backlog)) return nullptr;  // closes the socket
  return listener;
}

std::unique_ptr<Stream> WinsockTransport::Connect(std::string_view host, int32_t port,
                                                  int32_t* failure) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string host_text(host);
  // A name is looked up here, blocking; an address needs no look-up.
  if (host.empty() ||
      ::getaddrinfo(host_text.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    *failure = CSC_BAD_ADDRESS;
    return nullptr;
  }
  const SOCKET socket = NewSocket(found->ai_family);
  if (socket == INVALID_SOCKET) {
    ::freeaddrinfo(found);
    *failure = CSC_NOT_CONNECTED;
    return nullptr;
  }
  auto stream = std::make_unique<WinsockStream>(window_, socket, true);
  if (::connect(socket, found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0 &&
      ::WSAGetLastError() != WSAEWOULDBLOCK) {
    stream->queue().broken = true;  // announced as the peer's end once asked
  }
  ::freeaddrinfo(found);
  return stream;
}

}  // namespace

std::unique_ptr<Transport> MakeTransport() {
  auto transport = std::make_unique<WinsockTransport>();
  if (!transport->Start()) return nullptr;
  return transport;
}

}  // namespace sock
