// The business change: the check of name and password against USUARIOS (scrambled and plain
// passwords, blocked users, attempts counted against INTENTOS) and what an accepted user brings:
// the current business, the user's settings and rights, and the rate warning.
#include "frame/toolbar/change_negocio.h"

#include <gtest/gtest.h>

#include "lib/data/password_scramble.h"
#include "tests/frame/toolbar/toolbar_fixture.h"
#include "tests/support/keyboard.h"

namespace {

using testing_support::Day;
using testing_support::Number;
using testing_support::Text;

// The boxes as TakeBoxes reports them, the caption in brackets and then the text; the escaped
// bytes must match exactly.
const std::string kDenied = "[Serie Tarvisen] Acceso Denegado";
const std::string kBlocked = "[ERROR] Ud. tiene temporalmente bloqueado el Acceso al Sistema";
const std::string kExceeded =
    "[ERROR] Se ha excedido el n\xFAmero m\xE1ximo de Intentos permitidos";

// Fields default to 0, so a case lists only as many flags as it needs.
struct User {
  std::string name;
  std::string password;  // as stored
  int scrambled = 0;     // ADASIPA
  int supervisor = 0;
  int blocked = 0;
};

class ChangeNegocioTest : public testing_support::ToolbarFixture {
 protected:
  // CODIGO, ABREVIA and IDIOMA are fixed here; the accepted-user expectations below (number 7,
  // abbreviation "ANA ", XIDIOMA 2) follow from these values.
  uint32_t AddUser(const User& user, const std::string& business = "HTL02") {
    return Add("USUARIOS", {{"NEGOCIO", Text(business)},
                            {"NOMBRE", Text(user.name)},
                            {"PASSWORD", Text(user.password)},
                            {"ADASIPA", Number(user.scrambled)},
                            {"SUPERVISOR", Number(user.supervisor)},
                            {"BLOQUEADO", Number(user.blocked)},
                            {"CODIGO", Number(7)},
                            {"ABREVIA", Text("ANA")},
                            {"IDIOMA", Number(1)},
                            {"F_CLAVE", Day(2023, 12, 1)}});
  }
  // A fresh cursor is opened on each read, so it sees what the dialog wrote to the table rather
  // than any cached record.
  xbase::Value UserField(uint32_t recno, const char* field) {
    xbase::Cursor users(TablePath("USUARIOS"));
    users.GoTo(recno);
    return users.Get(field);
  }
  // The dialog's check run directly, as "&Ok" runs it.
  bool Check(frame::CHANGE_NEGOCIO& dialog, const std::string& name, const std::string& pass) {
    dialog.uName = name;
    dialog.uPass = pass;
    return dialog.Verif_CHANGE();
  }
};

// Passwords compare as ten characters: "SECRETO" is padded with three blanks, and typing beyond
// ten keeps the first ten. A plain password that matches is stored scrambled with
// ENCRYPT_STRING(..., 1) and ADASIPA set to 1.
TEST_F(ChangeNegocioTest, ChecksNameAndPasswordAndScramblesAPlainOne) {
  struct Case {
    const char* what;
    User stored;
    std::string name, typed;
    bool accepted;
    std::vector<std::string> boxes;
    std::string stored_after;  // PASSWORD after the attempt
    int scrambled_after;
  } cases[] = {
      {"plain, scrambled on success",
       {"ANA", "SECRETO"},
       "ANA",
       "SECRETO",
       true,
       {},
       data::ENCRYPT_STRING("SECRETO   ", 1),
       1},
      {"name upper-cased",
       {"ANA", "SECRETO"},
       "ana",
       "SECRETO",
       true,
       {},
       data::ENCRYPT_STRING("SECRETO   ", 1),
       1},
      {"typed beyond ten characters",
       {"ANA", "CLAVE12345"},
       "ANA",
       "CLAVE12345XYZ",
       true,
       {},
       data::ENCRYPT_STRING("CLAVE12345", 1),
       1},
      {"already scrambled",
       {"ANA", data::ENCRYPT_STRING("SECRETO   ", 1), 1},
       "ANA",
       "SECRETO",
       true,
       {},
       data::ENCRYPT_STRING("SECRETO   ", 1),
       1},
      {"small letters never match",
       {"ANA", "secreto"},
       "ANA",
       "SECRETO",
       false,
       {kDenied},
       "secreto   ",
       0},
      {"wrong password", {"ANA", "SECRETO"}, "ANA", "OTRA", false, {kDenied}, "SECRETO   ", 0},
      {"no such user", {"ANA", "SECRETO"}, "LUIS", "SECRETO", false, {kDenied}, "SECRETO   ", 0},
      {"blocked user",
       {"ANA", "SECRETO", 0, 0, 1},
       "ANA",
       "SECRETO",
       false,
       {kBlocked, kDenied},
       data::ENCRYPT_STRING("SECRETO   ", 1),
       1},
      {"blocked supervisor",
       {"ANA", "SECRETO", 0, 1, 1},
       "ANA",
       "SECRETO",
       true,
       {},
       data::ENCRYPT_STRING("SECRETO   ", 1),
       1},
      // Scrambled, "AB#" would end in a blank and never read back: it stays plain.
      {"password that cannot be scrambled",
       {"ANA", "AB#"},
       "ANA",
       "AB#",
       true,
       {},
       "AB#       ",
       0},
  };
  // Each case rebuilds USUARIOS so it starts with a single record, unaffected by scrambling or
  // counts from an earlier case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(TablePath("USUARIOS"));
    // The index goes with the table, so the recreated table is not paired with an index for the
    // old records.
    std::filesystem::remove(Bases() + "/USUARIOS.CDX");
    Create("USUARIOS");
    uint32_t recno = AddUser(c.stored);
    // Reset clears the PATH set by the fixture, so PATH is set again. "OLD" is a marker that shows
    // whether the check replaced the user settings.
    settings::Reset();
    settings::Current().PATH = dir_.path().string() + "/";
    settings::Current().XUSER_ABREVIA = "OLD";
    frame::CHANGE_NEGOCIO dialog;
    // The same business the user is stored under by AddUser's default.
    dialog.Negocio = "HTL02";
    EXPECT_EQ(Check(dialog, c.name, c.typed), c.accepted);
    EXPECT_EQ(TakeBoxes(), c.boxes);
    EXPECT_EQ(UserField(recno, "PASSWORD").str, c.stored_after);
    // In the blocked-user case ADASIPA still becomes 1: the password was scrambled even though the
    // box that follows refuses the user.
    EXPECT_EQ(UserField(recno, "ADASIPA").num, c.scrambled_after);
    // Only an accepted user's settings are taken.
    EXPECT_EQ(settings::Current().XUSER_ABREVIA, c.accepted ? "ANA " : "OLD");
    EXPECT_EQ(settings::Current().XUSER_NUMBER, c.accepted ? std::optional<int>(7) : std::nullopt);
    // The stored IDIOMA of 1 shows up as 2 once accepted. After Reset a refused check leaves 1.
    EXPECT_EQ(settings::Current().XIDIOMA, c.accepted ? 2 : 1);
    EXPECT_EQ(settings::Current().XSUPERACCESS, c.accepted ? c.stored.supervisor : 0);
  }
}

