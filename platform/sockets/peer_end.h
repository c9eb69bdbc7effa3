#pragma once
// Whether the peer of a connected TCP socket has ended its sending side: the one question about
// a connection the component asks of the operating system itself, since reading the end through
// Qt would close the socket for sending as well.

#include <QtGlobal>

namespace sock {

// True when every byte the peer sent has been read and it has closed its sending side (a
// half-close or a full close look the same), or when the connection has broken. False while
// bytes wait unread or the peer may still send. Never blocks and consumes nothing.
bool PeerHasEnded(qintptr descriptor);

}  // namespace sock
