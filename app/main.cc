// The program "Interfaz ZIRUVUZ". It takes no arguments: everything comes from its folder.
#include <string>

#include "exchange/server/ex_ziruvuz.h"
#include "frame/principal.h"
#include "frame/startup.h"
#include "lib/data/escalation.h"
#include "lib/ui/alert_box.h"
#include "platform/os/stop_signals.h"
#include "platform/win/log.h"
#include "platform/win/window.h"

namespace {

// The running program. It owns the main frame for the whole run (the frame owns its toolbar,
// status bar and keep-alive table) and the alert box that tells the person at the desk about
// tables blocked past five seconds outside a request. The exchange server window is opened by
// the frame's module command inside the frame; like every dialog it lives as long as its window,
// which goes with the frame at the end of the run. The tables' work areas are the data layer's,
// one set per process; the end of the run closes them.
class Program {
 public:
  Program() {
    frame_.SetModuleWindowOpener(OpenExchangeServerWindow);
    data::SetPerson(&alert_box_);
  }
  ~Program() { data::SetPerson(nullptr); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Runs the program to its end; returns the exit code.
  int Run() { return frame::MAIN(frame_); }
  // Closes every window and table at once: the process is about to be ended from outside.
  void EndNow() { frame::EndNow(frame_); }

 private:
  // Command 6125 of the module menu: the exchange server window for the current business.
  static void OpenExchangeServerWindow(ui::WindowObject* frame, const std::string& business) {
    EX_ZIRUVUZ::New(frame, "EXCHANGE", business);
  }

  ui::AlertBox alert_box_;
  frame::PRINCIPAL frame_;
};

}  // namespace

int main() {
  win::EnsureApplication();
  Program program;
  if (!os::CallOnStopSignal(frame::RequestStop, [&program] { program.EndNow(); })) {
    win::Log("Stop requests from outside cannot end the program cleanly: no way to hear them");
  }
  return program.Run();
}
