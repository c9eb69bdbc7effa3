/*
 * Parses address text into 16-byte IpAddress values, with IPv4 held in the ::ffff:0:0/96 mapped
 * form, and tests membership by comparing leading bits. ParseIpAddress picks the IPv6 parser
 * whenever the text has a colon, otherwise the dotted-decimal one. ParseIpRange adds an optional
 * "/bits" suffix; for IPv4 it shifts the bit count by 96 so the count applies to the mapped form.
 * IpAllowList::Parse splits the text on commas and trims each entry. Allows parses the peer text
 * once and tests it against each range in list order.
 */
#include "lib/net/ip_range.h"

#include <charconv>

namespace net {
namespace {

// Only spaces and tabs count as blanks.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A whole decimal number of at most `max`; empty otherwise.
std::optional<int> Decimal(std::string_view text, int max) {
  int value = 0;
  // At most three digits, so from_chars cannot overflow. Signs are rejected, while leading zeros
  // pass ("007" is 7).
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != text.npos) {
    return std::nullopt;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

std::optional<std::array<uint8_t, 4>> ParseIpv4(std::string_view text) {
  std::array<uint8_t, 4> bytes{};
  for (size_t i = 0; i < 4; ++i) {
    // Each of the first three parts ends at the next dot; the fourth takes the rest. So
    // "1.2.3.4.5" fails, because "4.5" is not all digits.
    const size_t dot = i < 3 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return std::nullopt;
    const std::optional<int> part = Decimal(text.substr(0, dot), 255);
    if (!part) return std::nullopt;
    bytes[i] = static_cast<uint8_t>(*part);
    text.remove_prefix(i < 3 ? dot + 1 : dot);
  }
  return bytes;
}

// The 16-bit groups of one side of "::" (no "::" inside), appended to `groups`; an IPv4 tail is
// two groups. False when malformed.
bool AppendGroups(std::string_view text, bool may_end_in_ipv4, std::vector<uint16_t>& groups) {
  // An empty side of "::" adds no groups; in "::1" the head is empty.
  if (text.empty()) return true;
  for (;;) {
    const size_t colon = text.find(':');
    const std::string_view group = text.substr(0, colon);
    if (colon == std::string_view::npos && may_end_in_ipv4 && group.find('.') != group.npos) {
      const auto v4 = ParseIpv4(group);
      if (!v4) return false;
      groups.push_back(static_cast<uint16_t>((*v4)[0] << 8 | (*v4)[1]));
      groups.push_back(static_cast<uint16_t>((*v4)[2] << 8 | (*v4)[3]));
      return true;
    }
    unsigned value = 0;
    // An empty group comes from a stray single colon, such as a leading ":" or the ":" left after
    // "::" in "1:::2". An empty group is refused.
    if (group.empty() || group.size() > 4) return false;
    // Base 16 accepts both upper- and lower-case hex digits; four digits at most keeps the value
    // within 16 bits.
    const auto [end, error] = std::from_chars(group.data(), group.data() + group.size(), value, 16);
    if (error != std::errc() || end != group.data() + group.size()) return false;
    groups.push_back(static_cast<uint16_t>(value));
    if (colon == std::string_view::npos) return true;
    text.remove_prefix(colon + 1);
  }
}

std::optional<IpAddress> ParseIpv6(std::string_view text) {
  const size_t gap = text.find("::");
  std::vector<uint16_t> head;
  std::vector<uint16_t> tail;
  if (gap == std::string_view::npos) {
    // Without "::", exactly eight groups are required, an IPv4 tail counting as two.
    if (!AppendGroups(text, true, head) || head.size() != 8) return std::nullopt;
  } else {
    const std::string_view after = text.substr(gap + 2);
    if (after.find("::") != after.npos) return std::nullopt;
    // At most seven groups in total, because "::" must stand for at least one zero group.
    if (!AppendGroups(text.substr(0, gap), false, head) || !AppendGroups(after, true, tail) ||
        head.size() + tail.size() > 7) {
      return std::nullopt;
    }
  }
  // Zero groups fill the gap. Example: "2001:db8::1" has two head groups and one tail group, so
  // the head is padded to seven and the tail appended, giving eight.
  head.resize(8 - tail.size(), 0);
  head.insert(head.end(), tail.begin(), tail.end());
  IpAddress address{};
  for (size_t i = 0; i < 8; ++i) {
    // Each group is stored high byte first.
    address[2 * i] = static_cast<uint8_t>(head[i] >> 8);
    address[2 * i + 1] = static_cast<uint8_t>(head[i]);
  }
  return address;
}

IpAddress Ipv4Mapped(const std::array<uint8_t, 4>& v4) {
  IpAddress address{};
  // Bytes 0 to 9 stay zero; 10 and 11 are 0xFF; the IPv4 bytes follow.
  address[10] = address[11] = 0xFF;
  for (size_t i = 0; i < 4; ++i) address[12 + i] = v4[i];
  return address;
}

}  // namespace

std::optional<IpAddress> ParseIpAddress(std::string_view text) {
  if (text.find(':') != text.npos) return ParseIpv6(text);
  if (const auto v4 = ParseIpv4(text)) return Ipv4Mapped(*v4);
  return std::nullopt;
}

bool IpRange::Contains(const IpAddress& address) const {
  for (int bit = 0; bit < prefix_bits; ++bit) {
    // Bits are walked from the most significant bit of byte 0. With prefix_bits 0 the loop never
    // runs, so every address matches. An IPv4 /8 (prefix 104) compares all of the first 13 bytes.
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (bit % 8));
    if ((address[bit / 8] & mask) != (first[bit / 8] & mask)) return false;
  }
  return true;
}

std::optional<IpRange> ParseIpRange(std::string_view text) {
  const size_t slash = text.find('/');
  const std::string_view address_text = text.substr(0, slash);
  const std::optional<IpAddress> address = ParseIpAddress(address_text);
  if (!address) return std::nullopt;
  const bool v4 = address_text.find(':') == address_text.npos;
  // Without a slash the range is the single address (all 128 bits).
  IpRange range{*address, 128};
  if (slash != std::string_view::npos) {
    const std::optional<int> bits = Decimal(text.substr(slash + 1), v4 ? 32 : 128);
    if (!bits) return std::nullopt;
    // IPv4 example: /24 becomes 120; /0 becomes 96, which still matches only mapped IPv4
    // addresses.
    range.prefix_bits = v4 ? 96 + *bits : *bits;
  }
  return range;
}

std::optional<IpAllowList> IpAllowList::Parse(std::string_view text, std::string* bad_entry) {
  IpAllowList list;
  // Only all-blank text gives the empty allow-everything list. A text such as "," yields an empty
  // entry and fails.
  if (Trimmed(text).empty()) return list;
  for (;;) {
    const size_t comma = text.find(',');
    const std::string_view entry = Trimmed(text.substr(0, comma));
    const std::optional<IpRange> range = ParseIpRange(entry);
    if (!range) {
      // The reported entry is the trimmed one.
      if (bad_entry) *bad_entry = std::string(entry);
      return std::nullopt;
    }
    list.ranges_.push_back(*range);
    if (comma == std::string_view::npos) return list;
    text.remove_prefix(comma + 1);
  }
}

bool IpAllowList::Allows(std::string_view address) const {
  // An empty list allows even text that is not an address.
  if (ranges_.empty()) return true;
  const std::optional<IpAddress> parsed = ParseIpAddress(address);
  if (!parsed) return false;
  for (const IpRange& range : ranges_) {
    if (range.Contains(*parsed)) return true;
  }
  return false;
}

}  // namespace net
