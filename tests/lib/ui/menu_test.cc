// Menu building and command dispatch through the frame.
#include "platform/win/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/settings/settings.h"
#include "lib/ui/app.h"
#include "lib/ui/globals.h"
#include "lib/ui/menu_builder.h"
#include "platform/win/log.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "tests/support/headless.h"

namespace {

const bool kHeadless = (testing_support::RunHeadless(), true);

constexpr int kModuleCommand = 6125;

// A frame whose bar has one popup: items A and B and a separator without ids of their own, then
// two items sharing kModuleCommand, the first of them grayed.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::EnsureApplication();
    settings::Reset();
    static int frames = 0;
    ASSERT_TRUE(frame_.Init("MenuFrame" + std::to_string(++frames), "frame"));
    ui::_MENUBEGIN(false, frame_.hwnd);
    bar_ = ui::Globals().OCURMENU;
    ui::_POPUPBEGIN("Controles");
    a_ = ui::_MENUAPPEND("A", nullptr, {.action = [this] { ran_.push_back("A"); }});
    b_ = ui::_MENUAPPEND("B", nullptr, {});
    separator_ = ui::_MENUAPPEND("", nullptr, {.checked = true});
    ui::_MENUAPPEND(
        "first", nullptr,
        {.id = kModuleCommand,
         .action = [this] { ui::DO_ACTION(kModuleCommand, [this] { ran_.push_back("first"); }); },
         .grayed = true});
    ui::_MENUAPPEND("second", nullptr,
                    {.id = kModuleCommand, .action = [this] { ran_.push_back("second"); }});
    popup_end_ = ui::_POPUPEND();
    ui::_MENUEND();
    frame_.MENU = dynamic_cast<ui::WMENU*>(bar_);
  }
  void TearDown() override { win::DestroyWindow(frame_.hwnd); }

  void DispatchWaiting() {
    win::Msg msg;
    while (win::PeekMessage(&msg, win::PM_REMOVE)) win::DispatchMessage(&msg);
  }

  ui::MDIFRAME frame_;
  ui::WMENUBASE* bar_ = nullptr;
  ui::WMENUBASE* popup_end_ = nullptr;
  ui::WMENUITEM *a_ = nullptr, *b_ = nullptr, *separator_ = nullptr;
  std::vector<std::string> ran_;
};

TEST_F(MenuTest, ItemsWithoutAnIdNumberOnFromTheLibrarysCounterSeparatorsToo) {
  EXPECT_EQ(popup_end_, bar_);  // ending the popup returns to the bar
  EXPECT_EQ(a_->nId, 30001);
  EXPECT_EQ(b_->nId, 30002);
  EXPECT_EQ(separator_->nId, 30003);
  // The separator is no command of the window's menu.
  EXPECT_EQ(win::GetMenuState(bar_->hMenu, 30003), win::kMenuStateError);
}

TEST_F(MenuTest, CheckingAGrayedItemEnablesIt) {
  ui::WMENUITEM* item = bar_->GetItem(kModuleCommand);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->Grayed());
  item->_Checked(true);
  EXPECT_TRUE(item->Checked());
  EXPECT_TRUE(item->Enabled());
  EXPECT_FALSE(item->Grayed());
}

// Chosen on the bar, a command goes through the queue to the frame's procedure, which runs the
// first item built with that id.
TEST_F(MenuTest, ChoosingAnIdRunsTheFirstItemBuiltWithItThroughTheQueue) {
  ASSERT_TRUE(win::ChooseMenuItem(frame_.hwnd, kModuleCommand));
  ASSERT_TRUE(win::ChooseMenuItem(frame_.hwnd, a_->nId));
  EXPECT_TRUE(ran_.empty());
  DispatchWaiting();
  EXPECT_EQ(ran_, (std::vector<std::string>{"first", "A"}));
}

TEST_F(MenuTest, DoActionRecordsTheRunningCommandAndNoIdClearsIt) {
  ASSERT_TRUE(win::ChooseMenuItem(frame_.hwnd, kModuleCommand));
  DispatchWaiting();
  EXPECT_EQ(settings::Current().XID_MENU, kModuleCommand);
  ui::DO_ACTION(std::nullopt, nullptr);
  EXPECT_FALSE(settings::Current().XID_MENU.has_value());
}

TEST_F(MenuTest, AnUnknownCommandIdIsReportedInAMessageBox) {
  std::vector<std::string> log;
  win::SetLogSink([&](std::string_view line) { log.emplace_back(line); });
  win::SendMessage(frame_.hwnd, win::WM_COMMAND, 4242, 0);
  win::SetLogSink({});
  EXPECT_EQ(log,
            (std::vector<std::string>{"message box [Error] Menuitem no encontrado:       4242"}));
}

}  // namespace
