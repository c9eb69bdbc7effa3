// The exchange server window over real TCP on 127.0.0.1: gathering a request, replying, the
// pause and the close, the idle sweep, two peers at once, the bound on gathered bytes, a table
// error in the middle of a request, and what the panes and controls show.
#include "exchange/server/ex_ziruvuz.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "exchange/server/request_gathering.h"
#include "lib/data/data_error.h"
#include "lib/net/csc32_wrappers.h"
#include "tests/exchange/request_text.h"
#include "tests/exchange/server/server_fixture.h"
#include "tests/support/top_windows.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Envelope;
using testing_support::kBadUserRequest;
using testing_support::kGetInfo101;
using testing_support::kGetInfoRequest;
using testing_support::Login;
using testing_support::WithPasswordMasked;

// Every reply the server sends begins with this request line, so the tests check replies with
// starts_with rather than comparing whole texts.
const std::string kReplyStart = "POST /interface/xxxxx HTTP/1.1\r\n";

// The error element a refused request's reply carries, ending in CR LF; tests either search the
// reply for it or expect the reply to end with it followed by the closing SOAP tags.
std::string ErrorBody(const std::string& text) {
  return "<ZIRUVUZ><ERROR>" + text + "</ERROR></ZIRUVUZ>\r\n";
}

// The request made `size` bytes long by a header line of padding.
std::string PaddedTo(const std::string& request, size_t size) {
  // The padding header goes right after the request line, so the request line stays first; the
  // request must contain a CR LF.
  const size_t first_line_end = request.find("\r\n") + 2;
  const std::string pad_line_start = "X-Padding: ";
  // The padding is the target size minus the request, the 11 bytes of "X-Padding: " and the
  // closing CR LF. For example, a 1000-byte request padded to 3300 gets 3300 - 1000 - 11 - 2 =
  // 2287 x's. The arithmetic is unsigned, so size must be at least request.size() + 13.
  const size_t pad = size - request.size() - pad_line_start.size() - 2;
  return request.substr(0, first_line_end) + pad_line_start + std::string(pad, 'x') + "\r\n" +
         request.substr(first_line_end);
}

// Adds nothing to ServerFixture, whose window, server, port, fake clock and helpers (Connected,
// ReplyTo, Exchange, Sweep, the pane readers) every test here uses.
class ExchangeServerTest : public testing_support::ServerFixture {};

TEST_F(ExchangeServerTest, OpensOnTheHotelsTablesAndListensWhereTheSettingsSay) {
  EXPECT_EQ(win::GetWindowText(hwnd_), "TARVISEN Data Exchange Server");
  EXPECT_EQ(server_->Negocio(), "HTL01          ");  // DEFMAIL's, not the one passed
  EXPECT_EQ(ControlText(511), std::to_string(port_));
  EXPECT_EQ(ControlText(512), "127.0.0.1" + std::string(31, ' '));  // as stored
  // Right after opening, the receive pane holds only the start banner, and no read or accept is in
  // progress.
  EXPECT_EQ(ReceivePane(), "Starting TARVISEN ZIRUVUZ EXCHANGE\r\n");
  EXPECT_EQ(SendPane(), "");
  EXPECT_EQ(server_->In_Process, 0);
}

