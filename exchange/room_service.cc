// ROOM SERVICE: the order's items and taxes posted to the folio of the room's in-house guest.
#include "exchange/actions.h"
#include "exchange/add_cargo.h"
#include "exchange/reply_body.h"
#include "exchange/room_service_order.h"
#include "lib/data/text_fields.h"
#include "platform/eventlog/event_log.h"

namespace exchange {

namespace {

// The in-house state of a stay, as the stay key holds it.
constexpr char kInHouse[] = "1";

std::string FieldOf(ExchangeTables& tables, const char* field) {
  return tables.F_DIZU->FieldGet(field).str;
}

}  // namespace

ActionReply RoomService(const ExchangeContext& context, const TXmlDocument& request) {
  ExchangeTables& tables = context.tables;
  // Request handling only gets here once ACTIONS has been found.
  const RoomServiceOrder order = ReadRoomServiceOrder(*request.FindFirst("ACTIONS"));
  if (!order.ok()) return {CREATE_XML(order.error)};

  tables.DET_RES2->SetOrder("DET_RS30");
  if (!tables.DET_RES2->Seek(tables.Negocio + kInHouse + order.room)) {
    return {CREATE_XML("ROOM " + data::TrimBlanks(order.room) + " not registered")};
  }
  const std::string reservation = tables.DET_RES2->FieldGet("COD_RES").str;

  const std::array<CargoTax, 3> taxes = {CargoTax{FieldOf(tables, "TAX1"), order.tax_amount[0]},
                                         CargoTax{FieldOf(tables, "TAX2"), order.tax_amount[1]},
                                         CargoTax{FieldOf(tables, "TAX3"), order.tax_amount[2]}};
  // Orders without a number all carry the default document: only numbered ones can be told apart.
  const bool skip_repeated_order = context.repeat_order_check && order.numbered;
  CargoResult posting;
  try {
    posting = ADD_CARGO(FieldOf(tables, "MONEDA"), tables.Negocio, order.room,
                        FieldOf(tables, "CARGO_RS"), order.document, order.amount, reservation,
                        order.items, taxes, {}, skip_repeated_order);
  } catch (const std::exception& e) {
    // PostingFailed has undone what it wrote; a table that cannot be opened wrote nothing. What
    // it could not undo (its tables went away) is hidden once they are back, before any posting.
    if (const auto* failed = dynamic_cast<const PostingFailed*>(&e);
        failed && context.request_log) {
      for (const PostingFailed::Record& record : failed->unhidden()) {
        context.request_log->Keep(data::HideRecord(record.table, record.recno));
      }
    }
    eventlog::ReportEvent(eventlog::Level::kWarning,
                          "ROOM SERVICE order " + data::TrimBlanks(order.document) + " for room " +
                              data::TrimBlanks(order.room) + " not posted: " + e.what());
    return {CREATE_XML("Posting failed")};
  }
  if (posting.folio.empty()) return {CREATE_XML("No Folio")};
  const std::string success = CREATE_XML_SUCCESS("Success");
  if (posting.repeated) {
    context.stats.RepeatedOrder();
    return {success, "Repeated order " + data::TrimBlanks(order.document) + " not posted again"};
  }
  context.stats.Posted();
  return {success};
}

}  // namespace exchange
