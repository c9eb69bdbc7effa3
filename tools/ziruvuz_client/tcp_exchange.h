#pragma once
// One request over TCP, or TLS over TCP: connect, send it whole, pass on everything that comes
// back until the server closes the connection. IPv4 names and addresses.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/tcp/tls_stream.h"

namespace zvclient {

enum class ExchangeOutcome {
  kClosed,    // the server closed the connection
  kTimedOut,  // the time ran out first
  kFailed,    // CA file, name lookup, connection, TLS handshake or transfer failed
};

struct ExchangeResult {
  ExchangeOutcome outcome = ExchangeOutcome::kFailed;
  uint64_t received = 0;  // bytes handed to the receiver
  // With TLS, once the handshake is done: whether the server resumed the session offered.
  std::optional<bool> resumed;
  std::string message;  // for kTimedOut and kFailed: what went wrong, naming HOST:PORT
};

// `timeout` covers the whole exchange from the name lookup on (a lookup that hangs in the
// system resolver is the one wait it cannot cut short). With `tls` the request goes only once
// the handshake, the check of the server's certificate included, has succeeded.
// `on_received` gets every piece as it arrives. With `kept`, the TLS session it holds is offered
// for resumption, and this connection's session replaces it once the handshake is done.
ExchangeResult ExchangeOverTcp(const std::string& host, uint16_t port, std::string_view request,
                               std::chrono::milliseconds timeout,
                               const std::optional<tcp::TlsSettings>& tls,
                               const std::function<void(std::string_view)>& on_received,
                               tcp::TlsKeptSession* kept = nullptr);

}  // namespace zvclient
