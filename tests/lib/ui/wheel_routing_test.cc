// The run loop's wheel routing: which control a turn reaches and what it is told.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lib/ui/app.h"
#include "lib/ui/handler_chain.h"
#include "lib/ui/run_loop.h"
#include "lib/ui/wdiag.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "tests/support/widget_lookup.h"

namespace {

// Sets QT_QPA_PLATFORM to "offscreen" while this constant is initialised, so Qt uses the offscreen
// platform once the application starts.
const bool kOffscreen = (setenv("QT_QPA_PLATFORM", "offscreen", 1), true);

// Control 10 is a multiline edit, 11 a single-line edit, 12 a dropdown-list combo box, 13 a list
// box, 14 and 15 buttons captioned TREEVIEW_CLASS and DISP_META_CLASS, and 16 a static text.
constexpr char kTemplate[] = R"(
DIALOG WHEELTEST
  SIZE 200 120
  STYLE WS_VISIBLE WS_CAPTION
  CAPTION "wheel"
  FONT 8 "MS Sans Serif"
  CONTROL 10 Edit "" 2 2 90 40 WS_VISIBLE ES_MULTILINE
  CONTROL 11 Edit "" 2 46 60 12 WS_VISIBLE
  CONTROL 12 ComboBox "" 2 62 60 12 WS_VISIBLE CBS_DROPDOWNLIST
  CONTROL 13 ListBox "" 100 2 90 40 WS_VISIBLE
  CONTROL 14 Button "TREEVIEW_CLASS" 100 46 60 12 WS_VISIBLE
  CONTROL 15 Button "DISP_META_CLASS" 100 62 60 12 WS_VISIBLE
  CONTROL 16 Static "label" 100 80 60 12 WS_VISIBLE
END
)";

// One message as it arrived, compared field by field through the defaulted operator==.
struct Seen {
  win::Hwnd hwnd;
  uint32_t message;
  win::WPARAM wparam;
  win::LPARAM lparam;
  friend bool operator==(const Seen&, const Seen&) = default;
};

class WheelRoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::EnsureApplication();
    // AddDialogTemplates returns an empty string when the template is accepted.
    ASSERT_EQ(ui::AddDialogTemplates(kTemplate), "");
    static int frames = 0;
    frame_ = std::make_unique<ui::MDIFRAME>();
    ASSERT_TRUE(frame_->Init("WheelFrame" + std::to_string(++frames), "frame"));
    // The frame is sized and shown so the dialog's controls have screen positions, from which
    // TurnOver builds the wheel's lparam.
    win::MoveWindow(frame_->hwnd, 0, 0, 700, 500, false);
    frame_->Show(win::SW_SHOWNORMAL);
    dialog_ = std::make_shared<ui::WDIAG>();
    ASSERT_NE(dialog_->Init(frame_.get(), "WHEELTEST"), nullptr);
    browse_ = win::CreateWindowEx(0, "Static", "browse", 0, 0, 0, 10, 10, 0, 0);
    // The list box text names the browse window by its handle, followed by 7; that 7 comes back as
    // lparam of every WM_VSCROLL the browse receives.
    win::SetWindowText(Control(13), "B\t" + std::to_string(browse_) + "\t7");
    // Edits report the lines they are asked to scroll.
    ui::Subclass(Control(10), [this](const ui::Message& m, const ui::PassOn& below) {
      if (m.message == win::EM_LINESCROLL)
        scrolled_.push_back({m.hwnd, m.message, m.wparam, m.lparam});
      return below(m);
    });
    // The combo box, tree button, dialog and browse record and swallow only key messages,
    // WM_VSCROLL and messages 1045 and 1046.
    for (win::Hwnd watched : {Control(12), Control(14), dialog_->hwnd, browse_}) {
      ui::Subclass(
          watched,
          [this](const ui::Message& m, const ui::PassOn&) {
            requests_.push_back({m.hwnd, m.message, m.wparam, m.lparam});
            return intptr_t{0};
          },
          {win::WM_KEYDOWN, win::WM_KEYUP, win::WM_VSCROLL, 1045, 1046});
    }
    // Drops what creating the windows left in the queue, so the first turn sees only its own
    // messages.
    Drain();
  }
  void TearDown() override {
    win::DestroyWindow(browse_);
    win::DestroyWindow(frame_->hwnd);
    Drain();
  }

  win::Hwnd Control(int id) { return win::GetDlgItem(dialog_->hwnd, id); }

  // Posts a turn over the control and runs the loop until it is quiet; the requests that the
  // combo box, the tree button, the dialog and the browse received meanwhile.
  std::vector<Seen> TurnOver(int id, int16_t delta, uint16_t keys = 0) {
    // Keys go in the low word and the delta in the high word as 16 unsigned bits (-120 becomes
    // 65416); lparam is the control's centre on screen.
    QPoint at = testing_support::ScreenCentre(Control(id));
    win::PostMessage(Control(id), win::WM_MOUSEWHEEL,
                     win::MakeWParam(keys, static_cast<uint16_t>(delta)),
                     testing_support::ScreenLParam(at));
    return RunLoop();
  }

  // Quits the loop once the messages waiting, and those they post, are dispatched.
  std::vector<Seen> RunLoop() {
    requests_.clear();
    // The quit request posted now ends EXEC22 after the waiting turn has been handled.
    win::PostQuitMessage(0);
    frame_->EXEC22();
    return requests_;
  }

  // Removes waiting messages without dispatching them and returns them.
  std::vector<Seen> Drain() {
    std::vector<Seen> left;
    win::Msg msg;
    while (win::PeekMessage(&msg, win::PM_REMOVE)) {
      left.push_back({msg.hwnd, msg.message, msg.wparam, msg.lparam});
    }
    return left;
  }

  std::unique_ptr<ui::MDIFRAME> frame_;
  std::shared_ptr<ui::WDIAG> dialog_;
  win::Hwnd browse_ = 0;
  std::vector<Seen> scrolled_;
  std::vector<Seen> requests_;
};

