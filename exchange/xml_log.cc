#include "exchange/xml_log.h"

#include "lib/data/date_time.h"
#include "lib/data/write_protocol.h"
#include "platform/callchain/call_scope.h"

namespace exchange {

void LogXml(ExchangeTables& tables, const std::string& text) {
  callchain::CallScope scope("LOG_XML");
  data::WDBTable& log = *tables.LOG_XML;
  data::RecordEdit edit = data::RecordEdit::NewRecord(log);
  log.FieldPut("INFO", xbase::Value::Character(text));
  log.FieldPut("FECHA", xbase::Value::Date(data::XDATE().julian()));
  log.FieldPut("HORA", xbase::Value::Character(data::XTIME()));
  edit.Commit();
}

}  // namespace exchange
