#pragma once
// Where the data layer hands up what it cannot settle itself, and what may run meanwhile.
//
// Two things go up, each through an interface installed from above (the layer never shows a
// window itself):
//   - a table or record that another station keeps blocked for more than five seconds: the
//     Person gets an alert, and the wait goes on once it is dismissed (retry.h; inside a request
//     the exchange's bounded wait policy logs the alert instead, wait_policy.h);
//   - an error the layer does not answer itself (missing file or tag, damaged table, failed
//     write): the RetryPolicy decides whether the failed operation runs again (data_error.h);
//     inside a request the program's policy declines at once, and the error window it would
//     show waits until the request has been answered (error_deferral.h).
// The program installs both at start: app/main.cc the person (a modal message box owned by the
// main frame; a headless run logs the box and takes its default button), start-up's ERRORSYS the
// retry policy (the error window "ERROR DE SISTEMA"). Tests install their own.
//
// Re-entry. Both answers may wait in a nested message loop: the alert's message box (a headless
// box too dispatches what is pending before it returns) and, outside requests, the error window's
// wait for a choice; so do modal dialogs and message boxes elsewhere and the explicit pumps
// (MULTITASK, LOCALEXEC, EMPTY_QUEUE). Busy waits (the 100 ms retries, the pause after a reply)
// dispatch nothing. What a nested loop dispatches is any posted message of the program:
//   - the server window's socket messages: an accept, or a read that completes and handles a
//     whole request (logging it to LOG_XML, seeking DET_RES2, posting to a folio);
//   - timers: the server window's idle sweep and due work, the frame's quit-request check and
//     forced-quit countdown, the toolbar's price lists;
//   - menu commands and any other window's messages.
// So while an alert or the error window waits:
//   - nothing selects a "current" table, so no selection can change under the wait: table
//     operations and the write protocol act on the handle they are given (write_protocol.h);
//   - a handle can be closed: an operation or a wait on it fails with "no table in use" instead
//     of touching the table that takes its area number next;
//   - a cursor shared with the nested work can move: the server window's long-lived handles
//     (exchange/exchange_tables.h) serve every request, so a request handled inside another
//     one's alert (only where LockWaitSeconds = 0 lets requests alert) moves DET_RES2 and
//     LOG_XML under it. No request goes on after an error window: a request's errors end it
//     with its reply, and their windows open once it has been answered;
//   - the guards that hold: XINERRORSYS (one error window at a time; an error meanwhile gets no
//     window), the server window's In_Process (its idle sweep and due work wait for a read or an
//     accept in progress), XINMULTITASK (no pump inside a pump), and the error handler's own
//     table writes, whose errors it does not show again. A request shows no alert while its
//     waits follow the bounded policy (the default; LockWaitSeconds = 0 in ziruvuz.ini lets a
//     request wait without limit, alerts and all).

#include <string>

#include "lib/data/data_error.h"

namespace data {

// Whoever attends the program.
class Person {
 public:
  virtual ~Person() = default;
  // Shows `text` under `caption` and returns once the person has dismissed it.
  virtual void Alert(const std::string& text, const std::string& caption) = 0;
};

// Decides whether an operation that failed with an error runs again; the program's error handler
// answers through it.
class RetryPolicy {
 public:
  virtual ~RetryPolicy() = default;
  // Asked once per failure; true runs the operation again, which is honoured only when `error`
  // allows a retry. Whatever is not run again propagates as the error.
  virtual bool RunAgain(const ErrorObject& error) = 0;
};

// Install the program's person and retry policy; neither is owned, and each must stay alive
// while it is installed. nullptr restores the default: alerts are written to standard error, and
// errors propagate without being offered.
void SetPerson(Person* person);
void SetRetryPolicy(RetryPolicy* policy);

// Shows an alert to the installed person; returns when it is dismissed.
void AlertPerson(const std::string& text, const std::string& caption);
// The installed retry policy, or nullptr.
RetryPolicy* InstalledRetryPolicy();

}  // namespace data
