/*
 * Routes each event to one process-wide sink pointer, or as a LogLine to standard error when none
 * is installed; SetSink swaps that pointer without taking ownership.
 */
#include "platform/eventlog/event_log.h"

#include <cstdio>

namespace eventlog {
namespace {

Sink* installed = nullptr;

}  // namespace

void ReportEvent(Level level, std::string_view text) {
  if (installed) {
    installed->Write(level, text);
    return;
  }
  const std::string line = LogLine(level, text);
  std::fprintf(stderr, "%s\n", line.c_str());
}

Sink* SetSink(Sink* sink) {
  Sink* previous = installed;
  installed = sink;
  return previous;
}

std::string LogLine(Level level, std::string_view text) {
  // LogLine(Level::kWarning, "disk full") gives "Warning: disk full".
  const char* name = level == Level::kError     ? "Error: "
                     : level == Level::kWarning ? "Warning: "
                                                : "Information: ";
  return name + std::string(text);
}

}  // namespace eventlog
