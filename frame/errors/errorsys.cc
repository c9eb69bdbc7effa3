#include "frame/errors/errorsys.h"

#include "frame/errors/error_handler.h"
#include "lib/data/escalation.h"
#include "platform/callchain/call_scope.h"
#include "platform/win/call_chain.h"

namespace frame {
namespace {

bool AlreadyReported(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const data::DataError& e) {
    return e.reported();
  } catch (...) {
    return false;
  }
}

// The data layer's errors, raised where the failed operation can be run again.
class ErrorWindowRetry : public data::RetryPolicy {
 public:
  bool RunAgain(const data::ErrorObject& error) override {
    callchain::CallScope scope("ERRORSYS");
    return HandleError(error, callchain::ActiveCalls()) == Answer::kRetry;
  }
};

// Escaped from a message handler: the handler's work is over, so there is nothing to retry.
win::LRESULT OnHandlerException(std::exception_ptr error,
                                const std::vector<callchain::CallFrame>& calls) {
  if (AlreadyReported(error)) return 0;
  data::ErrorObject object = ErrorObjectOf(error, calls.empty() ? "" : calls.front().name);
  object.CANRETRY = false;
  std::vector<callchain::CallFrame> chain = calls;
  {
    callchain::CallScope scope("ERRORSYS");
    chain.insert(chain.begin(), callchain::ActiveCalls().front());
    HandleError(object, chain);
  }
  return 0;
}

}  // namespace

void ERRORSYS() {
  static ErrorWindowRetry retry;
  data::SetRetryPolicy(&retry);
  win::SetHandlerErrorCallback(&OnHandlerException);
}

}  // namespace frame
