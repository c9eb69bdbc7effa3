/*
 * Finds exchange rates on tag T_CAMB2, whose keys hold the business, the two currency codes and
 * the days left until a fixed horizon day. Later dates therefore give smaller keys, and a seek for
 * a date lands on the newest rate dated then or before. Rate tries the pair as asked, then the
 * inverse of the reverse pair. CAMBIO_ACT and CAMBIO_SPEC differ only in date and drift, and
 * RateDateInForce reuses the same seek. Every lookup leaves the cursor on T_CAMB2.
 */
#include "lib/data/currency.h"

#include "lib/data/schema/key_widths.h"
#include "lib/data/text_fields.h"
#include "platform/xbase/number_format.h"

namespace data {
namespace {

constexpr int64_t kRateHorizonDay = 2484418;  // 1 January 2090, the far end of T_CAMB2's keys

const char* ColumnField(int column) {
  static const char* const kColumns[] = {"CAMBIO", "CAMBIO2", "CAMBIO3", "CAMBIO4", "CAMBIO5"};
  // Any other column gives nullptr, so the rate read is 0.
  return column >= 1 && column <= 5 ? kColumns[column - 1] : nullptr;
}

// Stands the rate cursor on the pair's latest rate dated `on` or earlier; false when the pair
// has none.
bool SeekPair(xbase::Cursor& cursor, const std::string& business, const std::string& from,
              const std::string& to, Date on) {
  std::string key = PadCut(business, schema::kBusinessWidth) +
                    PadCut(from, schema::kCurrencyWidth) + PadCut(to, schema::kCurrencyWidth) +
                    xbase::FormatNumber(static_cast<double>(kRateHorizonDay - on.julian()), 14, 0);
  cursor.Seek(xbase::Value::Character(key), true);
  // The seek may have run past the pair into another business or pair, or off the end.
  return !cursor.Eof() && TrimRight(cursor.Get("NEGOCIO").str) == TrimRight(business) &&
         TrimRight(cursor.Get("MONEDA1").str) == TrimRight(from) &&
         TrimRight(cursor.Get("MONEDA2").str) == TrimRight(to);
}

struct Drift {
  double per_day = 0;
  int day_offset = 0;
};

double Rate(const std::string& business, WDBTable& rates, const std::string& target,
            const std::string& source, Date on, int column, std::optional<Drift> drift) {
  // A prefix test: source "USD " against target "USD" gives 1.
  if (source.compare(0, target.size(), target) == 0) return 1;
  xbase::Cursor& cursor = *rates.OpenArea().cursor;
  cursor.SetOrder("T_CAMB2");
  auto value = [&] {
    const char* field = ColumnField(column);
    double rate = field ? cursor.Get(field).num : 0;
    if (drift) {
      // Rate 20 dated 3 days before `on`, per_day 0.1, offset 0: 20 + 3 x 0.1 = 20.3.
      rate += static_cast<double>(on - Date::FromJulian(cursor.Get("FECHA").julian()) +
                                  drift->day_offset) *
              drift->per_day;
    }
    return rate;
  };
  if (SeekPair(cursor, business, source, target, on)) return value();
  if (SeekPair(cursor, business, target, source, on)) {
    double reverse = value();
    return reverse == 0 ? 0 : 1 / reverse;  // a division by zero yields 0
  }
  return 0;
}

// Missing or 0 gives column 1; any other value is kept, and those outside 1-5 yield 0.
int ColumnOrFirst(std::optional<int> column) { return column.value_or(0) == 0 ? 1 : *column; }

}  // namespace

double CAMBIO_ACT(const std::string& business, WDBTable& rates, const std::string& target,
                  const std::string& source, std::optional<double> daily_drift,
                  std::optional<int> day_offset, std::optional<int> column) {
  std::optional<Drift> drift;
  // The day offset only matters with a drift.
  if (daily_drift) drift = Drift{*daily_drift, day_offset.value_or(0)};
  return Rate(business, rates, target, source, XDATE(), ColumnOrFirst(column), drift);
}

double CAMBIO_SPEC(const std::string& business, WDBTable& rates, const std::string& target,
                   const std::string& source, Date date, std::optional<int> column) {
  return Rate(business, rates, target, source, date, ColumnOrFirst(column), std::nullopt);
}

Date RateDateInForce(const std::string& business, WDBTable& rates, const std::string& target,
                     const std::string& source, Date date) {
  // Unlike Rate this compares the whole trimmed codes.
  if (TrimRight(source) == TrimRight(target)) return date;
  xbase::Cursor& cursor = *rates.OpenArea().cursor;
  cursor.SetOrder("T_CAMB2");
  if (SeekPair(cursor, business, source, target, date) ||
      SeekPair(cursor, business, target, source, date)) {
    return Date::FromJulian(cursor.Get("FECHA").julian());
  }
  return {};
}

std::string GET_MON_FOLIO(const std::any& /*owner*/, WDBTable& folio, WDBTable& property) {
  std::string own = folio.FieldGet("MONEDA").str;
  // Both are needed: MON_FOL exactly 1 and a non-blank folio currency.
  if (property.FieldGet("MON_FOL").num == 1 && !TrimRight(own).empty()) return own;
  return property.FieldGet("MONEDA_CON").str;
}

}  // namespace data
