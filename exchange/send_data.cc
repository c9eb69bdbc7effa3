#include "exchange/send_data.h"

#include "exchange/reply_body.h"
#include "exchange/reply_frame.h"
#include "exchange/xml_log.h"
#include "lib/data/data_error.h"
#include "lib/data/wait_policy.h"
#include "platform/callchain/call_scope.h"
#include "platform/clock/clock.h"

namespace exchange {

void SEND_DATA(const ExchangeContext& context, int connection, const std::string& body) {
  callchain::CallScope scope("SEND_DATA");
  const FramedReply reply = FrameReply(body);
  const std::string wire = reply.Wire();
  if (context.side.SEND(connection, wire)) {
    context.stats.ReplySent(zvclock::TickCount(), IsErrorBody(body));
    context.side.ADD3_TEXTO(connection, wire);
  } else {
    context.stats.SendFailed();
  }
  try {
    LogXml(context, reply.logged);
  } catch (const data::WaitAbandoned&) {
    // The reply has gone out; the give-up is in the program's log, and the connection is still
    // closed after the pause.
  } catch (const std::exception& e) {
    // So has it when the tables went away or ran out of space meanwhile: the request's server
    // hears of that through the error, and the connection is closed after the pause all the same.
    if (data::StorageFaultOf(e) == xbase::StorageFault::kNone) throw;
  }
  context.side.CloseAfterPause(connection, kPauseAfterReplyMs);
}

}  // namespace exchange
