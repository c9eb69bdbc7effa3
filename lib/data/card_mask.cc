/*
 * Masks card numbers for display.
 */
#include "lib/data/card_mask.h"

#include "lib/data/text_fields.h"

namespace data {

std::string SHOW_CREDITCARD(std::string_view document) {
  std::string text = TrimBlanks(document);
  // Of 16 characters, 12 become stars; under 12 nothing is masked.
  if (text.size() >= 12) text.replace(0, text.size() - 4, text.size() - 4, '*');
  return text;
}

}  // namespace data
