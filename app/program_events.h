#pragma once
// What the program tells the system's event log about its own run: its start, whether its
// server listens, and its end. Errors and failed postings are reported where they happen.

#include <cstdint>
#include <string>

namespace app {

// The event source: the name the setup program registers, and the service's display name.
inline constexpr char kEventSource[] = "Interfaz ZIRUVUZ";

void ReportStart(const std::string& program_folder, bool as_service);
// `address` as F_DIZU holds it (blank: every address of the station).
void ReportListening(const std::string& address, int32_t port);
// `failure` is the server window's own line ("Not listening ...: why").
void ReportNotListening(const std::string& failure);
// `last_message` is the program's last log line, which for a failed start says why.
void ReportEnd(int exit_code, const std::string& last_message);

}  // namespace app
