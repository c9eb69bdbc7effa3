/*
 * Builds and runs the frame's toolbar. New wires the keyboard button and the business list to
 * their handlers and subclasses the window with WndProc. It then fills the list from NEGOCIOS,
 * selects the first entry, loads that entry's TRADUCT terms and arms the price timer. A change the
 * user makes in the list opens CHANGE_NEGOCIO. The dialog's kBusinessChanged reaches
 * BusinessChangeFinished, which either restores Cur_Neg (when uName is empty) or signs the user
 * in. businesses_ runs parallel to the list's items.
 */
#include "frame/toolbar/mtoolbar.h"

#include "frame/toolbar/change_negocio.h"
#include "frame/toolbar/price_lists.h"
#include "frame/toolbar/rate_check.h"
#include "frame/toolbar/record_access.h"
#include "frame/toolbar/teclado.h"
#include "frame/toolbar/user_rights.h"
#include "lib/data/schema/key_widths.h"
#include "lib/data/text_fields.h"
#include "lib/settings/settings.h"
#include "lib/ui/handler_chain.h"
#include "lib/ui/run_loop.h"
#include "platform/win/log.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace frame {
namespace {

constexpr int kBusinessList = 601;
constexpr int kUserAbbreviation = 999;
constexpr int kKeyboardButton = 236;
constexpr uintptr_t kPriceTimer = 1;
constexpr uint32_t kPriceTimerMs = 30000;
// The timer posts this message instead of checking at once, so the price work runs as a message of
// its own.
constexpr uint32_t kCheckPrices = 1913;
constexpr uint32_t kClearHelpTopic = 2023;
constexpr uint32_t kAppendHelpTopic = 2022;
constexpr uint32_t kClearWs = 1912;

// Hooked for the suite's other modules' toolbars (2011 and their socket notifications); this
// module only lets them through.
constexpr uint32_t kOtherToolbars2011 = 2011;
constexpr uint32_t kOtherToolbarsSocket1975 = 1975;
constexpr uint32_t kOtherToolbarsSocket5120 = 5120;
constexpr uint32_t kOtherToolbarsSocket5121 = 5121;

// The messages the toolbar's own procedure sees. It acts on the business change, the timer, the
// price check, the help topic and the clearing of ws_d; keys, painting and the other toolbars'
// messages only pass through. Every message goes on to the dialog.
const ui::Filter kHookedMessages = {win::WM_KEYDOWN,
                                    kClearHelpTopic,
                                    kAppendHelpTopic,
                                    kOtherToolbars2011,
                                    kOtherToolbarsSocket1975,
                                    kClearWs,
                                    kOtherToolbarsSocket5120,
                                    kOtherToolbarsSocket5121,
                                    win::WM_PAINT,
                                    win::WM_TIMER,
                                    kCheckPrices,
                                    kBusinessChanged};

// A fault of the toolbar's tables in its own work is logged and leaves that part undone.
void Report(const char* what, const std::exception& e) {
  win::Log(std::string("toolbar: ") + what + ": " + e.what());
}

// Marks the list's notifications as our own while the toolbar fills or selects it.
class OwnSelection {
 public:
  // The flag stays true until the guard leaves scope, including when an exception unwinds through
  // it.
  explicit OwnSelection(bool& flag) : flag_(flag) { flag_ = true; }
  ~OwnSelection() { flag_ = false; }
  OwnSelection(const OwnSelection&) = delete;
  OwnSelection& operator=(const OwnSelection&) = delete;

 private:
  bool& flag_;
};

}  // namespace

MTOOLBAR* MTOOLBAR::New(ui::WindowObject* frame, const std::string& template_name) {
  // The cast gives null when the frame is not a FrameRights; Rights() then falls back to
  // own_rights_.
  frame_rights_ = dynamic_cast<FrameRights*>(frame);
  vActions.clear();
  // When no window is made, nothing is wired and the caller gets null.
  if (!Init(frame, template_name)) return nullptr;
  keyboard_button_.Init(this, kKeyboardButton);
  Add(keyboard_button_, [](ui::WDIALOG&, ui::WCONTROLWINDOW&, int) -> ui::Result {
    OpenKeyboard();
    return 1;
  });
  oNegocios.Init(this, kBusinessList);
  Add(oNegocios, [this](ui::WDIALOG&, ui::WCONTROLWINDOW&, int notification) {
    return PROC_NEGOCIOS(notification);
  });
  user_abbreviation_.Init(this, kUserAbbreviation);
  // shared_from_this needs the toolbar to be owned by a shared_ptr already, as NewFrameToolbar
  // arranges; the subclass callback keeps that ownership while the window exists.
  auto self = std::static_pointer_cast<MTOOLBAR>(shared_from_this());
  ui::Subclass(
      hwnd,
      [self](const ui::Message& m, const ui::PassOn& below) { return self->WndProc(m, below); },
      kHookedMessages);
  // A failed load leaves the list empty or partly filled, and the steps after it still run; with
  // no entries, SETNEGOCIO selects nothing and GET_NEGOCIO gives an empty code.
  try {
    LoadBusinesses();
  } catch (const std::exception& e) {
    Report("NEGOCIOS", e);
  }
  SETNEGOCIO();
  LOAD_TRADUCT(GET_NEGOCIO());
  StartPriceTask();
  return this;
}

