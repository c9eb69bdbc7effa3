#pragma once
// Ending the program from outside, turned into a call on the GUI thread from its event loop.
// On POSIX systems: SIGINT and SIGTERM (Ctrl-C in its terminal, a service manager's stop); the
// signal handler only writes one byte into a pipe that the toolkit's event loop watches.
// On Windows: Ctrl-C, Ctrl-Break, closing its console, and the end of the user's session; the
// request is posted to a hidden window of the GUI thread, so any message loop makes the call.

#include <functional>

namespace os {

// Installs the handlers from the GUI thread (once per process; a later call replaces
// `on_stop`). False when they could not be set up.
bool CallOnStopSignal(std::function<void()> on_stop);

}  // namespace os
