// Pictures painted into control -9001: as wide as the control, in proportion; the faces the
// owner paints on the dialogs' push buttons.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

#include "lib/settings/settings.h"
#include "lib/ui/app.h"
#include "lib/ui/wdiag.h"
#include "platform/progdir/program_dir.h"
#include "platform/win/window.h"
#include "tests/support/temp_dir.h"

namespace {

// Sets QT_QPA_PLATFORM to "offscreen", overwriting any value, while this constant is initialised,
// so Qt uses the offscreen platform once the application starts.
const bool kOffscreen = (setenv("QT_QPA_PLATFORM", "offscreen", 1), true);

// A 24-bit BMP file of one colour.
std::string SolidBmp(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
  // Each pixel row is padded to a multiple of 4 bytes: width 400 gives (9600 + 31) / 32 * 4 = 1200
  // bytes, width 20 gives (480 + 31) / 32 * 4 = 60.
  uint32_t stride = ((24 * width + 31) / 32) * 4;
  // The 54-byte header is the 14-byte file header plus the 40-byte info header; fields not written
  // below stay zero.
  std::string file(54 + stride * height, '\0');
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
  file[0] = 'B';
  file[1] = 'M';
  // Per the BMP layout: pixel data starts at 54, the info header is 40 bytes, then width, height,
  // one plane at 26 and 24 bits per pixel at 28.
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  file[26] = 1;
  file[28] = 24;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Each pixel is stored blue, green, red; with one colour the row order does not matter.
      size_t at = 54 + y * stride + x * 3;
      file[at] = static_cast<char>(blue);
      file[at + 1] = static_cast<char>(green);
      file[at + 2] = static_cast<char>(red);
    }
  }
  return file;
}

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::EnsureApplication();
    // DO_FOTO is given only "logo.bmp", so the picture is found in the BMP folder under this
    // program directory.
    progdir::SetProgramDirectory(dir_.path().string());
    std::filesystem::create_directory(dir_.path() / "BMP");
    std::ofstream(dir_.File("BMP/logo.bmp"), std::ios::binary) << SolidBmp(400, 100, 255, 0, 0);
    // A static counter gives every frame its own class name, since each test makes a new frame in
    // the same process.
    static int frames = 0;
    frame_ = std::make_unique<ui::MDIFRAME>();
    ASSERT_TRUE(frame_->Init("PictureFrame" + std::to_string(++frames), "frame"));
    win::RegisterClass("PictureHost", &win::DefWindowProc);
    host_ = win::CreateWindowEx(0, "PictureHost", "", win::WS_VISIBLE, 0, 0, 300, 200, 0, 0);
    // A 200 by 80 owner-drawn button with id -9001 on the 300 by 200 host, the control DO_FOTO
    // paints into.
    control_ = win::CreateWindowEx(0, "Button", "Logos",
                                   win::WS_CHILD | win::WS_VISIBLE | win::BS_OWNERDRAW, 0, 0, 200,
                                   80, host_, -9001);
  }
  void TearDown() override {
    win::DestroyWindow(host_);
    win::DestroyWindow(frame_->hwnd);
    progdir::SetProgramDirectory("");
  }

  QImage Rendered() {
    std::string png = dir_.File("control.png");
    // SaveWindowImage writes what the control shows as a PNG, which QImage then loads.
    EXPECT_TRUE(win::SaveWindowImage(control_, png));
    return QImage(QString::fromStdString(png));
  }
  // Red above 200 and green below 60 counts as the red of logo.bmp.
  static bool IsRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60; }

  testing_support::TempDir dir_;
  std::unique_ptr<ui::MDIFRAME> frame_;
  win::Hwnd host_ = 0, control_ = 0;
};

