/*
 * Retries `attempt` after 100 ms busy waits, timing everything from one start tick. The wait
 * policy in force is read once: it may give up after a failed try, gets each late alert, and is
 * charged the whole wait once the attempt succeeds.
 */
#include "lib/data/retry.h"

#include <cstdint>

#include "lib/data/wait_policy.h"
#include "platform/clock/clock.h"

namespace data {

void RetryUntilDone(const std::function<bool()>& attempt,
                    const std::function<std::string()>& alert_text, AlertTiming timing,
                    const std::string& table) {
  WaitPolicy& policy = CurrentWaitPolicy();
  const uint32_t start = zvclock::TickCount();
  // Unsigned subtraction keeps the elapsed time right even when the tick counter wraps.
  auto waited = [&] { return zvclock::TickCount() - start; };
  bool alerted = false;
  auto alert_when_late = [&] {
    if (waited() <= static_cast<uint32_t>(kAlertAfterMs)) return;
    // The flag is true only on the first alert of this wait, false on every later one.
    policy.Alert(alert_text(), !alerted);
    alerted = true;
  };
  while (!attempt()) {
    if (policy.ExhaustedAfter(waited())) policy.GiveUp(table, alert_text(), waited());
    if (timing == AlertTiming::kBeforeWait) alert_when_late();
    zvclock::BusyWaitMs(kRetryWaitMs);
    if (timing == AlertTiming::kAfterWait) alert_when_late();
  }
  policy.Spend(waited());
}

}  // namespace data
