/*
 * Keeps the exchange's counters and writes them out as "name value" lines. Each request pushes an
 * in-flight entry in RequestBegins; ActionChosen and ReplySent mark the newest entry, and
 * RequestEnds pops it to update the slowest request, so the calls must come in that order and nest
 * last in, first out. TablesLost and TablesBack bracket one outage of the tables, and FileText
 * adds the outage still running. Times are taken from a millisecond tick counter passed in as
 * `now`.
 */
#include "exchange/exchange_stats.h"

#include <cstdio>

namespace exchange {

namespace {

// "-" stands for a time that has not happened yet, such as the last request before any has come
// in.
std::string TimeText(const std::optional<zvclock::LocalDateTime>& at) {
  if (!at) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", at->year, at->month, at->day,
                at->hour, at->minute, at->second);
  return text;
}

}  // namespace

const char* StatsName(RequestAction action) {
  switch (action) {
    case RequestAction::kGetInfo:
      return "GETINFO";
    case RequestAction::kRoomService:
      return "ROOM_SERVICE";
    case RequestAction::kGetStatement:
      return "GETSTATEMENT";
    case RequestAction::kNone:
      break;
  }
  return "none";
}

void ExchangeStats::RequestBegins(uint32_t now, const zvclock::LocalDateTime& at) {
  ++counters_.requests;
  counters_.last_request = at;
  // The action is still unknown here; ActionChosen fills it in and ReplySent fills in the reply
  // time.
  in_flight_.push_back({now, RequestAction::kNone, std::nullopt});
}

void ExchangeStats::ActionChosen(RequestAction action) {
  switch (action) {
    case RequestAction::kGetInfo:
      ++counters_.getinfo;
      break;
    case RequestAction::kRoomService:
      ++counters_.room_service;
      break;
    case RequestAction::kGetStatement:
      ++counters_.getstatement;
      break;
    case RequestAction::kNone:
      break;
  }
  // Only the newest request is marked, because it is the one being handled.
  if (!in_flight_.empty()) in_flight_.back().action = action;
}

void ExchangeStats::ReplySent(uint32_t now, bool error_reply) {
  if (error_reply) ++counters_.error_replies;
  // Only the first reply is timed; a later reply to the same request leaves the time unchanged.
  if (!in_flight_.empty() && !in_flight_.back().replied) in_flight_.back().replied = now;
}

void ExchangeStats::RequestEnds(uint32_t now) {
  if (in_flight_.empty()) return;
  const InFlight request = in_flight_.back();
  in_flight_.pop_back();
  // Unsigned difference: right across a wrap of the tick counter.
  const uint32_t took = request.replied.value_or(now) - request.began;
  // With >=, a request as slow as the slowest so far replaces it, so its action is the one shown;
  // a first request taking 0 ms still sets the action.
  if (took >= counters_.slowest_request_ms) {
    counters_.slowest_request_ms = took;
    counters_.slowest_request_action = request.action;
  }
}

void ExchangeStats::Closed(BoundClose reason) {
  switch (reason) {
    case BoundClose::kIdle:
      ++counters_.closed_idle;
      break;
    case BoundClose::kRequestTimeout:
      ++counters_.closed_request_timeout;
      break;
    case BoundClose::kTooLarge:
      ++counters_.closed_too_large;
      break;
  }
}

void ExchangeStats::TablesLost(uint32_t now) {
  // A second loss while the tables are still unreachable neither counts a new outage nor moves its
  // start.
  if (counters_.unreachable_since) return;
  ++counters_.tables_unreachable;
  counters_.unreachable_since = now;
}

void ExchangeStats::TablesBack(uint32_t now) {
  if (!counters_.unreachable_since) return;
  // The outage's milliseconds are added as seconds, and clearing the start lets the next
  // TablesLost count a new outage.
  counters_.unreachable_seconds += (now - *counters_.unreachable_since) / 1000;
  counters_.unreachable_since.reset();
}

std::string ExchangeStats::FileText(uint32_t now) const {
  const Counters& c = counters_;
  std::string text;
  const auto line = [&text](const char* name, const std::string& value) {
    text += name;
    text += ' ';
    text += value;
    text += '\n';
  };
  line("started", TimeText(started_));
  line("requests", std::to_string(c.requests));
  line("requests_getinfo", std::to_string(c.getinfo));
  line("requests_room_service", std::to_string(c.room_service));
  line("requests_getstatement", std::to_string(c.getstatement));
  line("error_replies", std::to_string(c.error_replies));
  line("postings", std::to_string(c.postings));
  line("repeated_orders", std::to_string(c.repeated_orders));
  line("closed_idle", std::to_string(c.closed_idle));
  line("closed_request_timeout", std::to_string(c.closed_request_timeout));
  line("closed_too_large", std::to_string(c.closed_too_large));
  line("accepts_failed", std::to_string(c.accepts_failed));
  line("refused_address", std::to_string(c.refused_address));
  line("locked_out", std::to_string(c.locked_out));
  line("slowest_request_ms", std::to_string(c.slowest_request_ms));
  line("slowest_request_action", StatsName(c.slowest_request_action));
  line("last_request", TimeText(c.last_request));
  // An outage still running counts up to `now`, and the stored total is left unchanged.
  const uint64_t ongoing = c.unreachable_since ? (now - *c.unreachable_since) / 1000 : 0;
  line("tables_unreachable", std::to_string(c.tables_unreachable));
  line("unreachable_seconds", std::to_string(c.unreachable_seconds + ongoing));
  line("refused_while_unreachable", std::to_string(c.refused_while_unreachable));
  line("spooled_log_records", std::to_string(c.spooled_log_records));
  line("disk_full", std::to_string(c.disk_full));
  line("send_failed", std::to_string(c.send_failed));
  return text;
}

}  // namespace exchange
