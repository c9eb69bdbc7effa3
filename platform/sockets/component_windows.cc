// The socket component over Winsock. Every socket reports to a message-only window of the
// component's own through WSAAsyncSelect, so socket events arrive as window messages on the
// thread that made the component, in the same queue as the owner's own messages. What the
// component tells its owner is read from the sockets' state when an event comes (bytes waiting,
// a connection waiting, the end of the peer's stream), never counted from the events, so a late
// or repeated event does no harm.
#include <winsock2.h>  // also windows.h
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sockets/component.h"
#include "platform/sockets/notice.h"
#include "platform/sockets/peer_end.h"
#include "platform/sockets/tls_server_session.h"

namespace sock {
namespace {

using Clock = std::chrono::steady_clock;

constexpr UINT kSocketEvent = WM_APP + 1;  // wParam: the socket; lParam: event and error
constexpr UINT_PTR kSweepTimer = 1;
constexpr UINT kSweepIntervalMs = 250;
// A closed connection whose peer stops reading is cut off after kSendLimit, one whose peer keeps
// sending after its end kDrainLimit after that; at shutdown the component blocks at most
// kShutdownLimit ending what is left.
constexpr std::chrono::milliseconds kSendLimit{60000};
constexpr std::chrono::milliseconds kDrainLimit{2000};
constexpr std::chrono::milliseconds kShutdownLimit{5000};
constexpr wchar_t kWindowClass[] = L"ZvSocketComponent";
constexpr long kConnectionEvents = FD_READ | FD_WRITE | FD_CLOSE | FD_CONNECT;

bool ValidPort(int32_t port) { return port >= 0 && port <= 65535; }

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

// The number of received bytes waiting unread.
int64_t Unread(SOCKET socket) {
  u_long count = 0;
  return ::ioctlsocket(socket, FIONREAD, &count) == 0 ? static_cast<int64_t>(count) : 0;
}

// Whether `socket` becomes readable (a listener: a connection waits) or writable within
// `timeout`.
bool Ready(SOCKET socket, bool write, std::chrono::milliseconds timeout) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(socket, &set);
  const auto ms = std::max<int64_t>(timeout.count(), 0);
  timeval limit{static_cast<long>(ms / 1000), static_cast<long>(ms % 1000 * 1000)};
  return ::select(0, write ? nullptr : &set, write ? &set : nullptr, nullptr, &limit) > 0;
}

// Reads and drops what has arrived; true once the peer has ended its stream (or the connection
// broke), so that closing resets nothing.
bool DropIncoming(SOCKET socket) {
  char sink[4096];
  for (;;) {
    const int count = ::recv(socket, sink, sizeof sink, 0);
    if (count > 0) continue;
    return count == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK;
  }
}

void Abort(SOCKET socket) {
  linger at_once{1, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&at_once),
               sizeof at_once);
  ::closesocket(socket);
}

// A TCP connection with the bytes queued for it that the system has not taken yet.
struct Stream {
  SOCKET socket = INVALID_SOCKET;
  std::string outgoing;
  size_t sent = 0;          // bytes of `outgoing` the system has taken
  bool connecting = false;  // an outgoing connection not established yet
  bool broken = false;      // it failed: nothing more goes out

  bool Drained() const { return sent == outgoing.size(); }

  // The outgoing connection has been made, or has failed.
  void Connected(bool made) {
    connecting = false;
    broken = broken || !made;
  }

  // Hands the system what it takes now, without blocking.
  void Flush() {
    while (!connecting && !broken && !Drained()) {
      const int piece = static_cast<int>(std::min<size_t>(outgoing.size() - sent, INT_MAX));
      const int taken = ::send(socket, outgoing.data() + sent, piece, 0);
      if (taken == SOCKET_ERROR) {
        if (::WSAGetLastError() != WSAEWOULDBLOCK) broken = true;  // FD_WRITE comes when room
        break;
      }
      sent += static_cast<size_t>(taken);
    }
    if (broken || Drained()) {
      outgoing.clear();
      sent = 0;
    }
  }
};

