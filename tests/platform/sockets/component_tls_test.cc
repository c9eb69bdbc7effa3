// The component's TLS listener over real TCP on 127.0.0.1: a TLS 1.2 client is served and ends
// in order; a returning client's session is resumed; plain text, old protocol versions and CBC
// suites are refused without a byte reaching the owner; credentials that cannot be used are
// refused before anything listens.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "platform/sockets/component.h"
#include "platform/sockets/csc32.h"
#include "platform/sockets/tls_credentials.h"
#include "tests/platform/sockets/socket_test_support.h"
#include "tests/platform/sockets/tls_test_client.h"

namespace sock {
namespace {

using namespace std::chrono_literals;
using sock_test::NextMessage;
using sock_test::Posted;
using sock_test::PostedMessage;
using sock_test::TestClient;
using sock_test::TlsClientOffer;
using sock_test::TlsTestClient;

constexpr intptr_t kWindow = 4242;
constexpr uint32_t kConnectMessage = 1976;
constexpr uint32_t kDataMessage = 1977;
constexpr uint32_t kEndMessage = 1987;

std::string Fixture(const char* name) { return std::string(ZV_FIXTURES_DIR "/tls/") + name; }

class ComponentTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sock_test::StartEventLoop();
    Posted().clear();
    component_ = MakeComponent(Component::kMaxConnections, Component::kMaxListeners);
    ASSERT_TRUE(component_);
    component_->SetPoster(&sock_test::RecordPost);
    int32_t failure = 0;
    std::shared_ptr<TlsCredentials> credentials =
        TlsCredentials::Load(Fixture("server.pem"), Fixture("server.key"), &failure);
    ASSERT_TRUE(credentials) << failure;
    port_ = sock_test::FreeLoopbackPort();
    listener_ = component_->Server("127.0.0.1", port_, 10, std::move(credentials));
    ASSERT_GE(listener_, Component::kFirstListenerHandle);
    ASSERT_EQ(component_->ConnectMessage(kWindow, listener_, kConnectMessage), 0);
  }

  // Connects a client and accepts it, with its data and end messages registered.
  int32_t ConnectAndAccept(TestClient& client) {
    EXPECT_TRUE(client.Connect(port_));
    EXPECT_EQ(NextMessage(), (PostedMessage{kWindow, kConnectMessage, uintptr_t(listener_)}));
    const int32_t handle = component_->AcceptConnect(port_);
    EXPECT_GE(handle, 0);
    EXPECT_EQ(component_->DataMessage(kWindow, handle, kDataMessage), 0);
    EXPECT_EQ(component_->PeerEndMessage(kWindow, handle, kEndMessage), 0);
    return handle;
  }

  std::string Read(int32_t handle) {
    std::string buffer(2048, ' ');
    const int32_t count = component_->GetData(handle, buffer.data(), 2048);
    buffer.resize(count > 0 ? count : 0);
    return buffer;
  }

  std::unique_ptr<Component> component_;
  int32_t port_ = 0;
  int32_t listener_ = -1;
};

TEST_F(ComponentTlsTest, Tls12ClientIsServedAndTheConnectionEndsInOrder) {
  const std::string request = "<Envelope>request</Envelope>";
  const std::string reply(50000, 'r');  // several TLS records
  TestClient raw;
  const int32_t handle = ConnectAndAccept(raw);
  TlsTestClient client(raw);
  auto received = std::async(std::launch::async, [&] {
    sock_test::Received result{{}, sock_test::Ending::kOtherError};
    if (client.Handshake() != 0 || !client.Send(request)) return result;
    return client.ReadToEnd();
  });
  std::string got;
  while (got.size() < request.size()) {
    std::optional<PostedMessage> message = NextMessage();
    ASSERT_EQ(message, (PostedMessage{kWindow, kDataMessage, uintptr_t(handle)}));
    got += Read(handle);
  }
  EXPECT_EQ(got, request);
  EXPECT_EQ(component_->PutData(handle, reply.data(), int32_t(reply.size())),
            int32_t(reply.size()));
  EXPECT_EQ(component_->Close(handle), 0);
  ASSERT_TRUE(sock_test::PumpUntilReady(received));
  const sock_test::Received result = received.get();
  EXPECT_TRUE(result.bytes == reply) << result.bytes.size() << " bytes";
  EXPECT_EQ(result.ending, sock_test::Ending::kOrderly);
  EXPECT_EQ(client.Version(), "TLSv1.2");
  const std::string suite = client.CipherSuite();
  EXPECT_TRUE(suite.starts_with("TLS-ECDHE-")) << suite;
  EXPECT_TRUE(suite.find("GCM") != std::string::npos || suite.find("CHACHA20") != std::string::npos)
      << suite;
}

