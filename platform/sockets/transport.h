#pragma once
// What the socket component needs from a system's sockets: TCP streams, listeners, and the
// lingering close of the streams the owner has closed. The component (component.cc) keeps its
// handles, notifications and TLS sessions above this, the same on every system; one file per
// system supplies it: transport_posix.cc over Qt Network, transport_windows.cc over Winsock.
// Every call returns at once unless it says it waits; events come on the thread that made the
// transport, from its event loop.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sock {

// One connected (or connecting) TCP stream.
class Stream {
 public:
  virtual ~Stream() = default;  // closes at once; the component hands streams to Linger instead

  // From now on `on_readable` runs when bytes may have arrived and `on_changed` when the
  // connection was made, ended or broke (either may also run without a change); empty functions
  // stop both.
  virtual void Watch(std::function<void()> on_readable, std::function<void()> on_changed) = 0;

  // The received bytes waiting unread.
  virtual int64_t Unread() = 0;
  // Reads up to `size` of the bytes that wait, never waiting itself; the count, 0 when none
  // wait, negative on failure.
  virtual int64_t Read(char* buffer, int64_t size) = 0;
  // Whether bytes may be handed over: the connection is made or being made.
  virtual bool MaySend() = 0;
  // Queues `length` bytes and hands the system what it takes now; false when refused.
  virtual bool Send(const char* data, int64_t length) = 0;
  // Whether the connection is made and has not broken.
  virtual bool Established() = 0;
  // Whether the peer has ended its stream with nothing left unread, or the connection broke
  // (a connection being made has not ended). Consumes nothing.
  virtual bool PeerEnded() = 0;
  // Waits up to `timeout` for bytes or the end of the peer's stream; whether either came.
  virtual bool WaitReadable(std::chrono::milliseconds timeout) = 0;
  // The peer's address as text (an IPv4 peer of a dual-stack listener as IPv4); empty when
  // unknown.
  virtual std::string PeerAddress() = 0;
};

class ListenSocket {
 public:
  virtual ~ListenSocket() = default;  // stops listening; connections not accepted are closed

  // `on_waiting` runs when a connection may have come.
  virtual void Watch(std::function<void()> on_waiting) = 0;
  virtual bool ConnectionWaiting() = 0;
  virtual int32_t Port() = 0;
  // The oldest waiting connection; null when none waits (or it could not be set up).
  virtual std::unique_ptr<Stream> Accept() = 0;
};

class Transport {
 public:
  // Ends every stream still lingering, blocking within Linger's limit (see Close).
  virtual ~Transport() = default;

  // Whether `host` is an address a listener can take (empty: every IPv4 address).
  virtual bool IsListenAddress(std::string_view host) = 0;
  // A listener on `host` (see IsListenAddress) and `port` (0: any free one); null when the
  // system refuses.
  virtual std::unique_ptr<ListenSocket> Listen(std::string_view host, int32_t port,
                                               int32_t backlog) = 0;
  // An outgoing connection being made to `host` and `port`; null with `*failure` set to a
  // CSC_* code when it cannot start.
  virtual std::unique_ptr<Stream> Connect(std::string_view host, int32_t port,
                                          int32_t* failure) = 0;
  // Ends `stream` (one this transport made, no longer watched) the way web servers end theirs,
  // a lingering close: what is queued is sent, then the sending side is ended, then whatever
  // the peer still sends is read and dropped until the peer ends its stream too, and only then
  // is the socket closed. A socket closed with unread bytes would reset the connection, and the
  // peer's system would throw away the reply it had already received. A peer that stops
  // reading is cut off after 60 s, one that keeps sending 2 s after the sending side ended; the
  // transport's destruction ends what is left within 5 s.
  virtual void Linger(std::unique_ptr<Stream> stream) = 0;
};

// The system's transport on the calling thread; null when the system refuses what it needs to
// receive its events.
std::unique_ptr<Transport> MakeTransport();

}  // namespace sock
