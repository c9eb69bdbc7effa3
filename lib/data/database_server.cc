#include "lib/data/database_server.h"

#include "platform/xbase/env.h"

namespace data {
namespace {

// The code the engine and both operating systems give a file that is not there: no locking
// explains that.
constexpr int kFileNotFoundOsCode = 2;

DatabaseServer*& Installed() {
  static DatabaseServer* server = nullptr;
  return server;
}

bool ProprietaryLockingInForce() {
  const DatabaseServer* server = Installed();
  return server && server->ProprietaryLocking();
}

bool IsRefusal(const xbase::Error& failure) {
  switch (failure.kind()) {
    case xbase::ErrorKind::kSharingViolation:
      return true;
    case xbase::ErrorKind::kOpen:
      // A file server that cannot be reached is no locking matter either.
      return failure.os_code() != kFileNotFoundOsCode &&
             xbase::StorageFaultOf(failure) == xbase::StorageFault::kNone;
    default:
      return false;
  }
}

}  // namespace

void SetDatabaseServer(DatabaseServer* server) { Installed() = server; }
DatabaseServer* InstalledDatabaseServer() { return Installed(); }

std::optional<std::string> LockingModeNotice() {
  if (!ProprietaryLockingInForce()) return std::nullopt;
  return "ADS.DEF line 23 asks for the server's proprietary locking; this interface needs "
         "compatible locking (line 23 \".F.\"): set it, or other stations' locks are not seen";
}

std::string RefusedOpenNote(const xbase::Error& open_failure) {
  if (!ProprietaryLockingInForce() || !IsRefusal(open_failure)) return "";
  return " (ADS.DEF line 23 asks for proprietary locking, which keeps the files to the server; "
         "set it to \".F.\")";
}

}  // namespace data
