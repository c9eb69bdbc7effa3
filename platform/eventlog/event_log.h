#pragma once
// The system's event log, as a service's administrator reads it: the Application log on Windows
// (Event Viewer), syslog and the program's standard error elsewhere. Texts are bytes in the
// program's character set (Windows-1252); lines end in LF or CR LF. Nothing secret belongs in
// them: whoever reads the system's log reads them too.

#include <memory>
#include <string>
#include <string_view>

namespace eventlog {

enum class Level { kInformation, kWarning, kError };

// Where events go. Calls come from the program's main thread.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Write(Level level, std::string_view text) = 0;
};

// Reports one event to the installed sink; without one, writes LogLine to standard error.
void ReportEvent(Level level, std::string_view text);

// Installs `sink` (null: none) and returns the one it replaces. The caller keeps ownership; the
// sink must stay live while installed.
Sink* SetSink(Sink* sink);

// "Error: " (or "Warning: ", "Information: ") and the text: one event as a line of the program's
// log.
std::string LogLine(Level level, std::string_view text);

// The system's log for events of `source` (on Windows the event source the setup program
// registers; elsewhere syslog's identity, with each event also written to standard error).
std::unique_ptr<Sink> OpenSystemLog(const std::string& source);

}  // namespace eventlog
