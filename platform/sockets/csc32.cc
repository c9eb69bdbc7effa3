// The exported entry points of the module: checks that the component is initialised and
// called from the thread that drives it, then hands each call to the one Component.

#include "platform/sockets/csc32.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sockets/component.h"
#include "platform/sockets/error_text.h"
#include "platform/sockets/instance.h"
#include "platform/sockets/tls_credentials.h"

// extern "C" keeps each entry point's name unmangled, so callers can look it up by name at run
// time.
#define CSC_EXPORT extern "C" ZV_EXPORTED

namespace {

// Runs `call` on the component, or returns the code that says why it cannot.
template <typename Call>
int32_t WithComponent(Call call) {
  int32_t failure = 0;
  // failure is read only when no component comes back, and it is returned as is; the lambda
  // therefore always receives a real component.
  sock::Component* component = sock::InstanceForThisThread(&failure);
  return component ? call(*component) : failure;
}

// A null pointer becomes an empty view, so a null host for cscServer means the same as an empty
// one: every IPv4 address.
std::string_view TextOrEmpty(const char* text) { return text ? text : std::string_view(); }

}  // namespace

CSC_EXPORT int32_t ZV_CALLCONV cscAttach(int32_t connections, int32_t listeners) {
  // Both counts must be 1 to the component's maximum before any instance is touched; for example,
  // cscAttach(0, 5) or cscAttach(3, 11) return CSC_BAD_ARGUMENT.
  if (connections < 1 || connections > sock::Component::kMaxConnections || listeners < 1 ||
      listeners > sock::Component::kMaxListeners) {
    return CSC_BAD_ARGUMENT;
  }
  // This call skips WithComponent because it is the one that creates the instance the other entry
  // points need.
  return sock::AttachInstance(connections, listeners);
}

CSC_EXPORT int32_t ZV_CALLCONV cscSetPoster(CscPoster post) {
  // Capturing by reference is enough because WithComponent runs the lambda before this call
  // returns.
  return WithComponent([&](sock::Component& component) {
    component.SetPoster(post);
    return 0;
  });
}

CSC_EXPORT int32_t ZV_CALLCONV cscServer(const char* host, int32_t port, int32_t backlog) {
  return WithComponent([&](sock::Component& component) {
    return component.Server(TextOrEmpty(host), port, backlog);
  });
}

CSC_EXPORT int32_t ZV_CALLCONV cscServerTls(const char* host, int32_t port, int32_t backlog,
                                            const char* certificate_path, const char* key_path) {
  return WithComponent([&](sock::Component& component) {
    int32_t failure = 0;
    // The certificate and key are loaded only after the thread check succeeds, and before anything
    // listens; a load failure returns Load's own code and no listener is opened.
    std::shared_ptr<sock::TlsCredentials> credentials = sock::TlsCredentials::Load(
        std::string(TextOrEmpty(certificate_path)), std::string(TextOrEmpty(key_path)), &failure);
    // The credentials are moved into the listener, and the listener shares ownership of them from
    // then on.
    return credentials ? component.Server(TextOrEmpty(host), port, backlog, std::move(credentials))
                       : failure;
  });
}

CSC_EXPORT int32_t ZV_CALLCONV cscConnectMessage(intptr_t window, int32_t listener,
                                                 int32_t message) {
  return WithComponent([&](sock::Component& component) {
    return component.ConnectMessage(window, listener, message);
  });
}

CSC_EXPORT int32_t ZV_CALLCONV cscAcceptConnect(int32_t listener_or_port) {
  // Per the header, listener handles start at 65536, above every port, so one number can name
  // either a listener or a port without ambiguity.
  return WithComponent(
      [&](sock::Component& component) { return component.AcceptConnect(listener_or_port); });
}

CSC_EXPORT int32_t ZV_CALLCONV cscDataMessage(intptr_t window, int32_t connection,
                                              int32_t message) {
  return WithComponent([&](sock::Component& component) {
    return component.DataMessage(window, connection, message);
  });
}

CSC_EXPORT int32_t ZV_CALLCONV cscPeerEndMessage(intptr_t window, int32_t connection,
                                                 int32_t message) {
  return WithComponent([&](sock::Component& component) {
    return component.PeerEndMessage(window, connection, message);
  });
}

CSC_EXPORT int32_t ZV_CALLCONV cscGetData(int32_t connection, char* buffer, int32_t size) {
  return WithComponent(
      [&](sock::Component& component) { return component.GetData(connection, buffer, size); });
}

CSC_EXPORT int32_t ZV_CALLCONV cscPutData(int32_t connection, const char* data, int32_t length) {
  return WithComponent(
      [&](sock::Component& component) { return component.PutData(connection, data, length); });
}

CSC_EXPORT int32_t ZV_CALLCONV cscClose(int32_t handle) {
  return WithComponent([&](sock::Component& component) { return component.Close(handle); });
}

CSC_EXPORT int32_t ZV_CALLCONV cscErrorText(int32_t code, char* buffer, int32_t size) {
  // A size of 0 with a null buffer is allowed and returns 0. This entry point works without an
  // attached component or event loop because it never calls WithComponent.
  if (size < 0 || (size > 0 && !buffer)) return CSC_BAD_ARGUMENT;
  std::string_view text = sock::ErrorText(code);
  // The description is cut to fit the buffer without a terminator; for example, a 30-byte text
  // with size 10 copies 10 bytes and returns 10.
  size_t count = std::min(text.size(), static_cast<size_t>(size));
  // The guard skips memcpy when nothing is copied, which is when buffer may be null.
  if (count > 0) std::memcpy(buffer, text.data(), count);
  return static_cast<int32_t>(count);
}

CSC_EXPORT int32_t ZV_CALLCONV cscClient(const char* host, int32_t port) {
  return WithComponent(
      [&](sock::Component& component) { return component.Client(TextOrEmpty(host), port); });
}

CSC_EXPORT int32_t ZV_CALLCONV cscAwaitData(int32_t connection, int32_t timeout_ms) {
  return WithComponent(
      [&](sock::Component& component) { return component.AwaitData(connection, timeout_ms); });
}

CSC_EXPORT int32_t ZV_CALLCONV cscIsConnected(int32_t connection) {
  return WithComponent(
      [&](sock::Component& component) { return component.IsConnected(connection); });
}

CSC_EXPORT int32_t ZV_CALLCONV cscPeerAddress(int32_t connection, char* buffer, int32_t size) {
  return WithComponent(
      [&](sock::Component& component) { return component.PeerAddress(connection, buffer, size); });
}
