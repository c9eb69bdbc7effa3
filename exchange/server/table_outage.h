#pragma once
// Whether the server window's tables can be used, and the lines that say when that changes: the
// tables unreachable (their file server restarted or went off the network, every handle lost) or
// their disk full (writes refused, the handles still good). Each state is said once when it
// begins and once when it ends, however many requests it touches.

#include <cstdint>
#include <string>

#include "lib/data/error_deferral.h"
#include "platform/clock/clock.h"

class TableOutage {
 public:
  bool unreachable() const { return unreachable_; }
  bool disk_full() const { return disk_full_; }

  // A request met `failure` on the tables in `folder` at tick `now` (local time `at`), with
  // `refused` requests refused so far. The line that says so, or "" when that state was said.
  std::string Failed(const data::ErrorDeferral::StorageFailure& failure, const std::string& folder,
                     uint32_t now, const zvclock::LocalDateTime& at, uint64_t refused);
  // The tables were opened anew at tick `now`, with `refused` requests refused so far: the line
  // that says they are back ("" when they were not unreachable).
  std::string Reached(uint32_t now, uint64_t refused);
  // A write succeeded at tick `now`: the line that says the disk takes writes again ("" when it
  // was not full).
  std::string Written(uint32_t now);

 private:
  std::string folder_;
  bool unreachable_ = false;
  uint32_t unreachable_since_ = 0;
  uint64_t refused_before_ = 0;
  bool disk_full_ = false;
  uint32_t disk_full_since_ = 0;
};
