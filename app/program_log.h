#pragma once
// The program's log: every line on standard error, as before, and in ziruvuz.log in the program
// folder with its date and time, so that the log is a file however the program was started (a
// service's standard error goes nowhere). The file holds at most about a mebibyte; the one before
// it is ziruvuz.log.1. The system log's events go into the file too.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/eventlog/event_log.h"
#include "platform/os/log_file.h"

namespace app {

inline constexpr char kLogFileName[] = "ziruvuz.log";
inline constexpr uint64_t kLogFileBytes = 1024 * 1024;

class ProgramLog : public eventlog::Sink {
 public:
  // Events go to `system_log` (which may write them to standard error itself) and to the file.
  ProgramLog(const std::string& program_folder, eventlog::Sink* system_log);

  // One line of the log (the window system's log sink).
  void Line(std::string_view line);
  // The last line, which for a failed start says why.
  const std::string& last_line() const { return last_line_; }

  void Write(eventlog::Level level, std::string_view text) override;

 private:
  void ToFile(std::string_view line);
  // Said once when the file cannot be written: the program goes on without it.
  void FileTrouble(const std::string& why);

  eventlog::Sink* const system_log_;
  os::LogFile file_;
  std::string last_line_;
};

}  // namespace app
