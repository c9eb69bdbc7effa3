/*
 * Writes one LOG_XML record per call, either into the table or into the request log's spool. The
 * record is built once up front, so both places receive the same fields and the same time stamp.
 */
#include "exchange/xml_log.h"

#include <exception>

#include "lib/data/data_error.h"
#include "lib/data/date_time.h"
#include "lib/data/write_protocol.h"
#include "platform/callchain/call_scope.h"

namespace exchange {

Logged LogXml(const ExchangeContext& context, const std::string& text) {
  callchain::CallScope scope("LOG_XML");
  const data::SpooledRecord record{"LOG_XML",
                                   {{"INFO", xbase::Value::Character(text)},
                                    {"FECHA", xbase::Value::Date(data::XDATE().julian())},
                                    {"HORA", xbase::Value::Character(data::XTIME())}}};
  RequestLog* spool = context.request_log;
  if (spool && (context.tables_unavailable || spool->pending())) {
    // A false result from Keep is not passed on: the call still returns kNotInTable, and only a
    // record that was actually kept is counted.
    if (spool->Keep(record)) context.stats.LogRecordSpooled();
    return Logged::kNotInTable;
  }
  try {
    data::WDBTable& log = *context.tables.LOG_XML;
    data::RecordEdit edit = data::RecordEdit::NewRecord(log);
    data::PutFields(log, record);
    edit.Commit();
  } catch (const std::exception& e) {
    // Without a spool there is nowhere else to put the record, so even a storage fault is
    // rethrown.
    if (!spool || data::StorageFaultOf(e) == xbase::StorageFault::kNone) throw;
    if (spool->Keep(record)) context.stats.LogRecordSpooled();
    return Logged::kNotInTable;
  }
  return Logged::kInTable;
}

}  // namespace exchange
