/*
 * Sends one request over one TCP connection, optionally with TLS, under a single deadline fixed
 * when the Exchange is built. Run goes through PrepareTls, Connect, Handshake and Transfer,
 * stopping at the first step that fails. Each step records its outcome and message in result_,
 * which Run returns. Transfer sends and receives in one loop until the server closes, passing each
 * received block to the callback as it arrives. A kept session, when one is passed, is offered
 * before the handshake and replaced after a successful one, so repeated calls can resume TLS.
 */
#include "tools/ziruvuz_client/tcp_exchange.h"

#include <cstdio>
#include <memory>

#include "platform/tcp/client_socket.h"

namespace zvclient {
namespace {

using tcp::Clock;

class Exchange {
 public:
  // deadline_ is fixed here, so resolving, connecting, the handshake and the transfer all share
  // one budget. With a 20 s timeout, a connect that takes 15 s leaves 5 s for the rest.
  Exchange(const std::string& host, uint16_t port, std::chrono::milliseconds timeout,
           const std::optional<tcp::TlsSettings>& tls,
           const std::function<void(std::string_view)>& on_received, tcp::TlsKeptSession* kept)
      : endpoint_(host + ":" + std::to_string(port)),
        host_(host),
        port_(port),
        timeout_(timeout),
        deadline_(Clock::now() + timeout),
        tls_settings_(tls),
        on_received_(on_received),
        kept_(kept) {}

  ExchangeResult Run(std::string_view request) {
    // TLS is prepared first, so a bad CA file fails before any connection is made.
    if (PrepareTls() && Connect() && Handshake()) Transfer(request);
    return result_;
  }

 private:
  void Fail(const std::string& what, const std::string& error) {
    result_.outcome = ExchangeOutcome::kFailed;
    result_.message = what + " " + endpoint_ + ": " + error;
  }

  void TimedOut(const std::string& while_doing) {
    result_.outcome = ExchangeOutcome::kTimedOut;
    const double seconds = std::chrono::duration<double>(timeout_).count();
    char figure[32];
    // %g prints 20 s as "20" and 2500 ms as "2.5".
    std::snprintf(figure, sizeof figure, "%g", seconds);
    result_.message = "timed out after " + std::string(figure) + " s " + while_doing + " (" +
                      std::to_string(result_.received) + " bytes received)";
  }

  // True when connected; else the result says why. Tries each address of the name in turn.
  bool Connect() {
    std::string error;
    const std::vector<tcp::Ipv4Endpoint> addresses = tcp::Resolve(host_, port_, &error);
    if (addresses.empty()) {
      result_.message = "cannot resolve " + endpoint_ + ": " + error;
      return false;
    }
    error = "Connection refused";
    for (const tcp::Ipv4Endpoint& address : addresses) {
      // Every address shares deadline_, so a timeout on one ends the attempt without trying the
      // rest.
      const tcp::Outcome outcome = socket_.Connect(address, deadline_);
      if (outcome.status == tcp::Status::kOk) return true;
      if (outcome.status == tcp::Status::kTimedOut) {
        TimedOut("connecting to " + endpoint_);
        return false;
      }
      // Only the last address's error is reported.
      error = outcome.error;
    }
    Fail("cannot connect to", error);
    return false;
  }

  // With TLS: the CA file read and the session prepared before anything goes out.
  bool PrepareTls() {
    if (!tls_settings_) return true;
    tls_ = std::make_unique<tcp::TlsStream>(&socket_);
    // host_ is passed on for checking the name in the server's certificate.
    const tcp::Outcome outcome = tls_->Configure(*tls_settings_, host_);
    if (outcome.status != tcp::Status::kOk) {
      result_.message = outcome.error;
      return false;
    }
    // The previous connection's session is offered before connecting, so the handshake can resume
    // it.
    if (kept_) tls_->Offer(*kept_);
    return true;
  }

  bool Handshake() {
    if (!tls_) return true;
    const tcp::Outcome outcome = tls_->Handshake(deadline_);
    if (outcome.status == tcp::Status::kTimedOut)
      TimedOut("in the TLS handshake with " + endpoint_);
    if (outcome.status == tcp::Status::kFailed) Fail("TLS handshake failed with", outcome.error);
    if (outcome.status != tcp::Status::kOk) return false;
    // Recorded only after a successful handshake; Keep then stores this session for the next call.
    result_.resumed = tls_->Resumed();
    if (kept_) tls_->Keep(*kept_);
    return true;
  }

  // Transfer goes through this, so it works the same with and without TLS.
  tcp::ByteStream& Stream() { return tls_ ? static_cast<tcp::ByteStream&>(*tls_) : socket_; }

  // Sends the request and reads at the same time, so a reply that comes before the whole
  // request has gone out is taken in as it comes. The sending side is never shut down: a
  // half-closed connection may be taken for a closed one before the reply is written.
  void Transfer(std::string_view request) {
    size_t sent = 0;
    char buffer[8192];
    while (true) {
      const bool sending = sent < request.size();
      tcp::ByteStream::Readiness ready;
      // Once the whole request has gone out, `sending` is false and only readability is waited
      // for.
      tcp::Outcome outcome = Stream().Wait(sending, deadline_, &ready);
      if (outcome.status == tcp::Status::kFailed) return Fail("waiting on", outcome.error);
      if (outcome.status == tcp::Status::kTimedOut) {
        return TimedOut(sending ? "sending to " + endpoint_
                                : "waiting for " + endpoint_ + " to close the connection");
      }
      if (ready.writable) {
        size_t taken = 0;
        // Send may take fewer bytes than offered; `sent` advances by what was taken, and the rest
        // goes on a later pass.
        outcome = Stream().Send(request.substr(sent), &taken);
        if (outcome.status != tcp::Status::kOk) return Fail("sending to", outcome.error);
        sent += taken;
      }
      if (ready.readable) {
        size_t got = 0;
        bool closed = false;
        // The loop ends only here on a close, or on a failure or timeout; whether any reply came
        // is left to the caller through `received`.
        outcome = Stream().Receive(buffer, sizeof buffer, &got, &closed);
        if (outcome.status != tcp::Status::kOk) return Fail("receiving from", outcome.error);
        if (closed) {
          result_.outcome = ExchangeOutcome::kClosed;
          return;
        }
        // Only non-empty blocks are counted and passed to the callback.
        if (got > 0) {
          result_.received += got;
          on_received_(std::string_view(buffer, got));
        }
      }
    }
  }

  const std::string endpoint_;
  const std::string host_;
  const uint16_t port_;
  const std::chrono::milliseconds timeout_;
  const Clock::time_point deadline_;
  // Held by reference; this is valid only because the Exchange lives for a single ExchangeOverTcp
  // call.
  const std::optional<tcp::TlsSettings>& tls_settings_;
  const std::function<void(std::string_view)>& on_received_;
  tcp::TlsKeptSession* kept_;
  tcp::ClientSocket socket_;
  std::unique_ptr<tcp::TlsStream> tls_;  // over socket_, when TLS is asked for
  ExchangeResult result_;
};

}  // namespace

ExchangeResult ExchangeOverTcp(const std::string& host, uint16_t port, std::string_view request,
                               std::chrono::milliseconds timeout,
                               const std::optional<tcp::TlsSettings>& tls,
                               const std::function<void(std::string_view)>& on_received,
                               tcp::TlsKeptSession* kept) {
  // The temporary Exchange lives until Run returns, so the references it holds stay valid.
  return Exchange(host, port, timeout, tls, on_received, kept).Run(request);
}

}  // namespace zvclient
