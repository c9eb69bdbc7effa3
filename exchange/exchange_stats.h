#pragma once
// What the interface has done since the program started, for the people who look after it:
// requests by action, error replies, postings, repeated orders not posted again, connections the
// server window closed or could not take on because of its bounds, connections refused for
// their address, and the slowest request.
// Request handling and the server window count into one object that the window owns and hands
// to every request (through ExchangeContext); nothing here is process-wide.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/clock.h"

namespace exchange {

// The action a request was dispatched to; kNone for one answered before an action was chosen
// (a refused login, a missing element) or whose action the exchange does not know.
enum class RequestAction { kNone, kGetInfo, kRoomService, kGetStatement };

// Why the server window closed a connection that had not been answered.
enum class BoundClose {
  kIdle,            // nothing came for five seconds
  kRequestTimeout,  // no complete request within RequestTimeoutSeconds of its accept
  kTooLarge,        // more bytes than a request may have without its envelope's end
};

class ExchangeStats {
 public:
  struct Counters {
    uint64_t requests = 0;  // complete requests handed to request handling
    uint64_t getinfo = 0;
    uint64_t room_service = 0;
    uint64_t getstatement = 0;
    uint64_t error_replies = 0;
    uint64_t postings = 0;         // room-service orders posted to a folio
    uint64_t repeated_orders = 0;  // orders found on the folio already, not posted again
    uint64_t closed_idle = 0;
    uint64_t closed_request_timeout = 0;
    uint64_t closed_too_large = 0;
    uint64_t accepts_failed = 0;       // accepts that got no connection handle
    uint64_t refused_address = 0;      // connections closed at accept: address not in AllowFrom
    uint64_t locked_out = 0;           // connections closed at accept: address locked out
    uint64_t tables_unreachable = 0;   // outages: the tables could not be reached
    uint64_t unreachable_seconds = 0;  // the length of the outages that have ended
    uint64_t refused_while_unreachable = 0;  // requests refused at once during an outage
    uint64_t spooled_log_records = 0;        // log records kept locally for the tables
    uint64_t disk_full = 0;                  // times writes began to be refused for lack of space
    uint64_t send_failed = 0;                // replies the connection could not take
    std::optional<uint32_t> unreachable_since;  // the tick the outage going on began at
    // From the start of handling to the reply sent (the pause after it left out), or to the
    // end of handling for a request without reply.
    uint32_t slowest_request_ms = 0;
    RequestAction slowest_request_action = RequestAction::kNone;
    std::optional<zvclock::LocalDateTime> last_request;  // when the last one began
  };

  // Counting starts at `started` (the program's local time).
  explicit ExchangeStats(zvclock::LocalDateTime started) : started_(started) {}

  // A complete request is being handled from tick `now` (local time `at`) until RequestEnds.
  // Requests may nest (one handled inside a message box of another); each call below concerns
  // the innermost request begun and not yet ended.
  void RequestBegins(uint32_t now, const zvclock::LocalDateTime& at);
  void ActionChosen(RequestAction action);
  // The request's reply went out at tick `now`.
  void ReplySent(uint32_t now, bool error_reply);
  void RequestEnds(uint32_t now);

  void Posted() { ++counters_.postings; }
  void RepeatedOrder() { ++counters_.repeated_orders; }
  void Closed(BoundClose reason);
  void AcceptFailed() { ++counters_.accepts_failed; }
  void RefusedAddress() { ++counters_.refused_address; }
  void LockedOut() { ++counters_.locked_out; }
  // The tables could not be reached from tick `now` on, until TablesBack.
  void TablesLost(uint32_t now);
  void TablesBack(uint32_t now);
  void RefusedWhileUnreachable() { ++counters_.refused_while_unreachable; }
  void LogRecordSpooled() { ++counters_.spooled_log_records; }
  void DiskFull() { ++counters_.disk_full; }
  // The request's reply could not be sent: it counts as not replied.
  void SendFailed() { ++counters_.send_failed; }

  const Counters& counters() const { return counters_; }

  // The counters at tick `now` as the stats file holds them: one "name value" line each (values
  // without blanks; times as YYYY-MM-DDTHH:MM:SS, "-" for none), ending in LF. The seconds of
  // an outage going on count up to `now`.
  std::string FileText(uint32_t now) const;

 private:
  struct InFlight {
    uint32_t began = 0;
    RequestAction action = RequestAction::kNone;
    std::optional<uint32_t> replied;
  };

  zvclock::LocalDateTime started_;
  Counters counters_;
  std::vector<InFlight> in_flight_;  // innermost last
};

// The action's name as the stats file writes it: GETINFO, ROOM_SERVICE, GETSTATEMENT or none.
const char* StatsName(RequestAction action);

}  // namespace exchange
