// What the window library relies on of dialogs and controls, on either backend: texts stay
// Windows-1252 bytes, controls and child dialogs sit where the template's dialog units put them,
// subclassing chains to the control's own procedure, and controls notify their dialog (also to
// be drawn).
#include "platform/win/dialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win/gdi.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "tests/support/headless.h"
#include "tests/support/message_loop.h"

namespace {

const bool kHeadless = (testing_support::RunHeadless(), true);

constexpr int kEditId = 501;
constexpr int kButtonId = 502;
// "Módulo" and "¿Desea salir de la aplicación?" in Windows-1252.
const std::string kModulo =
    "M\xF3"
    "dulo";
const std::string kQuestion =
    "\xBF"
    "Desea salir de la aplicaci\xF3n?";

std::vector<win::WPARAM> commands;

win::LRESULT RecordCommands(win::Hwnd, uint32_t msg, win::WPARAM wparam, win::LPARAM) {
  if (msg == win::WM_COMMAND) commands.push_back(wparam);
  return 0;
}

win::DialogTemplate Template() {
  win::DialogTemplate tmpl;
  tmpl.style = win::WS_CAPTION | win::WS_SYSMENU | win::DS_SETFONT;
  tmpl.cx = 200;
  tmpl.cy = 100;
  tmpl.title = kModulo;
  tmpl.font_name = "MS Sans Serif";
  tmpl.font_size = 8;
  tmpl.items = {
      {"Edit", kEditId, win::WS_VISIBLE | win::WS_BORDER | win::ES_AUTOHSCROLL, 8, 16, 120, 12, ""},
      {"Button", kButtonId, win::WS_VISIBLE | win::BS_PUSHBUTTON, 8, 40, 48, 16, "OK"},
  };
  return tmpl;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    commands.clear();
    win::EnsureApplication();
    dialog_ = win::CreateDialogIndirect(Template(), 0, &RecordCommands, 0);
    ASSERT_NE(dialog_, 0);
  }
  void TearDown() override { win::DestroyWindow(dialog_); }
  win::Hwnd dialog_ = 0;
};

TEST_F(DialogTest, TextsAreWindows1252BytesBothWays) {
  EXPECT_EQ(win::GetWindowText(dialog_), kModulo);
  win::Hwnd edit = win::GetDlgItem(dialog_, kEditId);
  ASSERT_NE(edit, 0);
  EXPECT_TRUE(win::SetWindowText(edit, kQuestion));
  EXPECT_EQ(win::GetWindowText(edit), kQuestion);
  // The same through messages, as the window library sends them.
  win::SendMessage(edit, win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>(kModulo.c_str()));
  char buffer[64] = {};
  EXPECT_EQ(
      win::SendMessage(edit, win::WM_GETTEXT, sizeof buffer, reinterpret_cast<win::LPARAM>(buffer)),
      static_cast<win::LRESULT>(kModulo.size()));
  EXPECT_EQ(std::string(buffer), kModulo);
  EXPECT_EQ(win::SendMessage(edit, win::WM_GETTEXTLENGTH, 0, 0),
            static_cast<win::LRESULT>(kModulo.size()));
}

TEST_F(DialogTest, ControlsSitAtTheirTemplatePlaceInDialogUnits) {
  win::DialogBaseUnits units = win::BaseUnitsFor("MS Sans Serif", 8);
  win::Rect edit = win::GetWindowRect(win::GetDlgItem(dialog_, kEditId));
  win::Rect button = win::GetWindowRect(win::GetDlgItem(dialog_, kButtonId));
  // Multiples of 4 and 8 dialog units: no rounding between the two backends.
  EXPECT_EQ(edit.left, 2 * units.x);
  EXPECT_EQ(edit.top, 2 * units.y);
  EXPECT_EQ(button.top, 5 * units.y);
  EXPECT_EQ(button.bottom - button.top, 2 * units.y);
}

// The template's place is where the window starts, caption included: the window library makes
// its dialogs at (0, 0) of the MDI client and their captions must be in sight there.
TEST_F(DialogTest, ChildDialogWindowStartsAtItsTemplatePlace) {
  win::DialogTemplate tmpl = Template();
  tmpl.style |= win::WS_CHILD | win::WS_VISIBLE;
  tmpl.x = 8;
  tmpl.y = 16;
  const win::Hwnd child = win::CreateDialogIndirect(tmpl, dialog_, &RecordCommands, 0);
  ASSERT_NE(child, 0);
  const win::DialogBaseUnits units = win::BaseUnitsFor("MS Sans Serif", 8);
  const win::Rect window = win::GetWindowRect(child);
  EXPECT_EQ(window.left, 2 * units.x);
  EXPECT_EQ(window.top, 2 * units.y);
  win::DestroyWindow(child);
}

