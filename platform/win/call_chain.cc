/*
 * Sends each exception caught around a window procedure either to a single installed callback or,
 * when none is set, to the log with the innermost call's name, and names common window messages
 * for such reports.
 */
#include "platform/win/call_chain.h"

#include <utility>

#include "platform/win/log.h"

namespace win {
namespace {

// A function-local static, so the callback exists on first use whatever the static initialisation
// order.
HandlerErrorCallback& Installed() {
  static HandlerErrorCallback callback;
  return callback;
}

// Rethrowing is the only way to reach the exception's what() through an exception_ptr.
std::string Describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

void SetHandlerErrorCallback(HandlerErrorCallback callback) { Installed() = std::move(callback); }

LRESULT ReportHandlerException() {
  std::exception_ptr error = std::current_exception();
  std::vector<callchain::CallFrame> calls = callchain::CallsAtThrow();
  callchain::ForgetUnwound();
  if (Installed()) {
    HandlerErrorCallback callback = Installed();  // may be replaced while it runs
    return callback(error, calls);
  }
  std::string line = "Error in a window procedure: " + Describe(error);
  // The first recorded frame's name is added, when any calls were recorded.
  if (!calls.empty()) line += " (" + calls.front().name + ")";
  Log(line);
  return 0;
}

std::string MessageName(uint32_t message) {
  switch (message) {
    case WM_CREATE:
      return "WM_CREATE";
    case WM_DESTROY:
      return "WM_DESTROY";
    case WM_CLOSE:
      return "WM_CLOSE";
    case WM_PAINT:
      return "WM_PAINT";
    case WM_NCDESTROY:
      return "WM_NCDESTROY";
    case WM_INITDIALOG:
      return "WM_INITDIALOG";
    case WM_COMMAND:
      return "WM_COMMAND";
    case WM_SYSCOMMAND:
      return "WM_SYSCOMMAND";
    case WM_TIMER:
      return "WM_TIMER";
    default:
      // Any other message appears as its decimal number, e.g. "MSG275".
      return "MSG" + std::to_string(message);
  }
}

}  // namespace win
