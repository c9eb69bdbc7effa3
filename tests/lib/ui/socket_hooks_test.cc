// The socket layer joined to the window system: the real component announces a client to a
// window through the queue, and a missing or broken component is shown to the user.
#include "lib/ui/socket_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/net/csc32_library.h"
#include "lib/net/csc32_wrappers.h"
#include "lib/net/report.h"
#include "lib/net/tcp_server.h"
#include "lib/ui/handler_chain.h"
#include "platform/dynlib/library.h"
#include "platform/win/log.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "tests/platform/sockets/socket_test_support.h"
#include "tests/support/headless.h"

namespace {

using net::FREECSC;
using net::TCP_SERVER;

const bool kHeadless = (testing_support::RunHeadless(), true);

constexpr uint32_t kConnectMessage = 1976;
constexpr uint32_t kDataMessage = 1977;
constexpr uintptr_t kDeadlineTimer = 1;

class SocketHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::EnsureApplication();
    // The hooks are installed before any component loads; the log sink turns every message box
    // into a line in log_.
    ui::InstallSocketHooks();
    win::SetLogSink([this](std::string_view line) { log_.emplace_back(line); });
    ui::REGISTERCLASS("SocketOwner");
    hwnd_ = win::CreateWindowEx(0, "SocketOwner", "", 0, 0, 0, 10, 10, 0, 0);
    // This callback records and swallows every message, so LoopUntilReceived finds the announced
    // ones in received_.
    ui::Subclass(hwnd_, [this](const ui::Message& m, const ui::PassOn&) {
      received_.push_back(m.message);
      return intptr_t{0};
    });
  }
  void TearDown() override {
    // Unloading the component and clearing the module directory make the next test load it afresh.
    net::UnloadComponent();
    dynlib::SetModuleDirectory("");
    win::DestroyWindow(hwnd_);
    win::SetLogSink({});
  }

  // Runs the main loop until the window has received `message`, at most about ten seconds.
  bool LoopUntilReceived(uint32_t message) {
    received_.clear();
    // The timer fires every 50 ms and only WM_TIMER counts as a tick, so 200 ticks give about ten
    // seconds; the loop also ends when GetMessage returns false.
    win::SetTimer(hwnd_, kDeadlineTimer, 50);
    win::Msg msg;
    for (int ticks = 0; ticks < 200 && win::GetMessage(&msg);) {
      win::DispatchMessage(&msg);
      if (std::find(received_.begin(), received_.end(), message) != received_.end()) break;
      ticks += msg.message == win::WM_TIMER;
    }
    win::KillTimer(hwnd_, kDeadlineTimer);
    return std::find(received_.begin(), received_.end(), message) != received_.end();
  }

  win::Hwnd hwnd_ = 0;
  std::vector<uint32_t> received_;
  std::vector<std::string> log_;
};

TEST_F(SocketHooksTest, ClientOnLoopbackIsAnnouncedToTheWindowThroughTheQueue) {
  dynlib::SetModuleDirectory(ZV_CSC32_DIR);
  int32_t port = sock_test::FreeLoopbackPort();
  // The server listens on a free loopback port and announces a new client with kConnectMessage.
  net::TCP_SERVER server(nullptr, hwnd_, "127.0.0.1", port, kConnectMessage, kDataMessage);
  sock_test::TestClient client;
  ASSERT_TRUE(client.Connect(port));
  // The connection is announced through the queue, not during Connect, so the loop must run before
  // the announcement arrives.
  ASSERT_TRUE(LoopUntilReceived(kConnectMessage));

  // The first accepted connection gets handle 0, so data is announced with kDataMessage + 0.
  int32_t handle = CSCACCEPTCONNECT(port);
  ASSERT_EQ(handle, 0);
  CSCDATAMESSAGE(hwnd_, handle, kDataMessage + handle);
  ASSERT_TRUE(client.Send("hola"));
  ASSERT_TRUE(LoopUntilReceived(kDataMessage));
  std::string buffer(2048, ' ');
  // RECV returns 4, the bytes of "hola", into the 2048-byte buffer.
  EXPECT_EQ(server.RECV(handle, buffer), 4);
  net::FREECSC(server);
  // The whole successful path shows no message box.
  EXPECT_TRUE(log_.empty());
}

TEST_F(SocketHooksTest, MissingOrBrokenComponentIsShownInAMessageBox) {
  struct Case {
    const char* folder;
    const char* shown;
  } cases[] = {
      {ZV_CSC32_DIR "/no-such-folder",
       "message box [Error] No se pudo cargar el componente de sockets ("},
      {ZV_BROKEN_CSC32_DIR, "message box [Error] cscAttach failed.;Error : stand-in failure (-7)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    log_.clear();
    dynlib::SetModuleDirectory(c.folder);
    EXPECT_FALSE(LOADCSC(false));
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_TRUE(log_[0].starts_with(c.shown)) << log_[0];
    // Unloaded between cases so the second folder is really loaded.
    net::UnloadComponent();
  }
  log_.clear();
  // The module directory still points at the broken folder, so the server loads that component and
  // two boxes appear; the first must contain the text about cscServer.
  net::TCP_SERVER server(nullptr, hwnd_, "127.0.0.1", 1, kConnectMessage, kDataMessage);
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_NE(log_[0].find("no tiene el punto de entrada cscServer; no se atender\xe1n conexiones."),
            std::string::npos)
      << log_[0];
}

}  // namespace
