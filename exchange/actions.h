#pragma once
// The three actions a logged-in caller can ask for. Each reads the request's document and the
// tables and returns its reply; PROCESSREQUEST sends it, with the action named in the call chain
// while the action runs and while its reply goes out.

#include <optional>
#include <string>

#include "exchange/exchange_context.h"
#include "exchange/xml/xml_document.h"

namespace exchange {

// What an action answers.
struct ActionReply {
  std::string body;  // the reply body, framed and sent through SEND_DATA
  // A remark on the request for the receive pane, shown before the reply goes out.
  std::optional<std::string> note = std::nullopt;
};

// Confirms that the named guest is in house in the room and answers with the stay.
ActionReply GetInfo(const ExchangeContext& context, const TXmlDocument& request);

// Posts a room-service order to the folio of the room's in-house guest and answers "Success",
// or the error reply of the first fault; a posting that fails leaves no valid-looking lines. An
// order found on the folio already is not posted again, is answered "Success" and noted.
ActionReply RoomService(const ExchangeContext& context, const TXmlDocument& request);

// Answers with the folio statement of the guest in house in the requested room.
ActionReply GetStatement(const ExchangeContext& context, const TXmlDocument& request);

}  // namespace exchange