// The width and height a PNG file's header gives, or {0, 0} when the file is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
      bytes.compare(12, 4, "IHDR") != 0) {
    return {0, 0};
  }
  auto big_endian = [&bytes](size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return {big_endian(16), big_endian(20)};
}

// A picture of a window is a PNG file of the window's size, written by the system's encoder.
TEST_F(DialogTest, APictureOfTheWindowIsAPngOfItsSize) {
  const std::string path = ::testing::TempDir() + "/dialog_picture.png";
  ASSERT_TRUE(win::SaveWindowImage(dialog_, path));
  const win::Rect outer = win::GetWindowRect(dialog_);
  EXPECT_EQ(PngSize(path), std::make_pair(static_cast<uint32_t>(outer.right - outer.left),
                                          static_cast<uint32_t>(outer.bottom - outer.top)));
  EXPECT_FALSE(win::SaveWindowImage(0, path)) << "no window, no picture";
}

// An owner-drawn button asks its dialog to draw it; the dialog reads which button, where and
// whether it is pressed, whatever layout the window system gives the request. Headless, the Linux
// backend paints nothing until a picture of the window is asked for, so the picture asks.
TEST(OwnerDrawnButtonTest, AsksItsDialogToDrawIt) {
  static std::vector<win::DrawItem> asked;
  asked.clear();
  auto record = [](win::Hwnd, uint32_t msg, win::WPARAM, win::LPARAM l) -> win::LRESULT {
    if (msg != win::WM_DRAWITEM) return 0;
    asked.push_back(win::ReadDrawItem(l));
    return 1;
  };
  win::DialogTemplate tmpl = Template();
  tmpl.style |= win::WS_VISIBLE;
  tmpl.items[1].style = win::WS_VISIBLE | win::BS_OWNERDRAW;
  const win::Hwnd dialog = win::CreateDialogIndirect(tmpl, 0, record, 0);
  ASSERT_NE(dialog, 0);
  const win::Hwnd button = win::GetDlgItem(dialog, kButtonId);
  ASSERT_TRUE(win::SaveWindowImage(dialog, ::testing::TempDir() + "/owner_drawn.png"));
  ASSERT_FALSE(asked.empty());
  const win::DrawItem& item = asked.back();
  EXPECT_EQ(item.hwnd, button);
  EXPECT_EQ(item.id, kButtonId);
  EXPECT_NE(item.hdc, 0);
  EXPECT_EQ(item.rect.right - item.rect.left, win::GetClientRect(button).right);
  EXPECT_FALSE(item.pressed);
  win::DestroyWindow(dialog);
}

TEST_F(DialogTest, SubclassedControlChainsToItsOwnProcedure) {
  static win::WndProc previous;
  static int texts_seen;
  texts_seen = 0;
  win::Hwnd edit = win::GetDlgItem(dialog_, kEditId);
  auto spy = [](win::Hwnd h, uint32_t msg, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
    if (msg == win::WM_SETTEXT) ++texts_seen;
    return win::CallWindowProc(previous, h, msg, w, l);
  };
  previous = reinterpret_cast<win::WndProc>(win::SetWindowLongPtr(
      edit, win::GWLP_WNDPROC, reinterpret_cast<intptr_t>(static_cast<win::WndProc>(spy))));
  ASSERT_NE(previous, nullptr);
  EXPECT_TRUE(win::SetWindowText(edit, kQuestion));
  EXPECT_EQ(texts_seen, 1);
  EXPECT_EQ(win::GetWindowText(edit), kQuestion);
  EXPECT_EQ(win::GetWindowLongPtr(edit, win::GWLP_WNDPROC),
            reinterpret_cast<intptr_t>(static_cast<win::WndProc>(spy)));
}

TEST_F(DialogTest, ButtonClickAndCloseBoxReachTheDialogAsCommands) {
  win::SendMessage(win::GetDlgItem(dialog_, kButtonId), win::BM_CLICK, 0, 0);
  win::SendMessage(dialog_, win::WM_CLOSE, 0, 0);
  win::DispatchPending();
  EXPECT_EQ(commands, (std::vector<win::WPARAM>{win::MakeWParam(kButtonId, win::BN_CLICKED),
                                                win::MakeWParam(win::IDCANCEL, win::BN_CLICKED)}));
}

}  // namespace
