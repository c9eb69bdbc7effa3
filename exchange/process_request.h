#pragma once
// PROCESSREQUEST: one complete request text (everything gathered up to and including the end
// of its SOAP envelope) from logging to the reply.

#include <string>
#include <string_view>

#include "exchange/exchange_context.h"

namespace exchange {

// A text holding this is a complete request (exact, case-sensitive, anywhere in the text):
// only then is it handed to PROCESSREQUEST.
inline constexpr std::string_view kEnvelopeEnd = "</soap:Envelope>";

// Logs the text, reads it, checks the login, finds the action and runs it, then sends the one
// reply of the outcome through SEND_DATA, or none: a text without a ZIRUVUZ element and an
// action the exchange does not know leave the connection open for the idle sweep. The request's
// waits for tables and records follow context.waits; one that gives up is answered with the error
// reply TableInUse (ROOM SERVICE: "Posting failed"), and nothing of the request is written.
// A table error is not run again inside the request (lib/data/error_deferral.h): ROOM SERVICE
// answers "Posting failed"; elsewhere the error ends the request without a reply, the connection
// is closed and the error raised once the error handler has shown what it deferred.
void PROCESSREQUEST(const ExchangeContext& context, int connection, const std::string& text);

}  // namespace exchange
