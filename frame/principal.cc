/*
 * Builds and runs the main frame. Init reads the site settings, builds the menu, toolbar and
 * status bar, subclasses the window and posts the start-up message; handling that message
 * minimises the frame and opens the module window through the opener set beforehand. Every message
 * in the subclass filter reaches WndProcPR, which hands it to ActOn at most once at a time,
 * guarded by INWNDPROC, and then passes it on below. A close asks for confirmation once: ActOn
 * answers WM_CLOSE, and OnClose reuses that answer. Exit writes the logout record and ends the
 * program, while EXIT_LOGIN ends it without that record.
 */
#include "frame/principal.h"

#include <utility>

#include "frame/module_identity.h"
#include "frame/site_settings.h"
#include "frame/temp_dir.h"
#include "frame/toolbar/mtoolbar.h"
#include "lib/data/date_time.h"
#include "lib/data/text_search.h"
#include "lib/data/work_areas.h"
#include "lib/data/wtable.h"
#include "lib/settings/settings.h"
#include "lib/ui/menu_builder.h"
#include "lib/ui/messages.h"
#include "lib/ui/run_loop.h"
#include "platform/callchain/call_scope.h"
#include "platform/win/message.h"
#include "platform/win/message_box.h"
#include "platform/win/window.h"

namespace frame {
namespace {

// The suite's other modules act on it; this one only lets it through.
constexpr uint32_t kMsgReserved2218 = 2218;
// 1030 and 1031 change CAPTURA only when their lparam is kCaptureTag. The same tag marks the
// WM_MENUSELECT that this frame posts to itself.
constexpr uint32_t kCaptureOn = 1030;
constexpr uint32_t kCaptureOff = 1031;
constexpr ui::LPARAM kCaptureTag = 99;
constexpr uint32_t kConfirmStyle = win::MB_OKCANCEL | win::MB_ICONQUESTION;  // 33

}  // namespace

// The alarm windows are released first, then the status bar. The remaining members go through
// their own destructors.
PRINCIPAL::~PRINCIPAL() {
  alarms_.clear();
  STATUSBAR.reset();
}

void PRINCIPAL::SetModuleWindowOpener(ModuleWindowOpener opener) {
  module_window_opener_ = std::move(opener);
}

// Overwrites ID_MODULO with kThisModule, so the default in the class declaration never reaches the
// identity lookup in Init.
void PRINCIPAL::DEF_MODULO() { ID_MODULO = kThisModule; }

// Order matters here. The module identity must be known before MDIFRAME::Init takes the title, and
// XAPPHANDLE is set only once the window exists. The start-up message is posted, not sent, so it
// is handled only when the message loop runs.
PRINCIPAL* PRINCIPAL::Init(const std::string& class_name, const std::string& caption) {
  callchain::CallScope scope("PRINCIPAL:INIT");
  settings::Settings& globals = settings::Current();
  POR_SALIR = 0;
  INWNDPROC = 0;
  ACTIVO = 1;
  DEF_MODULO();
  DO_LOGIN = true;
  std::string title = caption;
  // Without a matching identity, the caption argument stays the title and DO_LOGIN stays true.
  if (const ModuleIdentity* identity = FindModuleIdentity(ID_MODULO)) {
    title = identity->title;
    globals.EXT_MODULO = identity->ext;
    DO_LOGIN = identity->login;
  }
  if (!MDIFRAME::Init(class_name, title)) return nullptr;
  globals.XAPPHANDLE = hwnd;

  ReadMailSettings();
  ReadSystemSettings();
  ReadFontList();
  // This module signs nobody in: no user, no business of its own.
  globals.XTRADUCT.clear();
  MenuSet("", "", true);
  TOOLBAR = NewFrameToolbar(this);
  ReadExchangeRateHandling();
  // Does nothing unless ReadSystemSettings set XTEMPPATH.flag to 1, so it must come after that
  // read.
  BORRAR_TEMPS();
  DoSubClPr(hwnd);
  win::PostMessage(hwnd, kMsgStartModule, 0, 0);
  STATUSBAR = std::make_unique<XSTATUS_BAR>(hwnd, FrameStatusPanes());
  if (TOOLBAR) TOOLBAR->ShowUserAbbreviation();
  // Timer 2 fires every minute. ActOn turns its WM_TIMER into message 2215 + 2 - 1 = 2216, which
  // is kMsgQuitCheck.
  ui::SETTIMER(hwnd, kQuitCheckTimer, kQuitCheckIntervalMs);
  data::LoadTextSearchConfiguration();
  // Lays out the client once the status bar exists, so that ReservedBottom already counts the bar.
  OnSize();
  return this;
}

void PRINCIPAL::OnSize() {
  UpdateClient();
  if (STATUSBAR) STATUSBAR->LayOut();
}

// Keeps the status bar's height minus one pixel free below the MDI client, or nothing while there
// is no status bar.
int PRINCIPAL::ReservedBottom() const { return STATUSBAR ? XSTATUS_BAR::kHeight - 1 : 0; }

// Only messages in this filter reach WndProcPR. A case in ActOn whose message is missing here is
// never reached.
void PRINCIPAL::DoSubClPr(ui::Hwnd frame) {
  ui::Subclass(
      frame, [this](const ui::Message& m, const ui::PassOn& below) { return WndProcPR(m, below); },
      ui::Filter{win::WM_MENURBUTTONUP, win::WM_CONTEXTMENU, win::WM_RBUTTONDOWN,
                 win::WM_MENUSELECT, kMsgQuitCheckTimer1, kMsgQuitCheck, kMsgForcedQuitCheck,
                 kMsgReserved2218, kMsgStartModule, kMsgBusinessChanged, win::WM_TIMER,
                 win::WM_NCDESTROY, win::WM_ACTIVATEAPP, win::WM_NCACTIVATE, kMsgInactivityLock,
                 kCaptureOn, kCaptureOff, win::WM_CLOSE, kMsgStopRequested});
}

// Returns below's result, so the frame's usual handling always follows ActOn. Only the stop
// request is swallowed here, and it returns 0.
intptr_t PRINCIPAL::WndProcPR(const ui::Message& m, const ui::PassOn& below) {
  // A stop from the system is honoured even while a question of this handler is open.
  if (m.message == kMsgStopRequested) {
    EXIT_LOGIN();
    return 0;
  }
  // A message that is dispatched while ActOn is still running, such as one arriving during the
  // close confirmation, skips ActOn and goes straight on.
  if (INWNDPROC == 1) return below(m);
  // Sets the flag for the scope and clears it on the way out, even when ActOn throws, so an error
  // cannot leave ActOn shut off for good.
  struct Running {
    int& flag;
    explicit Running(int& f) : flag(f) { flag = 1; }
    ~Running() { flag = 0; }
  };
  {
    Running running(INWNDPROC);
    ActOn(m.message, m.wparam, m.lparam);
  }
  return below(m);
}

void PRINCIPAL::ActOn(uint32_t message, ui::WPARAM wparam, ui::LPARAM lparam) {
  const settings::Settings& globals = settings::Current();
  switch (message) {
    case win::WM_CLOSE:
      // The answer is kept for OnClose, so one close request asks only once.
      close_answer_ = Salir();
      break;
    case win::WM_NCACTIVATE:
      ACTIVO = wparam == 0 ? 0 : 1;
      break;
    case win::WM_TIMER:
      // Timers 1 to 3 become messages 2215 to 2217. For example, timer 3 (kForcedQuitTimer) posts
      // 2217, the forced-quit check.
      if (wparam >= 1 && wparam <= 3) {
        win::PostMessage(hwnd, kMsgQuitCheckTimer1 + static_cast<uint32_t>(wparam) - 1, 0, 0);
      }
      break;
    case kMsgQuitCheckTimer1:
    case kMsgQuitCheck:
      CHECK_QUIT();
      break;
    case kMsgForcedQuitCheck:
      CheckForcedQuit();
      break;
    case kMsgStartModule:
      StartModule();
      break;
    case kMsgBusinessChanged:
      CheckPasswordAge();
      break;
    case kCaptureOn:
    case kCaptureOff:
      if (lparam == kCaptureTag) CAPTURA = message == kCaptureOn;
      break;
    case win::WM_MENURBUTTONUP:
    case win::WM_RBUTTONDOWN:
      // A right click while capturing, or with super access, posts a tagged WM_MENUSELECT for the
      // last highlighted item, CUAL.
      if ((CAPTURA || globals.XSUPERACCESS == 1) && MENU && MENU->GetItem(CUAL)) {
        win::PostMessage(hwnd, win::WM_MENUSELECT, static_cast<ui::WPARAM>(CUAL), kCaptureTag);
      }
      break;
    case win::WM_MENUSELECT:
      if (CAPTURA || globals.XSUPERACCESS == 1) {
        // CUAL comes from the low word, so posting it back as wparam round-trips. Only CAPTURA,
        // not super access alone, then toggles the item's check.
        CUAL = win::LoWord(wparam);
        // The supervisor's dialog-log window belongs to modules with login.
        if (lparam == kCaptureTag && CAPTURA) Chequear(CUAL);
      }
      break;
    default:  // 28, 123, 130, 2218, 2223: nothing for this module
      break;
  }
}

void PRINCIPAL::StartModule() {
  // The command runs once the loop takes it, after the frame is minimised.
  win::PostMessage(hwnd, win::WM_COMMAND, kCmdOpenModuleWindow, 0);
  win::ShowWindow(hwnd, win::SW_SHOWMINIMIZED);
}

// Runs under command 6125 through DO_ACTION. With no opener set it does nothing, and without a
// toolbar the business passed is empty.
void PRINCIPAL::OpenModuleWindow() {
  ui::DO_ACTION(kCmdOpenModuleWindow, [this] {
    if (module_window_opener_) {
      module_window_opener_(this, TOOLBAR ? TOOLBAR->GET_NEGOCIO() : std::string());
    }
  });
}

// Only OK ends the program. On OK, Exit has already posted the quit before true is returned; any
// other answer leaves everything running.
bool PRINCIPAL::Salir() {
  int answer = ui::MESSAGE_BOX(
      "\xBF"
      "Desea salir de la aplicaci\xF3n?",
      "Cierre de Aplicaci\xF3n", kConfirmStyle);
  if (answer != win::IDOK) return false;
  Exit();
  return true;
}

// Sends rather than posts, so the confirmation runs before SALIR_M returns.
void PRINCIPAL::SALIR_M() { win::SendMessage(hwnd, win::WM_CLOSE, 0, 0); }

bool PRINCIPAL::OnClose() {
  // A close request that passed WndProcPR was answered there; one request asks once.
  bool confirmed = close_answer_ ? *close_answer_ : Salir();
  close_answer_.reset();
  // The short-circuit keeps a refused close from reaching MDIFRAME::OnClose.
  return confirmed && MDIFRAME::OnClose();
}

// Writes the exit record before the quit is posted. EXIT_LOGIN skips this record.
void PRINCIPAL::Exit() {
  LOGOUT_USER();
  EndProgram();
}

void PRINCIPAL::EXIT_LOGIN() { EndProgram(); }

// Stops the quit-check timer so no check runs while the program shuts down, releases the
// keep-alive table, then posts the quit that ends the loop.
void PRINCIPAL::EndProgram() {
  ui::KILLTIMER(hwnd, kQuitCheckTimer);
  data::KILLTABLA(XDUMMYADSTABLE);
  XDUMMYADSTABLE.reset();
  win::PostQuitMessage(0);
}

void PRINCIPAL::LOGOUT_USER() {
  settings::Settings& globals = settings::Current();
  // Without an entry/exit record there is nothing to stamp, and the temp folder is not cleared
  // either.
  if (!globals.XREC_E_S) return;
  data::TableHandle log = data::USE("LOG_E_S");
  log->GoTo(*globals.XREC_E_S);
  // The exit date and time are written only when the record lock is obtained. Otherwise the record
  // stays unchanged and nothing reports it.
  if (log->RLock()) {
    log->FieldPut("FECHA_SAL", xbase::Value::Date(data::XDATE().julian()));
    log->FieldPut("HORA_SAL", xbase::Value::Character(data::XTIME()));
    log->Unlock();
  }
  data::KILLTABLA(log);
  BORRAR_TEMPS();
}

void PRINCIPAL::CloseAllTables() {
  data::CloseTextSearch();
  data::CloseAllAreas();
}

}  // namespace frame
