#include "exchange/process_request.h"

#include <exception>
#include <optional>

#include "exchange/actions.h"
#include "exchange/login.h"
#include "exchange/reply_body.h"
#include "exchange/request_arguments.h"
#include "exchange/send_data.h"
#include "exchange/xml/password_mask.h"
#include "exchange/xml/xml_document.h"
#include "exchange/xml/xml_iterator.h"
#include "exchange/xml_log.h"
#include "lib/data/error_deferral.h"
#include "lib/data/wait_policy.h"
#include "platform/callchain/call_scope.h"
#include "platform/clock/clock.h"

namespace exchange {

namespace {

// The action asked for, or the error reply text. No login means no action at all.
struct ActionOrError {
  std::optional<std::string> action;
  std::string error;
};

ActionOrError ReadAction(ExchangeTables& tables, const TXmlDocument& request,
                         const TXmlNode& ziruvuz) {
  TXmlIteratorScan scan(ziruvuz);
  const TXmlNode* login = scan.Find("login");
  if (!login) return {std::nullopt, "Bad Command"};
  if (std::optional<std::string> error = LoginError(tables, *login)) return {std::nullopt, *error};
  // ACTIONS may stand anywhere in the document, not only inside ZIRUVUZ.
  const TXmlNode* actions = request.FindFirst("ACTIONS");
  if (!actions) return {std::nullopt, "No ACTIONS"};
  ArgumentText action = FindArgumentText(*actions, "Action");
  if (!action.ok()) return {std::nullopt, action.error};
  return {action.text, {}};
}

struct Action {
  RequestAction kind;
  const char* name;  // the leading characters that select it, and its name in the call chain
  ActionReply (*run)(const ExchangeContext&, const TXmlDocument&);
};

constexpr Action kActions[] = {
    {RequestAction::kGetInfo, "GETINFO", GetInfo},
    {RequestAction::kRoomService, "ROOM SERVICE", RoomService},
    {RequestAction::kGetStatement, "GETSTATEMENT", GetStatement},
};

// The action selected by the leading characters of its name, case-sensitively, or none.
const Action* ActionNamed(const std::string& name) {
  for (const Action& action : kActions) {
    if (name.starts_with(action.name)) return &action;
  }
  return nullptr;
}

// A request's one reply, and the action answering it, if one does.
struct Answer {
  ActionReply reply;
  const char* action = nullptr;
};

// Counts one request from its start to its end, however it ends.
class CountedRequest {
 public:
  explicit CountedRequest(ExchangeStats& stats) : stats_(stats) {
    stats_.RequestBegins(zvclock::TickCount(), zvclock::Now());
  }
  ~CountedRequest() { stats_.RequestEnds(zvclock::TickCount()); }
  CountedRequest(const CountedRequest&) = delete;
  CountedRequest& operator=(const CountedRequest&) = delete;

