/*
 * Runs the business-change dialog. New opens it, and DialogProc sends Enter or "&Ok" to PROCESAR,
 * which checks the typed user through Verif_CHANGE once the focus has left both fields.
 * Verif_CHANGE reads USUARIOS and takes the user's settings on success; on refusal it calls
 * CountFailure, which counts against INTENTOS of NEGOCIOS. Acceptance sets accepted_, hands uName
 * to the toolbar and posts kBusinessChanged. WM_DESTROY re-enables the toolbar and, without
 * acceptance, posts the same message so the toolbar takes its list back.
 */
#include "frame/toolbar/change_negocio.h"

#include "frame/toolbar/mtoolbar.h"
#include "frame/toolbar/record_access.h"
#include "frame/toolbar/teclado.h"
#include "frame/toolbar/user_rights.h"
#include "lib/data/date_time.h"
#include "lib/data/password_scramble.h"
#include "lib/data/schema/key_widths.h"
#include "lib/data/text_fields.h"
#include "lib/data/write_protocol.h"
#include "lib/settings/settings.h"
#include "lib/ui/handler_chain.h"
#include "lib/ui/run_loop.h"
#include "lib/ui/texts.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace frame {
namespace {

constexpr int kNameEdit = 500;
constexpr int kPasswordEdit = 501;
constexpr int kKeyboardButton = 201;
constexpr int kSeriesCaption = 5008;

// A correct password still stored plainly is scrambled, unless its scrambled form could not be
// read back (it would end in a blank, which the unscrambling drops): such a password stays plain
// so that its user can still sign in.
void ScramblePlainPassword(data::WDBTable& users) {
  const std::string plain = users.FieldGet("PASSWORD").str;
  if (!data::SurvivesScrambling(plain)) return;
  ModifyRecord(users, [&] {
    users.FieldPut("PASSWORD", xbase::Value::Character(data::ENCRYPT_STRING(plain, 1)));
    // ADASIPA is the mode Verif_CHANGE passes to DECRYPT_STRING, where 0 reads PASSWORD as plain,
    // so it changes in the same write as the password.
    users.FieldPut("ADASIPA", xbase::Value::Numeric(1));
  });
}

// The user's settings that only the business change takes (beyond those of every sign-in).
void TakeChangeSettings(data::WDBTable& users) {
  settings::Settings& globals = settings::Current();
  TakeUserSettings(users);
  // XIDIOMA is one above the stored value: IDIOMA 0 gives 1.
  if (HasField(users, "IDIOMA")) globals.XIDIOMA = NumberField(users, "IDIOMA") + 1;
  // Cleared first, so a user without F_CLAVE, or with an empty date (julian 0), does not keep the
  // previous user's date.
  globals.XFECHA_CLAVE.reset();
  if (HasField(users, "F_CLAVE")) {
    int64_t changed = users.FieldGet("F_CLAVE").julian();
    if (changed != 0) globals.XFECHA_CLAVE = changed;
  }
  if (HasField(users, "NO_SALIR")) globals.XNO_SALIR = NumberField(users, "NO_SALIR");
}

}  // namespace

std::shared_ptr<CHANGE_NEGOCIO> CHANGE_NEGOCIO::New(MTOOLBAR* toolbar,
                                                    const std::string& business) {
  auto dialog = std::make_shared<CHANGE_NEGOCIO>();
  dialog->Negocio = business;
  dialog->oParent = toolbar;
  // The callback captures the shared pointer, so the object lives as long as the window routes
  // messages to it.
  win::Hwnd made = ui::CREATEDIALOG(
      0, "CHANGE_NEG", 0, [dialog](win::Hwnd h, uint32_t m, win::WPARAM w, win::LPARAM l) {
        return dialog->DialogProc(h, m, w, l);
      });
  // Returning here, before the toolbar is disabled, leaves the toolbar usable when the dialog
  // could not be made.
  if (!made) return nullptr;
  dialog->hWnd = made;
  win::Rect outer = win::GetWindowRect(made);
  int width = outer.right - outer.left, height = outer.bottom - outer.top;
  win::MoveWindow(made, (win::GetSystemMetrics(win::SM_CXSCREEN) - width) / 2,
                  (win::GetSystemMetrics(win::SM_CYSCREEN) - height) / 2, width, height, true);
  if (toolbar) win::EnableWindow(toolbar->hwnd, false);
  win::ShowWindow(made, win::SW_SHOW);
  win::BringWindowToTop(made);
  win::SetFocus(win::GetDlgItem(made, kNameEdit));
  return dialog;
}

intptr_t CHANGE_NEGOCIO::DialogProc(win::Hwnd, uint32_t message, win::WPARAM wparam, win::LPARAM) {
  switch (message) {
    case win::WM_COMMAND:
      switch (win::LoWord(wparam)) {
        case win::IDOK:
          PROCESAR();
          return 1;
        case win::IDCANCEL:
          Close();
          return 1;
        case kKeyboardButton:
          OpenKeyboard(win::GetDlgItem(hWnd, kNameEdit));
          return 1;
        default:
          return 0;
      }
    case win::WM_DESTROY:
      // oParent is null once the toolbar's OnDESTROY has run, so nothing is sent to a toolbar that
      // is going.
      if (!oParent) return 0;
      win::EnableWindow(oParent->hwnd, true);
      // Without an accepted user the list goes back to the current business.
      if (!accepted_) win::PostMessage(oParent->hwnd, kBusinessChanged, 0, 0);
      return 0;
    default:
      return 0;
  }
}

