#pragma once
// The chain of named operations in progress, for error reports.
//
// C++ has no portable way to walk the machine stack, so the program names its own operations:
// the window dispatch opens a scope around every window procedure and message handler, and the
// program opens one around each step a support person looks for (a start-up step, a table open,
// a request, an action). An error report lists this chain as its "called from" lines. Scopes
// that an exception unwinds are kept until the next scope opens, so that the code catching the
// exception still learns where it was raised. Everything runs on the one GUI thread.

#include <string>
#include <vector>

namespace callchain {

struct CallFrame {
  std::string name;
  int line = 0;  // the source line where the scope was opened
};

// Names the operation it is open around, for as long as it lives.
class CallScope {
 public:
  // `line` defaults to the line of the code that opens the scope.
  explicit CallScope(std::string name, int line = __builtin_LINE());
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  int uncaught_at_start_;
};

// The calls in progress, innermost first.
std::vector<CallFrame> ActiveCalls();
// Inside a catch block, before any new scope opens: the calls the exception left (innermost
// first) followed by those still in progress.
std::vector<CallFrame> CallsAtThrow();
// Forgets what an exception left, once its report has been taken.
void ForgetUnwound();

}  // namespace callchain
