// Test sockets over BSD sockets and poll.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/loopback.h"

namespace testing_support {
namespace {

// True when `fd` has something to read within `timeout_ms` (data, a closed peer, or a waiting
// connection on a listening socket); false on timeout or poll error.
bool Readable(int fd, int timeout_ms) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, timeout_ms) > 0;
}

}  // namespace

LoopbackConnection::~LoopbackConnection() { ::close(static_cast<int>(socket_)); }

// Takes at most 4096 bytes per call, so a longer message takes several calls; recv returning 0
// (orderly close) and recv failing both count as kClosed.
LoopbackConnection::Received LoopbackConnection::Receive(std::string* into, int timeout_ms) {
  if (!Readable(static_cast<int>(socket_), timeout_ms)) return Received::kNothing;
  char buffer[4096];
  const ssize_t got = ::recv(static_cast<int>(socket_), buffer, sizeof buffer, 0);
  if (got <= 0) return Received::kClosed;
  into->append(buffer, static_cast<size_t>(got));
  return Received::kData;
}

// MSG_NOSIGNAL makes a send to a closed peer fail instead of raising SIGPIPE in the test process.
void LoopbackConnection::Send(std::string_view bytes) {
  ::send(static_cast<int>(socket_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

LoopbackSocket::LoopbackSocket(bool listen) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  socket_ = fd;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port is left at 0, so bind takes a free port; getsockname then reads back which one.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  if (listen) ::listen(fd, 8);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
}

std::unique_ptr<LoopbackConnection> LoopbackSocket::Accept(int timeout_ms) {
  if (socket_ < 0 || !Readable(static_cast<int>(socket_), timeout_ms)) return nullptr;
  const int connection = ::accept4(static_cast<int>(socket_), nullptr, nullptr, SOCK_CLOEXEC);
  return connection < 0 ? nullptr : std::make_unique<LoopbackConnection>(connection);
}

void LoopbackSocket::Close() {
  if (socket_ >= 0) ::close(static_cast<int>(socket_));
  // Marking the socket closed makes later Accept calls return nullptr and keeps the destructor
  // from closing it twice.
  socket_ = -1;
}

}  // namespace testing_support