TEST_F(ChangeNegocioTest, TooManyFailuresBlockAnExistingUserAndCloseTheDialog) {
  {
    xbase::Cursor businesses(TablePath("NEGOCIOS"));
    // INTENTOS is set on every business record, each locked for its write, so the limit applies
    // whichever business is chosen.
    for (businesses.GoTop(); !businesses.Eof(); businesses.Skip(1)) {
      businesses.RLock();
      businesses.Put("INTENTOS", Number(3));
      businesses.Unlock();
    }
  }
  struct Case {
    const char* what;
    User stored;
    std::string name;
    bool blocked_after;
    bool closed_after_third;
  } cases[] = {
      {"operator", {"ANA", "SECRETO"}, "ANA", true, true},
      {"supervisor", {"ANA", "SECRETO", 0, 1}, "ANA", false, true},
      {"no such user", {"ANA", "SECRETO"}, "LUIS", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(TablePath("USUARIOS"));
    std::filesystem::remove(Bases() + "/USUARIOS.CDX");
    Create("USUARIOS");
    uint32_t recno = AddUser(c.stored);
    frame::MTOOLBAR& toolbar = MakeToolbar();
    ChooseBusiness(toolbar, 1);
    auto dialog = toolbar.ChangeDialog();
    ASSERT_TRUE(dialog);
    // Below the limit each failure shows only the denial box.
    for (int attempt = 1; attempt <= 2; ++attempt) EXPECT_FALSE(Check(*dialog, c.name, "MAL"));
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>(2, kDenied));
    // The third failure reaches INTENTOS 3 and adds the exceeded box after the denial.
    EXPECT_FALSE(Check(*dialog, c.name, "MAL"));
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{kDenied, kExceeded}));
    // The dialog closes through a posted message, so pending messages are dispatched before its
    // window is checked.
    win::DispatchPending();
    EXPECT_EQ(win::IsWindow(dialog->hWnd), !c.closed_after_third);
    EXPECT_EQ(UserField(recno, "BLOQUEADO").num, c.blocked_after ? 1 : 0);
    // The fake clock's time is written to INFO_BLOQ of the named record whether or not it ends
    // blocked. For LUIS no record matches, and ANA's record stays unchanged.
    EXPECT_EQ(UserField(recno, "INFO_BLOQ").str.find("01/01/24 12:00:00") != std::string::npos,
              c.name == "ANA");
    if (c.closed_after_third) {
      // After the close the list shows HTL01 again, the business current before ChooseBusiness
      // picked entry 1.
      EXPECT_EQ(toolbar.GET_NEGOCIO(), "HTL01          ");  // the list went back
    } else {
      // The dialog stays for an unknown name, and every further failure repeats both boxes.
      EXPECT_FALSE(Check(*dialog, c.name, "MAL"));  // the count goes on
      EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{kDenied, kExceeded}));
    }
  }
}