class WinsockComponent final : public Component {
 public:
  WinsockComponent(int32_t connections, int32_t listeners)
      : connections_(connections), listeners_(listeners) {}
  ~WinsockComponent() override;
  WinsockComponent(const WinsockComponent&) = delete;
  WinsockComponent& operator=(const WinsockComponent&) = delete;

  // Makes the window that receives the sockets' events; false when the system refuses.
  bool Start();

  void SetPoster(CscPoster poster) override { poster_ = poster; }
  int32_t Server(std::string_view host, int32_t port, int32_t backlog,
                 std::shared_ptr<const TlsCredentials> tls) override;
  int32_t ConnectMessage(intptr_t window, int32_t listener, int32_t message) override;
  int32_t AcceptConnect(int32_t listener_or_port) override;
  int32_t DataMessage(intptr_t window, int32_t connection, int32_t message) override;
  int32_t PeerEndMessage(intptr_t window, int32_t connection, int32_t message) override;
  int32_t GetData(int32_t connection, char* buffer, int32_t size) override;
  int32_t PutData(int32_t connection, const char* data, int32_t length) override;
  int32_t Close(int32_t handle) override;
  int32_t Client(std::string_view host, int32_t port) override;
  int32_t AwaitData(int32_t connection, int32_t timeout_ms) override;
  int32_t IsConnected(int32_t connection) override;
  int32_t PeerAddress(int32_t connection, char* buffer, int32_t size) override;

 private:
  struct Connection {
    Stream stream;  // an INVALID_SOCKET is a free handle
    Notice data_notice;
    Notice end_notice;
    bool peer_ended = false;  // the peer closed its sending side, and all it sent was read
    std::unique_ptr<TlsServerSession> tls;  // on a TLS listener's connections

    // The bytes the owner can read: decrypted ones on a TLS connection.
    int64_t Waiting() const {
      return tls ? static_cast<int64_t>(tls->PlaintextWaiting()) : Unread(stream.socket);
    }
    // Hands what has arrived to the TLS session and sends what it made.
    void PullCiphertext() {
      char piece[16384];
      int count;
      while ((count = ::recv(stream.socket, piece, sizeof piece, 0)) > 0) {
        tls->ReceiveCiphertext(piece, static_cast<size_t>(count));
      }
      SendCiphertext();
    }
    void SendCiphertext() {
      stream.outgoing += tls->TakeCiphertext();
      stream.Flush();
    }
  };
  struct Listener {
    SOCKET socket = INVALID_SOCKET;
    int32_t port = 0;
    Notice connect_notice;
    std::shared_ptr<const TlsCredentials> tls;
  };
  // A connection the owner closed, ended the way web servers end theirs (a lingering close):
  // its queue is sent, then its sending side is ended, then what the peer still sends is read
  // and dropped until the peer ends too, and only then is it closed. Closed with unread bytes,
  // it would be reset, and the peer's system would throw away the reply it had received.
  struct Closing {
    Stream stream;
    Clock::time_point deadline;  // of the current stage: sending, then draining
    bool draining = false;       // the sending side is ended; the peer's bytes are dropped
    bool peer_ended = false;     // the socket can be closed

    // Moves on as far as it goes now without blocking.
    void Advance() {
      if (!draining && !stream.broken && !stream.connecting && stream.Drained()) {
        ::shutdown(stream.socket, SD_SEND);  // the end goes after every byte the system took
        draining = true;
        deadline = Clock::now() + kDrainLimit;
      }
      if (draining && !peer_ended) peer_ended = DropIncoming(stream.socket);
    }
  };

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void OnSocketEvent(SOCKET socket, WORD event, WORD error);
  Connection* FindConnection(int32_t handle);
  Listener* FindListener(int32_t handle);
  Listener* FindListenerByHandleOrPort(int32_t listener_or_port);
  std::optional<int32_t> FreeConnectionHandle() const;
  // Puts `socket` under `handle`, reporting its events to the window.
  void Adopt(int32_t handle, SOCKET socket, bool connecting);
  // Posts the connect message of every listener on which a connection waits, while a
  // connection handle is free.
  void AnnounceWaitingConnections();
  // Posts the data message while unread bytes wait; once none wait and the peer has ended its
  // stream, the end message instead.
  void AnnounceReadState(int32_t handle);
  // Closes the entries of closing_ that are done or out of time.
  void SweepClosing();
  // Ends every closing connection, blocking, within kShutdownLimit.
  void FinishClosingNow();

