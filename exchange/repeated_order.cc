/*
 * Decides whether an order's charge already stands on a folio by seeking the folio's
 * NEGOCIO+NUMERO key in DET_FOL and reading its lines in batches. A ChargeLineReader, built once
 * per call, finds the field positions in the table's structure and decodes each raw line. The scan
 * ends at the first line of another folio, at the first line that matches the charge, or when the
 * key's run is used up.
 */
#include "exchange/repeated_order.h"

#include <stdexcept>
#include <string_view>
#include <vector>

#include "lib/data/text_fields.h"
#include "platform/xbase/field_codec.h"
#include "platform/xbase/number_format.h"

namespace exchange {

namespace {

// Lines read ahead at a time: each read takes the index lock once instead of once per line.
constexpr size_t kLinesPerRead = 64;

// Each field position is found once in the constructor, so a DET_FOL without one of these fields
// throws out_of_range before the cursor moves.
class ChargeLineReader {
 public:
  ChargeLineReader(data::WDBTable& lines, const char* side)
      : fields_(lines.DBStruct()),
        negocio_(IndexOf("NEGOCIO")),
        numero_(IndexOf("NUMERO")),
        cod_trans_(IndexOf("COD_TRANS")),
        si_imp_(IndexOf("SI_IMP")),
        documen_(IndexOf("DOCUMEN")),
        t_cambio_(IndexOf("T_CAMBIO")),
        amount_(IndexOf(side)) {}

  bool OnFolio(const xbase::RunRecord& line, const FolioCharge& charge) const {
    return Get(line, negocio_).str == charge.business && Get(line, numero_).str == charge.folio;
  }

  bool IsCharge(const xbase::RunRecord& line, const FolioCharge& charge) const {
    // Codes and documents compare without their padding: the fields may be wider.
    if (data::TrimBlanks(Get(line, cod_trans_).str) != data::TrimBlanks(charge.transaction) ||
        Get(line, si_imp_).num != 0 ||
        data::TrimBlanks(Get(line, documen_).str) != data::TrimBlanks(charge.document)) {
      return false;
    }
    // The order amount is converted at this line's own rate and written at the amount field's
    // width and decimals, then parsed back. A product of 12.3456 on a two-decimal field is
    // therefore compared as the two-decimal text it formats to, not as 12.3456.
    const xbase::FieldInfo& amount = fields_[amount_];
    const std::string posted_again = xbase::FormatNumber(charge.amount * Get(line, t_cambio_).num,
                                                         amount.length, amount.decimals);
    return xbase::ParseNumber(posted_again) == Get(line, amount_).num;
  }

 private:
  size_t IndexOf(std::string_view name) const {
    const int index = xbase::FindField(fields_, name);
    if (index < 0) throw std::out_of_range("DET_FOL has no field " + std::string(name));
    return static_cast<size_t>(index);
  }
  xbase::Value Get(const xbase::RunRecord& line, size_t field) const {
    return xbase::DecodeField(fields_[field], line.bytes.data());
  }

  const std::vector<xbase::FieldInfo> fields_;
  const size_t negocio_, numero_, cod_trans_, si_imp_, documen_, t_cambio_, amount_;
};

}  // namespace

bool ChargeOnFolio(data::WDBTable& lines, const FolioCharge& charge) {
  const ChargeLineReader reader(lines, charge.side);
  // A plain concatenation matches the tag only because the business is held at its full 15
  // characters.
  const std::string key = charge.business + charge.folio;
  // No line under the key means the charge cannot be on the folio.
  if (!lines.Seek(key)) return false;
  std::vector<xbase::RunRecord> run;
  do {
    run.clear();
    lines.ReadRun(key, kLinesPerRead, run);
    for (const xbase::RunRecord& line : run) {
      // The fields decide, as the index may lag behind a record another station just wrote.
      if (!reader.OnFolio(line, charge)) return false;
      if (reader.IsCharge(line, charge)) return true;
    }
  } while (run.size() == kLinesPerRead);
  return false;
}

}  // namespace exchange
