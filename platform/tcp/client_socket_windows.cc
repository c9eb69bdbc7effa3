// The client connection over Winsock and select. The usual network errors get the texts the
// POSIX build prints, so the client says the same on both systems.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "platform/tcp/client_socket.h"
#include "platform/tcp/net_system.h"

namespace tcp {
namespace {

// Maps the usual Winsock and resolver codes to the texts that strerror and gai_strerror give on
// POSIX; any other code is shown by its number.
std::string ErrorText(int code) {
  switch (code) {
    case WSAECONNREFUSED: return "Connection refused";
    case WSAETIMEDOUT: return "Connection timed out";
    case WSAECONNRESET: return "Connection reset by peer";
    case WSAECONNABORTED: return "Software caused connection abort";
    case WSAENETUNREACH: return "Network is unreachable";
    case WSAEHOSTUNREACH: return "No route to host";
    case WSAENETDOWN: return "Network is down";
    case WSAEADDRNOTAVAIL: return "Cannot assign requested address";
    case WSAHOST_NOT_FOUND: return "Name or service not known";
    case WSATRY_AGAIN: return "Temporary failure in name resolution";
    case WSANO_DATA: return "No address associated with hostname";
    default: return "Windows socket error " + std::to_string(code);
  }
}

Outcome Failed(int code) { return {Status::kFailed, ErrorText(code)}; }

bool WinsockStarted() {
  // The function-local static runs WSAStartup once, with thread-safe initialisation, and keeps the
  // result; a failure is never retried.
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

// 1 when an event came, 0 when the deadline passed, -1 on failure (WSAGetLastError says why).
int SelectUntil(SOCKET socket, bool read, bool write, Clock::time_point deadline, bool* readable,
                bool* writable, bool* failed) {
  // Rounding up keeps a deadline under 1 ms away from becoming a zero wait that returns at once.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return 0;
  fd_set reads, writes, errors;
  FD_ZERO(&reads);
  FD_ZERO(&writes);
  FD_ZERO(&errors);
  if (read) FD_SET(socket, &reads);
  if (write) FD_SET(socket, &writes);
  // The error set is always watched, because Winsock reports a failed non-blocking connect there
  // rather than as writable.
  FD_SET(socket, &errors);
  // The wait is capped at 2^30 ms, about 12 days, so the seconds fit in timeval's long.
  const long ms = static_cast<long>(std::min<long long>(left.count(), 1LL << 30));
  // For example, 1500 ms becomes 1 s and 500000 µs.
  timeval limit{ms / 1000, (ms % 1000) * 1000};
  // Winsock ignores the first argument.
  const int ready = ::select(0, &reads, &writes, &errors, &limit);
  if (ready <= 0) return ready;
  *readable = FD_ISSET(socket, &reads);
  *writable = FD_ISSET(socket, &writes);
  *failed = FD_ISSET(socket, &errors);
  return 1;
}

}  // namespace

// Returns the kept result of the single WSAStartup attempt, or sets a not-ready error text.
bool StartSockets(std::string* error) {
  if (WinsockStarted()) return true;
  *error = ErrorText(WSASYSNOTREADY);
  return false;
}

std::string LookUpErrorText(int code) { return ErrorText(code); }

ClientSocket::~ClientSocket() { Close(); }

void ClientSocket::Close() {
  if (socket_ != -1) ::closesocket(static_cast<SOCKET>(socket_));
  socket_ = -1;
}

Outcome ClientSocket::Connect(const Ipv4Endpoint& endpoint, Clock::time_point deadline) {
  Close();
  // Checking here means a Connect without StartSockets still starts Winsock.
  if (!WinsockStarted()) return Failed(WSASYSNOTREADY);
  const SOCKET socket = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                     WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) return Failed(::WSAGetLastError());
  // It is stored before anything else can fail, so Close or the destructor releases it.
  socket_ = static_cast<intptr_t>(socket);
  u_long non_blocking = 1;
  // Non-blocking, so connect returns at once and select keeps the deadline.
  if (::ioctlsocket(socket, FIONBIO, &non_blocking) != 0) return Failed(::WSAGetLastError());
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = htonl(endpoint.address);
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return {};
  }
  // Winsock reports a non-blocking connect in progress as WSAEWOULDBLOCK rather than EINPROGRESS.
  if (::WSAGetLastError() != WSAEWOULDBLOCK) return Failed(::WSAGetLastError());
  bool readable = false, writable = false, failed = false;
  // Writable means the connect succeeded; the error set means it failed.
  const int ready = SelectUntil(socket, false, true, deadline, &readable, &writable, &failed);
  if (ready < 0) return Failed(::WSAGetLastError());
  if (ready == 0) return {Status::kTimedOut, {}};
  int error = 0;
  int size = sizeof error;
  if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0) {
    return Failed(::WSAGetLastError());
  }
  // The code that SO_ERROR reports comes first; when it reads 0 but the error set fired, the
  // failure is reported as a refusal.
  if (error != 0) return Failed(error);
  return failed ? Failed(WSAECONNREFUSED) : Outcome{};
}

Outcome ClientSocket::Wait(bool want_write, Clock::time_point deadline, Readiness* ready) {
  bool readable = false, writable = false, failed = false;
  const int events = SelectUntil(static_cast<SOCKET>(socket_), true, want_write, deadline,
                                 &readable, &writable, &failed);
  if (events < 0) return Failed(::WSAGetLastError());
  if (events == 0) return {Status::kTimedOut, {}};
  // An error counts as readable and also as writable when wanted, so the caller's next call
  // reports it.
  ready->readable = readable || failed;
  ready->writable = want_write && (writable || failed);
  return {};
}

Outcome ClientSocket::Send(std::string_view bytes, size_t* sent) {
  *sent = 0;
  // send takes an int length, so one call offers at most 2^30 bytes and the caller sends the rest
  // later.
  const int size = static_cast<int>(std::min<size_t>(bytes.size(), 1 << 30));
  const int written = ::send(static_cast<SOCKET>(socket_), bytes.data(), size, 0);
  if (written != SOCKET_ERROR) {
    *sent = static_cast<size_t>(written);
    return {};
  }
  const int error = ::WSAGetLastError();
  // WSAESHUTDOWN is reported as everything sent with kOk; would-block and WSAEINTR report 0 sent.
  if (error == WSAESHUTDOWN) {
    *sent = bytes.size();
  } else if (error != WSAEWOULDBLOCK && error != WSAEINTR) {
    return Failed(error);
  }
  return {};
}

Outcome ClientSocket::Receive(char* buffer, size_t size, size_t* got, bool* closed) {
  *got = 0;
  *closed = false;
  // recv takes an int length, so at most 2^30 bytes are asked for at once.
  const int wanted = static_cast<int>(std::min<size_t>(size, 1 << 30));
  // A result of 0 is the peer's orderly close; would-block or WSAEINTR mean nothing has arrived
  // yet.
  const int received = ::recv(static_cast<SOCKET>(socket_), buffer, wanted, 0);
  if (received > 0) {
    *got = static_cast<size_t>(received);
  } else if (received == 0) {
    *closed = true;
  } else if (::WSAGetLastError() != WSAEWOULDBLOCK && ::WSAGetLastError() != WSAEINTR) {
    return Failed(::WSAGetLastError());
  }
  return {};
}

}  // namespace tcp
