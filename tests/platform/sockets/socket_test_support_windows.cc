// A plain message pump (the component's socket events come to a message-only window of its own,
// so no window system is needed) and a Winsock client.
#include <winsock2.h>

#include <utility>

#include "tests/platform/sockets/socket_test_support.h"

namespace sock_test {

void StartEventLoop() {
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  StartEventLoop();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  MSG msg;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::DispatchMessageW(&msg);
    } else {
      // Bounded, so the deadline is seen.
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }
  return true;
}

bool TestClient::Connect(int32_t port) {
  Close();
  StartEventLoop();
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  socket_ = static_cast<intptr_t>(socket);
  const DWORD limit_ms = 30000;  // a test that waits in vain fails, not hangs
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit_ms),
               sizeof limit_ms);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = ::htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
  return ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

bool TestClient::Send(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const int n = ::send(static_cast<SOCKET>(socket_), bytes.data() + sent,
                         static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

Received TestClient::ReadToEnd() {
  Received received{{}, Ending::kOrderly};
  char chunk[65536];
  int n;
  while ((n = ::recv(static_cast<SOCKET>(socket_), chunk, sizeof chunk, 0)) > 0) {
    received.bytes.append(chunk, static_cast<size_t>(n));
  }
  if (n < 0) {
    const int error = ::WSAGetLastError();
    received.ending = error == WSAECONNRESET  ? Ending::kReset
                      : error == WSAETIMEDOUT ? Ending::kTimedOut
                                              : Ending::kOtherError;
  }
  return received;
}

std::string TestClient::ReadSome() {
  char chunk[65536];
  const int n = ::recv(static_cast<SOCKET>(socket_), chunk, sizeof chunk, 0);
  return std::string(chunk, n > 0 ? static_cast<size_t>(n) : 0);
}

bool TestClient::ShutdownSending() {
  return ::shutdown(static_cast<SOCKET>(socket_), SD_SEND) == 0;
}

void TestClient::Close() {
  if (socket_ != -1) ::closesocket(static_cast<SOCKET>(std::exchange(socket_, -1)));
}

}  // namespace sock_test
