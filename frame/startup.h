#pragma once
// The program's start: settings, error handler, database engine, keep-alive table, main frame,
// fade-in, and the message loop until the program ends; then every window and table is closed.

namespace frame {

class PRINCIPAL;

// Runs the program in `frame`, a frame not made yet, which the caller owns and which must outlive
// the call. Returns the exit code (0 after a normal end); by then the frame's window and every
// table are closed.
int MAIN(PRINCIPAL& frame);

// Asks the running program to end without a question (Ctrl-C, a service manager's stop). Safe to
// call from a toolkit callback on the GUI thread; before the frame exists it ends the loop.
void RequestStop();

// Ends the work of the program running in `frame` before it returns, without a question: every
// window and table is closed (the system ends the process right after: a session's end, a console
// closed). The loop then ends too, should the process live on.
void EndNow(PRINCIPAL& frame);

}  // namespace frame
