#include "exchange/exchange_tables.h"

#include <exception>

#include "lib/data/schema/key_widths.h"
#include "lib/data/text_fields.h"
#include "platform/xbase/file.h"
#include "platform/xbase/table.h"

namespace exchange {

void ExchangeTables::Open() {
  F_DIZU = data::USE("F_DIZU", "F_DIZU");
  NEGOCIOS = data::USE("NEGOCIOS", "NEGOCIOS");
  U_DIZU = data::USE("U_DIZU", "U_DIZU");
  DEFMAIL = data::USE("DEFMAIL", "DEFMAIL");
  LOG_XML = data::USE("LOG_XML", "LOG_XML");
  DET_RES2 = data::USE("DET_RES2", "DET_RES2");
  ENC_RES = data::USE("ENC_RES", "ENC_RES");
  ENC_RACK = data::USE("ENC_RACK", "ENC_RACK");
  folder = xbase::SplitPath(F_DIZU->OpenArea().cursor->table().path()).first;
  const std::string business = DEFMAIL->FieldGet("NEGOCIO_H").str;
  NEGOCIOS->Seek(business);
  Negocio = data::PadCut(business, schema::kBusinessWidth);
}

void ExchangeTables::KeepOpenBetweenRequests() {
  for (const char* name : {"TRANSACS", "ENC_FOL", "DET_FOL", "DET_FOL2", "F_HOTEL", "F_HOTEL3",
                           "F_VENTAS", "T_CAMBIO"}) {
    kept_open.emplace_back(name);
  }
}

void ExchangeTables::Close() { CloseEach(data::KILLTABLA); }

void ExchangeTables::Abandon() {
  CloseEach([](const data::TableHandle& table) {
    try {
      data::KILLTABLA(table);
    } catch (const std::exception&) {
      // Its unlocks and pending writes fail on a dead handle; the handle is closed all the same.
    }
  });
  // A table some other holder keeps open must not be found by a new open either.
  xbase::ForgetOpenTables();
}

void ExchangeTables::CloseEach(const std::function<void(const data::TableHandle&)>& close) {
  kept_open.clear();
  for (data::TableHandle* table :
       {&F_DIZU, &NEGOCIOS, &U_DIZU, &DEFMAIL, &LOG_XML, &DET_RES2, &ENC_RES, &ENC_RACK}) {
    close(*table);
    table->reset();
  }
}

}  // namespace exchange
