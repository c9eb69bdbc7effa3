#include <winsock2.h>

#include "platform/sockets/peer_end.h"

namespace sock {

// The component's sockets are non-blocking (WSAAsyncSelect makes them so).
bool PeerHasEnded(intptr_t descriptor) {
  char byte = 0;
  const int peeked = ::recv(static_cast<SOCKET>(descriptor), &byte, 1, MSG_PEEK);
  if (peeked == 0) return true;  // the end of the stream
  if (peeked > 0) return false;
  const int error = ::WSAGetLastError();
  return error != WSAEWOULDBLOCK && error != WSAEINTR && error != WSAEINPROGRESS;
}

}  // namespace sock
