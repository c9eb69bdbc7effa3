#pragma once
// A listener whose accepted connections are unbuffered sockets: they read straight from the
// system, only when the component asks, so Qt never meets the end of a peer's stream by itself.
// A buffered QTcpSocket would, and would then close the connection for sending too, leaving a
// peer that half-closed after its request without its reply.

#include <QAbstractSocket>
#include <QTcpServer>
#include <deque>
#include <memory>

namespace sock {

class UnbufferedServer : public QTcpServer {
 public:
  UnbufferedServer() = default;
  ~UnbufferedServer() override;  // closes the connections nobody took

  // The oldest accepted connection, connected and unbuffered; null when none waits (or its
  // socket could not be set up; it is closed then).
  std::unique_ptr<QAbstractSocket> TakeConnection();

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  std::deque<qintptr> waiting_;
};

}  // namespace sock
