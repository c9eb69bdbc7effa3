// The password-age check after a business change, and the dialog that sets a new password.
#include "frame/password_age.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/xbase/cursor.h"
#include "tests/frame/frame_fixture.h"
#include "tests/support/top_windows.h"

namespace {

// Runs an action from whichever message loop runs next (a modal dialog's, when one opens): a
// message posted to a hidden window of its own. Never once this object is gone.
class NextLoopAction {
 public:
  // The constructor stores `this` in the window's user data before posting kRun, so Procedure can
  // always find the object. The message then waits in the queue until some loop dispatches it. In
  // BusinessChanged that loop is the password dialog's modal loop, opened during the SendMessage.
  // Copying is deleted because the window holds a raw pointer to this one object.
  explicit NextLoopAction(std::function<void()> action) : action_(std::move(action)) {
    win::RegisterClass(kClass, &Procedure);
    hwnd_ = win::CreateWindowEx(0, kClass, "", 0, 0, 0, 0, 0, 0, 0);
    win::SetWindowLongPtr(hwnd_, win::GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    win::PostMessage(hwnd_, kRun, 0, 0);
  }
  ~NextLoopAction() { win::DestroyWindow(hwnd_); }
  NextLoopAction(const NextLoopAction&) = delete;
  NextLoopAction& operator=(const NextLoopAction&) = delete;

 private:
  static constexpr char kClass[] = "NextLoopAction";
  // Plain WM_USER is enough here because only windows of this helper's own class receive it.
  static constexpr uint32_t kRun = win::WM_USER;

  // The owning object is found through GWLP_USERDATA rather than a static, so each instance runs
  // its own action; a window whose user data was never set is skipped.
  static win::LRESULT Procedure(win::Hwnd hwnd, uint32_t msg, win::WPARAM wparam,
                                win::LPARAM lparam) {
    if (msg == kRun) {
      auto* self = reinterpret_cast<NextLoopAction*>(win::GetWindowLongPtr(hwnd, win::GWLP_USERDATA));
      if (self) self->action_();
      return 0;
    }
    return win::DefWindowProc(hwnd, msg, wparam, lparam);
  }

  std::function<void()> action_;
  win::Hwnd hwnd_ = 0;
};

// The stricter positive limit wins: 30 and 45 give 30, 60 and 45 give 45. A non-positive value
// counts as no limit, so -5 and 10 give 10. When neither value is positive, as with -5 and -1, the
// result is 0, meaning no limit.
TEST(PasswordAgeTest, TheStricterPositiveLimitApplies) {
  struct Case {
    int business, user, limit;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{30, 0, 30}, Case{0, 45, 45}, Case{30, 45, 30},
                        Case{60, 45, 45}, Case{-5, 10, 10}, Case{-5, -1, 0}}) {
    EXPECT_EQ(frame::PasswordDayLimit(c.business, c.user), c.limit) << c.business << " " << c.user;
  }
  // Only a strictly greater age is too old: with a limit of 30, a password 30 days old passes and
  // one 31 days old fails. A zero limit or a missing date never counts as too old.
  const int64_t today = 2460376;
  EXPECT_FALSE(frame::PasswordTooOld(today - 31, 0, today)) << "no limit";
  EXPECT_FALSE(frame::PasswordTooOld(std::nullopt, 30, today)) << "no date";
  EXPECT_FALSE(frame::PasswordTooOld(today - 30, 30, today));
  EXPECT_TRUE(frame::PasswordTooOld(today - 31, 30, today));
}

class PasswordChangeTest : public testing_support::FrameTest {
 protected:
  // Business record 1 (HTL01) gets a 30-day limit and the session runs as user record 2. Each test
  // then controls only the password date and, optionally, the user's own DIAS_CLAVE.
  void SetUp() override {
    FrameTest::SetUp();
    SetField("NEGOCIOS", 1, "DIAS_CLAVE", 30);  // HTL01
    settings::Current().XU_COMP = "HTL01";
    settings::Current().XUSER_NUMBER = 2;  // RECEPCION
  }

