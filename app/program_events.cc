/*
 * Builds the event log texts for the run's start, its listening state and its end, and passes each
 * to eventlog::ReportEvent with a level. A start, a listen and a clean end are logged as
 * information; a failed listen or a nonzero exit is logged as an error.
 */
#include "app/program_events.h"

#include "platform/eventlog/event_log.h"

namespace app {
namespace {

using eventlog::Level;

// An empty address reads as every address, so port 7100 gives "every address port 7100"; any other
// address is used as it stands, followed by the port.
std::string Endpoint(const std::string& address, int32_t port) {
  return (address.empty() ? std::string("every address") : address) + " port " +
         std::to_string(port);
}

}  // namespace

void ReportStart(const std::string& program_folder, bool as_service) {
  eventlog::ReportEvent(Level::kInformation, std::string(kEventSource) + " started" +
                                                 (as_service ? " as a service" : "") + " in " +
                                                 program_folder);
}

void ReportListening(const std::string& address, int32_t port) {
  eventlog::ReportEvent(Level::kInformation, "Listening on " + Endpoint(address, port));
}

void ReportNotListening(const std::string& failure) {
  eventlog::ReportEvent(Level::kError, failure + "\nThe platform cannot reach the interface.");
}

void ReportEnd(int exit_code, const std::string& last_message) {
  if (exit_code == 0) {
    eventlog::ReportEvent(Level::kInformation, std::string(kEventSource) + " ended");
    return;
  }
  std::string text =
      std::string(kEventSource) + " ended with exit status " + std::to_string(exit_code);
  // A nonzero end adds the program's last log line only when there is one, on its own line after
  // the exit status.
  if (!last_message.empty()) text += "\nLast message: " + last_message;
  eventlog::ReportEvent(Level::kError, text);
}

}  // namespace app
