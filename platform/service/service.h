#pragma once
// Running as a service of the system's service manager (Windows' services). The program does not
// take an argument for it: started by the service manager, it finds the manager; started any
// other way, it runs as it always has. Its windows and message loop stay on the main thread; the
// manager's calls arrive on threads of their own.
// Elsewhere nothing is a service in this sense (a POSIX service manager stops a program with
// SIGTERM, which platform/os hears): Connect returns false.

#include <functional>

namespace service {

// Called once, from the main thread, before anything else. When the service manager started
// this process, connects to it, reports "start pending" and returns true; from then on `stop`
// is called on a manager's thread when the manager asks the service to stop or the system shuts
// down. `stop` must make the main thread end the program (every table closed) and return once
// it has, or after a few seconds. Otherwise returns false, and `stop` is never called.
bool Connect(std::function<void()> stop);

// The service serves: "running". Does nothing unless Connect returned true.
void ReportRunning();

// The program's work is over, every table closed: "stopped", with `exit_code` as the service's
// own exit code when it is not 0 (a failed start, an error nobody could answer). Returns once
// the manager has it; the process should then end. Does nothing unless Connect returned true.
void ReportStopped(int exit_code);

}  // namespace service
