/*
 * Builds the settings from section [Exchange]: counts go through Count, flags are compared,
 * strings are taken as written.
 */
#include "exchange/server/exchange_settings.h"

#include "platform/win/profile.h"

namespace {

constexpr char kSection[] = "Exchange";

// A whole number from 0 on.
int Count(const char* key, int fallback) {
  const int value = win::GetProfileInt(kSection, key, fallback);
  // A negative value, such as -5, keeps the fallback.
  return value >= 0 ? value : fallback;
}

}  // namespace

ExchangeSettings ReadExchangeSettings() {
  const ExchangeSettings defaults;
  // Brace order must follow ExchangeSettings' fields; RepeatOrderCheck is on for any value but 0,
  // while ServeDuringPause and KeepTablesOpen need exactly 1, so 2 leaves them off.
  return {Count("RequestTimeoutSeconds", defaults.request_timeout_seconds),
          Count("LockWaitSeconds", defaults.lock_wait_seconds),
          win::GetProfileInt(kSection, "RepeatOrderCheck", 1) != 0,
          win::GetProfileInt(kSection, "ServeDuringPause", 0) == 1,
          win::GetProfileString(kSection, "AllowFrom", ""),
          Count("BadUserLimit", defaults.bad_user_limit),
          Count("BadUserLockMinutes", defaults.bad_user_lock_minutes),
          win::GetProfileString(kSection, "TlsCertificate", ""),
          win::GetProfileString(kSection, "TlsKey", ""),
          win::GetProfileInt(kSection, "KeepTablesOpen", 0) == 1,
          Count("ReconnectSeconds", defaults.reconnect_seconds)};
}