  HWND window_ = nullptr;
  CscPoster poster_ = nullptr;
  std::vector<Connection> connections_;  // index = handle
  std::vector<Listener> listeners_;      // index = handle - kFirstListenerHandle
  std::vector<Closing> closing_;
};

bool WinsockComponent::Start() {
  if (!StartWinsock()) return false;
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

WinsockComponent::~WinsockComponent() {
  for (Listener& listener : listeners_) {
    if (listener.socket != INVALID_SOCKET) ::closesocket(listener.socket);
  }
  for (int32_t handle = 0; handle < static_cast<int32_t>(connections_.size()); ++handle) {
    if (connections_[handle].stream.socket != INVALID_SOCKET) Close(handle);
  }
  FinishClosingNow();
  if (window_) {
    ::DestroyWindow(window_);
    // The class's window procedure goes with this module.
    ::UnregisterClassW(kWindowClass, ThisModule());
  }
}

LRESULT CALLBACK WinsockComponent::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                                   LPARAM lparam) {
  auto* component = reinterpret_cast<WinsockComponent*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (component && message == kSocketEvent) {
    component->OnSocketEvent(static_cast<SOCKET>(wparam), WSAGETSELECTEVENT(lparam),
                             WSAGETSELECTERROR(lparam));
    return 0;
  }
  if (component && message == WM_TIMER && wparam == kSweepTimer) {
    component->SweepClosing();
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

void WinsockComponent::OnSocketEvent(SOCKET socket, WORD event, WORD error) {
  for (Listener& listener : listeners_) {
    if (listener.socket == socket) return AnnounceWaitingConnections();
  }
  for (int32_t handle = 0; handle < static_cast<int32_t>(connections_.size()); ++handle) {
    Stream& stream = connections_[handle].stream;
    if (stream.socket != socket) continue;
    if (event == FD_CONNECT) stream.Connected(error == 0);
    stream.Flush();
    if (connections_[handle].tls) connections_[handle].PullCiphertext();
    return AnnounceReadState(handle);
  }
  for (Closing& closing : closing_) {
    if (closing.stream.socket != socket) continue;
    if (event == FD_CONNECT) closing.stream.Connected(error == 0);
    closing.stream.Flush();
    closing.Advance();
    return SweepClosing();
  }
}

WinsockComponent::Connection* WinsockComponent::FindConnection(int32_t handle) {
  if (handle < 0 || handle >= static_cast<int32_t>(connections_.size())) return nullptr;
  Connection& connection = connections_[handle];
  return connection.stream.socket != INVALID_SOCKET ? &connection : nullptr;
}

WinsockComponent::Listener* WinsockComponent::FindListener(int32_t handle) {
  int64_t index = int64_t{handle} - kFirstListenerHandle;
  if (index < 0 || index >= static_cast<int64_t>(listeners_.size())) return nullptr;
  Listener& listener = listeners_[index];
  return listener.socket != INVALID_SOCKET ? &listener : nullptr;
}

WinsockComponent::Listener* WinsockComponent::FindListenerByHandleOrPort(int32_t listener_or_port) {
  if (Listener* listener = FindListener(listener_or_port)) return listener;
  for (Listener& listener : listeners_) {
    if (listener.socket != INVALID_SOCKET && listener.port == listener_or_port) return &listener;
  }
  return nullptr;
}

std::optional<int32_t> WinsockComponent::FreeConnectionHandle() const {
  for (int32_t handle = 0; handle < static_cast<int32_t>(connections_.size()); ++handle) {
    if (connections_[handle].stream.socket == INVALID_SOCKET) return handle;
  }
  return std::nullopt;
}

int32_t WinsockComponent::Server(std::string_view host, int32_t port, int32_t backlog,
                                 std::shared_ptr<const TlsCredentials> tls) {
  if (!ValidPort(port) || backlog < 1) return CSC_BAD_ARGUMENT;
  sockaddr_storage address{};
  int address_size = 0;
  const std::string host_text(host);
  auto* ipv4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (host.empty() || ::inet_pton(AF_INET, host_text.c_str(), &ipv4->sin_addr) == 1) {
    ipv4->sin_family = AF_INET;  // an empty host: every IPv4 address
    ipv4->sin_port = ::htons(static_cast<u_short>(port));
    address_size = sizeof *ipv4;
  } else if (::inet_pton(AF_INET6, host_text.c_str(), &ipv6->sin6_addr) == 1) {
    ipv6->sin6_family = AF_INET6;
    ipv6->sin6_port = ::htons(static_cast<u_short>(port));
    address_size = sizeof *ipv6;
  } else {
    return CSC_BAD_ADDRESS;
  }
  auto free_slot = std::find_if(listeners_.begin(), listeners_.end(),
                                [](const Listener& l) { return l.socket == INVALID_SOCKET; });
  if (free_slot == listeners_.end()) return CSC_TOO_MANY_LISTENERS;

  const SOCKET socket = ::WSASocketW(address.ss_family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                     WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) return CSC_LISTEN_FAILED;
  // Connections stay in the listen backlog until the owner accepts them, so a full handle
  // table holds clients back there.
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), address_size) != 0 ||
      ::listen(socket, backlog) != 0 ||
      ::WSAAsyncSelect(socket, window_, kSocketEvent, FD_ACCEPT) != 0 ||
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &address_size) != 0) {
    ::closesocket(socket);
    return CSC_LISTEN_FAILED;
  }
  free_slot->socket = socket;
  free_slot->port = ::ntohs(address.ss_family == AF_INET ? ipv4->sin_port : ipv6->sin6_port);
  free_slot->connect_notice = Notice();
  free_slot->tls = std::move(tls);
  return kFirstListenerHandle + static_cast<int32_t>(free_slot - listeners_.begin());
}

