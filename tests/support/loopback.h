#pragma once
// TCP on 127.0.0.1 for test servers: a socket bound to a port the system picks, listening when
// asked, and the connections it accepts. Every wait has a limit, so no test hangs.

#include <memory>
#include <string>
#include <string_view>

namespace testing_support {

class LoopbackConnection {
 public:
  explicit LoopbackConnection(intptr_t socket) : socket_(socket) {}
  ~LoopbackConnection();  // closes
  LoopbackConnection(const LoopbackConnection&) = delete;
  LoopbackConnection& operator=(const LoopbackConnection&) = delete;

  enum class Received { kData, kClosed, kNothing };
  // Appends what arrives within `timeout_ms` to `*into`: kData, kClosed when the peer closed (or
  // the connection failed), kNothing when the time ran out.
  Received Receive(std::string* into, int timeout_ms);
  void Send(std::string_view bytes);

 private:
  intptr_t socket_;
};

class LoopbackSocket {
 public:
  explicit LoopbackSocket(bool listen = true);
  ~LoopbackSocket() { Close(); }
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;

  int port() const { return port_; }
  std::string Endpoint() const { return "127.0.0.1:" + std::to_string(port_); }
  // A connection that came within `timeout_ms`, or nullptr.
  std::unique_ptr<LoopbackConnection> Accept(int timeout_ms);
  // Stops listening: connections to the port are refused from now on.
  void Close();

 private:
  intptr_t socket_ = -1;
  int port_ = 0;
};

}  // namespace testing_support
