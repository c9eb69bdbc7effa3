// The address look-up, the same on every system.
#include "net_headers.h"  // the system's own, from its folder under system/
#include "platform/tcp/client_socket.h"
#include "platform/tcp/net_system.h"

namespace tcp {

std::vector<Ipv4Endpoint> Resolve(const std::string& host, uint16_t port, std::string* error) {
  std::vector<Ipv4Endpoint> endpoints;
  if (!StartSockets(error)) return endpoints;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int lookup = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (lookup != 0) {
    *error = LookUpErrorText(lookup);
    return endpoints;
  }
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    endpoints.push_back({ntohl(address->sin_addr.s_addr), port});
  }
  ::freeaddrinfo(found);
  return endpoints;
}

}  // namespace tcp