TEST_F(ExchangeServerTest, RequestInThreePiecesIsAnsweredOnceAfterTheLast) {
  // Padding to 3300 bytes makes the pieces 1000, 1500 and 800 bytes long; the assertion on the
  // last piece confirms that size.
  const std::string request = PaddedTo(kGetInfoRequest, 3300);
  const std::string pieces[] = {request.substr(0, 1000), request.substr(1000, 1500),
                                request.substr(2500)};
  ASSERT_EQ(pieces[2].size(), 800u);
  sock_test::TestClient client = Connected();
  size_t sent = 0;
  for (const std::string& piece : pieces) {
    ASSERT_TRUE(client.Send(piece));
    sent += piece.size();
    // After the last piece the server may hand the request on and clear its buffer at once, so the
    // loop stops waiting on the buffer size and goes straight to the reply.
    if (sent == request.size()) break;
    // The server must have gathered exactly the bytes sent so far (1000, then 2500) before the
    // next piece goes out, so each piece arrives in its own read.
    ASSERT_TRUE(RunUntil([&] { return server_->nSocket()[0].buffer.size() == sent; }));
    EXPECT_EQ(LoggedTexts().size(), 0u) << "handed on before the envelope was complete";
  }
  const std::string reply = ReplyTo(client);
  EXPECT_TRUE(reply.starts_with(kReplyStart));
  EXPECT_NE(reply.find("<ACTIONS>"), std::string::npos) << reply;
  // The two logged texts are the request and its reply.
  EXPECT_EQ(LoggedTexts().size(), 2u);

  // The receive pane shows the growing text after every read, newest on top.
  const std::string connected = "Connected...\r\n\r\n\r\n";
  // Newest first: the complete request with its password masked, then the first two pieces, then
  // the first piece. Each is followed by three CR LFs and a Connected... block, with the start
  // banner at the bottom.
  EXPECT_EQ(ReceivePane(), WithPasswordMasked(request) + "\r\n\r\n\r\n" + connected + pieces[0] +
                               pieces[1] + "\r\n\r\n\r\n" + connected + pieces[0] + "\r\n\r\n\r\n" +
                               connected + "Starting TARVISEN ZIRUVUZ EXCHANGE\r\n");
}

TEST_F(ExchangeServerTest, APasswordSplitOverTwoReadsNeverShowsInThePane) {
  const std::string& request = kGetInfoRequest;
  const std::string start_tag = "<password>";
  // Offset of the first password character, just after the start tag.
  const size_t content = request.find(start_tag) + start_tag.size();
  // Once a read reaches past the start tag, the pane shows the text up to the tag and eight stars,
  // and nothing of the rest, even if part of the end tag has arrived.
  const std::string masked_to_end = request.substr(0, content) + "********";
  const struct {
    const char* name;
    size_t split;
    std::string shown_first;  // the gathered text as the pane shows it after the first read
  } cases[] = {
      {"inside the start tag", content - 3, request.substr(0, content - 3)},
      {"inside the password", content + 4, masked_to_end},
      {"inside the end tag", request.find("</password>") + 3, masked_to_end},
  };
  // Each case uses a new connection, split at a different point: before the tag is complete, four
  // characters into the password, and three characters into the end tag.
  for (const auto& c : cases) {
    sock_test::TestClient client = Connected();
    ASSERT_TRUE(client.Send(request.substr(0, c.split)));
    // back() is the connection just accepted.
    ASSERT_TRUE(RunUntil([&] { return server_->nSocket().back().buffer.size() == c.split; }))
        << c.name;
    EXPECT_TRUE(ReceivePane().starts_with(c.shown_first + "\r\n\r\n\r\n")) << c.name;
    ASSERT_TRUE(client.Send(request.substr(c.split)));
    EXPECT_NE(ReplyTo(client).find("<Room>101</Room>"), std::string::npos) << c.name;
    EXPECT_TRUE(ReceivePane().starts_with(WithPasswordMasked(request) + "\r\n\r\n\r\n")) << c.name;
  }
  // The password prefix must reach neither the pane nor any logged text, whichever read the split
  // fell into.
  EXPECT_EQ(ReceivePane().find("ZV-"), std::string::npos) << ReceivePane();
  for (const std::string& logged : LoggedTexts()) {
    EXPECT_EQ(logged.find("ZV-"), std::string::npos) << logged;
  }
}

