#pragma once
// The server window's connection table: every accepted connection with the bytes it has
// brought, and the rules that say when its request is handed on or held back, and when it is
// closed (idle, past the request timeout, too large, its peer ended, its close due after a
// reply, its address locked out). It touches no socket, window or clock: the window tells it
// what happened, with the tick it happened at, and carries out what it answers. Ticks are the
// tick counter's milliseconds; differences stay right across a wrap of the counter.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_stats.h"
#include "exchange/server/address_spacing.h"
#include "exchange/server/connection.h"

namespace exchange {

class ConnectionTable {
 public:
  struct Rules {
    // How long a connection may stay open without a complete request; 0: no bound.
    uint32_t request_timeout_ms = 0;
    // Answered connections wait in the table for their close, and a request from an address
    // refused as "Bad User" within the last second is held until that second is over.
    bool serve_during_pause = false;
  };

  // What the bytes of one read lead to.
  enum class AfterRead {
    kWait,      // the envelope is not complete yet
    kHandOn,    // a whole request: hand `text` to request handling now
    kHold,      // a whole request, held: the due timer is wanted (NextDueIn)
    kTooLarge,  // more than kMaxGatheredBytes without the envelope's end: close it
    kTimedOut,  // past the request timeout without a complete request: close it
  };
  struct Gathered {
    AfterRead next = AfterRead::kWait;
    // The connection's text so far; valid until the table changes.
    std::string_view text;
  };

  // A connection to close for one of the bounds.
  struct BoundCloseOf {
    int32_t handle;
    BoundClose reason;
  };

  // A held request whose time has come.
  struct DueRequest {
    int32_t handle;
    std::string text;
  };

  // Marks `handle` as being answered for the scope's length (runs may nest); `table` must
  // outlive the scope.
  class AnswerScope {
   public:
    AnswerScope(ConnectionTable& table, int32_t handle);
    ~AnswerScope();
    AnswerScope(const AnswerScope&) = delete;
    AnswerScope& operator=(const AnswerScope&) = delete;

   private:
    ConnectionTable& table_;
  };

  ConnectionTable() = default;
  explicit ConnectionTable(Rules rules) : rules_(rules) {}

  // The connections in accept order. A handle may stand twice only for failed accepts (a
  // negative handle); every call with a handle means its first entry.
  const std::vector<Connection>& entries() const { return connections_; }

  // A connection has been accepted at `now`.
  void Accepted(int32_t handle, const std::string& address, uint32_t now);
  // The connection has been closed: its entry goes.
  void Remove(int32_t handle);
  bool Has(int32_t handle) const;
  // Whether bytes waiting on `handle` are to be read now: not while it waits for its close or
  // for its held request (they are left unread meanwhile).
  bool TakesBytes(int32_t handle) const;
  // The connection was active at `now` (a read, request handling).
  void Touch(int32_t handle, uint32_t now);
  // A read brought `bytes` at `now`; framing bytes are dropped. A fresh request starts a new
  // text, a gathering one appends. Nothing for a handle that is not in the table.
  Gathered BytesArrived(int32_t handle, std::string_view bytes, uint32_t now);
  // The peer of `handle` has ended its stream. Whether its connection is to be closed now: no,
  // while its request is being answered (that answer closes it) or is held.
  bool PeerEnded(int32_t handle);
  // Request handling of `handle` is over. Whether its connection is to be closed now: when no
  // reply was sent and its peer has ended. A connection kept open takes a fresh request next.
  bool Answered(int32_t handle);
  // Serving during the pause: `handle` is to be closed at tick `due`. False when the window is
  // to pause and close it itself (not serving during the pause, or no such connection).
  bool CloseAt(int32_t handle, uint32_t due);
  // Request handling refused the login of `handle` at `now`: its address, to count towards a
  // lock-out; none for a handle not in the table.
  std::optional<std::string> LoginRefused(int32_t handle, uint32_t now);
  // `address` has been locked out: its connections to refuse now, in order. One being answered
  // gets its reply, and an answered one waiting for its close keeps it.
  std::vector<int32_t> LockedOut(const std::string& address) const;
  // The idle sweep at `now`: the connections to close, in order. Idle is more than five seconds
  // without activity and no bytes waiting (`bytes_waiting` asks, only for the silent ones).
  // Connections waiting for their close or their held request are left to the due timer.
  std::vector<BoundCloseOf> Sweep(uint32_t now,
                                  const std::function<bool(int32_t)>& bytes_waiting) const;
  // The connections whose close has come at `now`, in order.
  std::vector<int32_t> ClosesDue(uint32_t now) const;
  // The first held request whose time has come at `now`; it is held no more.
  std::optional<DueRequest> TakeDueRequest(uint32_t now);
  // Milliseconds from `now` to the earliest close or held request (0 when one is overdue);
  // none when nothing waits.
  std::optional<uint32_t> NextDueIn(uint32_t now) const;

 private:
  std::vector<Connection>::iterator Find(int32_t handle);
  std::vector<Connection>::const_iterator Find(int32_t handle) const;
  bool BeingAnswered(int32_t handle) const;
  bool PastRequestTimeout(const Connection& connection, uint32_t now) const;

  Rules rules_;
  AddressSpacing pacing_{1000};  // refused logins per address, serving during the pause
  std::vector<Connection> connections_;
  std::vector<int32_t> answering_;  // handles whose request is being handled (nested runs)
};

}  // namespace exchange