int32_t WinsockComponent::ConnectMessage(intptr_t window, int32_t listener_handle,
                                         int32_t message) {
  Listener* listener = FindListener(listener_handle);
  if (!listener) return CSC_UNKNOWN_HANDLE;
  listener->connect_notice.Register(window, static_cast<uint32_t>(message));
  AnnounceWaitingConnections();
  return 0;
}

void WinsockComponent::AnnounceWaitingConnections() {
  if (!FreeConnectionHandle()) return;
  for (size_t index = 0; index < listeners_.size(); ++index) {
    Listener& listener = listeners_[index];
    if (listener.socket != INVALID_SOCKET &&
        Ready(listener.socket, false, std::chrono::milliseconds(0))) {
      listener.connect_notice.Raise(poster_, kFirstListenerHandle + static_cast<int32_t>(index));
    }
  }
}

int32_t WinsockComponent::AcceptConnect(int32_t listener_or_port) {
  Listener* listener = FindListenerByHandleOrPort(listener_or_port);
  if (!listener) return CSC_UNKNOWN_HANDLE;
  listener->connect_notice.Answer();
  std::optional<int32_t> handle = FreeConnectionHandle();
  if (!handle) return CSC_NO_FREE_HANDLE;
  const SOCKET socket = ::accept(listener->socket, nullptr, nullptr);
  if (socket == INVALID_SOCKET) return CSC_NOTHING_WAITING;
  Adopt(*handle, socket, false);
  if (listener->tls) connections_[*handle].tls = std::make_unique<TlsServerSession>(listener->tls);
  AnnounceWaitingConnections();
  return *handle;
}

void WinsockComponent::Adopt(int32_t handle, SOCKET socket, bool connecting) {
  Connection& connection = connections_[handle];
  connection = Connection();
  connection.stream.socket = socket;
  connection.stream.connecting = connecting;
  // Also makes the socket non-blocking (an accepted one would report FD_ACCEPT otherwise).
  if (::WSAAsyncSelect(socket, window_, kSocketEvent, kConnectionEvents) != 0) {
    connection.stream.broken = true;
  }
}

