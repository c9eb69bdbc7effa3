/*
 * Builds the statement reply body for the in-house stay in a room. IMP_CTA opens its own
 * StatementTables, positions F_HOTEL and F_HOTEL3 on the business, then seeks the stay. Only when
 * the stay is found does StayEntries take each folio number from StayFolioNumbers, work out that
 * folio's rate with RateOf and append its entries with AddFolioEntries. The entries become ENTRY
 * elements under ZIRUVUZ, STATEMENT and MOVEMENTS, followed by ROOM_INFORMATION, and the text goes
 * through CORRECT_XML.
 */
#include "exchange/imp_cta.h"

#include <vector>

#include "exchange/folio_entries.h"
#include "exchange/in_house_stay.h"
#include "exchange/money_text.h"
#include "exchange/statement_tables.h"
#include "exchange/stay_folios.h"
#include "exchange/xml/correct_xml.h"
#include "exchange/xml/xml_node.h"
#include "lib/data/currency.h"
#include "lib/data/text_fields.h"
#include "platform/callchain/call_scope.h"

namespace exchange {

namespace {

constexpr char kLabel[] = "STATEMENT";

// The folio's rate: 1, or for a folio stated converted (FACTURA_E 1) the rate from the
// property's reservation currency to the interface's on the business date (0 when none).
FolioRate RateOf(StatementTables& tables, const std::string& number, const std::string& currency,
                 bool lines_keep_own_rate) {
  FolioRate rate{1, lines_keep_own_rate};
  // A folio that ENC_FOL4 does not find, or whose FACTURA_E is not 1, keeps rate 1, so Divisor
  // returns 1 and its amounts show as they stand.
  if (tables.ENC_FOL4->Seek(tables.Negocio + number) &&
      tables.ENC_FOL4->FieldGet("FACTURA_E").num == 1) {
    const data::TableHandle& hotel = tables.F_HOTEL;
    // Reads F_HOTEL's fields, so it relies on IMP_CTA having sought F_HOTEL on the business first.
    rate.rate = data::CAMBIO_SPEC(tables.Negocio, *tables.T_CAMBIO, currency,
                                  hotel->FieldGet("MONEDA_RES").str,
                                  data::Date::FromJulian(hotel->FieldGet("CIERRE_DIA").julian()),
                                  static_cast<int>(hotel->FieldGet("TCAMB_REP").num));
  }
  return rate;
}

std::vector<StatementEntry> StayEntries(StatementTables& tables, const std::string& currency) {
  std::vector<StatementEntry> entries;
  // Read once per statement and shared by the rate of every folio.
  const bool lines_keep_own_rate = tables.F_HOTEL3->FieldGet("MANEJO_DOL").num == 1;
  for (const std::string& number : StayFolioNumbers(tables)) {
    AddFolioEntries(tables, number, RateOf(tables, number, currency, lines_keep_own_rate), entries);
  }
  return entries;
}

std::unique_ptr<TXmlNode> EntryElement(const StatementEntry& entry) {
  // Texts are trimmed of blanks here, since the entries keep them padded as the fields hold them.
  return TXmlNode::New(kLabel, "ENTRY",
                       {{"COMMENT", data::TrimBlanks(entry.comment)},
                        {"CREDIT", MoneyText(entry.credit)},
                        {"DATE", data::TrimBlanks(entry.date)},
                        {"DEBIT", MoneyText(entry.debit)},
                        {"DOCUMENT", data::TrimBlanks(entry.document)},
                        {"TRANSACTION", data::TrimBlanks(entry.transaction)}});
}

}  // namespace

std::string IMP_CTA(const std::string& business, const std::string& room_code,
                    const std::string& currency) {
  callchain::CallScope scope("IMP_CTA");
  StatementTables tables(business);
  // Both seeks must come before StayEntries, which reads MANEJO_DOL, MONEDA_RES, CIERRE_DIA and
  // TCAMB_REP from these cursors.
  tables.F_HOTEL->Seek(business);
  tables.F_HOTEL3->Seek(business);

  // Without the stay (gone since the caller found it) the statement is empty: blank stay fields
  // would otherwise match folios that belong to no stay.
  const bool stay_found = tables.DET_RES2->Seek(InHouseStayKey(business, room_code));
  const std::vector<StatementEntry> entries =
      stay_found ? StayEntries(tables, currency) : std::vector<StatementEntry>();

  auto ziruvuz = TXmlNode::New(kLabel, "ZIRUVUZ");
  TXmlNode* statement = ziruvuz->AddBelow(TXmlNode::New(kLabel, "STATEMENT"));
  TXmlNode* movements = statement->AddBelow(TXmlNode::New(kLabel, "MOVEMENTS"));
  for (const StatementEntry& entry : entries) movements->AddBelow(EntryElement(entry));
  // Without the stay the name stays blank, so no field is read from a cursor that is not on the
  // stay.
  const std::string name = stay_found ? tables.DET_RES2->FieldGet("NOMBRE_C").str : "";
  statement->AddBelow(
      TXmlNode::New(kLabel, "ROOM_INFORMATION",
                    {{"Name", data::TrimBlanks(name)}, {"Room", data::TrimBlanks(room_code)}}));
  return CORRECT_XML(ziruvuz->ToString());
}

}  // namespace exchange