// A peer the server will not talk to: its handshake fails, nothing reaches the owner as data or
// goes to the peer from it, the owner learns of the peer's end (and closes, freeing the handle),
// and the peer's connection ends.
TEST_F(ComponentTlsTest, PlainTextOldVersionsAndCbcSuitesAreRefused) {
  struct Case {
    const char* what;
    bool plain_text;
    TlsClientOffer offer;
  } cases[] = {
      {"plain text", true, {}},
      {"TLS 1.0 and 1.1 only",
       false,
       {MBEDTLS_SSL_MINOR_VERSION_1, MBEDTLS_SSL_MINOR_VERSION_2, {}}},
      {"CBC suites only",
       false,
       {MBEDTLS_SSL_MINOR_VERSION_3,
        MBEDTLS_SSL_MINOR_VERSION_3,
        {MBEDTLS_TLS_ECDHE_RSA_WITH_AES_128_CBC_SHA256,
         MBEDTLS_TLS_ECDHE_RSA_WITH_AES_256_CBC_SHA384, MBEDTLS_TLS_ECDHE_RSA_WITH_AES_128_CBC_SHA,
         MBEDTLS_TLS_RSA_WITH_AES_128_CBC_SHA256}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestClient raw;
    const int32_t handle = ConnectAndAccept(raw);
    auto outcome = std::async(std::launch::async, [&] {
      if (c.plain_text) {
        raw.Send("POST /interface HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi");
        return std::string(raw.ReadToEnd().bytes.empty() ? "" : "bytes came back");
      }
      TlsTestClient client(raw, c.offer);
      const int result = client.Handshake();
      return std::string(result == 0 ? "handshake succeeded" : "");
    });
    EXPECT_EQ(NextMessage(), (PostedMessage{kWindow, kEndMessage, uintptr_t(handle)}));
    EXPECT_EQ(Read(handle), "");
    // A reply to it cannot go out, and is never reported as sent.
    EXPECT_LT(component_->PutData(handle, "reply", 5), 0);
    EXPECT_EQ(component_->Close(handle), 0);
    ASSERT_TRUE(sock_test::PumpUntilReady(outcome));
    EXPECT_EQ(outcome.get(), "");
    Posted().clear();
  }
}

// A client that offers its previous session back is resumed, from its ticket or, when it takes
// no tickets, from the server's cache; a session the server cannot read costs a full handshake,
// never the connection. The returning client ends its sending side right after its request,
// which then comes with the end of its handshake: the request still reaches the owner before the
// end does.
TEST_F(ComponentTlsTest, ReturningClientsAreResumed) {
  struct Case {
    const char* what;
    bool tickets;
    bool spoil_offer;  // the offered ticket or session id is one the server never made
  } cases[] = {
      {"ticket", true, false},
      {"cached session", false, false},
      {"unknown ticket", true, true},
      {"unknown session id", false, true},
  };
  // One request and its reply on a new connection, offering `offered`; whether it was resumed.
  auto exchange = [&](TlsClientOffer offer, sock_test::TlsSavedSession* offered,
                      sock_test::TlsSavedSession* keep) {
    offer.session = offered;
    TestClient raw;
    const int32_t handle = ConnectAndAccept(raw);
    TlsTestClient client(raw, offer);
    auto served = std::async(std::launch::async, [&] {
      if (client.Handshake() != 0 || !client.Send("ping") || (offered && !raw.ShutdownSending())) {
        return std::string("failed");
      }
      const bool resumed = offered && client.Resumed(*offered);
      if (keep) client.SaveSession(*keep);
      return client.ReadToEnd().bytes + (resumed ? " resumed" : " full");
    });
    EXPECT_EQ(NextMessage(), (PostedMessage{kWindow, kDataMessage, uintptr_t(handle)}));
    EXPECT_EQ(Read(handle), "ping");
    EXPECT_EQ(component_->PutData(handle, "pong", 4), 4);
    EXPECT_EQ(component_->Close(handle), 0);
    EXPECT_TRUE(sock_test::PumpUntilReady(served));
    Posted().clear();
    return served.get();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TlsClientOffer offer;
    offer.session_tickets = c.tickets;
    sock_test::TlsSavedSession saved;
    ASSERT_EQ(exchange(offer, nullptr, &saved), "pong full");
    if (c.spoil_offer) {
      mbedtls_ssl_session& session = saved.session;
      if (c.tickets) {
        ASSERT_GT(session.ticket_len, 0u);
        session.ticket[session.ticket_len / 2] ^= 0xFF;
      } else {
        ASSERT_GT(session.id_len, 0u);
        session.id[0] ^= 0xFF;
      }
    }
    EXPECT_EQ(exchange(offer, &saved, nullptr), c.spoil_offer ? "pong full" : "pong resumed");
  }
}

TEST(TlsCredentialsTest, FilesThatCannotBeUsedAreRefusedWithTheirOwnCode) {
  struct Case {
    const char* what;
    std::string certificate;
    std::string key;
    int32_t code;
  } cases[] = {
      {"missing certificate", Fixture("absent.crt"), Fixture("server.key"),
       CSC_TLS_CERTIFICATE_UNREADABLE},
      {"a key as the certificate", Fixture("server.key"), Fixture("server.key"),
       CSC_TLS_CERTIFICATE_INVALID},
      {"missing key", Fixture("server.pem"), Fixture("absent.key"), CSC_TLS_KEY_UNREADABLE},
      {"a certificate as the key", Fixture("server.pem"), Fixture("server.pem"),
       CSC_TLS_KEY_INVALID},
      {"another certificate's key", Fixture("server.pem"), Fixture("other.key"),
       CSC_TLS_KEY_MISMATCH},
  };
  for (const Case& c : cases) {
    int32_t failure = 0;
    EXPECT_EQ(TlsCredentials::Load(c.certificate, c.key, &failure), nullptr) << c.what;
    EXPECT_EQ(failure, c.code) << c.what;
  }
}

}  // namespace
}  // namespace sock
