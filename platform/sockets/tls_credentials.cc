#include "platform/sockets/tls_credentials.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "platform/sockets/csc32.h"

namespace sock {
namespace {

// ECDHE only (forward secrecy) with AEAD ciphers only; TLS 1.2 suites (the library's TLS 1.3 is
// not built in 2.28).
constexpr int kCipherSuites[] = {
    MBEDTLS_TLS_ECDHE_ECDSA_WITH_AES_256_GCM_SHA384,
    MBEDTLS_TLS_ECDHE_RSA_WITH_AES_256_GCM_SHA384,
    MBEDTLS_TLS_ECDHE_ECDSA_WITH_AES_128_GCM_SHA256,
    MBEDTLS_TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256,
    MBEDTLS_TLS_ECDHE_ECDSA_WITH_CHACHA20_POLY1305_SHA256,
    MBEDTLS_TLS_ECDHE_RSA_WITH_CHACHA20_POLY1305_SHA256,
    0,
};

constexpr char kPersonalisation[] = "ziruvuz tls server";

// The file's bytes with a terminating NUL (mbed TLS takes PEM text with it); empty when the
// file cannot be opened or read.
std::optional<std::string> ReadPem(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  text.push_back('\0');
  return text;
}

const unsigned char* Bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

TlsCredentials::TlsCredentials() {
  mbedtls_entropy_init(&entropy_);
  mbedtls_ctr_drbg_init(&random_);
  mbedtls_x509_crt_init(&chain_);
  mbedtls_pk_init(&key_);
  mbedtls_ssl_ticket_init(&tickets_);
  mbedtls_ssl_cache_init(&cache_);
  mbedtls_ssl_config_init(&config_);
}

TlsCredentials::~TlsCredentials() {
  mbedtls_ssl_config_free(&config_);
  mbedtls_ssl_cache_free(&cache_);
  mbedtls_ssl_ticket_free(&tickets_);
  mbedtls_pk_free(&key_);
  mbedtls_x509_crt_free(&chain_);
  mbedtls_ctr_drbg_free(&random_);
  mbedtls_entropy_free(&entropy_);
}

std::shared_ptr<TlsCredentials> TlsCredentials::Load(const std::string& certificate_path,
                                                     const std::string& key_path,
                                                     int32_t* failure) {
  auto credentials = std::make_shared<TlsCredentials>();
  const std::optional<std::string> certificate = ReadPem(certificate_path);
  const std::optional<std::string> key = ReadPem(key_path);
  // A positive result counts certificates that could not be parsed: refused too.
  if (!certificate) {
    *failure = CSC_TLS_CERTIFICATE_UNREADABLE;
  } else if (mbedtls_x509_crt_parse(&credentials->chain_, Bytes(*certificate),
                                    certificate->size()) != 0) {
    *failure = CSC_TLS_CERTIFICATE_INVALID;
  } else if (!key) {
    *failure = CSC_TLS_KEY_UNREADABLE;
  } else if (mbedtls_pk_parse_key(&credentials->key_, Bytes(*key), key->size(), nullptr, 0) != 0) {
    *failure = CSC_TLS_KEY_INVALID;
  } else if (mbedtls_pk_check_pair(&credentials->chain_.pk, &credentials->key_) != 0) {
    *failure = CSC_TLS_KEY_MISMATCH;
  } else if (mbedtls_ctr_drbg_seed(&credentials->random_, mbedtls_entropy_func,
                                   &credentials->entropy_, Bytes(kPersonalisation),
                                   sizeof kPersonalisation - 1) != 0 ||
             mbedtls_ssl_config_defaults(&credentials->config_, MBEDTLS_SSL_IS_SERVER,
                                         MBEDTLS_SSL_TRANSPORT_STREAM,
                                         MBEDTLS_SSL_PRESET_DEFAULT) != 0 ||
             mbedtls_ssl_conf_own_cert(&credentials->config_, &credentials->chain_,
                                       &credentials->key_) != 0 ||
             !credentials->SetUpResumption()) {
    *failure = CSC_TLS_SETUP_FAILED;
  } else {
    mbedtls_ssl_config& config = credentials->config_;
    mbedtls_ssl_conf_rng(&config, mbedtls_ctr_drbg_random, &credentials->random_);
    mbedtls_ssl_conf_min_version(&config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
    mbedtls_ssl_conf_ciphersuites(&config, kCipherSuites);
    return credentials;
  }
  return nullptr;
}

bool TlsCredentials::SetUpResumption() {
  // The library makes the ticket key from the random source now, and a new one whenever the
  // active key is kSessionLifetime old; it keeps the one before to read the tickets still valid.
  const auto lifetime = static_cast<uint32_t>(kSessionLifetime.count());
  if (mbedtls_ssl_ticket_setup(&tickets_, mbedtls_ctr_drbg_random, &random_,
                               MBEDTLS_CIPHER_AES_256_GCM, lifetime) != 0) {
    return false;
  }
  mbedtls_ssl_conf_session_tickets_cb(&config_, mbedtls_ssl_ticket_write, mbedtls_ssl_ticket_parse,
                                      &tickets_);
  mbedtls_ssl_cache_set_max_entries(&cache_, kCachedSessions);
  mbedtls_ssl_cache_set_timeout(&cache_, static_cast<int>(lifetime));
  mbedtls_ssl_conf_session_cache(&config_, &cache_, mbedtls_ssl_cache_get, mbedtls_ssl_cache_set);
  return true;
}

}  // namespace sock
