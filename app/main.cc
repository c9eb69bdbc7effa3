// The program "Interfaz ZIRUVUZ". It takes no arguments: everything comes from its folder. Started
// by Windows' service manager it runs as the service ZIRUVUZ, headless as in any session 0.
#include <memory>
#include <string>

#include "app/program_events.h"
#include "app/program_log.h"
#include "exchange/server/ex_ziruvuz.h"
#include "frame/errors/error_mail.h"
#include "frame/principal.h"
#include "frame/startup.h"
#include "lib/data/escalation.h"
#include "lib/data/text_fields.h"
#include "lib/ui/alert_box.h"
#include "platform/eventlog/event_log.h"
#include "platform/os/stop_signals.h"
#include "platform/progdir/program_dir.h"
#include "platform/service/service.h"
#include "platform/win/log.h"
#include "platform/win/window.h"

namespace {

// The service's own exit code when its server could not listen (1 is any other failed run).
constexpr int kExitNotListening = 2;

// The running program. It owns the main frame for the whole run (the frame owns its toolbar,
// status bar and keep-alive table) and the alert box that tells the person at the desk about
// tables blocked past five seconds outside a request. The exchange server window is opened by
// the frame's module command inside the frame; like every dialog it lives as long as its window,
// which goes with the frame at the end of the run. The tables' work areas are the data layer's,
// one set per process; the end of the run closes them.
class Program {
 public:
  explicit Program(bool as_service) : as_service_(as_service) {
    frame_.SetModuleWindowOpener([this](ui::WindowObject* frame, const std::string& business) {
      OpenExchangeServerWindow(frame, business);
    });
    data::SetPerson(&alert_box_);
  }
  ~Program() { data::SetPerson(nullptr); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Runs the program to its end; returns the exit code.
  int Run() {
    const int exit_code = frame::MAIN(frame_);
    return exit_code == 0 && not_listening_ ? kExitNotListening : exit_code;
  }
  // Closes every window and table at once: the process is about to be ended from outside.
  void EndNow() { frame::EndNow(frame_); }

 private:
  // Command 6125 of the module menu: the exchange server window for the current business. A
  // service whose server cannot listen ends, so that the service manager's recovery starts it
  // again; a person at the desk sees the failure in the window instead.
  void OpenExchangeServerWindow(ui::WindowObject* frame, const std::string& business) {
    EX_ZIRUVUZ* server = EX_ZIRUVUZ::New(frame, "EXCHANGE", business);
    if (!server) return;
    server->SetOutageMail(frame::MailNotice);
    if (server->ListenFailure().empty()) {
      app::ReportListening(data::TrimBlanks(server->ws->xHost), server->ws->xSocket);
      service::ReportRunning();
      return;
    }
    app::ReportNotListening(server->ListenFailure());
    if (as_service_) {
      not_listening_ = true;
      frame::RequestStop();
    }
  }

  const bool as_service_;
  bool not_listening_ = false;
  ui::AlertBox alert_box_;
  frame::PRINCIPAL frame_;
};

}  // namespace

int main() {
  win::EnsureApplication();
  const std::unique_ptr<eventlog::Sink> system_log = eventlog::OpenSystemLog(app::kEventSource);
  app::ProgramLog program_log(progdir::ProgramDirectory(), system_log.get());
  win::SetLogSink([&program_log](std::string_view line) { program_log.Line(line); });
  eventlog::SetSink(&program_log);
  std::unique_ptr<Program> program;
  // Stop requests first: the service manager's stop comes through them.
  const bool hears_stops = os::CallOnStopSignal(frame::RequestStop, [&program] {
    if (program) program->EndNow();
  });
  const bool as_service = service::Connect(os::EndFromAnyThread);
  if (as_service) os::IgnoreLogOff();
  if (!hears_stops) {
    win::Log("Stop requests from outside cannot end the program cleanly: no way to hear them");
  }
  app::ReportStart(progdir::ProgramDirectory(), as_service);
  program = std::make_unique<Program>(as_service);
  const int exit_code = program->Run();
  program.reset();
  app::ReportEnd(exit_code, program_log.last_line());
  service::ReportStopped(exit_code);
  eventlog::SetSink(nullptr);
  win::SetLogSink(nullptr);
  return exit_code;
}
