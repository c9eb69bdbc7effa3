/*
 * Turns table failures and recoveries into one-time status lines: Failed raises the unreachable or
 * disk-full state and returns its opening line, and Reached and Written clear those states and
 * return the closing lines. The two states are tracked apart, so both can hold at once, and a call
 * that finds its state unchanged returns an empty string.
 */
#include "exchange/server/table_outage.h"

#include <cstdio>

namespace {

std::string ClockText(const zvclock::LocalDateTime& at) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", at.hour, at.minute, at.second);
  return text;
}

// Unsigned subtraction with ticks taken as milliseconds: going from 4294967000 to 1000 gives 1296,
// which is "1", even across a counter wrap.
std::string Seconds(uint32_t from, uint32_t to) { return std::to_string((to - from) / 1000); }

}  // namespace

std::string TableOutage::Failed(const data::ErrorDeferral::StorageFailure& failure,
                                const std::string& folder, uint32_t now,
                                const zvclock::LocalDateTime& at, uint64_t refused) {
  folder_ = folder;
  const std::string since = " since " + ClockText(at) + ": ";
  // Any fault other than kUnreachable is reported as a full disk.
  if (failure.fault == xbase::StorageFault::kUnreachable) {
    if (unreachable_) return {};
    unreachable_ = true;
    unreachable_since_ = now;
    // Snapshot for Reached, which reports the difference: with 40 refused here and 52 there, it
    // says 12 requests were refused.
    refused_before_ = refused;
    return "The tables in " + folder + " cannot be reached" + since + failure.description;
  }
  if (disk_full_) return {};
  disk_full_ = true;
  disk_full_since_ = now;
  return "The tables in " + folder + " cannot be written" + since + "disk full (" +
         failure.description + ")";
}

std::string TableOutage::Reached(uint32_t now, uint64_t refused) {
  if (!unreachable_) return {};
  unreachable_ = false;
  return "The tables in " + folder_ + " are reachable again after " +
         Seconds(unreachable_since_, now) + " s; " + std::to_string(refused - refused_before_) +
         " requests were refused meanwhile";
}

std::string TableOutage::Written(uint32_t now) {
  if (!disk_full_) return {};
  disk_full_ = false;
  return "The tables in " + folder_ + " take writes again after " + Seconds(disk_full_since_, now) +
         " s without space";
}