TEST_F(ExchangeServerTest, ReplyArrivesWholeIsShownAndLoggedAndTheConnectionClosesAfterThePause) {
  sock_test::TestClient client = Connected();
  // Controls 505 and 503 are checked right after the accept; 503 counts the open connection.
  EXPECT_EQ(ControlText(505), "Accept/Connected:          0");
  EXPECT_EQ(ControlText(503), "Active Connections: 1");

  std::vector<size_t> open_during_pause;
  // The hook runs each time the fake clock advances, which happens during the pause after the
  // reply. It records how many connections are still open at that moment.
  clock_.SetOnAdvance([&](uint32_t) { open_during_pause.push_back(server_->nSocket().size()); });
  const uint32_t start = clock_.tick();
  ASSERT_TRUE(client.Send(kBadUserRequest));
  const std::string reply = ReplyTo(client);
  clock_.SetOnAdvance(nullptr);

  const std::string body = ErrorBody("Bad User");
  ASSERT_TRUE(reply.starts_with(kReplyStart)) << reply;
  EXPECT_TRUE(reply.ends_with(body + "</soap:Body>\r\n</soap:Envelope>\r\n"));
  // The length is 247 plus the error body. For "Bad User" the body is 16 + 8 + 18 + 2 = 44 bytes,
  // so the header must read Content-Length: 291.
  EXPECT_NE(reply.find("Content-Length: " + std::to_string(247 + body.size()) + "\r\n"),
            std::string::npos);
  // Open through the whole second, closed at its end.
  EXPECT_EQ(clock_.tick() - start, 1000u);
  ASSERT_FALSE(open_during_pause.empty());
  // Every advance during the pause saw the single connection still open.
  EXPECT_EQ(open_during_pause, std::vector<size_t>(open_during_pause.size(), 1));
  EXPECT_TRUE(server_->nSocket().empty());

  // The send pane is newest on top, so the close line sits above the reply it followed.
  EXPECT_EQ(SendPane(), "[SND:0]  Connection Closed\r\n[SND:0]  " + reply + "\r\n");
  const std::vector<std::string> logged = LoggedTexts();
  ASSERT_EQ(logged.size(), 2u);
  // The first logged text is the request, with its password "wrong" masked.
  EXPECT_EQ(logged[0], WithPasswordMasked(kBadUserRequest, "wrong"));
  // The reply is logged from its SOAP header on, without the HTTP lines before it.
  EXPECT_EQ(logged[1], reply.substr(reply.find("<soap:Header>")));

  // The count goes down only when the sweep runs.
  EXPECT_EQ(ControlText(503), "Active Connections: 1");
  // The count in 503 drops only here, although the connection closed at the end of the pause.
  Sweep();
  EXPECT_EQ(ControlText(503), "Active Connections: 0");
}

TEST_F(ExchangeServerTest, FramedAndFaultyRequestsAreAnsweredOverTheWire) {
  struct Case {
    const char* name;
    std::string request;
    std::string reply_holds;
  } cases[] = {
      {"wrapped in STX and ETX", "\x02" + kGetInfoRequest + "\x03", "<Room>101</Room>"},
      {"STX and ETX inside the text",
       kGetInfoRequest.substr(0, 200) + "\x03\x02" + kGetInfoRequest.substr(200, 40) + "\x02" +
           kGetInfoRequest.substr(240),
       "<Room>101</Room>"},
      {"wrong password", kBadUserRequest, ErrorBody("Bad User")},
      {"no ACTIONS", Envelope(Login("ZIRUVUZ", "ZV-2024")), ErrorBody("No ACTIONS")},
  };
  for (const Case& c : cases) {
    // Exchange connects, sends one request and returns the whole reply.
    const std::string reply = Exchange(c.request);
    EXPECT_TRUE(reply.starts_with(kReplyStart)) << c.name << ": " << reply;
    EXPECT_NE(reply.find(c.reply_holds), std::string::npos) << c.name << ": " << reply;
  }
  // Saves a picture of the window after these exchanges to the render directory.
  EXPECT_TRUE(win::SaveWindowImage(hwnd_, std::string(ZV_RENDER_DIR) + "/EX_ZIRUVUZ.png"));
}

TEST_F(ExchangeServerTest, RoomServicePostingShowsInTheStatement) {
  const std::string statement_request =
      Envelope(Login("ZIRUVUZ", "ZV-2024") +
               "<ACTIONS><Action>GETSTATEMENT</Action><Room>101</Room></ACTIONS>");
  // The statement before the posting must not yet list the item.
  const std::string before = Exchange(statement_request);
  ASSERT_EQ(before.find("Club sandwich"), std::string::npos) << before;

  const std::string order =
      "<ACTIONS><Action>ROOM SERVICE</Action><Room>101</Room><Ordernumber>OR-77</Ordernumber>"
      "<ITEM><Code>CS01</Code><Descrip>Club sandwich</Descrip><Quantity>2</Quantity>"
      "<Price>10.00</Price><Tax1>10</Tax1><Tax2>0</Tax2><Tax3>0</Tax3><Notes>-</Notes></ITEM>"
      "</ACTIONS>";
  const std::string posted = Exchange(Envelope(Login("ZIRUVUZ", "ZV-2024") + order));
  EXPECT_NE(posted.find("<ZIRUVUZ><MESSAGE>Success</MESSAGE></ZIRUVUZ>"), std::string::npos)
      << posted;

  const std::string after = Exchange(statement_request);
  // The posting makes the statement longer and puts the order number in it.
  EXPECT_GT(after.size(), before.size());
  EXPECT_NE(after.find("OR-77"), std::string::npos) << after;
}

