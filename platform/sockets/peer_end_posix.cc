/*
 * Peeks one byte without blocking. Zero means the stream has ended and data means it has not; any
 * error other than would-block or an interrupt counts as broken.
 */
#include <sys/socket.h>

#include <cerrno>

#include "platform/sockets/peer_end.h"

namespace sock {

bool PeerHasEnded(intptr_t descriptor) {
  char byte = 0;
  const ssize_t peeked = ::recv(static_cast<int>(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (peeked == 0) return true;  // the end of the stream
  if (peeked > 0) return false;
  return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

}  // namespace sock
