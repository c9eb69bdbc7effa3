// The component's sockets over Qt Network, on the thread of the application's event loop.
// Accepted connections are unbuffered (see unbuffered_server.h); outgoing ones are buffered, so
// that what is sent while the connection is being made is queued.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <atomic>

#include "platform/sockets/peer_end.h"
#include "platform/sockets/transport.h"
#include "platform/sockets/unbuffered_server.h"

namespace sock {
namespace {

QString ToQString(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The address a listener takes for `host`: every IPv4 address when it is empty.
bool ParseListenAddress(std::string_view host, QHostAddress* address) {
  *address = QHostAddress(QHostAddress::AnyIPv4);
  return host.empty() || address->setAddress(ToQString(host));
}

class QtStream final : public Stream {
 public:
  explicit QtStream(std::unique_ptr<QAbstractSocket> socket) : socket_(std::move(socket)) {}

  void Watch(std::function<void()> on_readable, std::function<void()> on_changed) override {
    socket_->disconnect(&context_);
    if (!on_readable) return;
    QAbstractSocket* socket = socket_.get();
    QObject::connect(socket, &QIODevice::readyRead, &context_, std::move(on_readable));
    QObject::connect(socket, &QAbstractSocket::connected, &context_, on_changed);
    QObject::connect(socket, &QIODevice::bytesWritten, &context_, on_changed);
    QObject::connect(socket, &QAbstractSocket::disconnected, &context_, std::move(on_changed));
  }

  int64_t Unread() override { return socket_->bytesAvailable(); }

  // Reading with nothing waiting could meet the end of the peer's stream, and Qt would then
  // close the connection for sending too: the end is left for PeerEnded to see.
  int64_t Read(char* buffer, int64_t size) override {
    const qint64 waiting = socket_->bytesAvailable();
    return waiting > 0 ? socket_->read(buffer, std::min<qint64>(size, waiting)) : 0;
  }

  bool MaySend() override {
    const QAbstractSocket::SocketState state = socket_->state();
    return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::ConnectingState ||
           state == QAbstractSocket::HostLookupState;
  }

  bool Send(const char* data, int64_t length) override {
    if (socket_->write(data, length) != length) return false;
    // Hands what the system takes now to it, without blocking; a connection still being made
    // sends its queue once it is established.
    if (Established()) socket_->flush();
    AckPromptly();
    return true;
  }

  bool Established() override { return socket_->state() == QAbstractSocket::ConnectedState; }

  // A connection Qt has closed (a buffered one whose peer ended, or a broken one) has ended;
  // an unbuffered one is asked of the system.
  bool PeerEnded() override {
    return socket_->state() == QAbstractSocket::UnconnectedState ||
           (Established() && PeerHasEnded(socket_->socketDescriptor()));
  }

  bool WaitReadable(std::chrono::milliseconds timeout) override {
    return socket_->waitForReadyRead(static_cast<int>(timeout.count()));
  }

  std::string PeerAddress() override {
    QHostAddress address = socket_->peerAddress();
    bool is_ipv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&is_ipv4);
    if (is_ipv4) address = QHostAddress(ipv4);
    return address.isNull() ? std::string() : address.toString().toLatin1().toStdString();
  }

  bool Gone() override { return socket_->state() == QAbstractSocket::UnconnectedState; }
  bool SendDone() override { return Established() && socket_->bytesToWrite() == 0; }
  void EndSending() override { ::shutdown(static_cast<int>(socket_->socketDescriptor()), SHUT_WR); }
  // Meeting the end of the peer's stream closes the socket.
  bool DropIncoming() override {
    char sink[4096];
    while (!Gone() && socket_->read(sink, sizeof sink) > 0) {
    }
    return Gone();
  }
  void WaitSendProgress(std::chrono::milliseconds timeout) override {
    if (SendDone()) return;
    if (Established()) {
      socket_->waitForBytesWritten(static_cast<int>(timeout.count()));
    } else {
      socket_->waitForConnected(static_cast<int>(timeout.count()));
    }
  }
  void Abort() override { socket_->abort(); }

 private:
  // Sending makes the system delay its acknowledgement of what comes next (up to 40 ms), as it
  // expects to carry it on its own reply. A client that waits for that acknowledgement before
  // it sends more (Nagle's algorithm) would wait that long: a TLS client resuming its session
  // sends its request right after its last handshake message, to which the server says nothing.
  void AckPromptly() {
    const int on = 1;
    ::setsockopt(static_cast<int>(socket_->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on,
                 sizeof on);
  }

  std::unique_ptr<QAbstractSocket> socket_;
  QObject context_;  // receiver of the socket's signals; goes first, cutting them
};

class QtListenSocket final : public ListenSocket {
 public:
  explicit QtListenSocket(std::unique_ptr<UnbufferedServer> server) : server_(std::move(server)) {}

  void Watch(std::function<void()> on_waiting) override {
    QObject::connect(server_.get(), &QTcpServer::newConnection, &context_, std::move(on_waiting));
  }
  bool ConnectionWaiting() override { return server_->hasPendingConnections(); }
  int32_t Port() override { return server_->serverPort(); }
  std::unique_ptr<Stream> Accept() override {
    std::unique_ptr<QAbstractSocket> socket = server_->TakeConnection();
    return socket ? std::make_unique<QtStream>(std::move(socket)) : nullptr;
  }

 private:
  std::unique_ptr<UnbufferedServer> server_;
  QObject context_;
};

class QtTimer final : public Timer {
 public:
  explicit QtTimer(std::function<void()> on_tick) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &context_, std::move(on_tick));
  }
  void Start(std::chrono::milliseconds delay) override { timer_.start(delay); }
  bool Pending() override { return timer_.isActive(); }

