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

// Command 6125 of the module menu: the exchange server window for the current business.
void OpenExchangeServerWindow(ui::WindowObject* frame, const std::string& business) {
  EX_ZIRUVUZ::New(frame, "EXCHANGE", business);
}

}  // namespace

int main() {
  win::EnsureApplication();
  if (!os::CallOnStopSignal(frame::RequestStop, frame::EndNow)) {
    win::Log("Stop requests from outside cannot end the program cleanly: no way to hear them");
  }
  frame::SetModuleWindowOpener(OpenExchangeServerWindow);
  // Tables blocked past five seconds outside a request are told to the person at the desk.
  ui::AlertBox alert_box;
  data::SetPerson(&alert_box);
  const int exit_code = frame::MAIN();
  data::SetPerson(nullptr);
  return exit_code;
}
