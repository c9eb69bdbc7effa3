#pragma once
// A TLS server for tests (mbed TLS over a loopback socket on 127.0.0.1): it serves one connection
// on a thread of its own with the certificate and key given, reads the request up to the end of
// the envelope, answers `reply` and closes. Every wait is bounded, so no test hangs.

#include <memory>
#include <string>
#include <thread>

#include "tests/support/loopback.h"

namespace testing_support {

// Runs the server's side of a TLS handshake over `connection` with the certificate and key
// files, within 10 s; true when the handshake completed. The session ends with the call.
bool TlsHandshakeCompletes(LoopbackConnection& connection, const std::string& certificate_file,
                           const std::string& key_file);

class TlsOneConnectionServer {
 public:
  TlsOneConnectionServer(std::string certificate_file, std::string key_file, std::string reply);
  ~TlsOneConnectionServer();
  TlsOneConnectionServer(const TlsOneConnectionServer&) = delete;
  TlsOneConnectionServer& operator=(const TlsOneConnectionServer&) = delete;

  std::string Endpoint() const { return listener_.Endpoint(); }

  struct Served {
    bool handshake_done = false;
    std::string received;  // the request as it arrived, decrypted
    std::string error;     // the server's own failure, for the test's messages
  };
  // What happened, once the connection is over.
  Served Finish();

 private:
  void Serve(const std::string& certificate_file, const std::string& key_file,
             const std::string& reply);

  LoopbackSocket listener_;
  Served served_;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace testing_support
