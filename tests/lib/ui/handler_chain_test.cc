// The handler chain: filters, passing on, positions, the dialog adapter and argument marshalling.
#include "lib/ui/handler_chain.h"

#include <gtest/gtest.h>

#include <vector>

#include "lib/ui/messages.h"
#include "platform/win/window.h"
#include "tests/support/headless.h"

namespace {

// The comma expression runs the headless setup while this constant is initialised, before any test
// creates a window.
const bool kHeadless = (testing_support::RunHeadless(), true);

class ChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::EnsureApplication();
    // The class must be registered before CreateWindowEx can use it; each test gets its own 10 by
    // 10 window.
    ui::REGISTERCLASS("ChainTest");
    hwnd_ = win::CreateWindowEx(0, "ChainTest", "", 0, 0, 0, 10, 10, 0, 0);
  }
  win::Hwnd hwnd_ = 0;
};

TEST_F(ChainTest, ListFilterTakesOnlyItsOwnMessagesTheOthersGoPastTheCallback) {
  std::vector<uint32_t> all, paint_only;
  // This older callback swallows everything: it records the message and returns 0 without calling
  // below.
  ui::Subclass(hwnd_, [&](const ui::Message& m, const ui::PassOn&) {
    all.push_back(m.message);
    return intptr_t{0};
  });
  // The newer callback sits on top, but its filter list lets only WM_PAINT reach it; message 2000
  // goes straight past to the older one, while WM_PAINT reaches both because this callback passes
  // it on.
  ui::Subclass(hwnd_,
               [&](const ui::Message& m, const ui::PassOn& below) {
                 paint_only.push_back(m.message);
                 return below(m);
               },
               {win::WM_PAINT});
  win::SendMessage(hwnd_, win::WM_PAINT, 0, 0);
  win::SendMessage(hwnd_, 2000, 0, 0);
  EXPECT_EQ(paint_only, (std::vector<uint32_t>{win::WM_PAINT}));
  EXPECT_EQ(all, (std::vector<uint32_t>{win::WM_PAINT, 2000}));
}

