/*
 * Default ConnectionSide behaviour: a busy-wait pause, pause-then-close, and hooks for refused
 * logins and storage failures that do nothing.
 */
#include "exchange/connection_side.h"

#include "platform/clock/clock.h"

namespace exchange {

void ConnectionSide::PauseAfterReply(int ms) { zvclock::BusyWaitMs(ms); }

void ConnectionSide::CloseAfterPause(int connection, int ms) {
  PauseAfterReply(ms);
  CloseConnection(connection);
}

void ConnectionSide::LoginRefused(int) {}

void ConnectionSide::StorageFailed(const data::ErrorDeferral::StorageFailure&) {}

}  // namespace exchange
