/*
 * Runs the same sweep as the address spacing with a fixed second: WaitFor drops each refusal older
 * than kSpacingMs while it finds the asking address's wait.
 */
#include "exchange/server/bad_user_pacing.h"

#include <iterator>

void BadUserPacing::Refused(const std::string& address, uint32_t now) {
  last_refusal_[address] = now;
}

uint32_t BadUserPacing::WaitFor(const std::string& address, uint32_t now) {
  uint32_t wait = 0;
  for (auto entry = last_refusal_.begin(); entry != last_refusal_.end();) {
    // Unsigned difference: right across a wrap of the tick counter.
    const uint32_t elapsed = now - entry->second;
    if (elapsed >= kSpacingMs) {
      entry = last_refusal_.erase(entry);
      continue;
    }
    // Example: refused at tick 5000, asked at 5300: wait 700.
    if (entry->first == address) wait = kSpacingMs - elapsed;
    entry = std::next(entry);
  }
  return wait;
}
