/*
 * Keeps connections in a vector in accept order, found by a linear search on handle in which the
 * first match wins. A read's bytes gather per connection until the envelope ends, and the complete
 * text is then handed on or held by the per-address pacing. AnswerScope pushes handles onto
 * answering_, which PeerEnded and LockedOut check. close_due and held_until park a connection
 * until the window's due timer calls ClosesDue, TakeDueRequest and NextDueIn.
 */
#include "exchange/server/connection_table.h"

#include <algorithm>
#include <utility>

#include "exchange/server/request_gathering.h"

namespace exchange {
namespace {

// Only strictly more than this counts as idle: exactly 5000 ms since the last activity does not.
constexpr uint32_t kIdleLimitMs = 5000;

// Whether tick `due` has come at tick `now`, across a wrap of the counter.
bool Reached(uint32_t due, uint32_t now) { return static_cast<int32_t>(now - due) >= 0; }

}  // namespace

// This is a stack, not a flag: a nested run pops only its own handle, so the outer one stays
// marked.
ConnectionTable::AnswerScope::AnswerScope(ConnectionTable& table, int32_t handle) : table_(table) {
  table_.answering_.push_back(handle);
}

ConnectionTable::AnswerScope::~AnswerScope() { table_.answering_.pop_back(); }

void ConnectionTable::Accepted(int32_t handle, const std::string& address, uint32_t now) {
  Connection& connection = connections_.emplace_back();
  connection.handle = handle;
  connection.last_activity = connection.accepted = now;
  connection.address = address;
}

void ConnectionTable::Remove(int32_t handle) {
  if (const auto found = Find(handle); found != connections_.end()) connections_.erase(found);
}

bool ConnectionTable::Has(int32_t handle) const { return Find(handle) != connections_.end(); }

bool ConnectionTable::TakesBytes(int32_t handle) const {
  const auto found = Find(handle);
  return found != connections_.end() && !found->Awaiting();
}

void ConnectionTable::Touch(int32_t handle, uint32_t now) {
  if (const auto found = Find(handle); found != connections_.end()) found->last_activity = now;
}

ConnectionTable::Gathered ConnectionTable::BytesArrived(int32_t handle, std::string_view bytes,
                                                        uint32_t now) {
  const auto found = Find(handle);
  if (found == connections_.end()) return {};
  Connection& connection = *found;
  std::string& text = connection.buffer;
  // Passed to HoldsEnvelopeEnd: 0 for a fresh text, the previous length when appending.
  size_t searched = 0;
  if (connection.state == Connection::State::kNewRequest) {
    // A fresh request replaces whatever the previous one left in buffer.
    text = WithoutFraming(bytes);
    connection.state = Connection::State::kGathering;
  } else {
    searched = text.size();
    text += WithoutFraming(bytes);
  }
  Gathered gathered{AfterRead::kWait, text};
  // The envelope's end is tested first, so a complete request is handed on even when it is past
  // the size or time bound.
  if (HoldsEnvelopeEnd(text, searched)) {
    // Example: refused at tick 10000 and complete at 10400 gives held_until 11000 and kHold.
    const uint32_t wait = rules_.serve_during_pause ? pacing_.WaitFor(connection.address, now) : 0;
    if (wait == 0) {
      gathered.next = AfterRead::kHandOn;
    } else {
      connection.held_until = now + wait;
      gathered.next = AfterRead::kHold;
    }
  } else if (text.size() > kMaxGatheredBytes) {
    gathered.next = AfterRead::kTooLarge;
  } else if (PastRequestTimeout(connection, now)) {
    gathered.next = AfterRead::kTimedOut;
  }
  return gathered;
}

bool ConnectionTable::PeerEnded(int32_t handle) {
  const auto found = Find(handle);
  if (found == connections_.end()) return false;
  found->ended = true;
  // A request being answered or held is answered still. An answered one waiting for its close
  // goes now: its reply is queued, its peer has gone, and its handle is wanted by the next.
  return !found->held_until && !BeingAnswered(handle);
}

bool ConnectionTable::Answered(int32_t handle) {
  const auto found = Find(handle);
  // A connection with close_due has already sent its reply; returning false leaves its close to
  // the due timer.
  if (found == connections_.end() || found->close_due) return false;
  // This makes the next read start a fresh text rather than append to the answered one.
  found->state = Connection::State::kNewRequest;
  return found->ended;  // no request can come any more
}

bool ConnectionTable::CloseAt(int32_t handle, uint32_t due) {
  const auto found = Find(handle);
  if (!rules_.serve_during_pause || found == connections_.end()) return false;
  found->close_due = due;
  return true;
}

std::optional<std::string> ConnectionTable::LoginRefused(int32_t handle, uint32_t now) {
  const auto found = Find(handle);
  if (found == connections_.end()) return std::nullopt;
  // The address is returned even when pacing is off, so the lock-out still counts the refusal.
  if (rules_.serve_during_pause) pacing_.Happened(found->address, now);
  return found->address;
}

std::vector<int32_t> ConnectionTable::LockedOut(const std::string& address) const {
  std::vector<int32_t> refused;
  for (const Connection& connection : connections_) {
    // Held connections are included and refused; connections being answered or waiting for their
    // close are not.
    if (connection.address == address && !BeingAnswered(connection.handle) &&
        !connection.close_due) {
      refused.push_back(connection.handle);
    }
  }
  return refused;
}

std::vector<ConnectionTable::BoundCloseOf> ConnectionTable::Sweep(
    uint32_t now, const std::function<bool(int32_t)>& bytes_waiting) const {
  std::vector<BoundCloseOf> closes;
  for (const Connection& connection : connections_) {
    // Bytes waiting unread (they came while the pause after a reply held their message back)
    // count as activity. A peer trickling bytes is never idle: the request timeout closes it.
    const bool idle =
        now - connection.last_activity > kIdleLimitMs && !bytes_waiting(connection.handle);
    // These are skipped even past the request timeout, because the due timer deals with them.
    if (connection.Awaiting()) continue;
    // Timeout is checked before idle, so a connection that is both gets counted as a request
    // timeout.
    if (PastRequestTimeout(connection, now)) {
      closes.push_back({connection.handle, BoundClose::kRequestTimeout});
    } else if (idle) {
      closes.push_back({connection.handle, BoundClose::kIdle});
    }
  }
  return closes;
}

std::vector<int32_t> ConnectionTable::ClosesDue(uint32_t now) const {
  std::vector<int32_t> due;
  for (const Connection& connection : connections_) {
    // Example of the signed test: due 0x10 and now 0xFFFFFFF0 give now minus due as -32, so the
    // close has not yet come.
    if (connection.close_due && Reached(*connection.close_due, now)) {
      due.push_back(connection.handle);
    }
  }
  return due;
}

std::optional<ConnectionTable::DueRequest> ConnectionTable::TakeDueRequest(uint32_t now) {
  // Only the first due request is taken; callers loop, because handling it may change the table.
  const auto held = std::find_if(connections_.begin(), connections_.end(), [now](const auto& c) {
    return c.held_until && Reached(*c.held_until, now);
  });
  if (held == connections_.end()) return std::nullopt;
  // Cleared first, so the connection takes bytes again and the next call moves on to another
  // request.
  held->held_until.reset();
  return DueRequest{held->handle, held->buffer};
}

std::optional<uint32_t> ConnectionTable::NextDueIn(uint32_t now) const {
  std::optional<uint32_t> soonest;
  for (const Connection& connection : connections_) {
    for (const std::optional<uint32_t>& due : {connection.close_due, connection.held_until}) {
      if (!due) continue;
      // Example: now 5000, close_due 5600, held_until 5200 gives soonest 200; overdue entries give
      // 0.
      const uint32_t left = Reached(*due, now) ? 0 : *due - now;
      soonest = std::min(soonest.value_or(left), left);
    }
  }
  return soonest;
}

std::vector<Connection>::iterator ConnectionTable::Find(int32_t handle) {
  // Reuses the const search and turns its result into a mutable iterator by its offset from the
  // start.
  return connections_.begin() + (std::as_const(*this).Find(handle) - connections_.cbegin());
}

std::vector<Connection>::const_iterator ConnectionTable::Find(int32_t handle) const {
  return std::find_if(connections_.begin(), connections_.end(),
                      [handle](const Connection& c) { return c.handle == handle; });
}

bool ConnectionTable::BeingAnswered(int32_t handle) const {
  return std::find(answering_.begin(), answering_.end(), handle) != answering_.end();
}

bool ConnectionTable::PastRequestTimeout(const Connection& connection, uint32_t now) const {
  // Counted from the accept, not from the last activity, so bytes that keep trickling in do not
  // put the timeout off.
  return rules_.request_timeout_ms > 0 && now - connection.accepted > rules_.request_timeout_ms;
}

}  // namespace exchange
