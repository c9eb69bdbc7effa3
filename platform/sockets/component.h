#pragma once
// The socket component's state for one process: listeners, the table of connection handles,
// the window notifications registered on them, and the connections still sending after their
// close. One implementation for every system (component.cc) over the system's sockets
// (transport.h), driven by the event loop of the thread that made it.
// Results follow csc32.h: handles and counts >= 0, negative CSC_* codes for failures.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/sockets/csc32.h"
#include "platform/sockets/tls_credentials.h"

namespace sock {

class Component {
 public:
  static constexpr int32_t kMaxConnections = CSC_MAX_CONNECTIONS;
  static constexpr int32_t kMaxListeners = CSC_MAX_LISTENERS;
  static constexpr int32_t kFirstListenerHandle = 65536;

  // Closes every listener and connection; bytes still queued are sent first, within a few
  // seconds (blocking).
  virtual ~Component() = default;

  virtual void SetPoster(CscPoster poster) = 0;
  // A listener; with `tls` its connections speak TLS with those credentials.
  virtual int32_t Server(std::string_view host, int32_t port, int32_t backlog,
                         std::shared_ptr<const TlsCredentials> tls = nullptr) = 0;
  virtual int32_t ConnectMessage(intptr_t window, int32_t listener, int32_t message) = 0;
  virtual int32_t AcceptConnect(int32_t listener_or_port) = 0;
  virtual int32_t DataMessage(intptr_t window, int32_t connection, int32_t message) = 0;
  virtual int32_t PeerEndMessage(intptr_t window, int32_t connection, int32_t message) = 0;
  virtual int32_t GetData(int32_t connection, char* buffer, int32_t size) = 0;
  virtual int32_t PutData(int32_t connection, const char* data, int32_t length) = 0;
  virtual int32_t Close(int32_t handle) = 0;
  virtual int32_t Client(std::string_view host, int32_t port) = 0;
  virtual int32_t AwaitData(int32_t connection, int32_t timeout_ms) = 0;
  virtual int32_t IsConnected(int32_t connection) = 0;
  virtual int32_t PeerAddress(int32_t connection, char* buffer, int32_t size) = 0;
};

// A component with room for `connections` connection handles and `listeners` listeners (each
// 1 to 10; the caller checks the range), living on the calling thread; null when the system
// refuses what the component needs to receive its events.
std::unique_ptr<Component> MakeComponent(int32_t connections, int32_t listeners);

}  // namespace sock
