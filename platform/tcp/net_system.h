#pragma once
// What the address look-up needs from the system beside the BSD calls every system has. One
// file per system (client_socket_posix.cc, client_socket_windows.cc).

#include <string>

namespace tcp {

// Makes the system's sockets usable; false, with `*error` set, when the system refuses.
bool StartSockets(std::string* error);

// The text for an address look-up's failure `code` (as getaddrinfo returns it).
std::string LookUpErrorText(int code);

}  // namespace tcp
