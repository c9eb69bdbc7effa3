/*
 * Turns the counters into the window's display lines, only reading them; the outcome line gains a
 * warning while the tables are unreachable.
 */
#include "exchange/server/stats_display.h"

#include <cstdio>

StatsDisplay ShownStats(const exchange::ExchangeStats::Counters& c) {
  using std::to_string;
  StatsDisplay shown;
  shown.actions = "GETINFO " + to_string(c.getinfo) + "  ROOM SERVICE " +
                  to_string(c.room_service) + "  GETSTATEMENT " + to_string(c.getstatement);
  // Refused adds the addresses refused at accept to those locked out.
  shown.outcomes = "Errors " + to_string(c.error_replies) + "  Postings " + to_string(c.postings) +
                   "  Repeated orders " + to_string(c.repeated_orders) + "  Refused " +
                   to_string(c.refused_address + c.locked_out);
  if (c.unreachable_since) shown.outcomes += "  TABLES UNREACHABLE";
  // Failed accepts count among the bound closes.
  const uint64_t closed =
      c.closed_idle + c.closed_request_timeout + c.closed_too_large + c.accepts_failed;
  shown.bounds = "Closed by bounds " + to_string(closed) + "  Slowest " +
                 to_string(c.slowest_request_ms) + " ms (" +
                 exchange::StatsName(c.slowest_request_action) + ")";
  if (const auto& at = c.last_request) {
    char text[32];
    // Each field is padded to two digits and the year cut to its last two, giving dd/mm/yy
    // hh:mm:ss.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", at->day, at->month,
                  at->year % 100, at->hour, at->minute, at->second);
    shown.last_request = text;
  }
  return shown;
}
