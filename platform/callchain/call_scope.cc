/*
 * Keeps two process-wide stacks: Active holds the open scopes, pushed by each constructor and
 * popped by each destructor, and Unwound collects the frames an exception tears down until the
 * next scope opens.
 */
#include "platform/callchain/call_scope.h"

#include <exception>
#include <utility>

namespace callchain {
namespace {

std::vector<CallFrame>& Active() {
  static std::vector<CallFrame> calls;  // outermost first
  return calls;
}

std::vector<CallFrame>& Unwound() {
  static std::vector<CallFrame> calls;  // innermost first
  return calls;
}

}  // namespace

CallScope::CallScope(std::string name, int line)
    : uncaught_at_start_(std::uncaught_exceptions()) {
  Unwound().clear();  // normal work goes on: whatever an earlier exception left is stale
  Active().push_back({std::move(name), line});
}

CallScope::~CallScope() {
  // More exceptions in flight than at construction means this destructor is being run by
  // unwinding: with 0 at start and one thrown, 1 > 0 keeps the frame. Inner scopes die first, so
  // Unwound fills innermost first.
  if (std::uncaught_exceptions() > uncaught_at_start_) Unwound().push_back(Active().back());
  Active().pop_back();
}

std::vector<CallFrame> ActiveCalls() {
  return std::vector<CallFrame>(Active().rbegin(), Active().rend());
}

std::vector<CallFrame> CallsAtThrow() {
  std::vector<CallFrame> calls = Unwound();
  calls.insert(calls.end(), Active().rbegin(), Active().rend());
  return calls;
}

void ForgetUnwound() { Unwound().clear(); }

}  // namespace callchain
