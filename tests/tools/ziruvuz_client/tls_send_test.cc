// ziruvuz-client --send --tls against a small TLS server inside the test: the request goes only
// to a server whose certificate checks out (or with --insecure, which says so), and a server
// that speaks no TLS is a clear failure within the time allowed. Against the socket component's
// TLS listener, repeated sends resume the first connection's session.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sockets/component.h"
#include "tests/platform/sockets/socket_test_support.h"
#include "tests/support/loopback.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tls_server.h"
#include "tests/tools/ziruvuz_client/run_client.h"

namespace {

using testing_support::LoopbackConnection;
using testing_support::LoopbackSocket;
using testing_support::RunClient;
using testing_support::TlsOneConnectionServer;

const std::string kTls = ZV_FIXTURES_DIR "/tls/";
// The non-ASCII byte means a byte-for-byte comparison catches any text translation on the way
// through the file, the client and the TLS channel.
const std::string kRequest = "POST /interface\r\n\r\n<soap:Envelope>\xF1</soap:Envelope>";
// The explicit length makes the string run past the embedded zero byte; the constructor that takes
// a bare literal stops at the first zero byte.
const std::string kReply = std::string("HTTP/1.1 200 OK\r\n\r\n<r>\0\xFF</r>", 27);

// Before each test, writes the request file. Each Send then runs the client once against that
// file, so the tests differ only in the endpoint and the options.
class ClientTlsTest : public ::testing::Test {
 protected:
  // Binary mode writes kRequest's bytes unchanged, which the byte-exact checks on what the server
  // received depend on.
  void SetUp() override { std::ofstream(io_.File("request"), std::ios::binary) << kRequest; }

  // Builds "--send ENDPOINT --tls OPTIONS... FILE", with the request file always as the last
  // argument.
  testing_support::ClientRun Send(const std::string& endpoint, std::vector<std::string> options) {
    std::vector<std::string> args = {"--send", endpoint, "--tls"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(io_.File("request"));
    return RunClient(args);
  }

  testing_support::TempDir io_;
};

TEST_F(ClientTlsTest, TheRequestGoesOnlyToAServerWhoseCertificateChecksOut) {
  const std::string kWarning =
      "ziruvuz-client: warning: --insecure: the server's certificate is not checked";
  const struct {
    const char* name;
    // The stem of a certificate and key pair under kTls; see kTls.
    const char* server_certificate;  // with its key beside it
    const char* host;
    std::vector<std::string> options;
    bool served;
    // For served cases this is a prefix: empty matches anything, and the --insecure case must
    // begin with the warning.
    std::string err;  // what standard error starts with, after the endpoint for failures
  } cases[] = {
      {"trusted, for the address", "server", "127.0.0.1", {"--ca", kTls + "server.pem"}, true, ""},
      {"trusted, for the name", "server", "localhost", {"--ca", kTls + "server.pem"}, true, ""},
      {"signed by another authority",
       "server",
       "127.0.0.1",
       {"--ca", kTls + "other.pem"},
       false,
       "the server's certificate is not trusted: The certificate is not correctly signed by the "
       "trusted CA"},
      {"trusted, but for another name",
       "other",
       "127.0.0.1",
       {"--ca", kTls + "other.pem"},
       false,
       "the server's certificate is not trusted: The certificate Common Name (CN) does not match "
       "with the expected CN (the certificate is not for 127.0.0.1)"},
      {"not checked", "other", "127.0.0.1", {"--insecure"}, true, kWarning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server for each case, so a failed handshake in one case cannot leave a connection
    // behind for the next.
    TlsOneConnectionServer server(kTls + c.server_certificate + ".pem",
                                  kTls + c.server_certificate + ".key", kReply);
    // Keeps ":PORT" from the listener's endpoint and puts the case's host before it. For example,
    // "localhost" and ":40123" give "localhost:40123", so the client checks the certificate
    // against that name.
    const std::string endpoint = c.host + server.Endpoint().substr(server.Endpoint().find(':'));
    const testing_support::ClientRun run = Send(endpoint, c.options);
    // Called after the client has exited, so the server has seen everything the client sent or
    // refused to send.
    const TlsOneConnectionServer::Served served = server.Finish();
    if (c.served) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, kReply);
      EXPECT_EQ(served.received, kRequest) << served.error;
      // Compares only the first c.err.size() characters, so an empty c.err accepts any standard
      // error.
      EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    } else {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err,
                "ziruvuz-client: TLS handshake failed with " + endpoint + ": " + c.err + "\n");
      // The client stops before the handshake completes, so the request never reaches a server it
      // does not trust.
      EXPECT_FALSE(served.handshake_done);
      EXPECT_EQ(served.received, "");
    }
  }
}

