// The Qt event loop and a BSD-socket client.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cerrno>
#include <utility>

#include "tests/platform/sockets/socket_test_support.h"

namespace sock_test {

void StartEventLoop() {
  static int argc = 1;
  static char name[] = "socket_test";
  static char* argv[] = {name, nullptr};
  // Tests of the window side have made their own application object first.
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  StartEventLoop();
  QTimer wake_up;  // bounds each wait for events, so the deadline is seen
  wake_up.start(10);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

bool TestClient::Connect(int32_t port) {
  Close();
  socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
  timeval limit{.tv_sec = 30, .tv_usec = 0};  // a test that waits in vain fails, not hangs
  ::setsockopt(static_cast<int>(socket_), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ::connect(static_cast<int>(socket_), reinterpret_cast<sockaddr*>(&address),
                   sizeof address) == 0;
}

bool TestClient::Send(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n =
        ::send(static_cast<int>(socket_), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

Received TestClient::ReadToEnd() {
  Received received{{}, Ending::kOrderly};
  char chunk[65536];
  ssize_t n;
  while ((n = ::recv(static_cast<int>(socket_), chunk, sizeof chunk, 0)) > 0) {
    received.bytes.append(chunk, static_cast<size_t>(n));
  }
  if (n < 0) {
    received.ending = errno == ECONNRESET                       ? Ending::kReset
                      : errno == EAGAIN || errno == EWOULDBLOCK ? Ending::kTimedOut
                                                                : Ending::kOtherError;
  }
  return received;
}

std::string TestClient::ReadSome() {
  char chunk[65536];
  const ssize_t n = ::recv(static_cast<int>(socket_), chunk, sizeof chunk, 0);
  return std::string(chunk, n > 0 ? static_cast<size_t>(n) : 0);
}

bool TestClient::ShutdownSending() { return ::shutdown(static_cast<int>(socket_), SHUT_WR) == 0; }

void TestClient::Close() {
  if (socket_ >= 0) ::close(static_cast<int>(std::exchange(socket_, -1)));
}

}  // namespace sock_test
