// Test sockets over Winsock and select.
#include <winsock2.h>

#include "tests/support/loopback.h"

namespace testing_support {
namespace {

// Winsock's select ignores its first argument; the timeout is split into seconds and microseconds,
// so 2500 ms becomes {2, 500000}.
bool Readable(intptr_t socket, int timeout_ms) {
  fd_set reads;
  FD_ZERO(&reads);
  FD_SET(static_cast<SOCKET>(socket), &reads);
  timeval limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  return ::select(0, &reads, nullptr, nullptr, &limit) > 0;
}

}  // namespace

LoopbackConnection::~LoopbackConnection() { ::closesocket(static_cast<SOCKET>(socket_)); }

// Same contract as the poll-based build: up to 4096 bytes per call, and a 0 or SOCKET_ERROR from
// recv both give kClosed.
LoopbackConnection::Received LoopbackConnection::Receive(std::string* into, int timeout_ms) {
  if (!Readable(socket_, timeout_ms)) return Received::kNothing;
  char buffer[4096];
  const int got = ::recv(static_cast<SOCKET>(socket_), buffer, sizeof buffer, 0);
  if (got <= 0) return Received::kClosed;
  into->append(buffer, static_cast<size_t>(got));
  return Received::kData;
}

void LoopbackConnection::Send(std::string_view bytes) {
  ::send(static_cast<SOCKET>(socket_), bytes.data(), static_cast<int>(bytes.size()), 0);
}

LoopbackSocket::LoopbackSocket(bool listen) {
  // Winsock must be started before any socket call; the function-local static runs WSAStartup once
  // per process, when the first socket is made.
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
  // WSA_FLAG_NO_HANDLE_INHERIT keeps processes the tests start from inheriting the socket.
  const SOCKET socket = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                     WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  // INVALID_SOCKET converts to -1 here, the value Accept and Close treat as no socket.
  socket_ = static_cast<intptr_t>(socket);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port is left at 0, so bind picks a free port, which getsockname reads back.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  if (listen) ::listen(socket, 8);
  int length = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
}

std::unique_ptr<LoopbackConnection> LoopbackSocket::Accept(int timeout_ms) {
  if (socket_ == -1 || !Readable(socket_, timeout_ms)) return nullptr;
  const SOCKET connection = ::accept(static_cast<SOCKET>(socket_), nullptr, nullptr);
  if (connection == INVALID_SOCKET) return nullptr;
  return std::make_unique<LoopbackConnection>(static_cast<intptr_t>(connection));
}

void LoopbackSocket::Close() {
  if (socket_ != -1) ::closesocket(static_cast<SOCKET>(socket_));
  socket_ = -1;
}

}  // namespace testing_support