TEST_F(ChainTest, PassOnReachesOlderCallbacksThenThePreviousProcedure) {
  std::vector<std::string> trail;
  // "first" is attached before "second", so "second" runs first and passes on to "first".
  for (const char* name : {"first", "second"}) {
    ui::Subclass(hwnd_, [&trail, name](const ui::Message& m, const ui::PassOn& below) {
      trail.push_back(name);
      return below(m);
    });
  }
  // After both callbacks the message reaches the previous procedure, which is why GETWINDOWTEXT
  // can read "abc" back.
  ui::SETWINDOWTEXT(hwnd_, "abc");  // the previous (default) procedure stores the text
  EXPECT_EQ(trail, (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(ui::GETWINDOWTEXT(hwnd_), "abc");
  // The handler record exists while callbacks are attached and is gone once DestroyWindow has
  // returned.
  EXPECT_TRUE(ui::HasHandlerRecord(hwnd_));
  win::DestroyWindow(hwnd_);
  EXPECT_FALSE(ui::HasHandlerRecord(hwnd_));  // released after WM_NCDESTROY
}

TEST_F(ChainTest, CallbackResultIsTheWindowProceduresAndADeadWindowTakesNoCallback) {
  // Whatever the callback returns becomes SendMessage's result: wparam 40 plus lparam 2 gives 42.
  ui::Subclass(hwnd_, [](const ui::Message& m, const ui::PassOn&) {
    return static_cast<intptr_t>(m.wparam + m.lparam);
  });
  EXPECT_EQ(win::SendMessage(hwnd_, win::WM_USER, 40, 2), 42);
  win::DestroyWindow(hwnd_);
  // Subclass on a destroyed handle returns false.
  EXPECT_FALSE(
      ui::Subclass(hwnd_, [](const ui::Message&, const ui::PassOn&) { return intptr_t{0}; }));
}

// The positional form: positions count from the previous procedure (1), and any number is a
// filter that takes every message.
TEST_F(ChainTest, PositionalFormReturnsThePositionBelowAndPassesOnFromIt) {
  std::vector<std::string> trail;
  // The position returned is the one below the new callback: 1 here, the previous procedure, so
  // CALLWINDOWPROC(1, ...) reaches it; the number 1975 as the last argument does not narrow which
  // messages arrive.
  int first_below = ui::SUBCLASSWINDOW(
      hwnd_,
      [&](win::Hwnd h, uint32_t m, win::WPARAM w, win::LPARAM l) {
        trail.push_back("first");
        return ui::CALLWINDOWPROC(1, h, m, w, l);
      },
      1975);
  // Attached second, this callback gets 2 back, the position of the first callback, and passes on
  // through it.
  int second_below = ui::SUBCLASSWINDOW(
      hwnd_,
      [&](win::Hwnd h, uint32_t m, win::WPARAM w, win::LPARAM l) {
        trail.push_back("second");
        return ui::CALLWINDOWPROC(2, h, m, w, l);
      },
      0);
  EXPECT_EQ(first_below, 1);
  EXPECT_EQ(second_below, 2);
  ui::SETWINDOWTEXT(hwnd_, "abc");
  EXPECT_EQ(trail, (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(ui::GETWINDOWTEXT(hwnd_), "abc");
  EXPECT_EQ(ui::CALLWINDOWPROC(3, hwnd_, win::WM_PAINT, 0, 0), 0);
  EXPECT_EQ(ui::CALLWINDOWPROC(0, hwnd_, win::WM_PAINT, 0, 0), 0);
}

TEST_F(ChainTest, CreateDialogCallbackSeesInitDialogOnceWithZeroParameters) {
  std::vector<std::pair<win::WPARAM, win::LPARAM>> inits;
  // The "EXCHANGE" template is built with the callback attached; WM_INITDIALOG reaches it exactly
  // once, with both parameters 0.
  win::Hwnd dialog =
      ui::CREATEDIALOG(0, "EXCHANGE", 0, [&](win::Hwnd, uint32_t m, win::WPARAM w, win::LPARAM l) {
        if (m == win::WM_INITDIALOG) inits.emplace_back(w, l);
        return intptr_t{0};
      });
  ASSERT_NE(dialog, 0);
  EXPECT_EQ(inits, (std::vector<std::pair<win::WPARAM, win::LPARAM>>{{0, 0}}));
  win::DestroyWindow(dialog);
  EXPECT_FALSE(ui::HasHandlerRecord(dialog));
  // A template name that does not exist gives a null handle.
  EXPECT_EQ(ui::CREATEDIALOG(0, "MISSING", 0, [](auto...) { return intptr_t{0}; }), 0);
}

TEST_F(ChainTest, MarshallingPassesCopiesAndWritesBackReferences) {
  std::string mine = "8080";
  // A std::string passed by value arrives as a pointer to a copy of its bytes; WM_SETTEXT stores
  // "8080".
  ui::SENDMESSAGE(hwnd_, win::WM_SETTEXT, 0, mine);
  EXPECT_EQ(ui::GETWINDOWTEXT(hwnd_), "8080");
  // A callback that scribbles on the buffer it is given.
  ui::Subclass(hwnd_, [](const ui::Message& m, const ui::PassOn& below) {
    // The callback writes 'X' through lparam as a char pointer and adds 1 through wparam as an
    // int32_t pointer.
    if (m.message == win::WM_USER && m.lparam) reinterpret_cast<char*>(m.lparam)[0] = 'X';
    if (m.message == win::WM_USER && m.wparam) *reinterpret_cast<int32_t*>(m.wparam) += 1;
    return below(m);
  });
  // Passed by value, the 'X' lands in the copy and mine stays "8080".
  ui::SENDMESSAGE(hwnd_, win::WM_USER, 0, mine);
  EXPECT_EQ(mine, "8080");  // a copy went
  int64_t count = 41;
  // With Ref both values come back after the call: 41 plus 1 gives 42, and "8080" becomes "X080".
  ui::SENDMESSAGE(hwnd_, win::WM_USER, ui::Ref(count), ui::Ref(mine));
  EXPECT_EQ(mine, "X080");
  EXPECT_EQ(count, 42);
  std::string buffer(10, ' ');
  // The 10-character buffer receives "8080" and a zero byte; writing back cuts the string there,
  // so its length drops from 10 to 4.
  ui::SENDMESSAGE(hwnd_, win::WM_GETTEXT, 10, ui::Ref(buffer));
  EXPECT_EQ(buffer, "8080");  // cut at the first zero byte
}

}  // namespace