bool CHANGE_NEGOCIO::PROCESAR() {
  win::Hwnd name = win::GetDlgItem(hWnd, kNameEdit);
  win::Hwnd password = win::GetDlgItem(hWnd, kPasswordEdit);
  win::Hwnd focus = win::GetFocus();
  // Enter first walks the focus through name and password; the fields are read and checked only
  // when the focus is elsewhere.
  if (focus == name) {
    win::SetFocus(password);
    return false;
  }
  if (focus == password) {
    win::SetFocus(win::GetDlgItem(hWnd, win::IDOK));
    return false;
  }
  uName = win::GetWindowText(name);
  uPass = win::GetWindowText(password);
  bool accepted = false;
  // A table fault is shown to the user and the attempt counts as refused.
  try {
    accepted = Verif_CHANGE();
  } catch (const std::exception& e) {
    ui::MESSAGE_BOX(e.what(), "ERROR", win::MB_ICONHAND);
  }
  if (accepted) {
    Accept();
  } else if (win::IsWindow(hWnd)) {
    win::SetFocus(name);
  }
  return accepted;
}

bool CHANGE_NEGOCIO::Verif_CHANGE() {
  data::TableHandle users = data::USE("USUARIOS", "USUARIOS");
  const bool exists = users->Seek(UserKey(*users, Negocio, uName));
  bool accepted = false;
  if (exists) {
    const int scrambled = NumberField(*users, "ADASIPA");
    // The typed password is padded or cut to the field's width, then compared with the stored one
    // unscrambled in the mode that ADASIPA names.
    accepted = data::PadCut(uPass, schema::kUserPasswordWidth) ==
               data::DECRYPT_STRING(users->FieldGet("PASSWORD").str, scrambled);
    // Only a successful sign-in with a password still stored plainly rewrites it.
    if (accepted && scrambled == 0) ScramblePlainPassword(*users);
  }
  const bool supervisor = exists && NumberField(*users, "SUPERVISOR") == 1;
  // A blocked supervisor still signs in; any other blocked user is refused even with the right
  // password, and the attempt counts as a failure.
  if (exists && NumberField(*users, "BLOQUEADO") == 1 && !supervisor) {
    ui::MESSAGE_BOX("Ud. tiene temporalmente bloqueado el Acceso al Sistema", "ERROR",
                    win::MB_ICONHAND);
    accepted = false;
  }
  // A refused attempt leaves the signed-in user's settings as they were.
  if (accepted) {
    TakeChangeSettings(*users);
  } else {
    ui::MESSAGE_BOX("Acceso Denegado", ui::LibraryText(kSeriesCaption), win::MB_ICONEXCLAMATION);
    // Without a matching record no user is passed, so the count rises but nobody is blocked.
    CountFailure(exists ? users.get() : nullptr, supervisor);
  }
  data::KILLTABLA(users);
  return accepted;
}

void CHANGE_NEGOCIO::CountFailure(data::WDBTable* user, bool supervisor) {
  data::TableHandle businesses = data::USE("NEGOCIOS", "NEGOCIOS");
  if (HasField(*businesses, "INTENTOS")) {
    businesses->Seek(data::PadCut(Negocio, schema::kBusinessWidth));
    // xCount belongs to this dialog object, so each business change starts again at 0.
    ++xCount;
    const int allowed = NumberField(*businesses, "INTENTOS");
    // INTENTOS of 0 or less means no limit; with 3, the third refusal in this dialog reaches it.
    if (allowed > 0 && xCount >= allowed) {
      ui::MESSAGE_BOX("Se ha excedido el n\xFAmero m\xE1ximo de Intentos permitidos", "ERROR",
                      win::MB_ICONHAND);
      // A name that matches no user keeps the dialog open and the count going.
      if (user) {
        ModifyRecord(*user, [&] {
          if (HasField(*user, "BLOQUEADO") && !supervisor) {
            user->FieldPut("BLOQUEADO", xbase::Value::Numeric(1));
          }
          if (HasField(*user, "INFO_BLOQ")) {
            user->FieldPut("INFO_BLOQ", xbase::Value::Character(data::INFO_USER()));
          }
        });
        // The cancel is posted, so the dialog closes only after the current handler has returned.
        if (hWnd) win::PostMessage(hWnd, win::WM_COMMAND, win::IDCANCEL, 0);
      }
    }
  }
  data::KILLTABLA(businesses);
}

void CHANGE_NEGOCIO::Accept() {
  auto self = shared_from_this();  // the dialog's callback holds the last reference
  // Set before Close, so the WM_DESTROY that Close causes does not post the restoring message as
  // well.
  accepted_ = true;
  if (oParent) oParent->uName = uName;
  Close();
  if (oParent) win::PostMessage(oParent->hwnd, kBusinessChanged, 0, 0);
  const auto frame = static_cast<win::Hwnd>(settings::Current().XAPPHANDLE);
  if (frame) win::PostMessage(frame, kBusinessChanged, 0, 0);
}

void CHANGE_NEGOCIO::Close() {
  if (win::IsWindow(hWnd)) win::DestroyWindow(hWnd);
}

}  // namespace frame
