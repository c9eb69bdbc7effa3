#include "frame/startup.h"

#include <exception>
#include <string>

#include "frame/database_engine.h"
#include "frame/errors/errorsys.h"
#include "frame/principal.h"
#include "frame/pump.h"
#include "lib/data/text_search.h"
#include "lib/data/work_areas.h"
#include "lib/data/wtable.h"
#include "lib/settings/settings.h"
#include "lib/ui/run_loop.h"
#include "lib/ui/texts.h"
#include "platform/callchain/call_scope.h"
#include "platform/dbserver/client.h"
#include "platform/folders/folders.h"
#include "platform/progdir/program_dir.h"
#include "platform/win/log.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace frame {
namespace {

constexpr int kFadeSteps = 26;
constexpr int kFadeAlphaStep = 10;
// The one failure status, whatever ended the program: a start that could not complete, an error
// left unanswered, or "Salir" in the error window.
constexpr int kExitFailed = 1;

std::string ProgramPath() { return progdir::ProgramDirectory() + "/"; }

data::TableHandle OpenKeepAliveTable() {
  callchain::CallScope scope("KEEPALIVE");
  if (!folders::FindFileNoCase(settings::Current().PATH + "BASES", "DUMMYADS.DBF")) return nullptr;
  return data::USE("DUMMYADS");
}

void FadeIn(win::Hwnd frame) {
  for (int step = 0; step < kFadeSteps; ++step) {
    ui::SETTRANSPARENCY(frame, step * kFadeAlphaStep);
    XWAITMILLISEC(1);
  }
  ui::REMOVETRANSPARENCY(frame);
}

// Whatever way the loop ended: the frame and its windows go (closing their tables), then every
// table still open. Closing twice does nothing more. False, after logging it, when a close failed.
bool CloseEverything(PRINCIPAL& frame) {
  try {
    if (win::IsWindow(frame.hwnd)) win::DestroyWindow(frame.hwnd);
    frame.XDUMMYADSTABLE.reset();
    data::CloseTextSearch();
    data::CloseAllAreas();
    return true;
  } catch (const std::exception& e) {
    win::Log(std::string("Error while closing the tables: ") + e.what());
    return false;
  }
}

int Run(PRINCIPAL& frame) {
  settings::Settings& globals = settings::Current();
  globals.PATH = ProgramPath();
  EngineChoice engine;
  {
    callchain::CallScope scope("DATABASE_ENGINE");
    engine = ChooseDatabaseEngine();
  }
  if (engine == EngineChoice::kServerNotFound) return kExitFailed;
  globals.XREMOTE_SESSION = win::GetSystemMetrics(win::kRemoteSessionMetric);
  globals.PATH = ProgramPath();
  frame.XDUMMYADSTABLE = OpenKeepAliveTable();
  globals.XLOGOFILE = "HOTELOGO.BMP";

  if (!frame.Init("TARVISEN32", "TARVISEN32")) {
    ui::MESSAGE_BOX(ui::LibraryText(111));
    return kExitFailed;
  }
  // Nobody watches a headless run fade in.
  const bool fade =
      globals.XDOTRANSPARENCY == 1 && globals.XREMOTE_SESSION == 0 && !win::IsHeadless();
  if (fade) ui::SETTRANSPARENCY(frame.hwnd, 0);
  frame.Show(win::SW_SHOWMAXIMIZED);
  if (fade) FadeIn(frame.hwnd);
  frame.LUSENOEDITCOLOR = true;
  frame.NETWORKREFRESH = false;
  frame.SET_CUTTEXTMODE = true;
  return frame.EXEC22();
}

}  // namespace

int MAIN(PRINCIPAL& frame) {
  callchain::CallScope scope("MAIN");
  settings::Reset();
  dbserver::ResetClient();
  ERRORSYS();
  int exit_code;
  try {
    exit_code = Run(frame);
  } catch (const std::exception& e) {
    // An error no handler answered: say what it was and end with every table closed.
    win::Log(std::string("Error: ") + e.what());
    ui::MESSAGE_BOX(e.what(), "Error");
    exit_code = kExitFailed;
  }
  if (!CloseEverything(frame)) exit_code = kExitFailed;
  return exit_code;
}

void EndNow(PRINCIPAL& frame) {
  CloseEverything(frame);
  win::PostQuitMessage(0);
}

void RequestStop() {
  win::Hwnd frame = settings::Current().XAPPHANDLE;
  if (frame && win::IsWindow(frame)) {
    win::PostMessage(frame, kMsgStopRequested, 0, 0);
  } else {
    win::PostQuitMessage(0);
  }
}

}  // namespace frame