TEST_F(ChangeNegocioTest, EnterWalksFromNameToPasswordToOkAndPressesAFocusedButton) {
  frame::MTOOLBAR& toolbar = MakeToolbar();
  ChooseBusiness(toolbar, 1);
  auto dialog = toolbar.ChangeDialog();
  ASSERT_TRUE(dialog);
  // 500 is the name edit and 501 the password edit, as the accepted-user test also uses them.
  win::Hwnd name = win::GetDlgItem(dialog->hWnd, 500);
  win::Hwnd password = win::GetDlgItem(dialog->hWnd, 501);
  EXPECT_EQ(win::GetWindowText(dialog->hWnd),
            "Acceso a Compa\xF1\xED"
            "a");
  auto press_enter = [] {
    ASSERT_NE(win::GetFocus(), 0);
    testing_support::PressKey(win::GetFocus(), win::VK_RETURN);
  };
  win::SetFocus(name);
  press_enter();
  EXPECT_EQ(win::GetFocus(), password);
  press_enter();
  EXPECT_EQ(win::GetFocus(), win::GetDlgItem(dialog->hWnd, win::IDOK));
  EXPECT_TRUE(TakeBoxes().empty());
  press_enter();  // on "&Ok": the check runs with the empty name
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kDenied});
  // After the refusal the focus goes back to the name for another try.
  EXPECT_EQ(win::GetFocus(), name);
  EXPECT_TRUE(win::SaveWindowImage(dialog->hWnd, std::string(ZV_RENDER_DIR) + "/CHANGE_NEG.png"));

  // The operator tabs to "&Cancelar": the dialog manager makes a push button the focus reaches
  // that way its default button (a plain SetFocus would leave "&Ok" the default).
  const win::Hwnd cancel = win::GetDlgItem(dialog->hWnd, win::IDCANCEL);
  // At most three tabs; the assert below fails if Cancelar is not reached in that many.
  for (int tabs = 0; tabs < 3 && win::GetFocus() != cancel; ++tabs) {
    testing_support::PressKey(win::GetFocus(), win::VK_TAB);
  }
  ASSERT_EQ(win::GetFocus(), cancel);
  press_enter();  // on "&Cancelar": the dialog goes without a check
  EXPECT_FALSE(win::IsWindow(dialog->hWnd));
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ChangeNegocioTest, AcceptedUserBecomesTheCurrentBusinessWithRightsAndRateWarning) {
  // Stored under the default business HTL02, which ChooseBusiness below selects as entry 1.
  uint32_t ana = AddUser({"ANA", "SECRETO"});
  {
    xbase::Cursor users(TablePath("USUARIOS"));
    users.GoTo(ana);
    users.RLock();
    // These user fields become the rights checked at the end: PERMISO1 sets menu entry 905, and
    // SUBBASE S1 leads through SUBBASES to the directory SUB1.
    users.Put("PERMISO1", Number(1));
    users.Put("BUTTONSTYL", Number(1));
    users.Put("SUBBASE", Text("S1"));
    users.Unlock();
  }
  Add("SUBBASES", {{"CODIGO", Text("S1")}, {"DIRECTORIO", Text("SUB1")}});
  Add("MENUS", {{"NEGOCIO", Text("HTL02")},
                {"USUARIO", Number(7)},
                {"ID_MENU", Number(2004)},
                {"CHECK_ID", xbase::Value::Logical(true)}});
  {
    xbase::Cursor businesses(TablePath("NEGOCIOS"));
    for (businesses.GoTop(); !businesses.Eof(); businesses.Skip(1)) {
      businesses.RLock();
      businesses.Put("CHECK_MON", Number(1));
      // Check by days, 30 of them. From 1 January 2024 the oldest accepted rate date is 2 December
      // 2023, so the 17 November rate below brings the warning.
      businesses.Put("CANT_MON", Number(30));
      businesses.Put("MANEJO_TC", Number(1));
      businesses.Unlock();
    }
  }
  Add("MONEDAS",
      {{"NEGOCIO", Text("HTL02")}, {"MONEDA", Text("01")}, {"DESCRIP", Text("Colones")}});
  Add("MONEDAS",
      {{"NEGOCIO", Text("HTL02")}, {"MONEDA", Text("02")}, {"DESCRIP", Text("Dolares")}});
  Add("T_CAMBIO", {{"NEGOCIO", Text("HTL02")},
                   {"MONEDA1", Text("02")},
                   {"MONEDA2", Text("01")},
                   {"FECHA", Day(2023, 11, 17)},  // 45 days ago
                   {"CAMBIO", Number(520)}});

  frame::MTOOLBAR& toolbar = MakeToolbar();
  ChooseBusiness(toolbar, 1);
  auto dialog = toolbar.ChangeDialog();
  ASSERT_TRUE(dialog);
  win::SetWindowText(win::GetDlgItem(dialog->hWnd, 500), "ANA");
  win::SetWindowText(win::GetDlgItem(dialog->hWnd, 501), "SECRETO");
  win::SetFocus(win::GetDlgItem(dialog->hWnd, win::IDOK));
  // PROCESAR reads the texts from the edits, as the button would, and closes the dialog on
  // success.
  EXPECT_TRUE(dialog->PROCESAR());
  EXPECT_FALSE(win::IsWindow(dialog->hWnd));
  // The toolbar takes the new business from posted messages, so they are dispatched before its
  // state is read.
  win::DispatchPending();

  // Business codes come back padded to fifteen characters, the field's width.
  EXPECT_EQ(toolbar.Cur_Neg, "HTL02          ");
  EXPECT_EQ(toolbar.GET_NEGOCIO(), "HTL02          ");
  EXPECT_EQ(settings::Current().XU_COMP, "HTL02          ");
  EXPECT_EQ(settings::Current().XMANEJO_TC, 1);
  // Control 999 on the toolbar shows the user's ABREVIA, with its trailing blank.
  EXPECT_EQ(win::GetWindowText(win::GetDlgItem(toolbar.hwnd, 999)), "ANA ");
  EXPECT_EQ(frame_->menus_built, std::vector<std::string>{"HTL02          "});
  EXPECT_EQ(frame_->ACT_NEG, "HTL02          ");
  EXPECT_EQ(frame_->ACT_USER, "ANA");
  EXPECT_EQ(frame_->ACT_UID, 7);
  // One entry per menu number from 0 to 5000; the entries checked are the ones this user's data
  // sets.
  ASSERT_EQ(frame_->MENU_VEC.size(), 5001u);
  EXPECT_TRUE(frame_->MENU_VEC[4]);    // menu 2004 from MENUS
  EXPECT_FALSE(frame_->MENU_VEC[5]);   // nothing in MENUS
  EXPECT_TRUE(frame_->MENU_VEC[9]);    // entry 10, always
  EXPECT_TRUE(frame_->MENU_VEC[904]);  // entry 905: PERMISO1
  EXPECT_EQ(settings::Current().XBUTTON_STYLE, 0);
  EXPECT_EQ(settings::Current().XDBACCESS[0], "SUB1");
  EXPECT_EQ(settings::Current().XDBACCESS[1], "S1");
  EXPECT_EQ(frame_->MENU_CHK, std::vector<bool>(5001, false));
  // Each currency line of the warning ends in a carriage return, here the single Dolares line.
  EXPECT_EQ(TakeBoxes(),
            std::vector<std::string>{
                "[Atenci\xF3n] Debe actualizar la definici\xF3n de tipos de cambio de Dolares a "
                "Colones\r"});
}

}  // namespace
