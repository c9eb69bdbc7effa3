#pragma once
// A small SMTP server on 127.0.0.1 for tests: it takes sessions one after the other on its own
// thread, accepts every mail and records what each session said. It offers AUTH PLAIN when
// asked to (accepting or refusing every login), and STARTTLS when asked to: refusing it, or
// going into a TLS handshake with the test certificate, which no system trusts; the session
// ends with that handshake.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback.h"
#include "tests/support/tls_server.h"

namespace testing_support {

// A listening socket on 127.0.0.1 that never accepts: connections complete, nothing is said.
using SilentListener = LoopbackSocket;

class SmtpSink {
 public:
  struct Session {
    std::vector<std::string> commands;  // every line the client sent outside DATA
    std::string data;                   // the message after DATA, without the final dot line
    bool tls = false;                   // a TLS handshake completed after STARTTLS
  };

  enum class Login { kNotOffered, kAccepted, kRefused };
  enum class StartTls { kNotOffered, kRefused, kUntrustedCertificate };

  explicit SmtpSink(Login login = Login::kNotOffered, StartTls start_tls = StartTls::kNotOffered)
      : login_(login), start_tls_(start_tls), thread_([this] { Serve(); }) {}
  ~SmtpSink() {
    stop_ = true;
    thread_.join();
  }
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  int port() const { return listener_.port(); }

  // The finished sessions, once `count` of them have finished (or after 5 s).
  std::vector<Session> Sessions(size_t count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (sessions_.size() >= count || std::chrono::steady_clock::now() > deadline) {
          return sessions_;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  void Serve() {
    while (!stop_) {
      if (std::unique_ptr<LoopbackConnection> client = listener_.Accept(20)) Talk(*client);
    }
  }

  // One line without its CR LF; false when the client went away or the sink stops.
  bool ReadLine(LoopbackConnection& client, std::string& pending, std::string& line) {
    for (;;) {
      size_t end = pending.find("\r\n");
      if (end != std::string::npos) {
        line = pending.substr(0, end);
        pending.erase(0, end + 2);
        return true;
      }
      if (stop_) return false;
      if (client.Receive(&pending, 20) == LoopbackConnection::Received::kClosed) return false;
    }
  }

  static void Say(LoopbackConnection& client, const std::string& text) { client.Send(text); }

  void Talk(LoopbackConnection& client) {
    Session session;
    std::string pending, line;
    Say(client, "220 sink ESMTP\r\n");
    while (ReadLine(client, pending, line)) {
      session.commands.push_back(line);
      const std::string verb = line.substr(0, 4);
      if (verb == "EHLO") {
        Say(client, std::string("250-sink\r\n") +
                        (start_tls_ != StartTls::kNotOffered ? "250-STARTTLS\r\n" : "") +
                        (login_ != Login::kNotOffered ? "250-AUTH PLAIN\r\n" : "") +
                        "250 8BITMIME\r\n");
      } else if (line == "STARTTLS" && start_tls_ == StartTls::kRefused) {
        Say(client, "454 TLS not available now\r\n");
      } else if (line == "STARTTLS" && start_tls_ == StartTls::kUntrustedCertificate) {
        Say(client, "220 go ahead\r\n");
        const std::string tls = ZV_FIXTURES_DIR "/tls/";
        session.tls = TlsHandshakeCompletes(client, tls + "server.pem", tls + "server.key");
        break;
      } else if (verb == "AUTH") {
        if (line == "AUTH PLAIN") {  // the credentials follow on their own line
          Say(client, "334 \r\n");
          if (!ReadLine(client, pending, line)) break;
          session.commands.push_back(line);
        }
        Say(client, login_ == Login::kAccepted ? "235 ok\r\n" : "535 denied\r\n");
      } else if (verb == "DATA") {
        Say(client, "354 go on\r\n");
        while (ReadLine(client, pending, line) && line != ".") session.data += line + "\r\n";
        Say(client, "250 queued\r\n");
      } else if (verb == "QUIT") {
        Say(client, "221 bye\r\n");
        break;
      } else {
        Say(client, "250 ok\r\n");
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    sessions_.push_back(std::move(session));
  }

  const Login login_;
  const StartTls start_tls_;
  LoopbackSocket listener_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Session> sessions_;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace testing_support
