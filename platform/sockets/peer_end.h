#pragma once
// Whether the peer of a connected TCP socket has ended its sending side, asked of the system
// without consuming anything (on Linux, reading the end through Qt would close the socket for
// sending as well). One file per system.

#include <cstdint>

namespace sock {

// True when every byte the peer sent has been read and it has closed its sending side (a
// half-close or a full close look the same), or when the connection has broken. False while
// bytes wait unread or the peer may still send. Never blocks and consumes nothing.
bool PeerHasEnded(intptr_t descriptor);

}  // namespace sock
