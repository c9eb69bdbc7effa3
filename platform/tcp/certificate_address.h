#pragma once
// Whether a certificate names an IPv4 address. mbed TLS 2.28 checks a server's name against
// the DNS names of its certificate only (it drops IP addresses from its list of alternative
// names), so a client that connects to an address checks that address here.

#include <mbedtls/x509_crt.h>

#include <cstdint>

namespace tcp {

// True when the subject alternative names of `certificate` hold the IP address `address`
// (host byte order). A damaged extension counts as naming nothing.
bool CertificateNamesAddress(const mbedtls_x509_crt& certificate, uint32_t address);

}  // namespace tcp
