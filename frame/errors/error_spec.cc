/*
 * Runs one error through the window ERROR_SPEC: Record rolls back any open transaction, keeps the
 * texts and permissions and writes the logs, MailDirectly mails when so configured, and Init then
 * shows the window built from the kept texts. The settings flag XINERRORSYS lets only one error
 * window be open at a time; Choose and Cancel clear it, and the first choice made (GoOut) fixes
 * outResult.
 */
#include "frame/errors/error_spec.h"

#include "frame/errors/error_log.h"
#include "frame/errors/error_mail.h"
#include "frame/errors/error_text.h"
#include "frame/errors/rollback.h"
#include "lib/settings/settings.h"
#include "platform/eventlog/event_log.h"
#include "platform/win/window.h"

namespace frame {

void ERROR_SPEC::Record(const std::string& message_line, const std::string& detail,
                        const data::ErrorObject& error, bool can_retry, bool can_default) {
  // Runs first and inside WriteOwnTables, so a failed rollback goes to the window log rather than
  // being handled as a new error.
  WriteOwnTables("Transaction not rolled back", [&] { RollbackOpenTransaction(message_line); });
  message_line_ = message_line;
  detail_ = detail;
  errMessage = ErrorHeader();
  screen_text_ = ScreenText(message_line, detail);
  mail_body_ = MailBody(message_line, detail);
  e = error;
  CanRetry = can_retry;
  CanDefault = can_default;
  eventlog::ReportEvent(eventlog::Level::kError, EventText(message_line_, detail_));
  // The ERROR record gets the screen text as its detail, header included (see SAVE_ERROR).
  WriteOwnTables("Error not logged", [this] { SAVE_ERROR(); });
  if (settings::Current().XEMAILSEND != 1) {
    WriteOwnTables("Error mail not queued", [this] { GUARDAR(); });
  }
}

void ERROR_SPEC::MailDirectly() {
  if (settings::Current().XEMAILSEND == 1) {
    MailError("Error: " + settings::Current().XEMAIL_ID, mail_body_);
  }
}

bool ERROR_SPEC::Init(ui::WindowObject* parent, const std::string& template_name) {
  settings::Settings& globals = settings::Current();
  // A second error while a window is open gets no window of its own.
  if (globals.XINERRORSYS) return false;
  globals.XINERRORSYS = true;
  GoOut = false;
  outResult = kQuitChosen;
  if (!WDIAG::Init(parent, template_name) || !hwnd) {
    globals.XINERRORSYS = false;
    return false;
  }
  errM2.Init(this, kMessageEdit);
  sMessage.Init(this, kDetailEdit);
  fdGroup.Init(this, kFreeEdit);
  retry_.Init(this, kRetryButton);
  ignore_.Init(this, kIgnoreButton);
  quit_.Init(this, kQuitButton);
  // Adapts a member function into a click handler that calls it on this dialog and returns 0.
  auto on_click = [](void (ERROR_SPEC::*choice)()) {
    return [choice](ui::WDIALOG& dialog, ui::WCONTROLWINDOW&, int) -> ui::Result {
      (static_cast<ERROR_SPEC&>(dialog).*choice)();
      return 0;
    };
  };
  Add(retry_, on_click(&ERROR_SPEC::DO_RETRY));
  Add(ignore_, on_click(&ERROR_SPEC::DO_DEFAULT));
  Add(quit_, on_click(&ERROR_SPEC::Terminar));
  // Retry and ignore are enabled from Record's permissions, so Record must run before Init.
  win::EnableWindow(retry_.hWnd, CanRetry);
  win::EnableWindow(ignore_.hWnd, CanDefault);
  errM2._Text(message_line_);
  sMessage._Text(screen_text_);
  Create(template_name);
  return true;
}

void ERROR_SPEC::Terminar() { Choose(kQuitChosen); }
void ERROR_SPEC::DO_RETRY() { Choose(kRetryChosen); }
void ERROR_SPEC::DO_DEFAULT() { Choose(kIgnoreChosen); }

uint32_t ERROR_SPEC::SAVE_ERROR() {
  uint32_t recno = WriteErrorRecord(message_line_, screen_text_);
  MarkLoginRecord(message_line_, screen_text_);
  return recno;
}

void ERROR_SPEC::GUARDAR() { QueueErrorMail(mail_body_); }

intptr_t ERROR_SPEC::Cancel() {
  if (!GoOut) {
    GoOut = true;
    // Only the first close counts: with CanDefault it gives kIgnoreChosen, without it kQuitChosen.
    outResult = CanDefault ? kIgnoreChosen : kQuitChosen;
    settings::Current().XINERRORSYS = false;
  }
  return 1;
}

ui::Result ERROR_SPEC::OnNCDESTROY(win::WPARAM, win::LPARAM) {
  Cancel();  // closed without a choice (by the frame, or the program ending)
  return {};
}

void ERROR_SPEC::Choose(int result) {
  if (GoOut) return;
  GoOut = true;
  outResult = result;
  // The dialog always ends with IDCANCEL; the choice itself travels in outResult.
  EndDialog(win::IDCANCEL);
  settings::Current().XINERRORSYS = false;
}

}  // namespace frame
