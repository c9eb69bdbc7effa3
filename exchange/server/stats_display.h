#pragma once
// The interface's counters as the server window shows them, in the spare edit controls under
// "Active Connections": one line by action, one of outcomes, one of the bounds and the slowest
// request, and the time of the last request beside them.

#include <string>

#include "exchange/exchange_stats.h"

struct StatsDisplay {
  std::string actions;       // "GETINFO n  ROOM SERVICE n  GETSTATEMENT n"
  std::string outcomes;      // "Errors n  Postings n  Repeated orders n  Refused n" (at accept)
  std::string bounds;        // "Closed by bounds n  Slowest n ms (ACTION)"
  std::string last_request;  // "dd/mm/yy hh:mm:ss", empty before the first
};

StatsDisplay ShownStats(const exchange::ExchangeStats::Counters& counters);
