/*
 * Builds FieldDef and TagSpec values for the layout tables. Each field helper fixes the field's
 * Need: kFixedWidth, kTyped or kOptional. The named shorthands take their widths from
 * key_widths.h, so every table agrees on them.
 */
#pragma once
// Short forms for the layout tables.

#include "lib/data/schema/key_widths.h"
#include "lib/data/schema/layout.h"

namespace schema {

inline FieldDef Fixed(const char* name, char type, int length, int decimals = 0) {
  return {name, type, length, decimals, Need::kFixedWidth};
}
inline FieldDef Typed(const char* name, char type, int length, int decimals = 0) {
  return {name, type, length, decimals, Need::kTyped};
}
inline FieldDef Optional(const char* name, char type, int length, int decimals = 0) {
  return {name, type, length, decimals, Need::kOptional};
}
// Date is 'D' of 8, Memo is 'M' of 10 and Flag is 'N' of 1, all kTyped. Business, Currency and
// Time are kFixedWidth character fields of 15, 2 and 8.
inline FieldDef Date(const char* name) { return Typed(name, 'D', 8); }
inline FieldDef Memo(const char* name) { return Typed(name, 'M', 10); }
inline FieldDef Flag(const char* name) { return Typed(name, 'N', 1); }
inline FieldDef Business(const char* name = "NEGOCIO") { return Fixed(name, 'C', kBusinessWidth); }
inline FieldDef Currency(const char* name = "MONEDA") { return Fixed(name, 'C', kCurrencyWidth); }
inline FieldDef Time(const char* name = "HORA") { return Fixed(name, 'C', kTimeWidth); }

// The three members after the key are the same for every tag made here: an empty string and two
// false values.
inline xbase::TagSpec Tag(const char* name, const char* key) {
  return {name, key, "", false, false};
}

}  // namespace schema
