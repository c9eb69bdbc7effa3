// The toolbar strip: the business list in tag order, the current business and its logos, the
// terms of the business, its place above the MDI client, and the list returning to the current
// business when a change is not accepted.
#include "frame/toolbar/mtoolbar.h"

#include <gtest/gtest.h>

#include "lib/ui/messages.h"
#include "tests/frame/toolbar/toolbar_fixture.h"

namespace {

using testing_support::Number;
using testing_support::Text;

// No members of its own: the toolbar tests use only the shared fixture.
class MToolbarTest : public testing_support::ToolbarFixture {};

TEST_F(MToolbarTest, ListsBusinessesInTagOrderAndYieldsTheFirstWithItsLogos) {
  frame::MTOOLBAR& toolbar = MakeToolbar();
  // The fixture adds HTL03, HTL01 and HTL02 in that order; the list follows the NEGOCIOS tag, so
  // entry 1 is HTL02.
  ASSERT_EQ(toolbar.Businesses().size(), 3u);
  EXPECT_EQ(win::SendMessage(toolbar.oNegocios.hWnd, win::CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(toolbar.Businesses()[1].code.substr(0, 5), "HTL02");
  // The list shows the description, while Cur_Neg and GET_NEGOCIO carry the padded code.
  EXPECT_EQ(win::GetWindowText(toolbar.oNegocios.hWnd), "Hotel Uno");
  EXPECT_EQ(toolbar.Cur_Neg, "HTL01          ");
  EXPECT_EQ(toolbar.GET_NEGOCIO(), "HTL01          ");
  // Both logos come from the first business's LOGO and LOGO2 fields.
  EXPECT_EQ(settings::Current().XLOGOFILE, "UNO.BMP");
  EXPECT_EQ(settings::Current().XLOGO2, "2UNO.BMP");
  EXPECT_FALSE(toolbar.ChangeDialog());  // filling the list opened no business change

  // SETNEGOCIO takes the unpadded code, stores it padded and reloads the logos.
  toolbar.SETNEGOCIO("HTL03");
  EXPECT_EQ(toolbar.Cur_Neg, "HTL03          ");
  EXPECT_EQ(toolbar.GET_NEGOCIO(), "HTL03          ");
  EXPECT_EQ(settings::Current().XLOGOFILE, "TRES.BMP");
  // An unknown code leaves the current business as it was.
  toolbar.SETNEGOCIO("NOPE");
  EXPECT_EQ(toolbar.Cur_Neg, "HTL03          ");
}

TEST_F(MToolbarTest, LoadsTheTermsOfTheFirstBusiness) {
  // Only HTL01's term is expected, since the first business in tag order is HTL01; HTL02's row
  // stays unloaded.
  Add("TRADUCT", {{"NEGOCIO", Text("HTL01")},
                  {"SEQUENCE1", Text("Cliente")},
                  {"SEQUENCE2", Text("Huesped")},
                  {"INCRUSTADO", Number(1)}});
  Add("TRADUCT",
      {{"NEGOCIO", Text("HTL02")}, {"SEQUENCE1", Text("Hotel")}, {"SEQUENCE2", Text("Casa")}});
  MakeToolbar();
  const auto& terms = settings::Current().XTRADUCT;
  ASSERT_EQ(terms.size(), 1u);
  EXPECT_EQ(terms[0].word, "Cliente");
  EXPECT_EQ(terms[0].replacement, "Huesped");
  // INCRUSTADO 1 is carried as whole.
  EXPECT_EQ(terms[0].whole, 1);
}

TEST_F(MToolbarTest, MissingTablesAreReportedAndLeaveTheToolbarWorking) {
  // BASES is emptied of every table, so each table the toolbar opens is missing.
  std::filesystem::remove_all(Bases());
  std::filesystem::create_directories(Bases());
  frame::MTOOLBAR& toolbar = MakeToolbar();
  EXPECT_TRUE(toolbar.Businesses().empty());
  EXPECT_EQ(toolbar.GET_NEGOCIO(), "");
  EXPECT_EQ(toolbar.Prec_Auto, 0);
  int reported = 0;
  // rfind with position 0 is a prefix test: only lines starting "toolbar: " count.
  for (const std::string& line : log_) reported += line.rfind("toolbar: ", 0) == 0;
  EXPECT_EQ(reported, 3);  // NEGOCIOS, TRADUCT, F_INV
}

TEST_F(MToolbarTest, StripSitsAboveTheMdiClientAcrossTheFrame) {
  frame::MTOOLBAR& toolbar = MakeToolbar();
  win::ShowWindow(frame_->hwnd, win::SW_SHOW);
  win::MoveWindow(frame_->hwnd, 0, 0, 900, 500, true);
  // The frame lays out its client area again after the resize, which places the strip and the MDI
  // client.
  frame_->UpdateClient();
  win::Rect frame_client = win::GetClientRect(frame_->hwnd);
  win::Rect strip = win::GetWindowRect(toolbar.hwnd);
  win::Rect client = win::GetWindowRect(frame_->hMDIClient);
  EXPECT_GT(toolbar.Height(), 0);
  EXPECT_EQ(strip.right - strip.left, frame_client.right - frame_client.left);
  EXPECT_GE(client.top, strip.bottom);
  // The frame reserves the toolbar height plus two in aClient[1].
  EXPECT_EQ(frame_->aClient[1], toolbar.Height() + 2);
  EXPECT_TRUE(win::SaveWindowImage(frame_->hwnd, std::string(ZV_RENDER_DIR) + "/toolbar.png"));
}

TEST_F(MToolbarTest, CancelledChangeTakesTheListBackToTheCurrentBusiness) {
  frame::MTOOLBAR& toolbar = MakeToolbar();
  ChooseBusiness(toolbar, 1);
  auto dialog = toolbar.ChangeDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->Negocio, "HTL02          ");
  // The toolbar stays disabled while the change dialog is open.
  EXPECT_FALSE(win::IsWindowEnabled(toolbar.hwnd));
  // Until the dialog goes, the list shows the choice but the current business stays.
  EXPECT_EQ(toolbar.GET_NEGOCIO(), "HTL02          ");
  EXPECT_EQ(toolbar.Cur_Neg, "HTL01          ");

  // Cancel is sent as the command the button would send, with no check run.
  win::SendMessage(dialog->hWnd, win::WM_COMMAND, win::IDCANCEL, 0);
  win::DispatchPending();
  EXPECT_FALSE(win::IsWindow(dialog->hWnd));
  EXPECT_TRUE(win::IsWindowEnabled(toolbar.hwnd));
  EXPECT_EQ(toolbar.GET_NEGOCIO(), "HTL01          ");
  EXPECT_EQ(toolbar.Cur_Neg, "HTL01          ");
  // No menus were built and XU_COMP stays unset: nothing of HTL02 was taken.
  EXPECT_TRUE(frame_->menus_built.empty());
  EXPECT_FALSE(settings::Current().XU_COMP.has_value());
}

TEST_F(MToolbarTest, HelpTopicIsCollectedFromItsMessages) {
  frame::MTOOLBAR& toolbar = MakeToolbar();
  // Message 2022 carries one character in wParam, and each appends it to ID; 2023 empties it.
  for (char c : std::string("RECEP")) win::SendMessage(toolbar.hwnd, 2022, c, 0);
  EXPECT_EQ(toolbar.ID, "RECEP");
  win::SendMessage(toolbar.hwnd, 2023, 0, 0);
  EXPECT_EQ(toolbar.ID, "");
}

}  // namespace