  // The value is written under a record lock and the cursor is closed, so the frame's own later
  // reads of the table see it. A failed lock ends only this helper, not the calling test.
  void SetField(const std::string& table, uint32_t recno, const char* field, double value) {
    xbase::Cursor cursor(dir_.File("BASES") + "/" + table + ".DBF");
    cursor.GoTo(recno);
    ASSERT_TRUE(cursor.RLock());
    cursor.Put(field, xbase::Value::Numeric(value));
    cursor.Unlock();
    cursor.Close();
  }

  // Sends 2220; `answer` acts on the password dialog when one opens.
  bool BusinessChanged(const std::function<void(win::Hwnd dialog)>& answer) {
    // This stays false when the action runs but finds no window with the dialog's title.
    bool opened = false;
    NextLoopAction act([&] {
      const std::vector<win::Hwnd> dialogs =
          testing_support::VisibleWindowsTitled("Cambio de Clave de Acceso");
      if (dialogs.empty()) return;
      opened = true;
      answer(dialogs.front());
    });
    // The frame handles the message synchronously. If it opens the password dialog, that modal
    // loop dispatches the posted kRun, so `answer` acts while the dialog is up, and SendMessage
    // returns only after the dialog ends.
    win::SendMessage(frame_->hwnd, frame::kMsgBusinessChanged, 0, 0);
    return opened;
  }

  // Control 101 takes the new password and control 102 its repetition.
  static void Type(win::Hwnd dialog, const std::string& password, const std::string& again) {
    win::SetWindowText(win::GetDlgItem(dialog, 101), password);
    win::SetWindowText(win::GetDlgItem(dialog, 102), again);
  }

  // The stored value comes back padded with spaces to the field width, as the expected "NUEVA1
  // " shows.
  std::string StoredPassword() {
    xbase::Cursor users(dir_.File("BASES") + "/USUARIOS.DBF");
    users.GoTo(2);  // RECEPCION of HTL01
    return users.Get("PASSWORD").str;
  }

  zvclock::FakeClock clock_{0, {2024, 3, 6, 9, 0, 0}};
  const int64_t today_ = xbase::JulianDay(2024, 3, 6);
};

TEST_F(PasswordChangeTest, AFreshPasswordAsksNothing) {
  settings::Current().XFECHA_CLAVE = today_ - 30;
  EXPECT_FALSE(BusinessChanged([](win::Hwnd dialog) { win::EndDialog(dialog, 0); }));
  EXPECT_FALSE(QuitRequested());
}

// The mismatch must leave exactly one message box and keep the dialog open. The matching second
// attempt stores the password and resets XFECHA_CLAVE to today.
TEST_F(PasswordChangeTest, AnOldPasswordIsReplacedAfterAMismatchIsRefused) {
  settings::Current().XFECHA_CLAVE = today_ - 31;
  ASSERT_TRUE(BusinessChanged([](win::Hwnd dialog) {
    Type(dialog, "NUEVA1", "NUEVA2");
    win::SendMessage(dialog, win::WM_COMMAND, win::IDOK, 0);  // refused: stays open
    Type(dialog, "NUEVA1", "NUEVA1");
    win::SendMessage(dialog, win::WM_COMMAND, win::IDOK, 0);
  }));
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(StoredPassword(), "NUEVA1    ");
  EXPECT_EQ(settings::Current().XFECHA_CLAVE, today_);
  EXPECT_FALSE(QuitRequested());
}

// The user's limit of 10 beats the business's 30, so a password 11 days old is too old even though
// it is under 30. Cancel keeps the old password and asks the program to end.
TEST_F(PasswordChangeTest, TheUsersOwnStricterLimitAppliesAndCancelEndsTheProgram) {
  SetField("USUARIOS", 2, "DIAS_CLAVE", 10);
  settings::Current().XFECHA_CLAVE = today_ - 11;
  ASSERT_TRUE(BusinessChanged(
      [](win::Hwnd dialog) { win::SendMessage(dialog, win::WM_COMMAND, win::IDCANCEL, 0); }));
  EXPECT_EQ(StoredPassword(), "RECEP1    ");
  EXPECT_TRUE(QuitRequested());
}

}  // namespace