TEST_F(ExchangeServerTest, RequestWithoutReplyLeavesTheConnectionForAFreshRequest) {
  sock_test::TestClient client = Connected();
  // The lowercase action gets no reply: only the request is logged, and the connection waits for a
  // fresh request.
  const std::string unknown_action =
      Envelope(Login("ZIRUVUZ", "ZV-2024") + "<ACTIONS><Action>getinfo</Action></ACTIONS>");
  ASSERT_TRUE(client.Send(unknown_action));
  ASSERT_TRUE(RunUntil([&] { return LoggedTexts().size() == 1; }));
  ASSERT_EQ(server_->nSocket().size(), 1u);
  EXPECT_EQ(server_->nSocket()[0].state, exchange::Connection::State::kNewRequest);

  ASSERT_TRUE(client.Send(kBadUserRequest));
  EXPECT_NE(ReplyTo(client).find(ErrorBody("Bad User")), std::string::npos);
  const std::vector<std::string> logged = LoggedTexts();
  // Three logged texts: the unanswered request, then the second request and its reply.
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(logged[1],
            WithPasswordMasked(kBadUserRequest, "wrong"));  // not appended to the first text
}

TEST_F(ExchangeServerTest, IdleSweepClosesSilentConnectionsAfterFiveSeconds) {
  struct Case {
    const char* name;
    uint32_t accepted_at;
  } cases[] = {{"early tick", 1000}, {"tick counter wraps meanwhile", 0xFFFFFFFFu - 2000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The connections below are accepted with the clock at the case's tick.
    zvclock::FakeClock clock(c.accepted_at);
    sock_test::TestClient first = Connected();
    sock_test::TestClient second = Connected();
    clock.AdvanceMs(5000);
    Sweep();
    // The sweep closes only connections idle for more than 5000 ms.
    EXPECT_EQ(server_->nSocket().size(), 2u) << "idle for exactly 5000 ms";

    // Now 5001 ms have passed, enough for the sweep.
    clock.AdvanceMs(1);
    server_->In_Process = 1;  // a read or accept in progress holds the sweep back
    Sweep();
    EXPECT_EQ(server_->nSocket().size(), 2u);
    server_->In_Process = 0;

    Sweep();
    EXPECT_TRUE(server_->nSocket().empty());
    EXPECT_EQ(ControlText(503), "Active Connections: 0");
    // Newest on top: connection 1 was closed after connection 0.
    EXPECT_TRUE(SendPane().starts_with("[SND:1]  Connection Closed\r\n[SND:0]  Connection Closed"));
    EXPECT_EQ(ReplyTo(first), "");
    EXPECT_EQ(ReplyTo(second), "");
  }
  // Two connections closed per case, over two cases.
  EXPECT_EQ(server_->Stats().counters().closed_idle, 4u);
  EXPECT_EQ(ControlText(507), "Closed by bounds 4  Slowest 0 ms (none)");
}

TEST_F(ExchangeServerTest, ConnectionWithBytesWaitingIsNotIdle) {
  // Its data message still waits behind the sweep (as after the pause of another reply).
  sock_test::TestClient client = Connected();
  ASSERT_TRUE(client.Send(kBadUserRequest));
  // Waits until bytes are waiting on connection 0 without reading them, so the sweep below runs
  // while the data message is still unhandled.
  ASSERT_GT(CSCAWAITDATA(0, 20000), 0);
  // Six seconds without a read would pass the idle bound, but the waiting bytes keep the
  // connection.
  clock_.AdvanceMs(6000);
  Sweep();
  ASSERT_EQ(server_->nSocket().size(), 1u);
  EXPECT_NE(ReplyTo(client).find(ErrorBody("Bad User")), std::string::npos);
}

TEST_F(ExchangeServerTest, SecondPeerIsServedAfterTheFirstOnesPause) {
  sock_test::TestClient first = Connected();
  sock_test::TestClient second = Connected();
  // The second request arrives while the first reply's pause runs.
  bool arrived_during_pause = false;
  size_t logged_during_pause = 0;
  // On the first advance, during the first reply's pause, the second peer sends its request and a
  // message for it must be queued.
  clock_.SetOnAdvance([&](uint32_t) {
    if (arrived_during_pause) return;
    arrived_during_pause = true;
    ASSERT_TRUE(second.Send(kGetInfoRequest));
    const std::optional<win::Msg> queued = testing_support::WaitUntilQueued();
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->message, 1977u + 1);
    // Only two texts (the first request and its reply) are logged by then, so the second request
    // is not handled inside the pause.
    logged_during_pause = LoggedTexts().size();
  });
  ASSERT_TRUE(first.Send(kBadUserRequest));
  EXPECT_NE(ReplyTo(first).find(ErrorBody("Bad User")), std::string::npos);
  clock_.SetOnAdvance(nullptr);
  EXPECT_TRUE(arrived_during_pause);
  EXPECT_EQ(logged_during_pause, 2u);

  EXPECT_NE(ReplyTo(second).find("<Room>101</Room>"), std::string::npos);
  const std::vector<std::string> logged = LoggedTexts();
  // Two texts per exchange; the third is the second request.
  ASSERT_EQ(logged.size(), 4u);
  EXPECT_EQ(logged[2], WithPasswordMasked(kGetInfoRequest));
  // Positions grow with age in this pane, so the second reply lying above the first close means
  // the close came first.
  EXPECT_GT(SendPane().find("[SND:0]  Connection Closed"), SendPane().find("[SND:1]  POST"))
      << "the first connection was closed before the second reply";
}

