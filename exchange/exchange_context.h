#pragma once
// What every request is handled with: the side of the connection it came in on, the exchange's
// open tables, the counters it adds to, and how long the request may wait for tables and records
// other stations hold. Everything referred to must outlive the context.

#include <utility>

#include "exchange/connection_side.h"
#include "exchange/exchange_stats.h"
#include "exchange/exchange_tables.h"
#include "exchange/request_log.h"
#include "lib/data/wait_policy.h"

namespace exchange {

struct ExchangeContext {
  ExchangeContext(ConnectionSide& side, ExchangeTables& tables, ExchangeStats& stats,
                  data::WaitPolicy waits = {})
      : side(side), tables(tables), stats(stats), waits(std::move(waits)) {}

  ConnectionSide& side;
  ExchangeTables& tables;
  ExchangeStats& stats;
  // The rule each request starts afresh with (its budget is the request's own); by default the
  // unlimited waits of the data layer.
  data::WaitPolicy waits;
  // Whether an order already on the folio is answered without being posted again.
  bool repeat_order_check = true;
  // Where log records go that the tables cannot take; none: they are lost with the error.
  RequestLog* request_log = nullptr;
  // The tables cannot be reached (their handles are closed until they can): every request is
  // refused at once, and its log records go to the request log's spool.
  bool tables_unavailable = false;
};

}  // namespace exchange
