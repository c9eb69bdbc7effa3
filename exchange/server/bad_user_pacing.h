#pragma once
// Paces refused logins per peer address: once an address has been answered "Bad User", its
// next request is handled no sooner than a second later. A server that keeps serving during
// the pause after a reply thus lets nobody guess passwords faster than one that holds still
// for that second; other addresses are not slowed.

#include <cstdint>
#include <map>
#include <string>

class BadUserPacing {
 public:
  static constexpr uint32_t kSpacingMs = 1000;

  // `address` was answered "Bad User" at tick `now`.
  void Refused(const std::string& address, uint32_t now);
  // How many milliseconds after tick `now` a request from `address` may be handled; 0: at
  // once. Forgets refusals whose second is over.
  uint32_t WaitFor(const std::string& address, uint32_t now);

 private:
  std::map<std::string, uint32_t> last_refusal_;  // address -> tick of its last "Bad User"
};
