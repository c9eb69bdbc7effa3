/*
 * Keeps the deferral in force behind a global pointer; scopes set it and restore the one before,
 * so they nest. A deferral queues followups, keeps the first storage failure, and hands over its
 * spooled error rows.
 */
#include "lib/data/error_deferral.h"

#include <utility>

namespace data {
namespace {

ErrorDeferral*& InForce() {
  static ErrorDeferral* deferral = nullptr;
  return deferral;
}

}  // namespace

void ErrorDeferral::Defer(Followup followup) { pending_.push_back(std::move(followup)); }

void ErrorDeferral::RunDeferred() {
  // Followups deferred while these run wait for the next RunDeferred.
  std::vector<Followup> due = std::move(pending_);
  pending_.clear();
  for (const Followup& followup : due) followup();
}

void ErrorDeferral::StorageFailed(xbase::StorageFault fault, const std::string& description) {
  // Only the first failure is kept.
  if (!storage_failure_) storage_failure_ = StorageFailure{fault, description};
}

std::vector<SpooledRecord> ErrorDeferral::TakeErrorRows() { return std::exchange(error_rows_, {}); }

ErrorDeferral* DeferralInForce() { return InForce(); }

ErrorDeferralScope::ErrorDeferralScope(ErrorDeferral& deferral) : previous_(InForce()) {
  InForce() = &deferral;
}

ErrorDeferralScope::~ErrorDeferralScope() { InForce() = previous_; }

}  // namespace data
