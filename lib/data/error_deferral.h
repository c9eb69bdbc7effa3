#pragma once
// Errors raised while a request is answered. Its peer is waiting for the reply, so nothing may
// hold the thread for a person meanwhile: inside an ErrorDeferralScope the program's retry
// policy (escalation.h) records the error at once, declines to run the failed operation again,
// and leaves what it would show to the deferral; whoever installed the scope runs that once the
// reply has gone out.

#include <functional>
#include <vector>

namespace data {

class ErrorDeferral {
 public:
  using Followup = std::function<void()>;

  ErrorDeferral() = default;
  ErrorDeferral(const ErrorDeferral&) = delete;
  ErrorDeferral& operator=(const ErrorDeferral&) = delete;

  // Keeps `followup` for RunDeferred.
  void Defer(Followup followup);
  // Runs what was deferred, oldest first, each once. Call it outside the deferral's scope: what
  // a followup raises in turn is then handled at once.
  void RunDeferred();
  bool empty() const { return pending_.empty(); }

 private:
  std::vector<Followup> pending_;
};

// The deferral of the innermost ErrorDeferralScope, or nullptr outside every one.
ErrorDeferral* DeferralInForce();

// Puts `deferral` in force for the scope's length; `deferral` must outlive the scope.
class ErrorDeferralScope {
 public:
  explicit ErrorDeferralScope(ErrorDeferral& deferral);
  ~ErrorDeferralScope();
  ErrorDeferralScope(const ErrorDeferralScope&) = delete;
  ErrorDeferralScope& operator=(const ErrorDeferralScope&) = delete;

 private:
  ErrorDeferral* previous_;
};

}  // namespace data
