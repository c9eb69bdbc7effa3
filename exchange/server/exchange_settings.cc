#include "exchange/server/exchange_settings.h"

#include "platform/win/profile.h"

namespace {

constexpr char kSection[] = "Exchange";

int Seconds(const char* key, int fallback) {
  const int value = win::GetProfileInt(kSection, key, fallback);
  return value >= 0 ? value : fallback;
}

}  // namespace

ExchangeSettings ReadExchangeSettings() {
  const ExchangeSettings defaults;
  return {Seconds("RequestTimeoutSeconds", defaults.request_timeout_seconds),
          Seconds("LockWaitSeconds", defaults.lock_wait_seconds),
          win::GetProfileInt(kSection, "RepeatOrderCheck", 1) != 0,
          win::GetProfileInt(kSection, "ServeDuringPause", 0) == 1,
          win::GetProfileString(kSection, "TlsCertificate", ""),
          win::GetProfileString(kSection, "TlsKey", "")};
}
