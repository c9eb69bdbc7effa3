#pragma once
// What the socket component needs from a system's sockets: TCP streams, listeners, a timer, and
// a way for another thread to wake the transport's.
// The component (component.cc) keeps its handles, notifications, TLS sessions and lingering
// close (linger.cc) above this, the same on every system; one file per system supplies it:
// transport_posix.cc over Qt Network, transport_windows.cc over Winsock.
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
  virtual ~Stream() = default;  // closes at once, without resetting a connection that has ended

  // From now on `on_readable` runs when bytes may have arrived and `on_changed` when the
  // connection was made, took queued bytes, ended or broke (either may also run without a
  // change); empty functions stop both.
  virtual void Watch(std::function<void()> on_readable, std::function<void()> on_changed) = 0;

  // The received bytes waiting unread.
  virtual int64_t Unread() = 0;
  // Reads up to `size` of the bytes that wait, never waiting itself; the count, or 0 or less
  // when nothing was read (none wait, the stream ended, or it failed).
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
  // Waits up to `timeout` for bytes or the end of the peer's stream; whether either came. The
  // watch's functions may run during the wait.
  virtual bool WaitReadable(std::chrono::milliseconds timeout) = 0;
  // The peer's address as text (an IPv4 peer of a dual-stack listener as IPv4); empty when
  // unknown.
  virtual std::string PeerAddress() = 0;

  // For the lingering close (linger.h):
  // Whether the connection has failed or is closed: nothing more goes out.
  virtual bool Gone() = 0;
  // Whether the connection is made and the system has taken every queued byte.
  virtual bool SendDone() = 0;
  // Ends the sending side; the system sends the end after every byte it has taken.
  virtual void EndSending() = 0;
  // Reads and drops what has arrived; true once the peer has ended its stream (or the
  // connection is gone).
  virtual bool DropIncoming() = 0;
  // Waits up to `timeout` for the connection to be made or to take more of the queue.
  virtual void WaitSendProgress(std::chrono::milliseconds timeout) = 0;
  // Closes at once, resetting the connection.
  virtual void Abort() = 0;
};

// A single-shot timer on the transport's thread.
class Timer {
 public:
  virtual ~Timer() = default;
  // The tick comes once, after `delay`, replacing one that was due.
  virtual void Start(std::chrono::milliseconds delay) = 0;
  // Whether a tick is due.
  virtual bool Pending() = 0;
};

// Lets another thread have a function run on the transport's thread.
class Waker {
 public:
  virtual ~Waker() = default;  // after the last Wake
  // From any thread: the function runs soon on the transport's thread; calls made before it has
  // run may bring it only once.
  virtual void Wake() = 0;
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
  virtual ~Transport() = default;  // after every stream, listener and timer it made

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
  // A timer calling `on_tick`; it must go before the transport.
  virtual std::unique_ptr<Timer> MakeTimer(std::function<void()> on_tick) = 0;
  // A waker calling `on_wake`; it must go before the transport.
  virtual std::unique_ptr<Waker> MakeWaker(std::function<void()> on_wake) = 0;
};

// The system's transport on the calling thread; null when the system refuses what it needs to
// receive its events.
std::unique_ptr<Transport> MakeTransport();

}  // namespace sock