// Peers that hang up before a complete request: each frees its handle at once, so ten of them
// (every handle the component has) leave a valid request nothing to wait for; no sweep runs.
TEST_F(ExchangeServerTest, PeersThatHangUpWithoutARequestFreeTheirHandleAtOnce) {
  // The leavings are nothing, one byte and 300 bytes of a valid request. The loop cycles through
  // them while alternating a full close and a half close.
  const std::string leavings[] = {"", "x", kGetInfoRequest.substr(0, 300)};
  for (int i = 0; i < 10; ++i) {
    sock_test::TestClient client = Connected();
    const std::string& sent = leavings[i % 3];
    if (!sent.empty()) {
      ASSERT_TRUE(client.Send(sent));
    }
    if (i % 2 == 0) {
      client.Close();
    } else {
      ASSERT_TRUE(client.ShutdownSending());
    }
    // Each hang-up must free the connection without any sweep.
    ASSERT_TRUE(RunUntil([&] { return server_->nSocket().empty(); })) << "client " << i;
    EXPECT_EQ(ReplyTo(client), "");
  }
  // The clock never moved, so neither a sweep nor a pause freed the handles.
  EXPECT_EQ(clock_.tick(), 0u);
  EXPECT_TRUE(SendPane().starts_with("[SND:0]  Connection Closed"));
  // After ten clients, as many as the component's handles, a normal request is still served.
  EXPECT_NE(Exchange(kGetInfoRequest).find("<Room>101</Room>"), std::string::npos);
}

TEST_F(ExchangeServerTest, PeerThatHalfClosesAfterItsRequestGetsTheWholeReply) {
  for (const std::string& request : {kGetInfoRequest, kBadUserRequest}) {
    sock_test::TestClient client = Connected();
    ASSERT_TRUE(client.Send(request));
    ASSERT_TRUE(client.ShutdownSending());
    const std::string reply = ReplyTo(client);
    ASSERT_TRUE(reply.starts_with(kReplyStart)) << reply;
    EXPECT_TRUE(reply.ends_with("</soap:Body>\r\n</soap:Envelope>\r\n")) << reply;
  }
  // A request and its reply logged for each of the two peers.
  EXPECT_EQ(LoggedTexts().size(), 4u);
}