void WinsockComponent::AnnounceReadState(int32_t handle) {
  Connection& connection = connections_[handle];
  const Stream& stream = connection.stream;
  if (connection.Waiting() > 0) {
    connection.data_notice.Raise(poster_, handle);
    return;
  }
  // A failed handshake or a close notification ends a TLS peer's stream too.
  if (connection.tls && (connection.tls->Failed() || connection.tls->PeerClosed())) {
    connection.peer_ended = true;
  }
  // A connection being made has no peer stream yet to end.
  if (!connection.peer_ended && !stream.connecting) {
    connection.peer_ended = stream.broken || PeerHasEnded(static_cast<intptr_t>(stream.socket));
  }
  if (connection.peer_ended) connection.end_notice.Raise(poster_, handle);
}

int32_t WinsockComponent::DataMessage(intptr_t window, int32_t handle, int32_t message) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  connection->data_notice.Register(window, static_cast<uint32_t>(message));
  AnnounceReadState(handle);  // bytes may have come before the owner asked
  return 0;
}

int32_t WinsockComponent::PeerEndMessage(intptr_t window, int32_t handle, int32_t message) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  connection->end_notice.Register(window, static_cast<uint32_t>(message));
  AnnounceReadState(handle);  // the peer may have ended before the owner asked
  return 0;
}

int32_t WinsockComponent::GetData(int32_t handle, char* buffer, int32_t size) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  if (size < 0 || (size > 0 && !buffer)) return CSC_BAD_ARGUMENT;
  connection->data_notice.Answer();
  const int64_t waiting = connection->Waiting();
  int moved = 0;
  if (connection->tls) {
    moved = static_cast<int>(connection->tls->ReadPlaintext(buffer, static_cast<size_t>(size)));
  } else if (size > 0 && waiting > 0) {
    moved = ::recv(connection->stream.socket, buffer,
                   static_cast<int>(std::min<int64_t>(size, waiting)), 0);
  }
  AnnounceReadState(handle);  // what is left is announced again
  return moved < 0 ? 0 : moved;
}

int32_t WinsockComponent::PutData(int32_t handle, const char* data, int32_t length) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  if (length < 0 || (length > 0 && !data)) return CSC_BAD_ARGUMENT;
  Stream& stream = connection->stream;
  if (stream.broken) return CSC_NOT_CONNECTED;
  if (length == 0) return 0;
  if (connection->tls) {
    connection->tls->Send(data, static_cast<size_t>(length));
    connection->SendCiphertext();
    if (stream.broken) AnnounceReadState(handle);
    return length;
  }
  stream.outgoing.append(data, static_cast<size_t>(length));
  // What the system does not take now goes on FD_WRITE; a connection still being made sends
  // its queue once it is established.
  stream.Flush();
  if (stream.broken) AnnounceReadState(handle);
  return length;
}

int32_t WinsockComponent::Close(int32_t handle) {
  if (Connection* connection = FindConnection(handle)) {
    if (connection->tls) {
      connection->tls->Close();
      connection->SendCiphertext();
    }
    Stream stream = std::move(connection->stream);
    connections_[handle] = Connection();
    if (stream.broken) {
      Abort(stream.socket);
    } else {
      closing_.push_back({std::move(stream), Clock::now() + kSendLimit});
      closing_.back().Advance();
      ::SetTimer(window_, kSweepTimer, kSweepIntervalMs, nullptr);
    }
    AnnounceWaitingConnections();  // a client held back in the backlog can have this handle
    return 0;
  }
  if (Listener* listener = FindListener(handle)) {
    ::closesocket(listener->socket);
    *listener = Listener();
    return 0;
  }
  return CSC_UNKNOWN_HANDLE;
}

void WinsockComponent::SweepClosing() {
  const Clock::time_point now = Clock::now();
  std::erase_if(closing_, [now](Closing& closing) {
    if (closing.peer_ended) {
      ::closesocket(closing.stream.socket);
      return true;
    }
    if (closing.stream.broken || now > closing.deadline) {
      Abort(closing.stream.socket);
      return true;
    }
    return false;
  });
  if (closing_.empty()) ::KillTimer(window_, kSweepTimer);
}

