/*
 * Turns a CSC_* result code from the exported entry points into a short fixed English message. It
 * keeps no state, so it can be called from any thread.
 */
#include "platform/sockets/error_text.h"

#include "platform/sockets/csc32.h"

namespace sock {

// Each message is a string literal, so the returned view stays valid for the whole run and the
// caller never has to free it or copy it.
std::string_view ErrorText(int32_t code) {
  switch (code) {
    case CSC_NOT_ATTACHED:
      return "the socket component has not been initialised";
    case CSC_NO_EVENT_LOOP:
      return "no application event loop on the calling thread";
    case CSC_BAD_ARGUMENT:
      return "an argument is out of range";
    case CSC_UNKNOWN_HANDLE:
      return "no open connection or listener has that handle";
    case CSC_NO_FREE_HANDLE:
      return "all connection handles are in use";
    case CSC_NOTHING_WAITING:
      return "no connection is waiting";
    case CSC_LISTEN_FAILED:
      return "cannot listen on that address and port";
    case CSC_TOO_MANY_LISTENERS:
      return "all listener handles are in use";
    case CSC_BAD_ADDRESS:
      return "the host is not a valid address";
    case CSC_NOT_CONNECTED:
      return "the connection has been closed by the peer";
    case CSC_SEND_FAILED:
      return "the data could not be queued for sending";
    case CSC_TLS_CERTIFICATE_UNREADABLE:
      return "the TLS certificate file is missing or cannot be read";
    case CSC_TLS_CERTIFICATE_INVALID:
      return "the TLS certificate file holds no valid PEM certificate";
    case CSC_TLS_KEY_UNREADABLE:
      return "the TLS key file is missing or cannot be read";
    case CSC_TLS_KEY_INVALID:
      return "the TLS key file holds no valid unencrypted PEM private key";
    case CSC_TLS_KEY_MISMATCH:
      return "the TLS key does not belong to the certificate";
    case CSC_TLS_SETUP_FAILED:
      return "TLS cannot be set up: no random source";
    // Any value without a case here gets this text, so the result is never an empty view.
    default:
      return "unknown error code";
  }
}

}  // namespace sock
