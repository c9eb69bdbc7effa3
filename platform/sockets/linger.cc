/*
 * Holds each closed stream in entries_ and moves it on from its own events: send the queue, end
 * sending, then drop incoming bytes until the peer ends. A timer sweeps out entries that are done
 * or overdue, and re-arms only while some remain. The destructor instead finishes each entry by
 * blocking, under one shared limit.
 */
#include "platform/sockets/linger.h"

#include <algorithm>

namespace sock {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kSweepInterval{250};

}  // namespace

Linger::Linger(Transport& transport) : sweep_timer_(transport.MakeTimer([this] { Sweep(); })) {}

Linger::~Linger() {
  const Clock::time_point limit = Clock::now() + kShutdownLimit;
  for (Entry& entry : entries_) Finish(entry, limit);
}

void Linger::Close(std::unique_ptr<Stream> stream) {
  // A stream already gone has nothing to linger for, so it is aborted at once and gets no entry.
  if (stream->Gone()) return stream->Abort();
  const Stream* watched = stream.get();
  // The entry is found again by its stream: entries_ may have moved by the time an event comes.
  stream->Watch([this, watched] { OnEvent(watched); }, [this, watched] { OnEvent(watched); });
  entries_.push_back({std::move(stream), Clock::now() + kSendLimit});
  AdvanceAndSweepWhenDone(entries_.back());
  if (!sweep_timer_->Pending()) sweep_timer_->Start(kSweepInterval);
}

void Linger::Advance(Entry& entry) {
  Stream& stream = *entry.stream;
  if (!entry.draining && stream.SendDone()) {
    stream.EndSending();
    entry.draining = true;
    entry.deadline = Clock::now() + kDrainLimit;
  }
  if (entry.draining && !entry.peer_ended) entry.peer_ended = stream.DropIncoming();
}

void Linger::AdvanceAndSweepWhenDone(Entry& entry) {
  Advance(entry);
  if (entry.peer_ended || entry.stream->Gone()) sweep_timer_->Start(milliseconds(0));
}

void Linger::OnEvent(const Stream* stream) {
  for (Entry& entry : entries_) {
    if (entry.stream.get() == stream) AdvanceAndSweepWhenDone(entry);
  }
}

void Linger::Sweep() {
  const Clock::time_point now = Clock::now();
  std::erase_if(entries_, [now](Entry& entry) {
    if (entry.peer_ended) return true;  // closed as it goes
    // For example, an entry still sending when now equals its deadline is kept; a sweep after the
    // deadline aborts it and drops it.
    if (!entry.stream->Gone() && now <= entry.deadline) return false;
    entry.stream->Abort();
    return true;
  });
  if (!entries_.empty()) sweep_timer_->Start(kSweepInterval);
}

void Linger::Finish(Entry& entry, Clock::time_point limit) {
  Stream& stream = *entry.stream;
  stream.Watch(nullptr, nullptr);  // the waits below would report events
  while (!stream.Gone() && !entry.draining && Clock::now() < limit) {
    stream.WaitSendProgress(std::chrono::duration_cast<milliseconds>(limit - Clock::now()));
    Advance(entry);
  }
  // Draining gets at most its own 2 s deadline, cut short by the 5 s shutdown limit when that
  // comes first.
  const Clock::time_point drain_limit = std::min(limit, entry.deadline);
  while (entry.draining && !entry.peer_ended && Clock::now() < drain_limit) {
    stream.WaitReadable(std::chrono::duration_cast<milliseconds>(drain_limit - Clock::now()));
    Advance(entry);
  }
  // Reached on a timeout or a gone stream: a connection whose peer never ended is aborted rather
  // than closed.
  if (!entry.peer_ended) stream.Abort();
}

}  // namespace sock
