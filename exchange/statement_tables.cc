/*
 * Opens the statement's tables on their tags, and caches record descriptions by table and key for
 * as long as the statement lives.
 */
#include "exchange/statement_tables.h"

#include <utility>

namespace exchange {

StatementTables::StatementTables(std::string business) : Negocio(std::move(business)) {
  DET_RES2 = data::USE("DET_RES2", "DET_RS30");
  ENC_FOL = data::USE("ENC_FOL", "ENC_FOL10");
  // A second handle on ENC_FOL, on another tag, so that seeking one folio header by number does
  // not move the walk on ENC_FOL10.
  ENC_FOL4 = data::USE("ENC_FOL", "ENC_FOL4");
  DET_FOL = data::USE("DET_FOL", "DET_FOL13");
  TRANSACS = data::USE("TRANSACS", "TRANSACS1");
  ENC_RACK = data::USE("ENC_RACK", "ENC_RACK");
  F_HOTEL = data::USE("F_HOTEL", "F_HOTEL");
  F_HOTEL3 = data::USE("F_HOTEL3", "F_HOTEL3");
  T_CAMBIO = data::USE("T_CAMBIO", "T_CAMBIO");
}

std::string Descriptions::Of(const data::TableHandle& table, const std::string& key) {
  // try_emplace stores an empty description first, so a key with no record is cached as empty and
  // is never sought again.
  auto [known, is_new] = known_.try_emplace({table.get(), key});
  if (is_new && table->Seek(key)) known->second = table->FieldGet("DESCRIP").str;
  return known->second;
}

}  // namespace exchange
