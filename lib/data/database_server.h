#pragma once
// The seam to the database-server client: start-up installs it when the server engine is in use.
// The data layer asks it for the server's clock and its locking mode, and hands it the read-ahead
// count of each table opened through it. Without one installed, the local clock, no read-ahead
// and the suite's compatible locking apply.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/xbase/error.h"

namespace data {

struct ServerDateTime {
  std::string date_text;  // the server's date in the program's date format ("dd/mm/yy")
  int64_t ms_since_midnight = 0;
};

class DatabaseServer {
 public:
  virtual ~DatabaseServer() = default;
  // The server's current date and time; nullopt when the query fails.
  virtual std::optional<ServerDateTime> CurrentDateTime() = 0;
  // Sets the record read-ahead count of the table open in `area`.
  virtual void SetCacheRecords(int area, int records) = 0;
  // Whether the server is set for its own proprietary locking rather than the suite's compatible
  // file locks. Such a server keeps the table files to itself: this program's opens are refused,
  // or its locks go unseen by the server's users.
  virtual bool ProprietaryLocking() const { return false; }
};

// Installs the client (nullptr removes it); the caller keeps ownership.
void SetDatabaseServer(DatabaseServer* server);
DatabaseServer* InstalledDatabaseServer();

// The warning for the program's log and the server window's receive pane while the installed
// server is set for proprietary locking; nullopt otherwise.
std::optional<std::string> LockingModeNotice();

// What the text of a failed table open ends with when that locking may be why: in that mode, for
// an open that was refused (another user holds the file, or the file is there but cannot be
// opened); "" otherwise.
std::string RefusedOpenNote(const xbase::Error& open_failure);

}  // namespace data
