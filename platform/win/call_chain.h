#pragma once
// Where an exception that escapes a window procedure goes. The dispatch layers open a named scope
// (platform/callchain) around every call of a window procedure or message handler.

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/callchain/call_scope.h"
#include "platform/win/types.h"

namespace win {

// Receives every exception that escapes a window procedure, with the calls at the throw; its
// result becomes SendMessage's. Without one the exception's text goes to the log and the result
// is 0. The exception never unwinds into the toolkit.
using HandlerErrorCallback = std::function<LRESULT(std::exception_ptr error,
                                                   const std::vector<callchain::CallFrame>& calls)>;
// Installs `callback` (an empty function restores the default).
void SetHandlerErrorCallback(HandlerErrorCallback callback);
// Hands the exception being handled to the callback; call only inside a catch block.
LRESULT ReportHandlerException();

// "WM_COMMAND" and the like for the common messages, else the number.
std::string MessageName(uint32_t message);

}  // namespace win
