/*
 * Reads RepeatOrderCheck from [Exchange] into the settings, its current value serving as the
 * default, so a missing key leaves it unchanged.
 */
#include "frame/exchange_options.h"

#include "lib/settings/settings.h"
#include "platform/win/profile.h"

namespace frame {

namespace {
constexpr char kSection[] = "Exchange";
}  // namespace

void ReadExchangeOptions() {
  settings::Settings& globals = settings::Current();
  globals.repeat_order_check =
      win::GetProfileInt(kSection, "RepeatOrderCheck", globals.repeat_order_check ? 1 : 0) != 0;
}

}  // namespace frame
