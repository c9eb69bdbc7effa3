// The socket component over Qt Network.
#include <QAbstractSocket>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/sockets/component.h"
#include "platform/sockets/linger.h"
#include "platform/sockets/notice.h"
#include "platform/sockets/peer_end.h"
#include "platform/sockets/tls_server_session.h"
#include "platform/sockets/unbuffered_server.h"

namespace sock {
namespace {

bool ValidPort(int32_t port) { return port >= 0 && port <= 65535; }

QString ToQString(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

int32_t ClampToResult(qint64 count) {
  return static_cast<int32_t>(std::min<qint64>(count, std::numeric_limits<int32_t>::max()));
}

// The component over Qt Network, on the thread of the application's event loop.
class QtComponent final : public Component {
 public:
  QtComponent(int32_t connections, int32_t listeners);
  ~QtComponent() override;
  QtComponent(const QtComponent&) = delete;
  QtComponent& operator=(const QtComponent&) = delete;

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
    std::unique_ptr<QAbstractSocket> socket;
    Notice data_notice;
    Notice end_notice;
    bool peer_ended = false;  // the peer closed its sending side, and all it sent was read
    std::unique_ptr<TlsServerSession> tls;  // on a TLS listener's connections
  };
  struct Listener {
    std::unique_ptr<UnbufferedServer> server;
    Notice connect_notice;
    std::shared_ptr<const TlsCredentials> tls;
  };

  Connection* FindConnection(int32_t handle);
  Listener* FindListener(int32_t handle);
  Listener* FindListenerByHandleOrPort(int32_t listener_or_port);
  std::optional<int32_t> FreeConnectionHandle() const;
  // Puts `socket` under `handle` and posts its data message whenever unread bytes wait.
  void Adopt(int32_t handle, std::unique_ptr<QAbstractSocket> socket);
  // Posts the connect message of every listener on which a connection waits, while a
  // connection handle is free.
  void AnnounceWaitingConnections();
  // Hands a TLS connection's received bytes to its session, then announces the read state.
  void OnReadable(QAbstractSocket* socket);
  // Posts the data message while unread bytes wait; once none wait and the peer has ended its
  // stream, the end message instead.
  void AnnounceReadState(QAbstractSocket* socket);
  // Writes what the connection's TLS session has made for the peer.
  static void SendCiphertext(Connection& connection);
  int32_t HandleOf(const QAbstractSocket* socket) const;
  int32_t CloseConnection(int32_t handle);
  int32_t CloseListener(int32_t handle);

  CscPoster poster_ = nullptr;
  Linger linger_;
  std::vector<Connection> connections_;  // index = handle; an empty socket is a free handle
  std::vector<Listener> listeners_;      // index = handle - kFirstListenerHandle
  QObject context_;  // receiver of every signal above; goes first, cutting them all
};

}  // namespace

QtComponent::QtComponent(int32_t connections, int32_t listeners)
    : connections_(connections), listeners_(listeners) {}

QtComponent::~QtComponent() {
  // Listeners go first, so that freeing handles below announces nothing.
  for (Listener& listener : listeners_) listener = Listener();
  for (int32_t handle = 0; handle < static_cast<int32_t>(connections_.size()); ++handle) {
    if (connections_[handle].socket) CloseConnection(handle);
  }
}

QtComponent::Connection* QtComponent::FindConnection(int32_t handle) {
  if (handle < 0 || handle >= static_cast<int32_t>(connections_.size())) return nullptr;
  Connection& connection = connections_[handle];
  return connection.socket ? &connection : nullptr;
}

QtComponent::Listener* QtComponent::FindListener(int32_t handle) {
  int64_t index = int64_t{handle} - kFirstListenerHandle;
  if (index < 0 || index >= static_cast<int64_t>(listeners_.size())) return nullptr;
  Listener& listener = listeners_[index];
  return listener.server ? &listener : nullptr;
}

QtComponent::Listener* QtComponent::FindListenerByHandleOrPort(int32_t listener_or_port) {
  if (Listener* listener = FindListener(listener_or_port)) return listener;
  for (Listener& listener : listeners_) {
    if (listener.server && listener.server->serverPort() == listener_or_port) return &listener;
  }
  return nullptr;
}

std::optional<int32_t> QtComponent::FreeConnectionHandle() const {
  for (int32_t handle = 0; handle < static_cast<int32_t>(connections_.size()); ++handle) {
    if (!connections_[handle].socket) return handle;
  }
  return std::nullopt;
}

int32_t QtComponent::HandleOf(const QAbstractSocket* socket) const {
  for (int32_t handle = 0; handle < static_cast<int32_t>(connections_.size()); ++handle) {
    if (connections_[handle].socket.get() == socket) return handle;
  }
  return -1;
}

int32_t QtComponent::Server(std::string_view host, int32_t port, int32_t backlog,
                            std::shared_ptr<const TlsCredentials> tls) {
  if (!ValidPort(port) || backlog < 1) return CSC_BAD_ARGUMENT;
  QHostAddress address(QHostAddress::AnyIPv4);
  if (!host.empty() && !address.setAddress(ToQString(host))) return CSC_BAD_ADDRESS;
  auto free_slot = std::find_if(listeners_.begin(), listeners_.end(),
                                [](const Listener& listener) { return !listener.server; });
  if (free_slot == listeners_.end()) return CSC_TOO_MANY_LISTENERS;

  auto server = std::make_unique<UnbufferedServer>();
  // One connection at a time is taken from the system; the others stay in the listen
  // backlog until the owner has accepted, so a full handle table holds clients back there.
  server->setMaxPendingConnections(1);
  server->setListenBacklogSize(backlog);
  if (!server->listen(address, static_cast<quint16>(port))) return CSC_LISTEN_FAILED;
  QObject::connect(server.get(), &QTcpServer::newConnection, &context_,
                   [this] { AnnounceWaitingConnections(); });
  free_slot->server = std::move(server);
  free_slot->tls = std::move(tls);
  return kFirstListenerHandle + static_cast<int32_t>(free_slot - listeners_.begin());
}

int32_t QtComponent::ConnectMessage(intptr_t window, int32_t listener_handle, int32_t message) {
  Listener* listener = FindListener(listener_handle);
  if (!listener) return CSC_UNKNOWN_HANDLE;
  listener->connect_notice.Register(window, static_cast<uint32_t>(message));
  AnnounceWaitingConnections();
  return 0;
}

void QtComponent::AnnounceWaitingConnections() {
  if (!FreeConnectionHandle()) return;
  for (size_t index = 0; index < listeners_.size(); ++index) {
    Listener& listener = listeners_[index];
    if (listener.server && listener.server->hasPendingConnections()) {
      listener.connect_notice.Raise(poster_, kFirstListenerHandle + static_cast<int32_t>(index));
    }
  }
}

int32_t QtComponent::AcceptConnect(int32_t listener_or_port) {
  Listener* listener = FindListenerByHandleOrPort(listener_or_port);
  if (!listener) return CSC_UNKNOWN_HANDLE;
  listener->connect_notice.Answer();
  std::optional<int32_t> handle = FreeConnectionHandle();
  if (!handle) return CSC_NO_FREE_HANDLE;
  std::unique_ptr<QAbstractSocket> socket = listener->server->TakeConnection();
  if (!socket) return CSC_NOTHING_WAITING;
  Adopt(*handle, std::move(socket));
  if (listener->tls) connections_[*handle].tls = std::make_unique<TlsServerSession>(listener->tls);
  AnnounceWaitingConnections();
  return *handle;
}

void QtComponent::Adopt(int32_t handle, std::unique_ptr<QAbstractSocket> socket) {
  QAbstractSocket* watched = socket.get();
  QObject::connect(watched, &QIODevice::readyRead, &context_,
                   [this, watched] { OnReadable(watched); });
  QObject::connect(watched, &QAbstractSocket::disconnected, &context_,
                   [this, watched] { AnnounceReadState(watched); });
  connections_[handle] = Connection{std::move(socket), Notice(), Notice(), false, nullptr};
}

void QtComponent::OnReadable(QAbstractSocket* socket) {
  int32_t handle = HandleOf(socket);
  if (handle < 0) return;
  Connection& connection = connections_[handle];
  if (connection.tls) {
    // Only what waits is read, so that Qt never meets the end of the stream (see GetData).
    char piece[16384];
    for (qint64 waiting; (waiting = socket->bytesAvailable()) > 0;) {
      const qint64 count = socket->read(piece, std::min<qint64>(waiting, sizeof piece));
      if (count <= 0) break;
      connection.tls->ReceiveCiphertext(piece, static_cast<size_t>(count));
    }
    SendCiphertext(connection);
  }
  AnnounceReadState(socket);
}

void QtComponent::SendCiphertext(Connection& connection) {
  const std::string bytes = connection.tls->TakeCiphertext();
  QAbstractSocket& socket = *connection.socket;
  if (bytes.empty() || socket.state() != QAbstractSocket::ConnectedState) return;
  socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
  socket.flush();
}

void QtComponent::AnnounceReadState(QAbstractSocket* socket) {
  int32_t handle = HandleOf(socket);
  if (handle < 0) return;
  Connection& connection = connections_[handle];
  const qint64 waiting =
      connection.tls ? qint64(connection.tls->PlaintextWaiting()) : socket->bytesAvailable();
  if (waiting > 0) {
    connection.data_notice.Raise(poster_, handle);
    return;
  }
  // A failed handshake or a close notification ends a TLS peer's stream too.
  if (connection.tls && (connection.tls->Failed() || connection.tls->PeerClosed())) {
    connection.peer_ended = true;
  }
  if (!connection.peer_ended) {
    // A connection Qt has closed (a buffered one whose peer ended, or a broken one) has ended
    // too; an unbuffered one is asked of the system.
    connection.peer_ended = socket->state() == QAbstractSocket::UnconnectedState ||
                            (socket->state() == QAbstractSocket::ConnectedState &&
                             PeerHasEnded(socket->socketDescriptor()));
  }
  if (connection.peer_ended) connection.end_notice.Raise(poster_, handle);
}

int32_t QtComponent::DataMessage(intptr_t window, int32_t handle, int32_t message) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  connection->data_notice.Register(window, static_cast<uint32_t>(message));
  AnnounceReadState(connection->socket.get());  // bytes may have come before the owner asked
  return 0;
}

