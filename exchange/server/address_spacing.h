#pragma once
// Keeps events of one kind apart per peer address: once an address has had one, its next is
// due no sooner than a fixed spacing later; other addresses are not held back. The server
// window paces refused logins with it (a second: a server that keeps serving during the pause
// after a reply thus lets nobody guess passwords faster than one that holds still for that
// second) and its notes about refused connections (a minute).

#include <cstdint>
#include <map>
#include <string>

class AddressSpacing {
 public:
  explicit AddressSpacing(uint32_t spacing_ms) : spacing_ms_(spacing_ms) {}

  // `address` had its event at tick `now`.
  void Happened(const std::string& address, uint32_t now);
  // How many milliseconds after tick `now` the next event of `address` is due; 0: at once.
  // Forgets events whose spacing is over.
  uint32_t WaitFor(const std::string& address, uint32_t now);

 private:
  uint32_t spacing_ms_;
  std::map<std::string, uint32_t> last_;  // address -> tick of its last event
};
