// The socket component's contract, the same on every system: the table of connection handles
// and listeners, the window notifications and when they are posted, the TLS sessions of a TLS
// listener's connections (their handshakes worked out by the handshake worker, beside this
// thread), and the lingering close of the connections the owner closed. What
// the component tells its owner is read from the streams' state when an event comes (bytes
// waiting, a connection waiting, the end of the peer's stream), never counted from the events,
// so a late or repeated event does no harm.
#include "platform/sockets/component.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/sockets/handshake_worker.h"
#include "platform/sockets/linger.h"
#include "platform/sockets/notice.h"
#include "platform/sockets/tls_server_session.h"
#include "platform/sockets/transport.h"

namespace sock {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// How often a TLS connection waited on looks for what the handshake worker has made.
constexpr milliseconds kHandshakeLook{5};

bool ValidPort(int32_t port) { return port >= 0 && port <= 65535; }

int32_t ClampToResult(int64_t count) {
  return static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

class SharedComponent final : public Component {
 public:
  SharedComponent(std::unique_ptr<Transport> transport, int32_t connections, int32_t listeners)
      : transport_(std::move(transport)),
        linger_(*transport_),
        connections_(connections),
        listeners_(listeners) {}
  ~SharedComponent() override;
  SharedComponent(const SharedComponent&) = delete;
  SharedComponent& operator=(const SharedComponent&) = delete;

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
    std::unique_ptr<Stream> stream;  // null: a free handle
    Notice data_notice;
    Notice end_notice;
    bool peer_ended = false;  // the peer closed its sending side, and all it sent was read
    std::unique_ptr<TlsServerSession> tls;  // on a TLS listener's connections

    // The bytes the owner can read: decrypted ones on a TLS connection.
    int64_t Waiting() const {
      return tls ? static_cast<int64_t>(tls->PlaintextWaiting()) : stream->Unread();
    }
  };
  struct Listener {
    std::unique_ptr<ListenSocket> socket;  // null: a free slot
    Notice connect_notice;
    std::shared_ptr<const TlsCredentials> tls;
  };

  Connection* FindConnection(int32_t handle);
  Listener* FindListener(int32_t handle);
  Listener* FindListenerByHandleOrPort(int32_t listener_or_port);
  std::optional<int32_t> FreeConnectionHandle() const;
  // Puts `stream` under `handle` and announces its events.
  void Adopt(int32_t handle, std::unique_ptr<Stream> stream);
  // Posts the connect message of every listener on which a connection waits, while a
  // connection handle is free.
  void AnnounceWaitingConnections();
  // Hands a TLS connection's received bytes to its session, then announces the read state.
  void OnReadable(int32_t handle);
  // Sends what the handshake worker has made for each TLS connection, and announces the read
  // state of those it moved on.
  void CollectHandshakes();
  // Posts the data message while unread bytes wait; once none wait and the peer has ended its
  // stream, the end message instead.
  void AnnounceReadState(int32_t handle);
  // Hands what has arrived to the connection's TLS session and sends what it made.
  static void PullCiphertext(Connection& connection);
  // Sends what the connection's TLS session has made for the peer; false when the stream
  // could not take it.
  static bool SendCiphertext(Connection& connection);
  int32_t CloseConnection(int32_t handle);

  CscPoster poster_ = nullptr;
  std::unique_ptr<Transport> transport_;  // goes last, after all it made
  // Made with the first TLS listener; the worker goes first, after its last wake-up.
  std::unique_ptr<Waker> handshakes_done_;
  std::unique_ptr<HandshakeWorker> handshake_worker_;
  Linger linger_;                        // the connections closed, until they have ended
  std::vector<Connection> connections_;  // index = handle
  std::vector<Listener> listeners_;      // index = handle - kFirstListenerHandle
};

SharedComponent::~SharedComponent() {
  // Listeners go first, so that freeing handles below announces nothing.
  for (Listener& listener : listeners_) listener = Listener();
  for (int32_t handle = 0; handle < static_cast<int32_t>(connections_.size()); ++handle) {
    if (connections_[handle].stream) CloseConnection(handle);
  }
}

SharedComponent::Connection* SharedComponent::FindConnection(int32_t handle) {
  if (handle < 0 || handle >= static_cast<int32_t>(connections_.size())) return nullptr;
  Connection& connection = connections_[handle];
  return connection.stream ? &connection : nullptr;
}

SharedComponent::Listener* SharedComponent::FindListener(int32_t handle) {
  int64_t index = int64_t{handle} - kFirstListenerHandle;
  if (index < 0 || index >= static_cast<int64_t>(listeners_.size())) return nullptr;
  Listener& listener = listeners_[index];
  return listener.socket ? &listener : nullptr;
}

SharedComponent::Listener* SharedComponent::FindListenerByHandleOrPort(int32_t listener_or_port) {
  if (Listener* listener = FindListener(listener_or_port)) return listener;
  for (Listener& listener : listeners_) {
    if (listener.socket && listener.socket->Port() == listener_or_port) return &listener;
  }
  return nullptr;
}

std::optional<int32_t> SharedComponent::FreeConnectionHandle() const {
  for (int32_t handle = 0; handle < static_cast<int32_t>(connections_.size()); ++handle) {
    if (!connections_[handle].stream) return handle;
  }
  return std::nullopt;
}

int32_t SharedComponent::Server(std::string_view host, int32_t port, int32_t backlog,
                                std::shared_ptr<const TlsCredentials> tls) {
  if (!ValidPort(port) || backlog < 1) return CSC_BAD_ARGUMENT;
  if (!transport_->IsListenAddress(host)) return CSC_BAD_ADDRESS;
  auto free_slot = std::find_if(listeners_.begin(), listeners_.end(),
                                [](const Listener& listener) { return !listener.socket; });
  if (free_slot == listeners_.end()) return CSC_TOO_MANY_LISTENERS;
  // Connections stay in the listen backlog until the owner accepts them, so a full handle
  // table holds clients back there.
  std::unique_ptr<ListenSocket> socket = transport_->Listen(host, port, backlog);
  if (!socket) return CSC_LISTEN_FAILED;
  socket->Watch([this] { AnnounceWaitingConnections(); });
  if (tls && !handshake_worker_) {
    handshakes_done_ = transport_->MakeWaker([this] { CollectHandshakes(); });
    handshake_worker_ =
        std::make_unique<HandshakeWorker>([waker = handshakes_done_.get()] { waker->Wake(); });
  }
  *free_slot = Listener{std::move(socket), Notice(), std::move(tls)};
  return kFirstListenerHandle + static_cast<int32_t>(free_slot - listeners_.begin());
}

int32_t SharedComponent::ConnectMessage(intptr_t window, int32_t listener_handle, int32_t message) {
  Listener* listener = FindListener(listener_handle);
  if (!listener) return CSC_UNKNOWN_HANDLE;
  listener->connect_notice.Register(window, static_cast<uint32_t>(message));
  AnnounceWaitingConnections();
  return 0;
}

void SharedComponent::AnnounceWaitingConnections() {
  if (!FreeConnectionHandle()) return;
  for (size_t index = 0; index < listeners_.size(); ++index) {
    Listener& listener = listeners_[index];
    if (listener.socket && listener.socket->ConnectionWaiting()) {
      listener.connect_notice.Raise(poster_, kFirstListenerHandle + static_cast<int32_t>(index));
    }
  }
}

int32_t SharedComponent::AcceptConnect(int32_t listener_or_port) {
  Listener* listener = FindListenerByHandleOrPort(listener_or_port);
  if (!listener) return CSC_UNKNOWN_HANDLE;
  listener->connect_notice.Answer();
  std::optional<int32_t> handle = FreeConnectionHandle();
  if (!handle) return CSC_NO_FREE_HANDLE;
  std::unique_ptr<Stream> stream = listener->socket->Accept();
  if (!stream) return CSC_NOTHING_WAITING;
  Adopt(*handle, std::move(stream));
  if (listener->tls) {
    Connection& connection = connections_[*handle];
    connection.tls = std::make_unique<TlsServerSession>(listener->tls, *handshake_worker_,
                                                        connection.stream->PeerAddress());
  }
  AnnounceWaitingConnections();
  return *handle;
}

void SharedComponent::Adopt(int32_t handle, std::unique_ptr<Stream> stream) {
  // The handle stays this stream's until CloseConnection stops the watch.
  stream->Watch([this, handle] { OnReadable(handle); },
                [this, handle] { AnnounceReadState(handle); });
  connections_[handle] = Connection{std::move(stream), Notice(), Notice(), false, nullptr};
}

void SharedComponent::OnReadable(int32_t handle) {
  Connection& connection = connections_[handle];
  if (connection.tls) PullCiphertext(connection);
  AnnounceReadState(handle);
}

void SharedComponent::CollectHandshakes() {
  for (int32_t handle = 0; handle < static_cast<int32_t>(connections_.size()); ++handle) {
    Connection& connection = connections_[handle];
    if (!connection.tls || !connection.tls->Collect()) continue;
    SendCiphertext(connection);
    AnnounceReadState(handle);
  }
}

void SharedComponent::PullCiphertext(Connection& connection) {
  char piece[16384];
  for (int64_t count; (count = connection.stream->Read(piece, sizeof piece)) > 0;) {
    connection.tls->ReceiveCiphertext(piece, static_cast<size_t>(count));
  }
  SendCiphertext(connection);
}

bool SharedComponent::SendCiphertext(Connection& connection) {
  const std::string bytes = connection.tls->TakeCiphertext();
  if (bytes.empty()) return true;
  return connection.stream->MaySend() &&
         connection.stream->Send(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void SharedComponent::AnnounceReadState(int32_t handle) {
  Connection& connection = connections_[handle];
  if (connection.Waiting() > 0) {
    connection.data_notice.Raise(poster_, handle);
    return;
  }
  // A failed handshake or a close notification ends a TLS peer's stream too.
  if (connection.tls && (connection.tls->Failed() || connection.tls->PeerClosed())) {
    connection.peer_ended = true;
  }
  // What the handshake worker has still to work through may hold the peer's request: its end
  // counts once that is collected.
  if (!connection.peer_ended && !(connection.tls && connection.tls->Working())) {
    connection.peer_ended = connection.stream->PeerEnded();
  }
  if (connection.peer_ended) connection.end_notice.Raise(poster_, handle);
}

int32_t SharedComponent::DataMessage(intptr_t window, int32_t handle, int32_t message) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  connection->data_notice.Register(window, static_cast<uint32_t>(message));
  AnnounceReadState(handle);  // bytes may have come before the owner asked
  return 0;
}

int32_t SharedComponent::PeerEndMessage(intptr_t window, int32_t handle, int32_t message) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  connection->end_notice.Register(window, static_cast<uint32_t>(message));
  AnnounceReadState(handle);  // the peer may have ended before the owner asked
  return 0;
}

int32_t SharedComponent::GetData(int32_t handle, char* buffer, int32_t size) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  if (size < 0 || (size > 0 && !buffer)) return CSC_BAD_ARGUMENT;
  connection->data_notice.Answer();
  if (connection->tls) {
    const size_t moved = connection->tls->ReadPlaintext(buffer, static_cast<size_t>(size));
    AnnounceReadState(handle);
    return static_cast<int32_t>(moved);
  }
  // Only what waits is read: the end of the peer's stream is left for AnnounceReadState to see.
  const int64_t waiting = connection->stream->Unread();
  const int64_t moved = size > 0 && waiting > 0
                            ? connection->stream->Read(buffer, std::min<int64_t>(size, waiting))
                            : 0;
  AnnounceReadState(handle);  // what is left is announced again
  return moved < 0 ? 0 : ClampToResult(moved);
}