TEST_F(PictureTest, PictureFillsTheControlsWidthAndKeepsItsProportions) {
  frame_->DO_FOTO("logo.bmp", host_);
  // v_Datos.dib holds the loaded picture and is nonzero once loading succeeded.
  ASSERT_NE(frame_->v_Datos.dib, 0);
  QImage image = Rendered();
  ASSERT_EQ(image.width(), 200);
  // 400 x 100 into 200 pixels: drawn 200 x 50 from the top left.
  EXPECT_TRUE(IsRed(image.pixel(1, 1)));
  // Scale 200 / 400 = 0.5, so 100 rows become 50: rows 0 to 49 are red, rows 53 and 78 of the
  // 80-pixel control are not.
  EXPECT_TRUE(IsRed(image.pixel(198, 48)));
  EXPECT_FALSE(IsRed(image.pixel(100, 53)));
  EXPECT_FALSE(IsRed(image.pixel(100, 78)));
}

TEST_F(PictureTest, MissingPictureOrEmptyNamePaintsNothing) {
  frame_->DO_FOTO("", host_);
  // An empty name returns before subclassing, so the control has no handler record.
  EXPECT_FALSE(ui::HasHandlerRecord(control_)) << "an empty name does nothing";
  frame_->DO_FOTO("nope.bmp", host_);
  // A missing file leaves dib at 0, and the control shows no red.
  EXPECT_EQ(frame_->v_Datos.dib, 0);
  EXPECT_FALSE(IsRed(Rendered().pixel(1, 1)));
}

TEST_F(PictureTest, ShowingAnotherPictureReplacesTheFirstAndSubclassesOnce) {
  std::ofstream(dir_.File("BMP/blue.bmp"), std::ios::binary) << SolidBmp(20, 20, 0, 0, 255);
  frame_->DO_FOTO("logo.bmp", host_);
  ui::DibHandle first = frame_->v_Datos.dib;
  frame_->DO_FOTO("blue.bmp", host_);
  // Replacing the picture frees the first dib: DibBytes of the old handle is empty.
  EXPECT_TRUE(ui::DibBytes(first).empty()) << "the replaced picture is freed";
  QImage image = Rendered();
  // 20 by 20 scaled to 200 wide is also 200 tall, more than the control's 80 pixels, so row 70 is
  // blue.
  EXPECT_EQ(qBlue(image.pixel(100, 100 - 30)), 255);
  // One picture callback on the control: the next subclassing lands at position 2.
  EXPECT_EQ(ui::SUBCLASSWINDOW(
                control_, [](auto...) { return intptr_t{0}; }, 0),
            2);
}

// The owner draws a gradient face (light above, darker below); the second look is blue.
TEST(ButtonFaceTest, OwnerDrawnFaceIsAGradientAndBlueInTheSecondLook) {
  win::EnsureApplication();
  testing_support::TempDir dir;
  // Style 2 must give a blue face, style 3 one that is not blue.
  for (const auto& [style, blue] : {std::pair{2, true}, std::pair{3, false}}) {
    SCOPED_TRACE(style);
    // XBUTTON_STYLE is read when the dialog is built, so it is set before Init.
    settings::Current().XBUTTON_STYLE = style;
    auto dialog = std::make_shared<ui::WDIAG>();
    ASSERT_NE(dialog->Init(nullptr, "EXCHANGE"), nullptr);
    const std::string png = dir.File("button.png");
    // Control 202 of "EXCHANGE" is the push button whose face is captured.
    ASSERT_TRUE(win::SaveWindowImage(win::GetDlgItem(dialog->hwnd, 202), png));
    QImage face(QString::fromStdString(png));
    // Samples the middle column 3 pixels below the top and 4 above the bottom; by qGray the top
    // must be brighter.
    QRgb top = face.pixel(face.width() / 2, 3),
         bottom = face.pixel(face.width() / 2, face.height() - 4);
    EXPECT_GT(qGray(top), qGray(bottom));
    EXPECT_EQ(qBlue(top) > qRed(top), blue);
    win::DestroyWindow(dialog->hwnd);
  }
  // Leaves the style at 3 for the tests that follow, since settings are shared across tests.
  settings::Current().XBUTTON_STYLE = 3;
}

}  // namespace
