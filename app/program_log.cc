/*
 * Writes each window-system log line to standard error and, with a local time stamp, to a
 * size-bounded log file. System events go both to the system log and to that file. When the file
 * cannot be written, that trouble is written through the same event path as a warning, so it still
 * reaches the system log.
 */
#include "app/program_log.h"

#include <cstdio>

#include "platform/clock/clock.h"

namespace app {
namespace {

std::string TimeStamp() {
  const zvclock::LocalDateTime now = zvclock::Now();
  // 24 bytes hold the 20-character "YYYY-MM-DD hh:mm:ss " stamp and its terminator; snprintf cuts
  // a longer result instead of overrunning.
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d ", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  return text;
}

}  // namespace

ProgramLog::ProgramLog(const std::string& program_folder, eventlog::Sink* system_log)
    : system_log_(system_log),
      file_(program_folder + "/" + kLogFileName, kLogFileBytes,
            [this](const std::string& why) { FileTrouble(why); }) {}

void ProgramLog::Line(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  // Only lines from the window system's sink set this; events written through Write leave
  // last_line() unchanged.
  last_line_ = line;
  ToFile(line);
}

void ProgramLog::Write(eventlog::Level level, std::string_view text) {
  if (system_log_) system_log_->Write(level, text);
  ToFile(eventlog::LogLine(level, text));
}

void ProgramLog::ToFile(std::string_view line) { file_.Write(TimeStamp() + std::string(line)); }

void ProgramLog::FileTrouble(const std::string& why) {
  const std::string text = "The log " + why + "; it goes on without the file";
  std::fprintf(stderr, "%s\n", text.c_str());
  // Going through Write sends the warning to the system log as well, even when the file itself
  // cannot take it.
  Write(eventlog::Level::kWarning, text);
}

}  // namespace app
