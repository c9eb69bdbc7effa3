/*
 * Walks the raw DER of a certificate's v3 extensions with the mbed TLS ASN.1 readers to find the
 * subject alternative name extension. It then scans that extension's GeneralNames for a 4-byte
 * iPAddress equal to the wanted address. Any parse failure along the way ends the search with
 * false.
 */
#include "platform/tcp/certificate_address.h"

#include <mbedtls/asn1.h>
#include <mbedtls/oid.h>

#include <cstring>

namespace tcp {
namespace {

constexpr int kConstructedSequence = MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE;
// This is the context-specific primitive tag 7. Its content is the raw address bytes, 4 for IPv4
// and 16 for IPv6, so only 4-byte entries can match.
constexpr int kIpAddressTag = MBEDTLS_ASN1_CONTEXT_SPECIFIC | 7;  // GeneralName iPAddress

// GeneralNames ::= SEQUENCE OF GeneralName, looked through for a 4-byte iPAddress equal to
// `wanted` (network byte order).
bool NamesHoldAddress(unsigned char* p, const unsigned char* end, const unsigned char wanted[4]) {
  size_t len = 0;
  if (mbedtls_asn1_get_tag(&p, end, &len, kConstructedSequence) != 0) return false;
  end = p + len;
  while (p < end) {
    // Each GeneralName is taken as one tag byte and a length, and its content is skipped without
    // being parsed.
    const int tag = *p++;
    if (mbedtls_asn1_get_len(&p, end, &len) != 0) return false;
    if (tag == kIpAddressTag && len == 4 && std::memcmp(p, wanted, 4) == 0) return true;
    // get_len has already checked that len fits before end.
    p += len;
  }
  return false;
}

}  // namespace

bool CertificateNamesAddress(const mbedtls_x509_crt& certificate, uint32_t address) {
  const unsigned char wanted[4] = {
      static_cast<unsigned char>(address >> 24), static_cast<unsigned char>(address >> 16),
      static_cast<unsigned char>(address >> 8), static_cast<unsigned char>(address)};
  // Extensions ::= SEQUENCE OF Extension; Extension ::= SEQUENCE { extnID OBJECT IDENTIFIER,
  // critical BOOLEAN DEFAULT FALSE, extnValue OCTET STRING }.
  unsigned char* p = certificate.v3_ext.p;
  // A certificate without v3 extensions has a null pointer here.
  if (!p) return false;
  const unsigned char* end = p + certificate.v3_ext.len;
  size_t len = 0;
  if (mbedtls_asn1_get_tag(&p, end, &len, kConstructedSequence) != 0) return false;
  end = p + len;
  while (p < end) {
    if (mbedtls_asn1_get_tag(&p, end, &len, kConstructedSequence) != 0) return false;
    // The end of each extension bounds its fields and is where the next extension starts.
    unsigned char* const extension_end = p + len;
    mbedtls_asn1_buf oid{};
    if (mbedtls_asn1_get_tag(&p, extension_end, &oid.len, MBEDTLS_ASN1_OID) != 0) return false;
    oid.p = p;
    p += oid.len;
    int critical = 0;
    // When the BOOLEAN is absent, p is left where it was, so the result is not needed.
    mbedtls_asn1_get_bool(&p, extension_end, &critical);  // optional
    if (mbedtls_asn1_get_tag(&p, extension_end, &len, MBEDTLS_ASN1_OCTET_STRING) != 0) {
      return false;
    }
    if (MBEDTLS_OID_CMP(MBEDTLS_OID_SUBJECT_ALT_NAME, &oid) == 0) {
      // Only the first subject alternative name extension is searched, and its result is final.
      return NamesHoldAddress(p, p + len, wanted);
    }
    p = extension_end;
  }
  return false;
}

}  // namespace tcp
