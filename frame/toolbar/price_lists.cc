/*
 * Applies scheduled price lists. CHEQUEA_PRECIOS repeatedly seeks the first pending ENC_PPRE
 * header of the business and, while that header is due, hands it to APLICA_PRECIOS. APLICA_PRECIOS
 * copies each DET_PPRE line's price onto the matching DET_PREC record, then clears the header's
 * pending flag.
 */
#include "frame/toolbar/price_lists.h"

#include "frame/toolbar/record_access.h"
#include "lib/data/date_time.h"
#include "lib/data/schema/key_widths.h"
#include "lib/data/text_fields.h"
#include "lib/data/write_protocol.h"
#include "lib/settings/settings.h"

namespace frame {
namespace {

// An earlier date is due at once; on the same day the times are compared as text, so H_APLICA and
// XTIME() must share one fixed-width format.
bool IsDue(data::WDBTable& header, data::Date today, const std::string& now) {
  data::Date apply_on = data::Date::FromJulian(header.FieldGet("F_APLICA").julian());
  if (apply_on < today) return true;
  return apply_on == today && data::TrimBlanks(header.FieldGet("H_APLICA").str) <= now;
}

}  // namespace

void APLICA_PRECIOS(const std::string& business, data::WDBTable& header) {
  const std::string negocio = data::PadCut(business, schema::kBusinessWidth);
  const std::string list = header.FieldGet("CODIGO").str;
  const std::string price_type = header.FieldGet("T_PRECIO").str;
  data::TableHandle lines = data::USE("DET_PPRE", "DET_PPRE");
  data::TableHandle prices = data::USE("DET_PREC", "DET_PRC1");
  // The walk stops at the first line of another business or list; list codes are compared trimmed.
  for (lines->Seek(negocio + list);
       !lines->Eof() && lines->FieldGet("NEGOCIO").str == negocio &&
       data::TrimBlanks(lines->FieldGet("CODIGO").str) == data::TrimBlanks(list);
       lines->Skip()) {
    // The price key is business, the list's price type, then the line's article.
    if (!prices->Seek(negocio + price_type + lines->FieldGet("ARTICULO").str)) continue;
    const xbase::Value price = lines->FieldGet("PRECIO");
    ModifyRecord(*prices, [&] { prices->FieldPut("PRECIO", price); });
  }
  data::KILLTABLA(prices);
  data::KILLTABLA(lines);
  ModifyRecord(header, [&] {
    header.FieldPut("PENDIENTE", xbase::Value::Numeric(0));
    header.FieldPut("F_PROCESA", xbase::Value::Date(data::XDATE().julian()));
    header.FieldPut("H_PROCESA", xbase::Value::Character(data::XTIME()));
  });
}

void CHEQUEA_PRECIOS(const std::string& business) {
  if (settings::Current().IN_CH_STRUC == 1) return;
  const std::string pending = data::PadCut(business, schema::kBusinessWidth) + "1";
  data::TableHandle headers = data::USE("ENC_PPRE", "ENC_PPR2");
  // today and now are read once, so a list that falls due during the run waits for the next check.
  const data::Date today = data::XDATE();
  const std::string now = data::XTIME();
  // Pending lists come first in date and time order, and an applied list leaves them; so the
  // first pending one is the next due, and once it is not due no later one is.
  while (headers->Seek(pending) && IsDue(*headers, today, now)) {
    APLICA_PRECIOS(business, *headers);
  }
  data::KILLTABLA(headers);
}

}  // namespace frame
