// Texts of display-only controls: read back at once, put on the screen at most every tenth of a
// second; controls the user can type into show their text at once.
#include "platform/win/display_throttle.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/win/message.h"
#include "platform/win/window.h"
#include "tests/support/widget_lookup.h"

namespace {

const bool kOffscreen = (setenv("QT_QPA_PLATFORM", "offscreen", 1), true);

std::string Shown(win::Hwnd edit) {
  auto* widget = qobject_cast<QPlainTextEdit*>(testing_support::WidgetOf(edit));
  return widget ? widget->toPlainText().toStdString() : "no edit widget";
}

// Runs the toolkit's events until `done` holds or 5 s of real time have passed; the time taken.
qint64 RunUntil(const std::function<bool()>& done) {
  QTimer wake_up;
  wake_up.start(5);
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done() && elapsed.elapsed() < 5000) win::WaitMessage();
  return elapsed.elapsed();
}

// Runs the toolkit's events for `ms` of real time.
void RunFor(int ms) {
  QElapsedTimer elapsed;
  elapsed.start();
  RunUntil([&] { return elapsed.elapsed() >= ms; });
}

class DisplayThrottleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::EnsureApplication();
    win::RegisterClass("ThrottleOwner", &win::DefWindowProc);
    parent_ = win::CreateWindowEx(0, "ThrottleOwner", "owner", 0, 0, 0, 200, 100, 0, 0);
    RunFor(win::internal::kShowIntervalMs);  // no text shown lately
  }
  win::Hwnd Edit(uint32_t style) {
    return win::CreateWindowEx(0, "EDIT", "", win::WS_CHILD | win::ES_MULTILINE | style, 0, 0, 100,
                               40, parent_, 1);
  }
  win::Hwnd parent_ = 0;
};

TEST_F(DisplayThrottleTest, ARunOfTextsIsReadBackAtOnceAndShownFirstAndLast) {
  const win::Hwnd pane = Edit(win::ES_READONLY);
  for (const std::string text : {"one", "two", "three"}) {
    win::SetWindowText(pane, text);
    EXPECT_EQ(win::GetWindowText(pane), text);
  }
  EXPECT_EQ(Shown(pane), "one") << "the first of a run is shown at once";
  const qint64 waited = RunUntil([&] { return Shown(pane) == "three"; });
  EXPECT_EQ(Shown(pane), "three");
  EXPECT_GE(waited, win::internal::kShowIntervalMs / 2);
  win::DestroyWindow(parent_);
}

TEST_F(DisplayThrottleTest, AControlTheUserTypesIntoShowsEveryTextAtOnce) {
  const win::Hwnd pane = Edit(win::ES_READONLY);
  const win::Hwnd input = Edit(0);
  win::SetWindowText(pane, "shown");
  for (const std::string text : {"a", "b"}) {
    win::SetWindowText(input, text);
    EXPECT_EQ(Shown(input), text);
  }
  win::SetWindowText(pane, "waiting");
  win::DestroyWindow(parent_);  // a text still waiting for a window that has gone is dropped
  RunFor(2 * win::internal::kShowIntervalMs);
}

TEST_F(DisplayThrottleTest, AnInsertionWorksOnTheTextSetLast) {
  const win::Hwnd pane = Edit(win::ES_READONLY);
  win::SetWindowText(pane, "shown");
  win::SetWindowText(pane, "waiting");
  win::SendMessage(pane, win::EM_SETSEL, 7, 7);
  const std::string added = " more";
  win::SendMessage(pane, win::EM_REPLACESEL, 0, reinterpret_cast<win::LPARAM>(added.c_str()));
  EXPECT_EQ(win::GetWindowText(pane), "waiting more");
  EXPECT_EQ(Shown(pane), "waiting more");
  RunFor(2 * win::internal::kShowIntervalMs);
  EXPECT_EQ(win::GetWindowText(pane), "waiting more");
  win::DestroyWindow(parent_);
}

TEST_F(DisplayThrottleTest, APictureShowsTheWaitingTexts) {
  const win::Hwnd pane = Edit(win::ES_READONLY);
  win::SetWindowText(pane, "first");
  win::SetWindowText(pane, "last");
  EXPECT_TRUE(win::SaveWindowImage(parent_, ::testing::TempDir() + "/throttle.png"));
  EXPECT_EQ(Shown(pane), "last");
  win::DestroyWindow(parent_);
}

}  // namespace
