#pragma once
// Locks out addresses that keep guessing: an address answered "Bad User" `limit` times within
// ten minutes is refused at accept for `lock_minutes`. Either setting 0 turns it off. Times are
// ticks of the millisecond counter; differences stay right across its wrap.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class BadUserLockout {
 public:
  static constexpr uint32_t kFailureWindowMs = 10 * 60 * 1000;

  BadUserLockout() = default;
  BadUserLockout(int limit, int lock_minutes);

  // `address` was answered "Bad User" at tick `now`; true when this refusal locks it.
  bool Refused(const std::string& address, uint32_t now);
  // Whether `address` is locked out at tick `now`.
  bool Locked(const std::string& address, uint32_t now) const;
  // The addresses whose lock has run out by tick `now`; they are forgotten, failures and all.
  std::vector<std::string> Unlock(uint32_t now);

  int lock_minutes() const { return static_cast<int>(lock_ms_ / 60000); }

 private:
  size_t limit_ = 0;  // 0: off
  uint32_t lock_ms_ = 0;
  std::map<std::string, std::deque<uint32_t>> failures_;  // address -> ticks, oldest first
  std::map<std::string, uint32_t> locked_since_;
};