int32_t SharedComponent::PutData(int32_t handle, const char* data, int32_t length) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  if (length < 0 || (length > 0 && !data)) return CSC_BAD_ARGUMENT;
  Stream& stream = *connection->stream;
  if (!stream.MaySend()) return CSC_NOT_CONNECTED;
  if (length == 0) return 0;
  if (connection->tls) {
    // A session that failed takes nothing more; what it made must reach the stream whole.
    if (connection->tls->Failed()) return CSC_SEND_FAILED;
    connection->tls->Send(data, static_cast<size_t>(length));
    if (!SendCiphertext(*connection)) return CSC_SEND_FAILED;
  } else if (!stream.Send(data, length)) {
    return CSC_SEND_FAILED;
  }
  // A connection still being made sends its queue once it is established.
  if (!stream.MaySend()) AnnounceReadState(handle);  // it broke while sending
  return length;
}

int32_t SharedComponent::Close(int32_t handle) {
  if (FindConnection(handle)) return CloseConnection(handle);
  if (FindListener(handle)) {
    listeners_[handle - kFirstListenerHandle] = Listener();
    return 0;
  }
  return CSC_UNKNOWN_HANDLE;
}

int32_t SharedComponent::CloseConnection(int32_t handle) {
  if (Connection& connection = connections_[handle]; connection.tls) {
    connection.tls->Close();
    SendCiphertext(connection);
  }
  std::unique_ptr<Stream> stream = std::move(connections_[handle].stream);
  connections_[handle] = Connection();
  stream->Watch(nullptr, nullptr);
  linger_.Close(std::move(stream));
  AnnounceWaitingConnections();  // a client held back in the backlog can have this handle
  return 0;
}

