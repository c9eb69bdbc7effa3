#pragma once
// The program's one error handler: answers a few well-known errors quietly; every other one it
// logs and mails, then opens the error window and waits for the user's choice. Inside a request
// (an ErrorDeferralScope, lib/data/error_deferral.h) it answers at once without a retry and
// leaves the window for after the request's reply.

#include <exception>
#include <functional>
#include <vector>

#include "frame/errors/error_spec.h"
#include "lib/data/data_error.h"
#include "platform/callchain/call_scope.h"

namespace frame {

// What the failed operation does next.
enum class Answer {
  kRetry,    // run again
  kDefault,  // fail quietly
  kZero,     // its result becomes 0
};

// Handles `error`, raised under `calls` (innermost first, the handler's own call first).
// Choosing "Salir" ends the program with exit code 1 after closing every table. Inside a
// request: kDefault (kZero without a default allowed), and the window waits for RunDeferred.
Answer HandleError(const data::ErrorObject& error, const std::vector<callchain::CallFrame>& calls);

// The error object of an exception: the data layer's own, else one built from the exception's
// text with `operation` (the call it escaped from), a default allowed and no retry.
data::ErrorObject ErrorObjectOf(const std::exception_ptr& error, const std::string& operation);

// A headless run never waits for a person: it presses the control `choose` returns (201, 202
// or 1) when that is enabled, and otherwise closes the window as its close box does. Tests
// script the choice here; an empty function restores the close box.
void ScriptErrorWindow(std::function<int(ERROR_SPEC&)> choose);
// A scripted choice that answers nothing: the window waits on, as for a person who stays away.
inline constexpr int kNoAnswer = -1;

// Replaces how "Salir" ends the program (tests); an empty function restores the real exit.
void SetProgramExit(std::function<void(int exit_code)> exit);

}  // namespace frame