 private:
  ExchangeStats& stats_;
};

// How a request is answered that the tables cannot serve: a ROOM SERVICE order with "Posting
// failed", so that its platform sends it again later; any other is closed without a reply. The
// login cannot be checked, so nothing else is told.
std::optional<Answer> Refusal(const ExchangeContext& context, int connection,
                              const std::string& text) {
  const TXmlDocument request = TXmlDocument::New(text);
  if (const TXmlNode* actions = request.FindFirst("ACTIONS")) {
    const ArgumentText action = FindArgumentText(*actions, "Action");
    const Action* chosen = action.ok() ? ActionNamed(action.text) : nullptr;
    if (chosen && chosen->kind == RequestAction::kRoomService) {
      return Answer{{CREATE_XML("Posting failed")}, chosen->name};
    }
  }
  context.side.CloseConnection(connection);
  return std::nullopt;
}

// A request while the tables cannot be reached: logged to the spool and refused at once.
std::optional<Answer> RefuseUnavailable(const ExchangeContext& context, int connection,
                                        const std::string& text) {
  LogXml(context, MaskPasswords(text));
  context.stats.RefusedWhileUnreachable();
  return Refusal(context, connection, text);
}

// Logs, reads, checks and runs the request; what PROCESSREQUEST does inside its wait policy. No
// answer for a text without a ZIRUVUZ element or with an action the exchange does not know.
std::optional<Answer> HandleRequest(const ExchangeContext& context, int connection,
                                    const std::string& text) {
  // The log table is open to every station: it never holds a password. A request the log table
  // cannot take is not run: its tables are failing (unreachable or full).
  if (LogXml(context, MaskPasswords(text)) == Logged::kNotInTable) {
    return Refusal(context, connection, text);
  }
  const TXmlDocument request = TXmlDocument::New(text);
  const TXmlNode* ziruvuz = request.FindFirst("ZIRUVUZ");
  if (!ziruvuz) return std::nullopt;
  const ActionOrError read = ReadAction(context.tables, request, *ziruvuz);
  if (!read.action) {
    if (read.error == kBadUser) context.side.LoginRefused(connection);
    return Answer{{CREATE_XML(read.error)}};
  }
  const Action* action = ActionNamed(*read.action);
  context.stats.ActionChosen(action ? action->kind : RequestAction::kNone);
  if (!action) return std::nullopt;
  callchain::CallScope scope(action->name);
  return Answer{action->run(context, request), action->name};
}

// Shows the answer's note, then sends its reply. The answering action is named in the call chain
// again while its reply goes out, so that an error in sending is reported under it.
void Send(const ExchangeContext& context, int connection, const Answer& answer) {
  std::optional<callchain::CallScope> scope;
  if (answer.action) scope.emplace(answer.action, __LINE__);
  if (answer.reply.note) context.side.NoteRequest(connection, *answer.reply.note);
  SEND_DATA(context, connection, answer.reply.body);
}

// Answers the request under its own wait policy and error deferral. Whatever escapes ends the
// request without a reply: the connection is closed, so that its peer is not left waiting, and
// the exception goes on up; after the deferred errors when there are any (it is returned then),
// else at once, with the calls it unwound still known to the error report.
std::exception_ptr AnswerRequest(const ExchangeContext& context, int connection,
                                 const std::string& text, data::ErrorDeferral& deferral) {
  callchain::CallScope scope("PROCESSREQUEST");
  CountedRequest counted(context.stats);
  data::WaitPolicy waits = context.waits;  // a fresh budget for this request
  data::WaitPolicyScope waits_in_force(waits);
  data::ErrorDeferralScope deferral_in_force(deferral);
  try {
    context.side.ACT_TIME(connection);
    std::optional<Answer> answer;
    try {
      answer = context.tables_unavailable ? RefuseUnavailable(context, connection, text)
                                          : HandleRequest(context, connection, text);
    } catch (const data::WaitAbandoned& e) {
      // A table or record another station holds: nothing of the request was written.
      answer = Answer{{CREATE_XML(TableInUse(e.table()))}};
    } catch (const std::exception& e) {
      // The tables went away or ran out of space under the request: it fails whole (a posting
      // undoes what it wrote), and the server hears of it below.
      const xbase::StorageFault fault = data::StorageFaultOf(e);
      if (fault == xbase::StorageFault::kNone) throw;
      deferral.StorageFailed(fault, e.what());  // when no handler heard of it first
      answer = Refusal(context, connection, text);
    }
    if (answer) Send(context, connection, *answer);
  } catch (...) {
    context.side.CloseConnection(connection);
    if (deferral.empty()) throw;
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace

void PROCESSREQUEST(const ExchangeContext& context, int connection, const std::string& text) {
  data::ErrorDeferral deferral;
  const std::exception_ptr escaped = AnswerRequest(context, connection, text, deferral);
  if (const auto& failure = deferral.storage_failure()) {
    // The storage failed: the error log cannot be trusted to take its rows now either.
    for (const data::SpooledRecord& row : deferral.TakeErrorRows()) {
      if (context.request_log) context.request_log->Keep(row);
    }
    context.side.StorageFailed(*failure);
  }
  deferral.RunDeferred();  // the request is over: its error windows, if any
  if (escaped) std::rethrow_exception(escaped);
}

}  // namespace exchange