// Bytes a peer sends after the envelope's end (its body's trailing CR LF in a later segment, a
// second request once the reply has begun) are not a request: the peer gets its whole reply and
// then the end of the stream, not a reset that would make its system throw the reply away.
TEST_F(ExchangeServerTest, BytesAfterTheEnvelopesEndDoNotCostThePeerItsReply) {
  const std::string& envelope = kGetInfoRequest;
  // The late bytes of the first case only follow the envelope if it ends with its closing tag.
  ASSERT_TRUE(envelope.ends_with("</soap:Envelope>"));
  struct Case {
    const char* what;
    std::string late;
    bool after_the_reply;  // sent once the reply has begun to arrive, else 50 ms later
  } cases[] = {
      {"trailing CR LF 50 ms later", "\r\n", false},
      {"a second request after the reply", kGetInfoRequest, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sock_test::TestClient client = Connected();
    std::atomic<bool> late_sent = false;
    bool waited = false;
    // The late bytes arrive during the pause after the reply, as they do on a site (the fake
    // clock would otherwise make the pause pass at once).
    clock_.SetOnAdvance([&](uint32_t) {
      // std::exchange makes only the first advance of each case wait.
      if (std::exchange(waited, true)) return;
      // Holds the pause for up to five real seconds until the late bytes are sent, then 20 ms
      // more, so they reach the server while the pause runs.
      for (int ms = 0; !late_sent && ms < 5000; ++ms) std::this_thread::sleep_for(1ms);
      std::this_thread::sleep_for(20ms);
    });
    // The client runs in another thread, because this thread must keep driving the server through
    // RunUntil.
    auto received = std::async(std::launch::async, [&] {
      client.Send(envelope);
      std::string first;
      if (c.after_the_reply) {
        first = client.ReadSome();
      } else {
        std::this_thread::sleep_for(50ms);
      }
      client.Send(c.late);
      late_sent = true;
      sock_test::Received rest = client.ReadToEnd();
      // Bytes already read before the late send are put back in front of the rest.
      rest.bytes.insert(0, first);
      return rest;
    });
    ASSERT_TRUE(RunUntil([&] { return received.wait_for(0s) == std::future_status::ready; }));
    clock_.SetOnAdvance(nullptr);
    const sock_test::Received reply = received.get();
    EXPECT_TRUE(reply.bytes.starts_with(kReplyStart)) << reply.bytes;
    EXPECT_TRUE(reply.bytes.ends_with("</soap:Body>\r\n</soap:Envelope>\r\n")) << reply.bytes;
    // The stream ended by an orderly close, not a reset.
    EXPECT_EQ(reply.ending, sock_test::Ending::kOrderly);
  }
  EXPECT_EQ(LoggedTexts().size(), 4u) << "one request and its reply per connection";
}

TEST_F(ExchangeServerTest, RequestWithoutReplyFromAPeerThatEndedClosesItsConnection) {
  sock_test::TestClient client = Connected();
  ASSERT_TRUE(client.Send(
      Envelope(Login("ZIRUVUZ", "ZV-2024") + "<ACTIONS><Action>getinfo</Action></ACTIONS>")));
  ASSERT_TRUE(client.ShutdownSending());
  // The unanswered request from a peer that has stopped sending closes the connection, with only
  // the request logged.
  ASSERT_TRUE(RunUntil([&] { return server_->nSocket().empty(); }));
  EXPECT_EQ(LoggedTexts().size(), 1u);
  EXPECT_EQ(ReplyTo(client), "");
}

// A peer that keeps sending a byte now and then is never idle; it is closed once it has been
// connected for the request timeout (60 s) without a complete request, by its next read or by
// the sweep, whichever comes first.
TEST_F(ExchangeServerTest, TricklingPeerIsClosedAfterTheRequestTimeout) {
  // One run closes the peer by the sweep, the other by its next read.
  for (bool by_sweep : {false, true}) {
    SCOPED_TRACE(by_sweep ? "sweep" : "read");
    sock_test::TestClient client = Connected();
    size_t sent = 0;
    auto trickle = [&](uint32_t after_ms) {
      clock_.AdvanceMs(after_ms);
      ASSERT_TRUE(client.Send(kGetInfoRequest.substr(sent, 1)));
      ++sent;
      ASSERT_TRUE(RunUntil([&] {
        return server_->nSocket().empty() || server_->nSocket()[0].buffer.size() == sent;
      }));
    };
    // Each gap of 3000 ms stays under the idle bound, and twenty of them make exactly 60 000 ms
    // since the accept.
    for (int i = 0; i < 20; ++i) trickle(3000);  // 60 s after the accept
    Sweep();
    // At exactly 60 s the connection is still kept.
    ASSERT_EQ(server_->nSocket().size(), 1u) << "still within the bound";
    if (by_sweep) {
      clock_.AdvanceMs(1);
      Sweep();
    } else {
      // One more byte at 60 001 ms makes the read itself close the connection.
      trickle(1);
      EXPECT_NE(ReceivePane().find("Connection 0: no complete request within 60 s, closed"),
                std::string::npos);
    }
    EXPECT_TRUE(server_->nSocket().empty());
    EXPECT_EQ(ReplyTo(client), "");
  }
  // Both closes count as request timeouts and neither as idle.
  EXPECT_EQ(server_->Stats().counters().closed_request_timeout, 2u);
  EXPECT_EQ(server_->Stats().counters().closed_idle, 0u);
}

TEST_F(ExchangeServerTest, PeerSendingMoreThanAMebibyteWithoutAnEnvelopeEndIsCutOff) {
  sock_test::TestClient client = Connected();
  std::string endless = "<soap:Envelope>\r\n";
  // Each line adds 75 bytes, and no envelope end ever appears. The text grows until it exceeds the
  // bound by more than 4096 bytes.
  while (endless.size() <= kMaxGatheredBytes + 4096)
    endless += "<Item>" + std::string(60, 'z') + "</Item>\r\n";
  // Sent from another thread, since the send can block while this thread drives the server.
  auto sent = std::async(std::launch::async, [&] { return client.Send(endless); });
  // Some 500 reads, each showing the pane anew: under Wine an edit control takes its 10 000
  // characters in about 75 ms, so the whole takes well over the usual limit there.
  ASSERT_TRUE(RunUntil([&] { return server_->nSocket().empty(); }, std::chrono::minutes(4)));
  EXPECT_TRUE(SendPane().starts_with("[SND:0]  Connection Closed"));
  EXPECT_NE(ReceivePane().find("more than 1048576 bytes"), std::string::npos);
  // Nothing is logged, because no complete request was ever gathered.
  EXPECT_TRUE(LoggedTexts().empty());
  EXPECT_EQ(server_->Stats().counters().closed_too_large, 1u);
  // The send must finish before the client reads for the reply.
  sent.wait();
  EXPECT_EQ(ReplyTo(client), "");
}

TEST_F(ExchangeServerTest, TableErrorInARequestClosesTheConnectionAndGoesOnUp) {
  // Without this table, GETSTATEMENT hits a table error partway through the request.
  std::filesystem::remove(Bases() + "/DET_FOL.DBF");
  sock_test::TestClient client = Connected();
  ASSERT_TRUE(
      client.Send(Envelope(Login("ZIRUVUZ", "ZV-2024") +
                           "<ACTIONS><Action>GETSTATEMENT</Action><Room>101</Room></ACTIONS>")));
  ASSERT_GT(CSCAWAITDATA(0, 20000), 0);

  // Calling the read directly lets the DataError reach the test. Even so, the busy flag is reset
  // and the connection closed.
  EXPECT_THROW(server_->READ_TCP(0), data::DataError);
  EXPECT_EQ(server_->In_Process, 0);
  EXPECT_TRUE(server_->nSocket().empty());
  EXPECT_EQ(ReplyTo(client), "") << "the peer sees the close, not a hang";
  EXPECT_TRUE(SendPane().starts_with("[SND:0]  Connection Closed"));

  // The window goes on serving.
  EXPECT_NE(Exchange(kBadUserRequest).find(ErrorBody("Bad User")), std::string::npos);
}

TEST_F(ExchangeServerTest, SecondWindowOnTheSamePortSaysItIsNotListeningAndGoesQuietly) {
  // A second window reads the same settings, so it tries the port the first one already holds.
  EX_ZIRUVUZ* second = EX_ZIRUVUZ::New(nullptr, "EXCHANGE", "HTL01");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(
      win::GetWindowText(win::GetDlgItem(second->hwnd, 501))
          .starts_with("Not listening on 127.0.0.1:" + std::to_string(port_) + " (error -7: "))
      << win::GetWindowText(win::GetDlgItem(second->hwnd, 501));
  // Closing the second window must leave the first one serving.
  second->Terminar(0);
  // The first window's listener and component are untouched.
  EXPECT_NE(Exchange(kBadUserRequest).find(ErrorBody("Bad User")), std::string::npos);
}

TEST_F(ExchangeServerTest, CountersShowAndGoToTheStatsFileEveryMinuteAndAtTheEnd) {
  const std::string path = dir_.File("ziruvuz.stats");
  // Reads the whole stats file as bytes.
  const auto file = [&path] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(ControlText(504), "GETINFO 0  ROOM SERVICE 0  GETSTATEMENT 0");
  EXPECT_EQ(ControlText(531), "");
  EXPECT_NE(Exchange(kGetInfoRequest).find("<Room>101</Room>"), std::string::npos);
  EXPECT_EQ(ControlText(504), "GETINFO 1  ROOM SERVICE 0  GETSTATEMENT 0");
  EXPECT_EQ(ControlText(506), "Errors 0  Postings 0  Repeated orders 0  Refused 0");
  EXPECT_EQ(ControlText(507), "Closed by bounds 0  Slowest 0 ms (GETINFO)");
  // Control 531 shows when the last request came, taken from the fake date.
  EXPECT_EQ(ControlText(531), "06/03/24 10:30:15");
  // The counters reach the file only when the minute is up.
  EXPECT_FALSE(std::filesystem::exists(path)) << "written when the minute is up";

  win::SendMessage(hwnd_, win::WM_TIMER, 3, 0);  // the minute's timer
  const std::string minute = file();
  for (const char* line :
       {"requests 1\n", "requests_getinfo 1\n", "error_replies 0\n",
        "slowest_request_action GETINFO\n", "last_request 2024-03-06T10:30:15\n"}) {
    EXPECT_NE(minute.find(line), std::string::npos) << line << " in\n" << minute;
  }
  // No temporary file is left beside the stats file after writing.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  EXPECT_NE(Exchange(kBadUserRequest).find(ErrorBody("Bad User")), std::string::npos);
  EXPECT_EQ(file(), minute) << "not before the next minute";
  // Closing the window writes the counters once more, now with both requests and the one error
  // reply.
  server_->Terminar(0);
  const std::string at_end = file();
  EXPECT_NE(at_end.find("requests 2\n"), std::string::npos) << at_end;
  EXPECT_NE(at_end.find("error_replies 1\n"), std::string::npos) << at_end;
}

TEST_F(ExchangeServerTest, MissingTableLeavesNoSecondWindow) {
  const auto server_windows = [] {
    return testing_support::VisibleWindowsTitled("TARVISEN Data Exchange Server").size();
  };
  ASSERT_EQ(server_windows(), 1u);
  // The first window holds the hotel's tables open, and Windows deletes no open file: the second
  // window looks in a program folder of its own.
  testing_support::TempDir other;
  // A demo database in a fresh folder, without U_DIZU.DBF.
  std::filesystem::create_directories(other.File("BASES"));
  xbtool::CreateDemoDatabase(other.File("BASES"), xbase::JulianDay(2024, 3, 6));
  std::filesystem::remove(other.File("BASES/U_DIZU.DBF"));
  settings::Current().PATH = other.path().string() + "/";
  // The lowest free area before the attempt, to check that the failed window closes every table it
  // opened.
  const int free_area = data::LowestFreeArea();
  EXPECT_THROW(EX_ZIRUVUZ::New(nullptr, "EXCHANGE", "HTL01"), data::DataError);
  EXPECT_EQ(server_windows(), 1u);
  EXPECT_EQ(data::LowestFreeArea(), free_area) << "the tables opened before it were closed";
  // Points the settings back at the fixture's folder for the rest of the test and its teardown.
  settings::Current().PATH = dir_.path().string() + "/";
}

}  // namespace
