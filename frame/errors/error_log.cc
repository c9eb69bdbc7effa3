/*
 * Writes the error handler's records: an ERROR row, the exit stamp and summary on the run's
 * LOG_E_S record, and a mail row in E_MSGS. Each writer opens its table with USE, edits one record
 * under a RecordEdit that it commits, and closes the table with KILLTABLA. WriteOwnTables wraps
 * these writes and counts how deeply they nest, so WritingOwnTables can tell the handler when an
 * error arose inside its own logging.
 */
#include "frame/errors/error_log.h"

#include "lib/data/date_time.h"
#include "lib/data/text_fields.h"
#include "lib/data/write_protocol.h"
#include "lib/data/wtable.h"
#include "lib/settings/settings.h"
#include "platform/win/log.h"

namespace frame {
namespace {

using xbase::Value;

Value Text(std::string text) { return Value::Character(std::move(text)); }
Value DateValue(data::Date date) { return Value::Date(date.julian()); }

// The login record's error summary on one line.
std::string LoginSummary(const std::string& message_line, const std::string& detail) {
  // Drops each LF and turns each CR into a blank: a detail "File: A\r\nCalled from X(3)\r\n"
  // becomes "File: A Called from X(3) ", and the loop below then gives "File: A > X(3) ".
  std::string flat;
  for (char c : detail) {
    if (c == '\n') continue;
    flat += c == '\r' ? ' ' : c;
  }
  const std::string kCalledFrom = "Called from";
  for (size_t at = flat.find(kCalledFrom); at != std::string::npos;
       at = flat.find(kCalledFrom, at + 1)) {
    flat.replace(at, kCalledFrom.size(), ">");
  }
  return data::TrimBlanks(message_line) + "|" + flat;
}

// Nesting depth of WriteOwnTables; nonzero means one of the handler's own writes is running.
int own_writes = 0;

}  // namespace

void WriteOwnTables(const char* what, const std::function<void()>& write) {
  ++own_writes;
  try {
    write();
  } catch (const std::exception& e) {
    win::Log(std::string(what) + ": " + e.what());
  }
  --own_writes;
}

bool WritingOwnTables() { return own_writes > 0; }

data::SpooledRecord ErrorRow(const std::string& message_line, const std::string& detail) {
  return {"ERROR",
          {{"FECHA", DateValue(data::XDATE())},
           {"HORA", Text(data::XTIME())},
           {"DESCRIP", Text(message_line)},
           {"DETALLE", Text(detail)}}};
}

uint32_t WriteErrorRecord(const std::string& message_line, const std::string& detail) {
  data::TableHandle log = data::USE("ERROR");
  data::RecordEdit edit = data::RecordEdit::NewRecord(*log);
  data::PutFields(*log, ErrorRow(message_line, detail));
  // The table is committed before the edit, and the record number is read before KILLTABLA closes
  // the table.
  log->Commit();
  edit.Commit();
  const uint32_t recno = log->RecNo();
  data::KILLTABLA(log);
  return recno;
}

void MarkLoginRecord(const std::string& message_line, const std::string& detail) {
  const std::optional<uint32_t> recno = settings::Current().XREC_E_S;
  if (!recno) return;
  data::TableHandle logins = data::USE("LOG_E_S");
  logins->GoTo(*recno);
  data::RecordEdit edit = data::RecordEdit::CurrentRecord(*logins);
  logins->FieldPut("FECHA_SAL", DateValue(data::XDATE()));
  logins->FieldPut("HORA_SAL", Text(data::XTIME()));
  // DESC_ERR and ERR_CHECK are written only when the table has those fields (FieldPos above 0), so
  // a LOG_E_S without them still gets its exit stamp.
  if (logins->FieldPos("DESC_ERR") > 0) {
    logins->FieldPut("DESC_ERR", Text(LoginSummary(message_line, detail)));
  }
  if (logins->FieldPos("ERR_CHECK") > 0) logins->FieldPut("ERR_CHECK", Text("*"));
  edit.Commit();
  data::KILLTABLA(logins);
}

void QueueErrorMail(const std::string& body) {
  const settings::Settings& globals = settings::Current();
  data::TableHandle queue = data::USE("E_MSGS");
  data::RecordEdit edit = data::RecordEdit::NewRecord(*queue);
  queue->FieldPut("FECHA", DateValue(data::LocalDate()));
  queue->FieldPut("HORA", Text(data::LocalTime()));
  queue->FieldPut("TO_USER", Text(globals.XEMAILDEST));
  queue->FieldPut("SUBJECT", Text("Error: " + globals.XEMAIL_ID));
  queue->FieldPut("BODY", Text(body));
  queue->FieldPut("USERNAME", Text(globals.XEMAILNAME));
  queue->FieldPut("USERADDR", Text(globals.XEMAILADDR));
  queue->FieldPut("ENVIADO", Value::Numeric(0));
  queue->FieldPut("LISTO", Value::Numeric(1));
  edit.Commit();
  data::KILLTABLA(queue);
}

}  // namespace frame
