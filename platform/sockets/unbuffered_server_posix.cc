#include <unistd.h>

#include <QTcpSocket>

#include "platform/sockets/unbuffered_server.h"

namespace sock {

UnbufferedServer::~UnbufferedServer() {
  for (qintptr descriptor : waiting_) ::close(static_cast<int>(descriptor));
}

void UnbufferedServer::incomingConnection(qintptr descriptor) {
  waiting_.push_back(descriptor);
  // QTcpServer counts its own pending sockets against setMaxPendingConnections: an empty one
  // stands for each waiting descriptor, so further clients stay in the listen backlog.
  addPendingConnection(new QTcpSocket(this));
}

std::unique_ptr<QAbstractSocket> UnbufferedServer::TakeConnection() {
  delete nextPendingConnection();
  if (waiting_.empty()) return nullptr;
  const qintptr descriptor = waiting_.front();
  waiting_.pop_front();
  // A plain QAbstractSocket, unlike a QTcpSocket, honours the unbuffered open mode.
  auto socket = std::make_unique<QAbstractSocket>(QAbstractSocket::TcpSocket, nullptr);
  if (!socket->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState,
                                   QIODevice::ReadWrite | QIODevice::Unbuffered)) {
    ::close(static_cast<int>(descriptor));
    return nullptr;
  }
  return socket;
}

}  // namespace sock
