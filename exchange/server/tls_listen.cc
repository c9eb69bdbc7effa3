/*
 * Checks the TLS file settings, resolves the two file names against the program directory and
 * words the line shown when listening fails. TlsSettingsProblem and TlsFilesOf both trim blanks
 * first, so a value made only of blanks counts as not set. TlsFilesOf yields files only when both
 * are named, and ListenFailureText names a file only when it is given them.
 */
#include "exchange/server/tls_listen.h"

#include <filesystem>

#include "lib/data/text_fields.h"
#include "platform/sockets/csc32.h"

namespace {

std::string Trimmed(const std::string& text) { return data::TrimBlanks(text); }

std::string InProgramDirectory(const std::string& file, const std::string& program_directory) {
  const std::filesystem::path path(file);
  // An absolute name is kept as written; a relative one such as "site.pem" is joined under the
  // program directory.
  if (path.is_absolute()) return file;
  return (std::filesystem::path(program_directory) / path).string();
}

}  // namespace

std::string TlsSettingsProblem(const ExchangeSettings& settings) {
  const bool certificate = !Trimmed(settings.tls_certificate).empty();
  const bool key = !Trimmed(settings.tls_key).empty();
  // Equal flags cover both files named and both left blank, and either way there is nothing to
  // report.
  if (certificate == key) return "";
  return certificate ? "TlsCertificate is set in ziruvuz.ini but TlsKey is not"
                     : "TlsKey is set in ziruvuz.ini but TlsCertificate is not";
}

std::optional<net::TlsFiles> TlsFilesOf(const ExchangeSettings& settings,
                                        const std::string& program_directory) {
  const std::string certificate = Trimmed(settings.tls_certificate);
  const std::string key = Trimmed(settings.tls_key);
  if (certificate.empty() || key.empty()) return std::nullopt;
  return net::TlsFiles{InProgramDirectory(certificate, program_directory),
                       InProgramDirectory(key, program_directory)};
}

std::string ListenFailureText(const std::string& address, int32_t port, int32_t code,
                              const std::string& description,
                              const std::optional<net::TlsFiles>& tls) {
  std::string what;
  if (tls) {
    // Only these codes name a file; any other code, or no TLS files, leaves `what` empty and gives
    // the plain form.
    switch (code) {
      case CSC_TLS_CERTIFICATE_UNREADABLE:
        what = "cannot read TLS certificate " + tls->certificate;
        break;
      case CSC_TLS_CERTIFICATE_INVALID:
        what = "cannot use TLS certificate " + tls->certificate;
        break;
      case CSC_TLS_KEY_UNREADABLE:
        what = "cannot read TLS key " + tls->key;
        break;
      case CSC_TLS_KEY_INVALID:
        what = "cannot use TLS key " + tls->key;
        break;
      case CSC_TLS_KEY_MISMATCH:
        what = "TLS key " + tls->key + " does not belong to certificate " + tls->certificate;
        break;
      default:
        break;
    }
  }
  const std::string reason =
      "error " + std::to_string(code) + (description.empty() ? "" : ": " + description);
  const std::string where = "Not listening on " + address + ":" + std::to_string(port);
  // With port 8443, code 5, an empty description and no TLS files, the line reads "Not listening
  // on host:8443 (error 5)" for address "host".
  return what.empty() ? where + " (" + reason + ")" : where + ": " + what + " (" + reason + ")";
}
