#pragma once
// Ending the program from outside, turned into a call on the GUI thread from its event loop.
// On POSIX systems: SIGINT and SIGTERM (Ctrl-C in its terminal, a service manager's stop); the
// signal handler only writes one byte into a pipe that the toolkit's event loop watches.
// On Windows: Ctrl-C, Ctrl-Break, closing its console, and the end of the user's session; the
// request is posted to a hidden window of the GUI thread, so any message loop makes the call.
// Closing the console and the session's end let the process live only until they are answered,
// so those make the `end_now` call, which must leave nothing open when it returns; no POSIX
// signal ends the process that way, so there `end_now` is never called.

#include <functional>

namespace os {

// Installs the handlers from the GUI thread (once per process; a later call replaces the
// calls). `request_stop` asks the program to end through its loop; `end_now` ends its work
// before it returns. False when they could not be set up.
bool CallOnStopSignal(std::function<void()> request_stop, std::function<void()> end_now);

// From any thread, after CallOnStopSignal: the session's end as far as the program is concerned.
// On Windows it makes the `end_now` call on the GUI thread and waits (a few seconds at most)
// until it has run; a service manager's stop comes this way. On POSIX systems it asks for the
// `request_stop` call, as SIGTERM does, without waiting.
void EndFromAnyThread();

// A service outlives the sessions of the station's users: from this call on, a user's log-off
// no longer ends the program (the system's shutdown still does).
void IgnoreLogOff();

}  // namespace os
