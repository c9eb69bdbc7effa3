// The server window offscreen, as on a host without a display: answering requests paints
// nothing (the toolkit would otherwise paint the panes into its off-screen image after every
// text, in worker threads), while the panes keep their texts and the window counts as shown;
// a picture asked for is painted in full, and painting stays off afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPlainTextEdit>

#include "tests/exchange/server/server_fixture.h"
#include "tests/support/widget_lookup.h"

namespace {

using testing_support::kGetInfoRequest;

// Counts the paint events the toolkit delivers to any widget.
class PaintCounter : public QObject {
 public:
  PaintCounter() { qApp->installEventFilter(this); }
  ~PaintCounter() override { qApp->removeEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class HeadlessPaintingTest : public testing_support::ServerFixture {
 protected:
  // Lets the toolkit run for longer than the panes' display interval, so that every text waiting
  // for the screen has reached its widget and every repaint that would follow has happened.
  void Settle() {
    QElapsedTimer elapsed;
    elapsed.start();
    RunUntil([&] { return elapsed.elapsed() >= 300; });
  }
  // What the pane's widget holds, as opposed to the text the window system keeps for it.
  std::string WidgetText(int id) const {
    auto* edit =
        qobject_cast<QPlainTextEdit*>(testing_support::WidgetOf(win::GetDlgItem(hwnd_, id)));
    return edit ? edit->toPlainText().toStdString() : "no edit widget";
  }
};

TEST_F(HeadlessPaintingTest, AnsweringRequestsPaintsNothingAndThePanesKeepTheirTexts) {
  ASSERT_TRUE(win::IsHeadless());
  Settle();  // the window's first showing
  PaintCounter counter;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(Exchange(kGetInfoRequest).find("<Room>101</Room>"), std::string::npos);
  }
  Settle();
  EXPECT_EQ(counter.paints, 0);
  EXPECT_TRUE(win::IsWindowVisible(hwnd_));
  EXPECT_EQ(testing_support::Occurrences(SendPane(), "<Room>101</Room>"), 3u) << SendPane();
  EXPECT_EQ(testing_support::Occurrences(WidgetText(500), "<Room>101</Room>"), 3u);
  EXPECT_EQ(testing_support::Occurrences(ReceivePane(), "<Room>101</Room>"), 3u);
}

TEST_F(HeadlessPaintingTest, APictureIsPaintedWhenAskedForAndPaintingStaysOffAfterwards) {
  EXPECT_NE(Exchange(kGetInfoRequest).find("<Room>101</Room>"), std::string::npos);
  Settle();
  const std::string path = std::string(ZV_RENDER_DIR) + "/server_headless.png";
  ASSERT_TRUE(win::SaveWindowImage(hwnd_, path));
  // An unpainted picture is one colour (black); the window's shows frame, panes and texts.
  QImage picture(QString::fromStdString(path));
  ASSERT_FALSE(picture.isNull());
  EXPECT_GT(picture.width(), 100);
  const QRgb corner = picture.pixel(0, 0);
  bool varied = false;
  for (int y = 0; y < picture.height() && !varied; ++y) {
    for (int x = 0; x < picture.width() && !varied; ++x) varied = picture.pixel(x, y) != corner;
  }
  EXPECT_TRUE(varied) << "the picture was not painted";

  PaintCounter counter;
  EXPECT_NE(Exchange(kGetInfoRequest).find("<Room>101</Room>"), std::string::npos);
  Settle();
  EXPECT_EQ(counter.paints, 0);
}

}  // namespace