int32_t QtComponent::PeerEndMessage(intptr_t window, int32_t handle, int32_t message) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  connection->end_notice.Register(window, static_cast<uint32_t>(message));
  AnnounceReadState(connection->socket.get());  // the peer may have ended before the owner asked
  return 0;
}

int32_t QtComponent::GetData(int32_t handle, char* buffer, int32_t size) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  if (size < 0 || (size > 0 && !buffer)) return CSC_BAD_ARGUMENT;
  connection->data_notice.Answer();
  QAbstractSocket& socket = *connection->socket;
  if (connection->tls) {
    const size_t moved = connection->tls->ReadPlaintext(buffer, static_cast<size_t>(size));
    AnnounceReadState(&socket);
    return static_cast<int32_t>(moved);
  }
  // Reading with nothing waiting could meet the end of the peer's stream, and Qt would then
  // close the connection for sending too: the end is left for AnnounceReadState to see.
  const qint64 waiting = socket.bytesAvailable();
  qint64 moved = size > 0 && waiting > 0 ? socket.read(buffer, std::min<qint64>(size, waiting)) : 0;
  AnnounceReadState(&socket);  // what is left is announced again
  return moved < 0 ? 0 : ClampToResult(moved);
}

int32_t QtComponent::PutData(int32_t handle, const char* data, int32_t length) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  if (length < 0 || (length > 0 && !data)) return CSC_BAD_ARGUMENT;
  QAbstractSocket& socket = *connection->socket;
  if (socket.state() != QAbstractSocket::ConnectedState &&
      socket.state() != QAbstractSocket::ConnectingState &&
      socket.state() != QAbstractSocket::HostLookupState) {
    return CSC_NOT_CONNECTED;
  }
  if (length == 0) return 0;
  if (connection->tls) {
    connection->tls->Send(data, static_cast<size_t>(length));
    SendCiphertext(*connection);
    return length;
  }
  if (socket.write(data, length) != length) return CSC_SEND_FAILED;
  // Hands what the system takes now to it, without blocking; a connection still being made
  // sends its queue once it is established.
  if (socket.state() == QAbstractSocket::ConnectedState) socket.flush();
  return length;
}