void MTOOLBAR::LoadBusinesses() {
  businesses_.clear();
  // businesses_ and the list's items are cleared and filled together, so an item's index in the
  // list is also its index in businesses_.
  win::SendMessage(oNegocios.hWnd, win::CB_RESETCONTENT, 0, 0);
  data::TableHandle table = data::USE("NEGOCIOS", "NEGOCIOS");
  const bool has_logo2 = HasField(*table, "LOGO2");
  OwnSelection own(selecting_);
  for (table->GoTop(); !table->Eof(); table->Skip()) {
    businesses_.push_back({table->FieldGet("CODIGO").str,
                           data::TrimBlanks(table->FieldGet("LOGO").str),
                           has_logo2 ? data::TrimBlanks(table->FieldGet("LOGO2").str) : ""});
    const std::string name = data::TrimBlanks(table->FieldGet("DESCRIP").str);
    win::SendMessage(oNegocios.hWnd, win::CB_ADDSTRING, 0,
                     reinterpret_cast<win::LPARAM>(name.c_str()));
  }
  data::KILLTABLA(table);
}

std::string MTOOLBAR::GET_NEGOCIO() {
  const auto selected = win::SendMessage(oNegocios.hWnd, win::CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 when nothing is selected; that value, or any index past businesses_,
  // yields an empty code and leaves the logos unchanged.
  if (selected < 0 || static_cast<size_t>(selected) >= businesses_.size()) return {};
  const Business& entry = businesses_[selected];
  settings::Current().XLOGOFILE = entry.logo;
  settings::Current().XLOGO2 = entry.logo2;
  return entry.code;
}

void MTOOLBAR::SETNEGOCIO(const std::optional<std::string>& code) {
  for (size_t i = 0; i < businesses_.size(); ++i) {
    // Codes are compared trimmed, so a code given without its trailing blanks still matches, while
    // Cur_Neg keeps the stored form; when nothing matches, nothing changes.
    if (!code || data::TrimBlanks(businesses_[i].code) == data::TrimBlanks(*code)) {
      Select(i);
      Cur_Neg = businesses_[i].code;
      return;
    }
  }
}

void MTOOLBAR::Select(size_t index) {
  OwnSelection own(selecting_);
  win::SendMessage(oNegocios.hWnd, win::CB_SETCURSEL, index, 0);
}

void MTOOLBAR::LOAD_TRADUCT(const std::string& business) {
  std::vector<settings::TermPair>& terms = settings::Current().XTRADUCT;
  // Cleared before the read, so a fault leaves only the pairs read up to that point.
  terms.clear();
  try {
    // Padded to the key width so that both the seek and the NEGOCIO comparison match the stored
    // values exactly.
    const std::string negocio = data::PadCut(business, schema::kBusinessWidth);
    data::TableHandle table = data::USE("TRADUCT", "TRADUCT");
    for (table->Seek(negocio); !table->Eof() && table->FieldGet("NEGOCIO").str == negocio;
         table->Skip()) {
      terms.push_back({data::TrimBlanks(table->FieldGet("SEQUENCE1").str),
                       data::TrimBlanks(table->FieldGet("SEQUENCE2").str),
                       NumberField(*table, "INCRUSTADO")});
    }
    data::KILLTABLA(table);
  } catch (const std::exception& e) {
    Report("TRADUCT", e);
  }
}

void MTOOLBAR::StartPriceTask() {
  Prec_Auto = 0;
  try {
    data::TableHandle table = data::USE("F_INV", "F_INV");
    // Only the presence of the PREC_AUTO field is checked, not its value.
    Prec_Auto = HasField(*table, "PREC_AUTO") ? 1 : 0;
    data::KILLTABLA(table);
  } catch (const std::exception& e) {
    Report("F_INV", e);
  }
  if (Prec_Auto == 1) win::SetTimer(hwnd, kPriceTimer, kPriceTimerMs);
}

void MTOOLBAR::CHEQUEA_PRECIOS() {
  if (Prec_Auto == 0) return;
  try {
    frame::CHEQUEA_PRECIOS(Cur_Neg);
  } catch (const std::exception& e) {
    Report("ENC_PPRE", e);
  }
}

ui::Result MTOOLBAR::PROC_NEGOCIOS(int notification) {
  // Selections the toolbar makes itself (while selecting_ is set) and any other notification are
  // ignored.
  if (notification != win::CBN_SELCHANGE || selecting_) return {};
  const auto selected = win::SendMessage(oNegocios.hWnd, win::CB_GETCURSEL, 0, 0);
  if (selected < 0 || static_cast<size_t>(selected) >= businesses_.size()) return {};
  // uName is cleared so that a dialog closed without acceptance leads BusinessChangeFinished to
  // restore Cur_Neg.
  uName.clear();
  I_am_Out = false;
  // Only a weak reference is kept; the dialog's window callback owns the object.
  change_dialog_ = CHANGE_NEGOCIO::New(this, businesses_[selected].code);
  if (!ChangeDialog()) SETNEGOCIO(Cur_Neg);  // no dialog, no change
  return {};
}

void MTOOLBAR::BusinessChangeFinished() {
  // An empty uName means no user was accepted, as when the message comes from a refused dialog's
  // WM_DESTROY.
  if (uName.empty()) {
    SETNEGOCIO(Cur_Neg);
    return;
  }
  settings::Settings& globals = settings::Current();
  try {
    // The list still shows the chosen business, so its code becomes XU_COMP and its logos become
    // the current ones.
    globals.XU_COMP = GET_NEGOCIO();
    FrameRights& rights = Rights();
    rights.MENU_EDIT.clear();
    LOAD_DERECHOS(uName, *globals.XU_COMP, rights);
    ShowUserAbbreviation();
    // Cur_Neg follows the rights' ACT_NEG rather than the list's code, and the exchange-rate
    // warning is then checked for it.
    rights.MenuSetForBusiness(rights.ACT_NEG);
    Cur_Neg = rights.ACT_NEG;
    CHECK_CAMBIO(Cur_Neg);
    data::TableHandle table = data::USE("NEGOCIOS", "NEGOCIOS");
    // XMANEJO_TC keeps its previous value when NEGOCIOS lacks the field or the business.
    if (HasField(*table, "MANEJO_TC") &&
        table->Seek(data::PadCut(*globals.XU_COMP, schema::kBusinessWidth))) {
      globals.XMANEJO_TC = NumberField(*table, "MANEJO_TC");
    }
    data::KILLTABLA(table);
  } catch (const std::exception& e) {
    // Steps done before a fault stay done; the rest are skipped.
    ui::MESSAGE_BOX(e.what(), "ERROR", win::MB_ICONHAND);
  }
}

ui::Result MTOOLBAR::OnDESTROY(win::WPARAM, win::LPARAM) {
  // oParent is cleared before the window goes, so the dialog's WM_DESTROY neither re-enables nor
  // notifies this closing toolbar.
  if (auto dialog = ChangeDialog()) {
    dialog->oParent = nullptr;
    win::DestroyWindow(dialog->hWnd);
  }
  return {};
}

void MTOOLBAR::ShowUserAbbreviation() {
  user_abbreviation_._Text(settings::Current().XUSER_ABREVIA);
}

intptr_t MTOOLBAR::WndProc(const ui::Message& m, const ui::PassOn& below) {
  switch (m.message) {
    case kBusinessChanged:
      BusinessChangeFinished();
      break;
    case win::WM_TIMER:
      if (m.wparam == kPriceTimer) win::PostMessage(m.hwnd, kCheckPrices, 0, 0);
      break;
    case kCheckPrices:
      CHEQUEA_PRECIOS();
      break;
    case kClearHelpTopic:
      ID.clear();
      break;
    case kAppendHelpTopic:
      // The help topic is built one character per message, each character taken from wparam
      // converted to char.
      ID += static_cast<char>(m.wparam);
      break;
    case kClearWs:
      ws_d.clear();
      break;
    default:
      break;
  }
  return below(m);
}

std::shared_ptr<MTOOLBAR> NewFrameToolbar(ui::WindowObject* frame) {
  auto toolbar = std::make_shared<MTOOLBAR>();
  // make_shared comes first because New calls shared_from_this.
  if (!toolbar->New(frame, "Toolbar")) return nullptr;
  return toolbar;
}

}  // namespace frame
