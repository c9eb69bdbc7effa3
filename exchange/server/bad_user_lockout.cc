/*
 * Keeps a deque of "Bad User" ticks per address, trimmed to the ten-minute window; reaching the
 * limit moves the address from failures_ to locked_since_. Unlock, called periodically, ends
 * expired locks and drops stale failure lists.
 */
#include "exchange/server/bad_user_lockout.h"

#include <algorithm>

// A non-positive limit or lock time leaves limit_ at 0, so Refused does nothing; the lock is
// capped at one day.
BadUserLockout::BadUserLockout(int limit, int lock_minutes)
    : limit_(limit > 0 && lock_minutes > 0 ? static_cast<size_t>(limit) : 0),
      lock_ms_(static_cast<uint32_t>(std::clamp(lock_minutes, 0, 24 * 60)) * 60000) {}

bool BadUserLockout::Refused(const std::string& address, uint32_t now) {
  if (limit_ == 0 || Locked(address, now)) return false;
  std::deque<uint32_t>& ticks = failures_[address];
  ticks.push_back(now);
  while (now - ticks.front() >= kFailureWindowMs) ticks.pop_front();
  if (ticks.size() < limit_) return false;
  failures_.erase(address);
  locked_since_[address] = now;
  return true;
}

bool BadUserLockout::Locked(const std::string& address, uint32_t now) const {
  const auto lock = locked_since_.find(address);
  return lock != locked_since_.end() && now - lock->second < lock_ms_;
}

std::vector<std::string> BadUserLockout::Unlock(uint32_t now) {
  std::vector<std::string> unlocked;
  for (auto lock = locked_since_.begin(); lock != locked_since_.end();) {
    if (now - lock->second >= lock_ms_) {
      unlocked.push_back(lock->first);
      lock = locked_since_.erase(lock);
    } else {
      ++lock;
    }
  }
  // Failures that have left the window are forgotten, so that a long-running program does not
  // keep every address that once mistyped a password.
  for (auto entry = failures_.begin(); entry != failures_.end();) {
    // back() is safe here: every deque kept in the map holds at least the tick that created it.
    if (now - entry->second.back() >= kFailureWindowMs) {
      entry = failures_.erase(entry);
    } else {
      ++entry;
    }
  }
  return unlocked;
}