int32_t QtComponent::Close(int32_t handle) {
  if (FindConnection(handle)) return CloseConnection(handle);
  if (FindListener(handle)) return CloseListener(handle);
  return CSC_UNKNOWN_HANDLE;
}

int32_t QtComponent::CloseConnection(int32_t handle) {
  if (Connection& connection = connections_[handle]; connection.tls) {
    connection.tls->Close();
    SendCiphertext(connection);
  }
  std::unique_ptr<QAbstractSocket> socket = std::move(connections_[handle].socket);
  connections_[handle] = Connection();
  socket->disconnect(&context_);
  linger_.Close(std::move(socket));
  AnnounceWaitingConnections();  // a client held back in the backlog can have this handle
  return 0;
}

int32_t QtComponent::CloseListener(int32_t handle) {
  listeners_[handle - kFirstListenerHandle] = Listener();
  return 0;
}

int32_t QtComponent::Client(std::string_view host, int32_t port) {
  if (!ValidPort(port) || port == 0) return CSC_BAD_ARGUMENT;
  std::optional<int32_t> handle = FreeConnectionHandle();
  if (!handle) return CSC_NO_FREE_HANDLE;
  // Buffered, so that what is sent while the connection is being made is queued.
  std::unique_ptr<QAbstractSocket> socket = std::make_unique<QTcpSocket>();
  socket->connectToHost(ToQString(host), static_cast<quint16>(port));
  Adopt(*handle, std::move(socket));
  return *handle;
}

