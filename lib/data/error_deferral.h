#pragma once
// Errors raised while a request is answered. Its peer is waiting for the reply, so nothing may
// hold the thread for a person meanwhile: inside an ErrorDeferralScope the program's retry
// policy (escalation.h) records the error at once, declines to run the failed operation again,
// and leaves what it would show to the deferral; whoever installed the scope runs that once the
// reply has gone out.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/data/data_error.h"
#include "lib/data/record_spool.h"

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

  // The storage itself failed: its tables cannot be reached, or its disk is full
  // (OfferToHandler notes every such error raised in the scope). Such an error gets no window:
  // whoever installed the scope says the outage once for every request it touches, and writes
  // the error log's rows kept here, or keeps them until the tables take them.
  void StorageFailed(xbase::StorageFault fault, const std::string& description);
  void KeepErrorRow(SpooledRecord error_row) { error_rows_.push_back(std::move(error_row)); }
  struct StorageFailure {
    xbase::StorageFault fault;
    std::string description;  // the first such error's text
  };
  // The first storage failure met in the scope, if any.
  const std::optional<StorageFailure>& storage_failure() const { return storage_failure_; }
  // The error log's rows kept, oldest first; each is handed out once.
  std::vector<SpooledRecord> TakeErrorRows();

 private:
  std::vector<Followup> pending_;
  std::optional<StorageFailure> storage_failure_;
  std::vector<SpooledRecord> error_rows_;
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