// A CA file that is missing or is not a certificate must fail while the options are being read,
// before any connection attempt.
TEST_F(ClientTlsTest, AnUnreadableCaFileStopsBeforeConnecting) {
  // The test never accepts on this listener; the check after the loop proves that the client never
  // connected.
  LoopbackSocket listener;
  std::ofstream(io_.File("not-a-certificate.pem")) << "hello\n";
  for (const std::string& ca : {io_.File("missing.pem"), io_.File("not-a-certificate.pem")}) {
    const testing_support::ClientRun run = Send(listener.Endpoint(), {"--ca", ca});
    EXPECT_EQ(run.status, 2);
    // rfind with position 0 tests for a prefix; the reason that follows the colon comes from the
    // library and is not pinned down.
    EXPECT_EQ(run.err.rfind("ziruvuz-client: cannot use the CA file " + ca + ": ", 0), 0u)
        << run.err;
  }
  // An Accept that waits 0 ms and finds no pending connection shows that neither run reached the
  // network.
  EXPECT_EQ(listener.Accept(0), nullptr);
}

// A plain server, one that answers in plain text and one that says nothing at all.
TEST_F(ClientTlsTest, APlainServerIsAClearFailureWithinTheTimeout) {
  const struct {
    const char* name;
    bool answers;
    int status;
    std::string err;  // what standard error holds after the endpoint
  } cases[] = {
      {"answers in plain text", true, 2, "(is it a TLS server?)\n"},
      {"says nothing", false, 4, " (0 bytes received)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackSocket listener;
    // Captures c and listener by reference; the join below runs before the case ends, so both
    // outlive the thread.
    std::thread server([&] {
      const std::unique_ptr<LoopbackConnection> connection = listener.Accept(10000);
      std::string hello;
      // Waits for the client's first bytes, its handshake opening, so the plain answer arrives as
      // the reply to it.
      if (!connection ||
          connection->Receive(&hello, 10000) != LoopbackConnection::Received::kData) {
        return;
      }
      if (c.answers) {
        // A plain HTTP reply where the client expects a TLS record, which the client reports with
        // the "(is it a TLS server?)" hint.
        connection->Send("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
      } else {
        // Holds the connection open without answering for up to 2 s, longer than the client's 0.5
        // s timeout.
        connection->Receive(&hello, 2000);  // until the client gives up
      }
    });
    const testing_support::ClientRun run =
        Send(listener.Endpoint(), {"--insecure", "--timeout", "0.5"});
    server.join();
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    const std::string failure =
        c.answers ? "ziruvuz-client: TLS handshake failed with " + listener.Endpoint()
                  : "ziruvuz-client: timed out after 0.5 s in the TLS handshake with " +
                        listener.Endpoint();
    // Checked in two parts: the failure with its endpoint somewhere in standard error, and the
    // case's tail at the very end.
    EXPECT_NE(run.err.find(failure), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.ends_with(c.err)) << run.err;
  }
}

// --repeat sends the request on a new connection each time; each offers the session of the one
// before, and the server resumes it, as --verbose says.
TEST_F(ClientTlsTest, RepeatedSendsResumeTheSession) {
  using namespace std::chrono_literals;
  // Arbitrary tags given to the component and handed back in each posted message, so the loop can
  // tell connect, data and peer-end notices apart.
  constexpr intptr_t kWindow = 1;
  constexpr uint32_t kConnect = 2, kData = 3, kEnd = 4;
  // Clears the shared queue so messages left over from earlier tests are not handled as this
  // test's.
  sock_test::StartEventLoop();
  sock_test::Posted().clear();
  std::unique_ptr<sock::Component> server = sock::MakeComponent(10, 1);
  ASSERT_TRUE(server);
  // Component notifications land in sock_test::Posted(), which the loop below drains in order.
  server->SetPoster(&sock_test::RecordPost);
  int32_t failure = 0;
  const int32_t port = sock_test::FreeLoopbackPort();
  // If the credentials fail to load, the error code in failure is printed with the assertion
  // below.
  const int32_t listener = server->Server(
      "127.0.0.1", port, 5,
      sock::TlsCredentials::Load(kTls + "server.pem", kTls + "server.key", &failure));
  ASSERT_EQ(server->ConnectMessage(kWindow, listener, kConnect), 0) << failure;

  // The client runs on another thread because this thread must pump the event loop that drives the
  // server side. Run inline, the client would wait on a server that nothing runs.
  auto run = std::async(std::launch::async, [&] {
    return Send("127.0.0.1:" + std::to_string(port),
                {"--ca", kTls + "server.pem", "--repeat", "3", "--verbose"});
  });
  // Answers each whole request and closes its connection, until the client has ended.
  std::map<int32_t, std::string> requests;
  // Pumps until a message is waiting or the client has exited. Once the client is done and the
  // queue is empty, the break below ends the loop.
  while (sock_test::PumpUntil([&] {
    return !sock_test::Posted().empty() || run.wait_for(0s) == std::future_status::ready;
  })) {
    if (sock_test::Posted().empty()) break;
    const sock_test::PostedMessage message = sock_test::Posted().front();
    sock_test::Posted().pop_front();
    // For every message kind the wparam carries the socket handle, except for kConnect, which is
    // answered by accepting on the port.
    const auto handle = static_cast<int32_t>(message.wparam);
    if (message.message == kConnect) {
      const int32_t accepted = server->AcceptConnect(port);
      if (accepted < 0) continue;
      // Asks for data and peer-end notices on the accepted connection; without this step the loop
      // would never see the request.
      server->DataMessage(kWindow, accepted, kData);
      server->PeerEndMessage(kWindow, accepted, kEnd);
    } else if (message.message == kData) {
      char piece[4096];
      const int32_t count = server->GetData(handle, piece, sizeof piece);
      // A request may arrive in several pieces, so the bytes collect for each handle until a whole
      // request's worth has come.
      std::string& request = requests[handle];
      if (count > 0) request.append(piece, static_cast<size_t>(count));
      if (request.size() < kRequest.size()) continue;
      EXPECT_EQ(request, kRequest);
      server->PutData(handle, kReply.data(), static_cast<int32_t>(kReply.size()));
      // Closing after the reply ends the client's read on this connection. Erasing the entry gives
      // a reused handle an empty buffer.
      server->Close(handle);
      requests.erase(handle);
    } else if (message.message == kEnd) {
      server->Close(handle);
      requests.erase(handle);
    }
  }
  const testing_support::ClientRun result = run.get();
  EXPECT_EQ(result.status, 0) << result.err;
  // One reply for each of the three connections made by --repeat 3, printed in order.
  EXPECT_EQ(result.out, kReply + kReply + kReply);
  // With --verbose, only the first connection does a full handshake; the second and third must
  // report a resumed session.
  for (const char* said :
       {"ziruvuz-client: connection 1: full handshake, ", "ziruvuz-client: connection 2: resumed, ",
        "ziruvuz-client: connection 3: resumed, "}) {
    EXPECT_NE(result.err.find(said), std::string::npos) << result.err;
  }
}

}  // namespace
