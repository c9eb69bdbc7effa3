#pragma once
// Addresses and ranges of addresses as a site writes them: "192.168.1.20", "10.0.0.0/8",
// "2001:db8::1", "2001:db8::/32". IPv4 addresses are kept as IPv4-mapped IPv6 ones, so that a
// peer that reaches a dual-stack listener as "::ffff:10.1.2.3" is the same as "10.1.2.3".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

using IpAddress = std::array<uint8_t, 16>;

// The address written as IPv4 dotted decimal or IPv6 text (brackets, zones and blanks are not
// accepted); empty for anything else.
std::optional<IpAddress> ParseIpAddress(std::string_view text);

struct IpRange {
  IpAddress first{};
  int prefix_bits = 128;  // leading bits a member shares with `first`

  bool Contains(const IpAddress& address) const;
};

// An address or an address with "/bits" (0-32 for IPv4, 0-128 for IPv6); empty when malformed.
// The bits below the prefix need not be zero ("10.1.2.3/8" is 10.0.0.0/8).
std::optional<IpRange> ParseIpRange(std::string_view text);

// The addresses a list of comma-separated ranges allows; blanks around an entry are ignored.
class IpAllowList {
 public:
  // The list, or the first entry that is not an address or range (in `bad_entry`).
  static std::optional<IpAllowList> Parse(std::string_view text, std::string* bad_entry);

  // Whether an empty list was given: then every address is allowed.
  bool AllowsAll() const { return ranges_.empty(); }
  // Whether the peer address (as text) is allowed; an address that cannot be read is allowed
  // only by an empty list.
  bool Allows(std::string_view address) const;

 private:
  std::vector<IpRange> ranges_;
};

}  // namespace net
