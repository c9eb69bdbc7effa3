// The exchange server window with TLS files in its settings, over real TCP on 127.0.0.1: a TLS
// client gets its reply and an orderly end, a plain-text client gets nothing, and settings that
// cannot be used leave a clear line in the receive pane and the log, and nothing listening.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "exchange/server/ex_ziruvuz.h"
#include "platform/win/profile.h"
#include "tests/exchange/request_text.h"
#include "tests/exchange/server/server_fixture.h"
#include "tests/platform/sockets/tls_test_client.h"

namespace {

using namespace std::chrono_literals;
using testing_support::kGetInfoRequest;

// Absolute in the system's own terms (on Windows with its drive), as a site writes it.
const std::string kFixtures = std::filesystem::absolute(ZV_FIXTURES_DIR "/tls").string() +
                              std::string(1, std::filesystem::path::preferred_separator);

// The window listening with the test certificate and key, named relative to the program
// directory, where they are copied.
class TlsServerTest : public testing_support::ServerFixture {
 protected:
  void SetUp() override {
    for (const char* name : {"server.pem", "server.key"}) {
      std::filesystem::copy_file(kFixtures + name, dir_.File(name));
    }
    std::ofstream(dir_.File("ziruvuz.ini"), std::ios::binary)
        << "[Exchange]\r\nTlsCertificate=server.pem\r\nTlsKey=server.key\r\n";
    ServerFixture::SetUp();
  }
};

TEST_F(TlsServerTest, TlsClientGetsItsReplyAndAnOrderlyEnd) {
  EXPECT_EQ(ReceivePane(), "Starting TARVISEN ZIRUVUZ EXCHANGE\r\n");
  sock_test::TestClient raw = Connected();
  sock_test::TlsTestClient client(raw);
  auto received = std::async(std::launch::async, [&] {
    sock_test::Received result{{}, sock_test::Ending::kOtherError};
    if (client.Handshake() != 0 || !client.Send(kGetInfoRequest)) return result;
    return client.ReadToEnd();
  });
  ASSERT_TRUE(RunUntil([&] { return received.wait_for(0s) == std::future_status::ready; }));
  const sock_test::Received reply = received.get();
  EXPECT_NE(reply.bytes.find("<Room>101</Room>"), std::string::npos) << reply.bytes;
  EXPECT_EQ(reply.ending, sock_test::Ending::kOrderly);
  EXPECT_EQ(LoggedTexts().size(), 2u);
}

TEST_F(TlsServerTest, PlainTextClientGetsNoReplyAndIsNotARequest) {
  sock_test::TestClient client = Connected();
  ASSERT_TRUE(client.Send(kGetInfoRequest));
  const std::string answer = ReplyTo(client);
  EXPECT_EQ(answer.find("HTTP"), std::string::npos) << answer;
  EXPECT_TRUE(server_->nSocket().empty());
  EXPECT_TRUE(LoggedTexts().empty());
  EXPECT_EQ(ReceivePane().find("ZIRUVUZ>"), std::string::npos) << ReceivePane();
}

// A handshake that stalls halfway brings the window nothing to read: the idle sweep closes it
// as any silent connection, and the peer's connection ends.
TEST_F(TlsServerTest, StalledHandshakeIsClosedByTheIdleSweep) {
  sock_test::TestClient client = Connected();
  const std::string half_a_client_hello("\x16\x03\x01\x00\xc8\x01\x00\x00\xc4\x03\x03", 11);
  ASSERT_TRUE(client.Send(half_a_client_hello));
  RunUntil([] { return false; }, 200ms);  // the bytes arrive and go to the handshake
  EXPECT_EQ(server_->nSocket().size(), 1u);
  clock_.AdvanceMs(5001);
  Sweep();
  EXPECT_TRUE(server_->nSocket().empty());
  EXPECT_EQ(ReplyTo(client), "");
  EXPECT_TRUE(LoggedTexts().empty());
}

class TlsSettingsTest : public testing_support::ServerFixture {};

// Each of these leaves the window open, saying why it does not listen (in the receive pane and
// the log), and nothing listening: never plain text in place of TLS.
TEST_F(TlsSettingsTest, UnusableTlsSettingsNameTheFileAndNothingListens) {
  server_->Terminar(0);  // frees the port
  const std::string where = "Not listening on 127.0.0.1:" + std::to_string(port_) + ": ";
  const std::string certificate = kFixtures + "server.pem";
  const std::string key = kFixtures + "server.key";
  struct Case {
    const char* what;
    std::string certificate;
    std::string key;
    std::string says;
  } cases[] = {
      {"missing certificate", kFixtures + "absent.crt", key,
       "cannot read TLS certificate " + kFixtures +
           "absent.crt (error -12: the TLS certificate "
           "file is missing or cannot be read)"},
      {"missing key", certificate, kFixtures + "absent.key",
       "cannot read TLS key " + kFixtures +
           "absent.key (error -14: the TLS key file is missing "
           "or cannot be read)"},
      {"a certificate that is no certificate", key, key,
       "cannot use TLS certificate " + key + " (error -13: "},
      {"another certificate's key", certificate, kFixtures + "other.key",
       "TLS key " + kFixtures + "other.key does not belong to certificate " + certificate},
      {"only the certificate", certificate, "",
       "TlsCertificate is set in ziruvuz.ini but TlsKey is not"},
      {"only the key", "", key, "TlsKey is set in ziruvuz.ini but TlsCertificate is not"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(win::WriteProfileString("Exchange", "TlsCertificate", c.certificate));
    ASSERT_TRUE(win::WriteProfileString("Exchange", "TlsKey", c.key));
    log_.clear();
    EX_ZIRUVUZ* window = EX_ZIRUVUZ::New(nullptr, "EXCHANGE", "HTL01");
    ASSERT_NE(window, nullptr);
    const std::string pane = win::GetWindowText(win::GetDlgItem(window->hwnd, 501));
    EXPECT_TRUE(pane.starts_with(where + c.says)) << pane;
    bool logged = false;
    for (const std::string& line : log_) logged = logged || line.find(where + c.says) != line.npos;
    EXPECT_TRUE(logged);
    sock_test::TestClient client;
    EXPECT_FALSE(client.Connect(port_)) << "something listens";
    window->Terminar(0);
  }
}

}  // namespace
