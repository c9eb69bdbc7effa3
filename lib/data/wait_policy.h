#pragma once
// How long the data layer waits for a table or record another station holds, and where the
// alerts of a long wait go. The rule everywhere but in requests: wait without limit and show
// every alert (the installed alert function). A request of the exchange installs a bounded
// policy for its length: its waits together may last `budget_ms`, after which the wait gives up
// with WaitAbandoned, and its alerts are written to a log line instead of shown, so that no
// message box ever holds the server while a peer waits for its reply.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace data {

// A wait given up under a bounded policy. Nothing was opened, appended or locked by the try
// that gave up.
class WaitAbandoned : public std::runtime_error {
 public:
  WaitAbandoned(std::string table, const std::string& alert);
  // The table waited for: its file name without folder or extension, upper case.
  const std::string& table() const { return table_; }

 private:
  std::string table_;
};

class WaitPolicy {
 public:
  using LogFunction = std::function<void(const std::string& line)>;

  // Waits without limit and shows every alert.
  WaitPolicy() = default;
  // Gives up once the waits it governs have lasted `budget_ms` in all; the first alert of each
  // wait and every give-up go to `log`.
  WaitPolicy(uint32_t budget_ms, LogFunction log);

  bool bounded() const { return static_cast<bool>(log_); }
  // Whether a wait that has lasted `waited_ms` so far is to be given up.
  bool ExhaustedAfter(uint32_t waited_ms) const;
  // A wait has ended after `waited_ms` (it succeeded or gave up).
  void Spend(uint32_t waited_ms);
  // One alert of a wait past its first five seconds; `first` tells whether the wait alerted
  // before.
  void Alert(const std::string& text, bool first) const;
  // Logs the give-up and throws WaitAbandoned.
  [[noreturn]] void GiveUp(const std::string& table, const std::string& alert, uint32_t waited_ms);

 private:
  uint32_t budget_ms_ = 0;
  uint32_t spent_ms_ = 0;
  LogFunction log_;  // empty: unlimited
};

// The policy the data layer's waits follow now: the innermost WaitPolicyScope's, else
// unlimited.
WaitPolicy& CurrentWaitPolicy();

// Puts `policy` in force for the scope's length; `policy` must outlive the scope.
class WaitPolicyScope {
 public:
  explicit WaitPolicyScope(WaitPolicy& policy);
  ~WaitPolicyScope();
  WaitPolicyScope(const WaitPolicyScope&) = delete;
  WaitPolicyScope& operator=(const WaitPolicyScope&) = delete;

 private:
  WaitPolicy* previous_;
};

}  // namespace data