 private:
  QTimer timer_;
  QObject context_;
};

class QtWaker final : public Waker {
 public:
  explicit QtWaker(std::function<void()> on_wake) : on_wake_(std::move(on_wake)) {}

  // A call queued to the context's thread; Qt drops it if the context goes first.
  void Wake() override {
    if (pending_.exchange(true)) return;
    QMetaObject::invokeMethod(
        &context_,
        [this] {
          pending_ = false;
          on_wake_();
        },
        Qt::QueuedConnection);
  }

 private:
  std::atomic<bool> pending_{false};
  const std::function<void()> on_wake_;
  QObject context_;  // lives on the thread that made the waker
};

class QtTransport final : public Transport {
 public:
  bool IsListenAddress(std::string_view host) override {
    QHostAddress address;
    return ParseListenAddress(host, &address);
  }

  std::unique_ptr<ListenSocket> Listen(std::string_view host, int32_t port,
                                       int32_t backlog) override {
    QHostAddress address;
    ParseListenAddress(host, &address);
    auto server = std::make_unique<UnbufferedServer>();
    // One connection at a time is taken from the system; the others stay in the listen
    // backlog until the owner has accepted.
    server->setMaxPendingConnections(1);
    server->setListenBacklogSize(backlog);
    if (!server->listen(address, static_cast<quint16>(port))) return nullptr;
    return std::make_unique<QtListenSocket>(std::move(server));
  }

  std::unique_ptr<Stream> Connect(std::string_view host, int32_t port, int32_t*) override {
    std::unique_ptr<QAbstractSocket> socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(ToQString(host), static_cast<quint16>(port));
    return std::make_unique<QtStream>(std::move(socket));
  }

  std::unique_ptr<Timer> MakeTimer(std::function<void()> on_tick) override {
    return std::make_unique<QtTimer>(std::move(on_tick));
  }

  std::unique_ptr<Waker> MakeWaker(std::function<void()> on_wake) override {
    return std::make_unique<QtWaker>(std::move(on_wake));
  }
};

}  // namespace

std::unique_ptr<Transport> MakeTransport() { return std::make_unique<QtTransport>(); }

}  // namespace sock
