// The client connection over BSD sockets and poll.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/tcp/client_socket.h"
#include "platform/tcp/net_system.h"

namespace tcp {
namespace {

// Turns an errno value into its strerror text, which becomes the message of a kFailed Outcome.
Outcome Failed(int error_number) { return {Status::kFailed, std::strerror(error_number)}; }

// The events seen, 0 when the deadline passed, -1 with errno set on failure.
int PollUntil(int fd, short events, Clock::time_point deadline) {
  while (true) {
    // Rounding up gives a deadline 0.4 ms away a 1 ms poll instead of a 0 ms one that would spin.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return 0;
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    // After a signal the poll starts again, with the time left worked out anew from the deadline.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ready;
    return entry.revents;
  }
}

}  // namespace

// POSIX sockets need no start-up, so this always succeeds.
bool StartSockets(std::string*) { return true; }

std::string LookUpErrorText(int code) {
  // EAI_SYSTEM means the cause is in errno, which gai_strerror does not describe.
  return code == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(code);
}

ClientSocket::~ClientSocket() { Close(); }

void ClientSocket::Close() {
  if (socket_ >= 0) ::close(static_cast<int>(socket_));
  socket_ = -1;
}

Outcome ClientSocket::Connect(const Ipv4Endpoint& endpoint, Clock::time_point deadline) {
  Close();
  // The socket is non-blocking from creation, so connect returns at once and poll keeps the
  // deadline; close-on-exec keeps it out of child processes.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Failed(errno);
  // It is stored before connecting, so a failure below still leaves the descriptor to Close or the
  // destructor.
  socket_ = fd;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = htonl(endpoint.address);
  // A non-blocking connect interrupted by a signal goes on in the background, like one that is
  // in progress.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return {};
  if (errno != EINPROGRESS && errno != EINTR) return Failed(errno);
  const int events = PollUntil(fd, POLLOUT, deadline);
  if (events < 0) return Failed(errno);
  if (events == 0) return {Status::kTimedOut, {}};
  int error = 0;
  socklen_t size = sizeof error;
  // POLLOUT only says that the connect finished; SO_ERROR tells whether it worked, for example
  // ECONNREFUSED.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return Failed(errno);
  return error == 0 ? Outcome{} : Failed(error);
}

Outcome ClientSocket::Wait(bool want_write, Clock::time_point deadline, Readiness* ready) {
  const int events = PollUntil(static_cast<int>(socket_), want_write ? POLLIN | POLLOUT : POLLIN,
                               deadline);
  if (events < 0) return Failed(errno);
  if (events == 0) return {Status::kTimedOut, {}};
  // Hang-up and error count as readable, so the caller's next Receive reports the close or the
  // error.
  ready->readable = events & (POLLIN | POLLHUP | POLLERR | POLLNVAL);
  ready->writable = want_write && (events & (POLLOUT | POLLERR));
  return {};
}

Outcome ClientSocket::Send(std::string_view bytes, size_t* sent) {
  *sent = 0;
  // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE; the send fails with EPIPE
  // instead.
  const ssize_t written = ::send(static_cast<int>(socket_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
  // EPIPE is reported as everything sent; would-block and EINTR report 0 sent with kOk.
  if (written >= 0) {
    *sent = static_cast<size_t>(written);
  } else if (errno == EPIPE) {
    *sent = bytes.size();
  } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
    return Failed(errno);
  }
  return {};
}

Outcome ClientSocket::Receive(char* buffer, size_t size, size_t* got, bool* closed) {
  *got = 0;
  *closed = false;
  // A result of 0 is the peer's orderly close; would-block or EINTR leave got at 0 and closed
  // false, meaning nothing has arrived yet.
  const ssize_t received = ::recv(static_cast<int>(socket_), buffer, size, 0);
  if (received > 0) {
    *got = static_cast<size_t>(received);
  } else if (received == 0) {
    *closed = true;
  } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
    return Failed(errno);
  }
  return {};
}

}  // namespace tcp