TEST_F(WheelRoutingTest, EditsScrollByLinesAwayMeaningUp) {
  struct Case {
    int16_t delta;
    uint16_t keys;
    win::LPARAM lines;
  } cases[] = {{120, 0, -2}, {-120, 0, 2}, {120, win::MK_CONTROL, -6}, {-240, win::MK_CONTROL, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    scrolled_.clear();
    // A turn over the edit sends none of the watched requests.
    EXPECT_TRUE(TurnOver(10, c.delta, c.keys).empty());
    EXPECT_EQ(scrolled_, (std::vector<Seen>{{Control(10), win::EM_LINESCROLL, 0, c.lines}}));
  }
}

TEST_F(WheelRoutingTest, DateInAnEditMovesByADay) {
  struct Case {
    const char* text;
    int16_t delta;
    const char* after;
  } cases[] = {
      {"01/03/24", 120, "29/02/24"},     // away: one day earlier
      {"31/12/99", -120, "01/01/00"},    // two-digit years before 80 are this century
      {"28/02/2023", -120, "01/03/23"},  // written back in the program's format
      {"31/02/24", 120, "31/02/24"},     // no such day: an ordinary edit
      {"12/34/5678x", 120, "12/34/5678x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    win::SetWindowText(Control(11), c.text);
    // The date is moved a day, or the text left as it was, during the turn itself.
    TurnOver(11, c.delta);
    EXPECT_EQ(win::GetWindowText(Control(11)), c.after);
  }
}

TEST_F(WheelRoutingTest, OtherControlsGetTheirOwnRequests) {
  win::Hwnd combo = Control(12), tree = Control(14);
  // Over the combo a notch of 120 gives one VK_UP press and release; -120 with Control gives three
  // presses of VK_DOWN and one release.
  EXPECT_EQ(TurnOver(12, 120), (std::vector<Seen>{{combo, win::WM_KEYDOWN, win::VK_UP, 0},
                                                  {combo, win::WM_KEYUP, win::VK_UP, 0}}));
  EXPECT_EQ(TurnOver(12, -120, win::MK_CONTROL),
            (std::vector<Seen>{{combo, win::WM_KEYDOWN, win::VK_DOWN, 0},
                               {combo, win::WM_KEYDOWN, win::VK_DOWN, 0},
                               {combo, win::WM_KEYDOWN, win::VK_DOWN, 0},
                               {combo, win::WM_KEYUP, win::VK_DOWN, 0}}));
  // Over the tree button -120 becomes a single WM_VSCROLL with SB_LINEDOWN.
  EXPECT_EQ(TurnOver(14, -120), (std::vector<Seen>{{tree, win::WM_VSCROLL, win::SB_LINEDOWN, 0}}));
  // Over control 15 the dialog itself is told: 1046 for 120 and 1045 for -120, both with zero
  // parameters.
  EXPECT_EQ(TurnOver(15, 120), (std::vector<Seen>{{dialog_->hwnd, 1046, 0, 0}}));
  EXPECT_EQ(TurnOver(15, -120), (std::vector<Seen>{{dialog_->hwnd, 1045, 0, 0}}));
  EXPECT_TRUE(TurnOver(16, 120).empty()) << "a static text ignores the wheel";
}

TEST_F(WheelRoutingTest, BrowseNamedByAListBoxScrollsAndHearsTheEndAtTheNextTimer) {
  win::PostMessage(Control(13), win::WM_MOUSEWHEEL, win::MakeWParam(0, 120),
                   testing_support::ScreenLParam(testing_support::ScreenCentre(Control(13))));
  // Two timer ticks with id 1 are posted, yet only one SB_ENDSCROLL follows the scroll, so the end
  // is told once.
  win::PostMessage(dialog_->hwnd, win::WM_TIMER, 1, 0);
  win::PostMessage(dialog_->hwnd, win::WM_TIMER, 1, 0);
  EXPECT_EQ(RunLoop(), (std::vector<Seen>{{browse_, win::WM_VSCROLL, win::SB_LINEUP, 7},
                                          {browse_, win::WM_VSCROLL, win::SB_ENDSCROLL, 7}}));
}

TEST_F(WheelRoutingTest, OnlyTheActiveDialogsControlsAreServed) {
  // With the frame itself as ACTIVE_CHILD the dialog is not active, so neither the combo nor the
  // edit gets anything.
  frame_->ACTIVE_CHILD = frame_->hwnd;
  scrolled_.clear();
  EXPECT_TRUE(TurnOver(12, 120).empty());
  EXPECT_TRUE(TurnOver(10, 120).empty());
  EXPECT_TRUE(scrolled_.empty());
}

TEST_F(WheelRoutingTest, LocalExecRoutesTheWheelOnlyWhenAsked) {
  QPoint at = testing_support::ScreenCentre(Control(10));
  for (bool wheel : {false, true}) {
    SCOPED_TRACE(wheel);
    scrolled_.clear();
    win::PostMessage(Control(10), win::WM_MOUSEWHEEL, win::MakeWParam(0, 120),
                     testing_support::ScreenLParam(at));
    // LOCALEXEC handles the waiting turn; only with true does the edit receive its EM_LINESCROLL.
    ui::LOCALEXEC(wheel);
    EXPECT_EQ(scrolled_.size(), wheel ? 1u : 0u);
  }
}

}  // namespace
