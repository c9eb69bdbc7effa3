/*
 * Records each address's last tick in a map; every call to WaitFor also sweeps the whole map and
 * drops entries whose spacing has run out.
 */
#include "exchange/server/address_spacing.h"

#include <iterator>

void AddressSpacing::Happened(const std::string& address, uint32_t now) { last_[address] = now; }

uint32_t AddressSpacing::WaitFor(const std::string& address, uint32_t now) {
  uint32_t wait = 0;
  for (auto entry = last_.begin(); entry != last_.end();) {
    // Unsigned difference: right across a wrap of the tick counter.
    const uint32_t elapsed = now - entry->second;
    if (elapsed >= spacing_ms_) {
      entry = last_.erase(entry);
      continue;
    }
    // Example: spacing 1000, event at tick 400, asked at 1100: wait 300.
    if (entry->first == address) wait = spacing_ms_ - elapsed;
    entry = std::next(entry);
  }
  return wait;
}
