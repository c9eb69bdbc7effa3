// The component's sockets over Winsock, each reporting its events to the transport's event
// window (winsock_events.h).
#include <winsock2.h>  // also windows.h
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "platform/sockets/csc32.h"
#include "platform/sockets/peer_end.h"
#include "platform/sockets/transport.h"
#include "platform/sockets/winsock_events.h"
#include "platform/sockets/winsock_queue.h"

namespace sock {
namespace {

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

// The system delays its acknowledgement of a lone segment (up to 200 ms), expecting to carry it
// on a reply. A client that waits for that acknowledgement before it sends more (Nagle's
// algorithm) would wait that long: a TLS client resuming its session sends its request right
// after its last handshake message, to which the server says nothing. Systems before Windows 8
// refuse the option and keep their delay.
void AckEverySegment(SOCKET socket) {
  // SIO_TCP_SET_ACK_FREQUENCY of mstcpip.h (which does not include what it needs).
  constexpr DWORD kSetAckFrequency = _WSAIOW(IOC_VENDOR, 23);
  DWORD every = 1;
  DWORD returned = 0;
  ::WSAIoctl(socket, kSetAckFrequency, &every, sizeof every, nullptr, 0, &returned, nullptr,
             nullptr);
}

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

  // The outgoing connection could not even start; it reads as the peer's end once asked.
  void ConnectFailed() { queue_.broken = true; }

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
    AckEverySegment(socket);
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
  std::unique_ptr<Waker> MakeWaker(std::function<void()> on_wake) override {
    return std::make_unique<WinsockWaker>(window_, std::move(on_wake));
  }

 private:
  EventWindow window_;
  UINT_PTR last_timer_id_ = 0;
};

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
    stream->ConnectFailed();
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