int32_t QtComponent::AwaitData(int32_t handle, int32_t timeout_ms) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  if (timeout_ms < 0) return CSC_BAD_ARGUMENT;
  QAbstractSocket& socket = *connection->socket;
  if (connection->tls) {
    QDeadlineTimer limit(timeout_ms);
    while (connection->tls->PlaintextWaiting() == 0 && !connection->tls->Failed() &&
           socket.state() == QAbstractSocket::ConnectedState && !limit.hasExpired() &&
           socket.waitForReadyRead(static_cast<int>(limit.remainingTime()))) {
      OnReadable(&socket);
    }
    return ClampToResult(static_cast<qint64>(connection->tls->PlaintextWaiting()));
  }
  if (socket.bytesAvailable() == 0 && socket.state() == QAbstractSocket::ConnectedState) {
    socket.waitForReadyRead(timeout_ms);
  }
  return ClampToResult(socket.bytesAvailable());
}

int32_t QtComponent::IsConnected(int32_t handle) {
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  return connection->socket->state() == QAbstractSocket::ConnectedState && !connection->peer_ended
             ? 1
             : 0;
}

int32_t QtComponent::PeerAddress(int32_t handle, char* buffer, int32_t size) {
  if (size < 0 || (size > 0 && !buffer)) return CSC_BAD_ARGUMENT;
  Connection* connection = FindConnection(handle);
  if (!connection) return CSC_UNKNOWN_HANDLE;
  QHostAddress address = connection->socket->peerAddress();
  // An IPv4 peer on a dual-stack listener reads as its IPv4 address.
  bool is_ipv4 = false;
  const quint32 ipv4 = address.toIPv4Address(&is_ipv4);
  if (is_ipv4) address = QHostAddress(ipv4);
  const QByteArray text = address.isNull() ? QByteArray() : address.toString().toLatin1();
  const auto count = static_cast<int32_t>(std::min<qsizetype>(text.size(), size));
  if (count > 0) std::memcpy(buffer, text.constData(), static_cast<size_t>(count));
  return count;
}

std::unique_ptr<Component> MakeComponent(int32_t connections, int32_t listeners) {
  return std::make_unique<QtComponent>(connections, listeners);
}

}  // namespace sock
