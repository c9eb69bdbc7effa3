/*
 * A process-wide pointer holds the policy in force. Each WaitPolicyScope swaps its own policy in
 * and puts the previous one back when it ends, so scopes nest and the innermost wins. With no
 * scope, a static unlimited policy answers. A bounded policy adds up its finished waits in
 * spent_ms_ and compares the total with the budget.
 */
#include "lib/data/wait_policy.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "lib/data/escalation.h"

namespace data {
namespace {

WaitPolicy*& InForce() {
  static WaitPolicy* policy = nullptr;
  return policy;
}

}  // namespace

WaitAbandoned::WaitAbandoned(std::string table, const std::string& alert)
    : std::runtime_error("gave up waiting: " + alert), table_(std::move(table)) {}

WaitPolicy::WaitPolicy(uint32_t budget_ms, LogFunction log)
    : budget_ms_(budget_ms), log_(std::move(log)) {}

bool WaitPolicy::ExhaustedAfter(uint32_t waited_ms) const {
  // The sum is widened to 64 bits so it cannot wrap. For example, spent 4000 plus waited 1500 is
  // at least a budget of 5000, so the wait gives up. An unbounded policy never gives up.
  return bounded() && uint64_t{spent_ms_} + waited_ms >= budget_ms_;
}

void WaitPolicy::Spend(uint32_t waited_ms) {
  // The total saturates at the uint32 maximum instead of wrapping back to a small value.
  spent_ms_ = static_cast<uint32_t>(
      std::min<uint64_t>(uint64_t{spent_ms_} + waited_ms, std::numeric_limits<uint32_t>::max()));
}

void WaitPolicy::Alert(const std::string& text, bool first) const {
  if (!bounded()) {
    AlertPerson(text, "Alerta");
  } else if (first) {
    log_("Alerta: " + text);  // one line per wait, not one per try
  }
}

void WaitPolicy::GiveUp(const std::string& table, const std::string& alert, uint32_t waited_ms) {
  Spend(waited_ms);
  log_("Alerta: " + alert + " (" + std::to_string(waited_ms) +
       " ms; the request gives up waiting)");
  throw WaitAbandoned(table, alert);
}

WaitPolicy& CurrentWaitPolicy() {
  static WaitPolicy unlimited;
  return InForce() ? *InForce() : unlimited;
}

WaitPolicyScope::WaitPolicyScope(WaitPolicy& policy) : previous_(InForce()) { InForce() = &policy; }

WaitPolicyScope::~WaitPolicyScope() { InForce() = previous_; }

}  // namespace data