void WinsockComponent::FinishClosingNow() {
  const Clock::time_point limit = Clock::now() + kShutdownLimit;
  for (Closing& closing : closing_) {
    Stream& stream = closing.stream;
    ::WSAAsyncSelect(stream.socket, window_, 0, 0);  // no more events: blocking waits below
    while (!stream.broken && !closing.draining && Clock::now() < limit) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now());
      if (Ready(stream.socket, true, left)) {
        stream.connecting = false;
        stream.Flush();
        closing.Advance();
      }
    }
    const Clock::time_point drain_limit = std::min(limit, closing.deadline);
    while (closing.draining && !closing.peer_ended && Clock::now() < drain_limit) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(drain_limit - Clock::now());
      if (Ready(stream.socket, false, left)) closing.Advance();
    }
    if (closing.peer_ended) {
      ::closesocket(stream.socket);
    } else {
      Abort(stream.socket);
    }
  }
  closing_.clear();
  if (window_) ::KillTimer(window_, kSweepTimer);
}

int32_t WinsockComponent::Client(std::string_view host, int32_t port) {
  if (!ValidPort(port) || port == 0) return CSC_BAD_ARGUMENT;
  std::optional<int32_t> handle = FreeConnectionHandle();
  if (!handle) return CSC_NO_FREE_HANDLE;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string host_text(host);
  // A name is looked up here, blocking; an address needs no look-up.
  if (host.empty() ||
      ::getaddrinfo(host_text.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    return CSC_BAD_ADDRESS;
  }
  const SOCKET socket = ::WSASocketW(found->ai_family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                     WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) {
    ::freeaddrinfo(found);
    return CSC_NOT_CONNECTED;
  }
  Adopt(*handle, socket, true);
  if (::connect(socket, found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0 &&
      ::WSAGetLastError() != WSAEWOULDBLOCK) {
    connections_[*handle].stream.broken = true;  // announced as the peer's end once asked
  }
  ::freeaddrinfo(found);
  return *handle;
}

int32_t WinsockComponent::AwaitData(int32_t handle, int32_t timeout_ms) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  if (timeout_ms < 0) return CSC_BAD_ARGUMENT;
  const Stream& stream = connection->stream;
  const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (connection->Waiting() == 0 && !stream.connecting && !stream.broken &&
         !connection->peer_ended && Clock::now() < limit &&
         Ready(stream.socket, false,
               std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()))) {
    if (!connection->tls) break;
    connection->PullCiphertext();
    if (connection->tls->Failed() || connection->tls->PeerClosed() ||
        PeerHasEnded(static_cast<intptr_t>(stream.socket))) {
      break;
    }
  }
  return static_cast<int32_t>(std::min<int64_t>(connection->Waiting(), INT32_MAX));
}

int32_t WinsockComponent::IsConnected(int32_t handle) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  const Stream& stream = connection->stream;
  return !stream.connecting && !stream.broken && !connection->peer_ended ? 1 : 0;
}

int32_t WinsockComponent::PeerAddress(int32_t handle, char* buffer, int32_t size) {
  if (size < 0 || (size > 0 && !buffer)) return CSC_BAD_ARGUMENT;
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  sockaddr_storage address{};
  int address_size = sizeof address;
  if (::getpeername(connection->stream.socket, reinterpret_cast<sockaddr*>(&address),
                    &address_size) != 0) {
    return 0;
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
  const auto count = static_cast<int32_t>(std::min<size_t>(std::strlen(text), size));
  if (count > 0) std::memcpy(buffer, text, static_cast<size_t>(count));
  return count;
}

}  // namespace

std::unique_ptr<Component> MakeComponent(int32_t connections, int32_t listeners) {
  auto component = std::make_unique<WinsockComponent>(connections, listeners);
  if (!component->Start()) return nullptr;
  return component;
}

}  // namespace sock
