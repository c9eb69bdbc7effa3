#pragma once
// What a TLS listener needs for every connection it accepts: the server's certificate chain and
// private key (PEM files), a random source, and one mbed TLS configuration that allows TLS 1.2
// or newer with ECDHE key exchange and AEAD ciphers (AES-GCM, ChaCha20-Poly1305) only, and
// resumes the sessions of returning clients: from a session ticket (RFC 5077) sealed with a key
// made at start and replaced every kSessionLifetime, or from a small cache of recent sessions for
// clients that take no tickets. Both live in memory only, so a restart forgets every session.
// Sessions made from it hold it through a shared pointer, so it outlives its listener while one
// of its connections is open.

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/ssl_cache.h>
#include <mbedtls/ssl_ticket.h>
#include <mbedtls/x509_crt.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace sock {

class TlsCredentials {
 public:
  // How long a session can be resumed after its full handshake; the ticket key is replaced as
  // often (tickets sealed with the key before are still read until they are that old).
  static constexpr std::chrono::seconds kSessionLifetime{3600};
  // Sessions kept for clients that take no tickets; the oldest gives way.
  static constexpr int kCachedSessions = 64;

  // Loads the certificate chain and key; null with `*failure` set to one of the CSC_TLS_* codes
  // when a file is missing or unreadable, holds no valid PEM, or the key does not belong to the
  // chain's first certificate.
  static std::shared_ptr<TlsCredentials> Load(const std::string& certificate_path,
                                              const std::string& key_path, int32_t* failure);

  TlsCredentials();
  ~TlsCredentials();
  TlsCredentials(const TlsCredentials&) = delete;
  TlsCredentials& operator=(const TlsCredentials&) = delete;

  const mbedtls_ssl_config* config() const { return &config_; }

 private:
  // Tickets and the session cache on the configuration; false when the ticket key cannot be made.
  bool SetUpResumption();

  mbedtls_entropy_context entropy_;
  mbedtls_ctr_drbg_context random_;
  mbedtls_x509_crt chain_;
  mbedtls_pk_context key_;
  mbedtls_ssl_ticket_context tickets_;
  mbedtls_ssl_cache_context cache_;
  mbedtls_ssl_config config_;
};

}  // namespace sock
