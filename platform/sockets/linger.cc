#include "platform/sockets/linger.h"

#include <sys/socket.h>

#include <algorithm>

namespace sock {
namespace {

constexpr std::chrono::milliseconds kSweepInterval{250};

bool Closed(const QAbstractSocket& socket) {
  return socket.state() == QAbstractSocket::UnconnectedState;
}

bool Sent(const QAbstractSocket& socket) {
  return socket.state() == QAbstractSocket::ConnectedState && socket.bytesToWrite() == 0;
}

// Reads and drops what the peer has sent; meeting the end of its stream closes the socket.
void DropIncoming(QAbstractSocket& socket) {
  char sink[4096];
  while (!Closed(socket) && socket.read(sink, sizeof sink) > 0) {
  }
}

}  // namespace

Linger::Linger() {
  sweep_timer_.setSingleShot(true);
  QObject::connect(&sweep_timer_, &QTimer::timeout, &context_, [this] { Sweep(); });
}

Linger::~Linger() {
  QDeadlineTimer limit(kShutdownLimit);
  for (Entry& entry : entries_) {
    QAbstractSocket& socket = *entry.socket;
    socket.disconnect(&context_);
    while (!Closed(socket) && !entry.draining && !limit.hasExpired()) {
      if (Sent(socket)) {
        Advance(entry);
      } else if (socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForBytesWritten(static_cast<int>(limit.remainingTime()));
      } else {
        socket.waitForConnected(static_cast<int>(limit.remainingTime()));
      }
    }
    const QDeadlineTimer& drain_limit =
        entry.deadline.deadline() < limit.deadline() ? entry.deadline : limit;
    while (!Closed(socket) && entry.draining && !drain_limit.hasExpired()) {
      socket.waitForReadyRead(static_cast<int>(drain_limit.remainingTime()));
      DropIncoming(socket);
    }
    socket.abort();
  }
}

void Linger::Close(std::unique_ptr<QAbstractSocket> socket) {
  if (Closed(*socket)) return;
  QAbstractSocket* watched = socket.get();
  entries_.push_back({std::move(socket), QDeadlineTimer(kSendLimit), false});
  // The entry is found again by its socket: entries_ may have moved by the time a signal comes.
  auto advance = [this, watched] {
    for (Entry& entry : entries_) {
      if (entry.socket.get() == watched) Advance(entry);
    }
  };
  QObject::connect(watched, &QIODevice::bytesWritten, &context_, advance);
  QObject::connect(watched, &QAbstractSocket::connected, &context_, advance);
  QObject::connect(watched, &QIODevice::readyRead, &context_, advance);
  QObject::connect(watched, &QAbstractSocket::disconnected, &context_,
                   [this] { sweep_timer_.start(0); });
  Advance(entries_.back());
  if (!sweep_timer_.isActive()) sweep_timer_.start(kSweepInterval);
}

void Linger::Advance(Entry& entry) {
  QAbstractSocket& socket = *entry.socket;
  if (!entry.draining && Sent(socket)) {
    // The system sends its end after every byte it has taken.
    ::shutdown(static_cast<int>(socket.socketDescriptor()), SHUT_WR);
    entry.draining = true;
    entry.deadline = QDeadlineTimer(kDrainLimit);
  }
  if (entry.draining) DropIncoming(socket);
  if (Closed(socket)) sweep_timer_.start(0);
}

void Linger::Sweep() {
  std::erase_if(entries_, [](Entry& entry) {
    if (Closed(*entry.socket)) return true;
    if (!entry.deadline.hasExpired()) return false;
    entry.socket->abort();
    return true;
  });
  if (!entries_.empty()) sweep_timer_.start(kSweepInterval);
}

}  // namespace sock
