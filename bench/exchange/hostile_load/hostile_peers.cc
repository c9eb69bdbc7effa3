/*
 * Supplies the connection code of the loopback load tools. ConnectLoopback opens every socket, and
 * each peer loop repeats connect, misbehave and close until the shared stop flag is set. Exchange
 * sends one request and collects the reply, and can stop early once HoldsWholeReply sees a
 * complete reply. HoldOpen and ClosedByServer let a peer end its wait as soon as the server drops
 * it. Every send passes MSG_NOSIGNAL, so a connection the server has closed returns an error
 * instead of raising SIGPIPE.
 */
#include "bench/exchange/hostile_load/hostile_peers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace hostile {
namespace {

using namespace std::chrono_literals;

bool SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    // A send of zero or less means the connection is gone or failed; false tells the caller to
    // give up on it.
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Whether the server has closed the connection (a read sees its end or an error).
bool ClosedByServer(int fd) {
  pollfd watch{fd, POLLIN, 0};
  // A zero timeout only checks and never waits; when the socket is readable, a read of 0 (orderly
  // close) or -1 (error) counts as closed, while real data is read and dropped.
  if (::poll(&watch, 1, 0) <= 0) return false;
  char chunk[4096];
  return ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT) <= 0;
}

// Sleeps `duration` in short steps, ending early when `stop` is set or the server closes `fd`.
void HoldOpen(int fd, std::chrono::milliseconds duration, const std::atomic<bool>& stop) {
  const Clock::time_point until = Clock::now() + duration;
  while (!stop && Clock::now() < until && !ClosedByServer(fd)) std::this_thread::sleep_for(50ms);
}

}  // namespace

int ConnectLoopback(int port, const char* from) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (from) {
    // The port is chosen at the connect, so that ports of earlier connections still waiting out
    // their close can serve again towards another server port.
    const int defer = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &defer, sizeof defer);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    if (::inet_pton(AF_INET, from, &source.sin_addr) != 1 ||
        (ntohl(source.sin_addr.s_addr) >> 24) != 127 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
      ::close(fd);
      return -1;
    }
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void RandomPayloads(int port, unsigned seed, const std::atomic<bool>& stop) {
  std::mt19937 random(seed);
  while (!stop) {
    const int fd = ConnectLoopback(port);
    if (fd < 0) {
      std::this_thread::sleep_for(100ms);
      continue;
    }
    // The length is drawn evenly from 1 to 3000, and each byte is the low 8 bits of one Mersenne
    // Twister draw.
    std::string payload(std::uniform_int_distribution<size_t>(1, 3000)(random), '\0');
    for (char& byte : payload) byte = static_cast<char>(random());
    SendAll(fd, payload);
    // The three endings are chosen evenly: close at once, half-close and then wait up to 2 s, or
    // keep the connection open for up to 7.999 s.
    switch (random() % 3) {
      case 0:
        break;
      case 1:
        ::shutdown(fd, SHUT_WR);
        HoldOpen(fd, 2s, stop);
        break;
      default:
        HoldOpen(fd, std::chrono::milliseconds(random() % 8000), stop);
    }
    ::close(fd);
  }
}

void SilentPeer(int port, const std::atomic<bool>& stop) {
  while (!stop) {
    const int fd = ConnectLoopback(port);
    if (fd >= 0) {
      HoldOpen(fd, 20s, stop);
      ::close(fd);
    } else {
      std::this_thread::sleep_for(100ms);
    }
  }
}

void TricklingPeer(int port, const std::atomic<bool>& stop) {
  // These bytes open an HTTP POST and a SOAP body; after them only 'x' follows, so the request
  // never ends.
  const std::string start = "POST /interface HTTP/1.1\r\n\r\n<soap:Envelope><soap:Body>";
  while (!stop) {
    const int fd = ConnectLoopback(port);
    if (fd < 0) {
      std::this_thread::sleep_for(100ms);
      continue;
    }
    // At most 100000 bytes are sent 50 ms apart, which is about 5000 s per connection, unless the
    // server closes it or stop is set first.
    for (size_t sent = 0; !stop && sent < 100000; ++sent) {
      const char byte = sent < start.size() ? start[sent] : 'x';
      if (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1 || ClosedByServer(fd)) break;
      std::this_thread::sleep_for(50ms);
    }
    ::close(fd);
  }
}

void ByteAndClose(int port, const std::atomic<bool>& stop) {
  while (!stop) {
    const int fd = ConnectLoopback(port);
    if (fd >= 0) {
      ::send(fd, "x", 1, MSG_NOSIGNAL);
      ::close(fd);
    }
    std::this_thread::sleep_for(200ms);
  }
}

bool HoldsWholeReply(const std::string& received) {
  const size_t header_end = received.find("\r\n\r\n");
  const size_t length_at = received.find("Content-Length: ");
  if (header_end == std::string::npos || length_at == std::string::npos) return false;
  // 16 is the length of "Content-Length: ", and the match is case-sensitive. For example, a header
  // ending at 96 with a length of 50 needs 96 + 4 + 50 = 150 bytes.
  const size_t length = std::strtoul(received.c_str() + length_at + 16, nullptr, 10);
  return received.size() >= header_end + 4 + length;
}

std::string Exchange(int port, const std::string& request, std::chrono::seconds limit,
                     bool until_reply_end, const char* from) {
  // One deadline covers the connect, the send and every read, and each poll waits only for the
  // time that remains.
  const Clock::time_point deadline = Clock::now() + limit;
  const int fd = ConnectLoopback(port, from);
  if (fd < 0 || !SendAll(fd, request)) {
    if (fd >= 0) ::close(fd);
    return {};
  }
  std::string received;
  char chunk[65536];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd watch{fd, POLLIN, 0};
    // A spent limit, a poll timeout or a poll error ends the reading, and whatever has arrived so
    // far is returned.
    if (left <= 0 || ::poll(&watch, 1, static_cast<int>(left)) <= 0) break;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    received.append(chunk, static_cast<size_t>(n));
    if (until_reply_end && HoldsWholeReply(received)) break;
  }
  ::close(fd);
  return received;
}

int IntOption(int argc, char** argv, const char* name, int fallback) {
  // Stopping at i + 1 < argc keeps a trailing name without a value from reading past argv. The
  // first match wins, and atoi gives 0 for text that is not a number.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  }
  return fallback;
}

double Percentile(const std::vector<double>& sorted, double share) {
  // The index share·(n−1) is rounded to the nearest whole number: share 0.99 over 201 values gives
  // 198 + 0.5, which is truncated to index 198.
  const auto at = static_cast<size_t>(share * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[at];
}

}  // namespace hostile
