// The server window when its tables fail: a file server that restarted or went off the network
// (every handle to the tables is lost for good) or a disk without space. The window says it once,
// refuses requests at once while the tables cannot be reached, keeps the log records in the
// local spool, and tries the tables again every ReconnectSeconds until they answer.
#include <algorithm>
#include <exception>

#include "exchange/server/busy_scope.h"
#include "exchange/server/ex_ziruvuz.h"
#include "lib/data/error_deferral.h"
#include "lib/data/record_spool.h"
#include "platform/callchain/call_scope.h"
#include "platform/clock/clock.h"
#include "platform/eventlog/event_log.h"
#include "platform/win/log.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

void EX_ZIRUVUZ::StorageFailed(const data::ErrorDeferral::StorageFailure& failure) {
  storage_failed_ = true;
  const uint32_t now = zvclock::TickCount();
  const bool unreachable = failure.fault == xbase::StorageFault::kUnreachable;
  const bool new_outage = unreachable ? !outage_.unreachable() : !outage_.disk_full();
  if (!new_outage) return;
  const std::string line = outage_.Failed(failure, tables_.folder, now, zvclock::Now(),
                                          stats_.counters().refused_while_unreachable);
  if (unreachable) {
    stats_.TablesLost(now);
    // Every handle to the tables is dead: none may be used again, by this window or a new open.
    tables_.Abandon();
  } else {
    stats_.DiskFull();
  }
  SayTablesState(line, true);
  if (outage_mail_) outage_mail_(line);
  win::SetTimer(hwnd, kRetryTablesTimer, RetryPeriodMs());
  ShowStats();
}

uint32_t EX_ZIRUVUZ::RetryPeriodMs() const {
  return static_cast<uint32_t>(std::max(settings_.reconnect_seconds, 1)) * 1000;
}

void EX_ZIRUVUZ::RetryTables() {
  callchain::CallScope scope("EX_ZIRUVUZ:RETRYTABLES");
  BusyScope busy(In_Process);
  if (outage_.unreachable()) {
    if (!ReopenTables()) return;  // its timer runs since the outage began
    const uint32_t now = zvclock::TickCount();
    stats_.TablesBack(now);
    SayTablesState(outage_.Reached(now, stats_.counters().refused_while_unreachable), false);
  }
  if (ReplaySpool() > 0 && !request_log_->pending()) {
    SayTablesState(outage_.Written(zvclock::TickCount()), false);
  }
  // What an earlier run kept may meet the tables failing at start: the timer goes on until all
  // is well.
  if (!request_log_->pending() && !outage_.disk_full()) {
    win::KillTimer(hwnd, kRetryTablesTimer);
  } else {
    win::SetTimer(hwnd, kRetryTablesTimer, RetryPeriodMs());
  }
  ShowStats();
}

bool EX_ZIRUVUZ::ReopenTables() {
  // An attempt's errors open no window: the outage has been said, and its end will be.
  data::ErrorDeferral quiet;
  data::ErrorDeferralScope in_force(quiet);
  try {
    ABRIRBASES();
    return true;
  } catch (const std::exception&) {
    tables_.Abandon();
    return false;
  }
}

size_t EX_ZIRUVUZ::ReplaySpool() {
  data::ErrorDeferral quiet;
  size_t replayed = 0;
  {
    data::ErrorDeferralScope in_force(quiet);
    replayed = request_log_->Replay(data::ApplyToTable);
  }
  // The tables may fail again under the replay (or still be full at start): that is said, and
  // handles found dead are dropped, as when a request meets it.
  if (const auto& failure = quiet.storage_failure()) StorageFailed(*failure);
  return replayed;
}

void EX_ZIRUVUZ::SayTablesState(const std::string& line, bool trouble) {
  if (line.empty()) return;
  win::Log(line);
  Add_EText(line);
  eventlog::ReportEvent(trouble ? eventlog::Level::kError : eventlog::Level::kInformation, line);
}
