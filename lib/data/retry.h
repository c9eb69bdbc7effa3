#pragma once
// The waiting rule of blocked opens and locks: try again every 100 ms (a busy wait that processes
// no message); once 5 s have passed since the first try, every further failure raises an alert
// before the next try. Without limit, unless the wait policy in force (wait_policy.h) is bounded:
// then the wait gives up with WaitAbandoned once the policy's time is spent.

#include <functional>
#include <string>

namespace data {

inline constexpr int kRetryWaitMs = 100;
inline constexpr int kAlertAfterMs = 5000;

// Whether a failed try waits before deciding on the alert (opens, appends, releases) or after it
// (record locks).
enum class AlertTiming { kAfterWait, kBeforeWait };

// Runs `attempt` until it returns true. `alert_text` gives the alert of a failed try (read
// right after that try); `table` names the table waited for, should the wait give up.
void RetryUntilDone(const std::function<bool()>& attempt,
                    const std::function<std::string()>& alert_text, AlertTiming timing,
                    const std::string& table);

}  // namespace data
