#pragma once
// What a TLS listener needs for every connection it accepts: the server's certificate chain and
// private key (PEM files), a random source, and one mbed TLS configuration that allows TLS 1.2
// or newer with ECDHE key exchange and AEAD ciphers (AES-GCM, ChaCha20-Poly1305) only.
// Sessions made from it hold it through a shared pointer, so it outlives its listener while one
// of its connections is open.

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <cstdint>
#include <memory>
#include <string>

namespace sock {

class TlsCredentials {
 public:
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
  mbedtls_entropy_context entropy_;
  mbedtls_ctr_drbg_context random_;
  mbedtls_x509_crt chain_;
  mbedtls_pk_context key_;
  mbedtls_ssl_config config_;
};

}  // namespace sock