int32_t SharedComponent::Client(std::string_view host, int32_t port) {
  if (!ValidPort(port) || port == 0) return CSC_BAD_ARGUMENT;
  std::optional<int32_t> handle = FreeConnectionHandle();
  if (!handle) return CSC_NO_FREE_HANDLE;
  int32_t failure = 0;
  std::unique_ptr<Stream> stream = transport_->Connect(host, port, &failure);
  if (!stream) return failure;
  Adopt(*handle, std::move(stream));
  return *handle;
}

int32_t SharedComponent::AwaitData(int32_t handle, int32_t timeout_ms) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  if (timeout_ms < 0) return CSC_BAD_ARGUMENT;
  Stream& stream = *connection->stream;
  if (!connection->tls) {
    // One wait, when nothing waits yet.
    if (stream.Unread() == 0 && stream.Established() && !connection->peer_ended) {
      stream.WaitReadable(milliseconds(timeout_ms));
    }
    return ClampToResult(stream.Unread());
  }
  // A TLS connection waits until a whole record has come. The handshake worker wakes no
  // socket: what it made is looked for between short waits.
  TlsServerSession& tls = *connection->tls;
  const Clock::time_point limit = Clock::now() + milliseconds(timeout_ms);
  while (tls.PlaintextWaiting() == 0 && !tls.Failed() && stream.Established() &&
         !connection->peer_ended && Clock::now() < limit) {
    const auto left = std::chrono::duration_cast<milliseconds>(limit - Clock::now());
    if (stream.WaitReadable(std::min(left, kHandshakeLook))) PullCiphertext(*connection);
    if (tls.Collect()) SendCiphertext(*connection);
    if (tls.PeerClosed() || stream.PeerEnded()) break;
  }
  return ClampToResult(connection->Waiting());
}

int32_t SharedComponent::IsConnected(int32_t handle) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  return connection->stream->Established() && !connection->peer_ended ? 1 : 0;
}

int32_t SharedComponent::PeerAddress(int32_t handle, char* buffer, int32_t size) {
  if (size < 0 || (size > 0 && !buffer)) return CSC_BAD_ARGUMENT;
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  const std::string text = connection->stream->PeerAddress();
  const auto count = static_cast<int32_t>(std::min<size_t>(text.size(), size));
  if (count > 0) std::memcpy(buffer, text.data(), static_cast<size_t>(count));
  return count;
}

}  // namespace

std::unique_ptr<Component> MakeComponent(int32_t connections, int32_t listeners) {
  std::unique_ptr<Transport> transport = MakeTransport();
  if (!transport) return nullptr;
  return std::make_unique<SharedComponent>(std::move(transport), connections, listeners);
}

}  // namespace sock
