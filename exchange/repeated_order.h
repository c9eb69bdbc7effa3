#pragma once
// A platform that gets no reply in time sends the same order again; this finds an order that is
// already on the folio, so that it is not posted twice.

#include <string>

#include "lib/data/wtable.h"

namespace exchange {

// A room-service charge as its line on the folio holds it.
struct FolioCharge {
  const std::string& business;     // 15 characters
  const std::string& folio;        // NUMERO as the folio header holds it
  const std::string& transaction;  // the charge code
  const std::string& document;     // 15 characters, blank-padded
  double amount;                   // the order amount in the order's currency
  const char* side;                // "DEBITO" or "CREDITO": the field the amount goes in
};

// Whether `lines` (DET_FOL, its controlling tag beginning NEGOCIO+NUMERO) holds a live charge
// line of `charge`: the same charge code, not a tax line, the same document, and a stored amount
// equal to the order amount converted with the rate that line stores and written at the field's
// precision, which is what posting the order again would store. Moves the cursor of `lines`.
bool ChargeOnFolio(data::WDBTable& lines, const FolioCharge& charge);

}  // namespace exchange
