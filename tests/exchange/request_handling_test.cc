// Request handling: the error replies in the order the checks run, the reply frame byte for
// byte, the two log records, the pause before the close, and the requests that get no reply.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/callchain/call_scope.h"
#include "tests/exchange/exchange_fixture.h"
#include "tests/exchange/reply_frame.h"

namespace exchange {
namespace {

using testing_support::Envelope;
using testing_support::kGetInfo101;
using testing_support::Login;
using testing_support::WithPasswordMasked;

// Builds a GETINFO ACTIONS block with the texts placed as given, unescaped, so cases can send raw
// bytes. The action name starts at offset 17, right after "<ACTIONS><Action>", which the
// lower-case row further down relies on.
std::string GetInfo(const std::string& room, const std::string& first, const std::string& last) {
  return "<ACTIONS><Action>GETINFO</Action><Room>" + room + "</Room><FirstName>" + first +
         "</FirstName><LastName>" + last + "</LastName></ACTIONS>";
}

// The whole reply of an error, with the Content-Length the peer must see.
std::string ErrorReply(const std::string& text, int content_length) {
  // The whole expected error reply. ReplyFrame writes `content_length` as given rather than
  // measuring the body, so a wrong length from the code under test shows up as a mismatch.
  return testing_support::ReplyFrame("<ZIRUVUZ><ERROR>" + text + "</ERROR></ZIRUVUZ>\r\n",
                                     content_length);
}

// One row of the fault table: `name` labels failures, and the expected reply is rebuilt from
// `reply_text` and `content_length` through ErrorReply.
struct ErrorCase {
  const char* name;
  std::string request;
  std::string reply_text;
  int content_length;
};

// Adds nothing to ExchangeFixture; every test here runs through its Process, side_ and LogRecords.
class RequestHandlingTest : public testing_support::ExchangeFixture {};

// Each request breaks one rule while passing the checks before it, so its reply names the first
// check that fails. Some rows pin that order. "no LastName" uses room 999, which has no stay, yet
// gets "No LastName", so the fields are checked before the stay is looked up. "password before
// username" sends both elements and still gets "No username or password". A wrong-case password
// and an unknown user get the same "Bad User".
TEST_F(RequestHandlingTest, EachFaultIsAnsweredByTheFirstFailingCheck) {
  const ErrorCase cases[] = {
      {"password before username",
       Envelope("<login><password>ZV-2024</password><username>ZIRUVUZ</username></login>" +
                kGetInfo101),
       "No username or password", 306},
      {"no password", Envelope("<login><username>ZIRUVUZ</username></login>" + kGetInfo101),
       "No username or password", 306},
      {"empty username", Envelope(Login("", "ZV-2024") + kGetInfo101),
       "username or password: empty", 310},
      {"empty password", Envelope(Login("ZIRUVUZ", "") + kGetInfo101),
       "username or password: empty", 310},
      {"wrong password", Envelope(Login("ZIRUVUZ", "zv-2024") + kGetInfo101), "Bad User", 291},
      {"unknown user", Envelope(Login("NADIE", "ZV-2024") + kGetInfo101), "Bad User", 291},
      {"no ACTIONS", Envelope(Login("ZIRUVUZ", "ZV-2024")), "No ACTIONS", 293},
      {"no Action", Envelope(Login("ZIRUVUZ", "ZV-2024") + "<ACTIONS><Room>101</Room></ACTIONS>"),
       "No Action", 292},
      {"empty Action",
       Envelope(Login("ZIRUVUZ", "ZV-2024") + "<ACTIONS><Action></Action></ACTIONS>"),
       "Bad Action: Empty", 300},
      {"no login", Envelope(kGetInfo101), "Bad Command", 294},
      {"no Room",
       Envelope(Login("ZIRUVUZ", "ZV-2024") +
                "<ACTIONS><Action>GETINFO</Action><FirstName>Jos\xE9</"
                "FirstName><LastName>Mu\xF1oz</LastName></ACTIONS>"),
       "No Room", 290},
      {"empty Room",
       Envelope(Login("ZIRUVUZ", "ZV-2024") +
                "<ACTIONS><Action>GETINFO</Action><Room/><FirstName>Jos\xE9</"
                "FirstName><LastName>Mu\xF1oz</LastName></ACTIONS>"),
       "Bad Room: Empty", 298},
      {"no FirstName",
       Envelope(Login("ZIRUVUZ", "ZV-2024") + "<ACTIONS><Action>GETINFO</Action><Room>101</"
                                              "Room><LastName>Mu\xF1oz</LastName></ACTIONS>"),
       "No FirstName", 295},
      {"empty FirstName",
       Envelope(Login("ZIRUVUZ", "ZV-2024") +
                "<ACTIONS><Action>GETINFO</Action><Room>101</Room><FirstName> "
                "</FirstName><LastName>Mu\xF1oz</LastName></ACTIONS>"),
       "Bad FirstName: Empty", 303},
      {"no LastName before the stay is looked up",
       Envelope(Login("ZIRUVUZ", "ZV-2024") + "<ACTIONS><Action>GETINFO</Action><Room>999</"
                                              "Room><FirstName>Jos\xE9</FirstName></ACTIONS>"),
       "No LastName", 294},
      {"empty LastName",
       Envelope(Login("ZIRUVUZ", "ZV-2024") +
                "<ACTIONS><Action>GETINFO</Action><Room>101</Room><FirstName>Jos\xE9</"
                "FirstName><LastName></LastName></ACTIONS>"),
       "Bad LastName: Empty", 302},
      {"room without a stay in house",
       Envelope(Login("ZIRUVUZ", "ZV-2024") + GetInfo("999", "Jos\xE9", "Mu\xF1oz")),
       "Not registered", 297},
      {"arrival of next week is not in house",
       Envelope(Login("ZIRUVUZ", "ZV-2024") + GetInfo("214", "Jos\xE9", "Mu\xF1oz")),
       "Not registered", 297},
      {"other guest", Envelope(Login("ZIRUVUZ", "ZV-2024") + GetInfo("101", "Ana", "Mu\xF1oz")),
       "Name Mismatch", 296},
      {"accented capital is not upper-cased A",
       Envelope(Login("ZIRUVUZ", "ZV-2024") + GetInfo("104", "\xC1na", "Jim\xE9nez")),
       "Name Mismatch", 296},
  };
  // The refusal check reads side_.events as left by this request alone. If events piled up across
  // cases, the refusal from "wrong password" would still be seen in every later row.
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(Process(c.request), ErrorReply(c.reply_text, c.content_length)) << c.name;
    // Only a refused login is reported to the side, which may pace the caller.
    const bool refused = std::any_of(side_.events.begin(), side_.events.end(),
                                     [](const std::string& e) { return e.starts_with("REFUSED"); });
    // Only the two "Bad User" rows report a refusal; empty or absent credentials are answered
    // without one.
    EXPECT_EQ(refused, c.reply_text == std::string("Bad User")) << c.name;
  }
}

// A refused login is the shortest path to a reply, so the order of side effects can be checked
// without touching any stay. The reply is sent and then shown in the pane. The close is stamped
// @1000, one second after the send at @0.
TEST_F(RequestHandlingTest, AReplyIsSentShownLoggedAndTheConnectionClosedAfterOneSecond) {
  const std::string request = Envelope(Login("ZIRUVUZ", "wrong") + kGetInfo101);
  const std::string reply = Process(request);
  ASSERT_EQ(reply, ErrorReply("Bad User", 291));
  EXPECT_EQ(side_.pane, reply);
  const std::vector<std::string> expected_events = {"ACT_TIME 4 @0", "REFUSED 4 @0", "SEND 4 @0",
                                                    "PANE 4 @0", "CLOSE 4 @1000"};
  EXPECT_EQ(side_.events, expected_events);

  // One record for the request and one for the reply, in that order.
  const std::vector<testing_support::LogRecord> log = LogRecords();
  ASSERT_EQ(log.size(), 2u);
  // The whole text as received, header included, but for its password.
  EXPECT_EQ(log[0].info, WithPasswordMasked(request, "wrong"));
  // The reply record starts at "<soap:Header>", which drops the HTTP header lines and the
  // envelope's opening tag. The request record keeps its header.
  EXPECT_EQ(log[1].info, reply.substr(reply.find("<soap:Header>")));
  for (const testing_support::LogRecord& record : log) {
    // Both records carry the fixture's fixed clock, the same moment for request and reply.
    EXPECT_EQ(record.date, xbase::JulianDay(2024, 3, 6));
    EXPECT_EQ(record.time, "10:30:15");
  }
}

// What an error report made while a reply goes out would list as "Called from", innermost first.
class CallChainSide : public testing_support::RecordingSide {
 public:
  // Records the names of the calls active while the reply goes out. It then forwards to
  // RecordingSide so the text is still kept in `sent` for the failure message.
  bool SEND(int connection, const std::string& text) override {
    for (const callchain::CallFrame& call : callchain::ActiveCalls()) {
      calls_at_send.push_back(call.name);
    }
    return RecordingSide::SEND(connection, text);
  }
  std::vector<std::string> calls_at_send;
};

// A reply is sent from SEND_DATA under the scope of the action that answers, and that action runs
// under PROCESSREQUEST. An error reply from ROOM SERVICE is likewise sent under that action. A
// refused login is answered before any action begins, so its chain has two names.
TEST_F(RequestHandlingTest, AReplyGoesOutUnderTheActionThatAnswers) {
  const struct {
    const char* name;
    std::string request;
    std::vector<std::string> calls;
  } cases[] = {
      {"GETINFO",
       Envelope(Login("ZIRUVUZ", "ZV-2024") + kGetInfo101),
       {"SEND_DATA", "GETINFO", "PROCESSREQUEST"}},
      {"ROOM SERVICE (an error reply)",
       Envelope(Login("ZIRUVUZ", "ZV-2024") +
                "<ACTIONS><Action>ROOM SERVICE</Action><Room>999</Room></ACTIONS>"),
       {"SEND_DATA", "ROOM SERVICE", "PROCESSREQUEST"}},
      {"GETSTATEMENT",
       Envelope(Login("ZIRUVUZ", "ZV-2024") +
                "<ACTIONS><Action>GETSTATEMENT</Action><Room>101</Room></ACTIONS>"),
       {"SEND_DATA", "GETSTATEMENT", "PROCESSREQUEST"}},
      {"no action: a refused login",
       Envelope(Login("ZIRUVUZ", "wrong") + kGetInfo101),
       {"SEND_DATA", "PROCESSREQUEST"}},
  };
  for (const auto& c : cases) {
    // A fresh side for each case, so calls_at_send holds only this request's sends.
    CallChainSide side;
    // Calls PROCESSREQUEST directly instead of Process, so that this recording side receives the
    // SEND rather than the fixture's side_. The fixture's tables_ and stats_ are still used.
    exchange::PROCESSREQUEST(exchange::ExchangeContext{side, tables_, stats_}, kConnection,
                             c.request);
    EXPECT_EQ(side.calls_at_send, c.calls) << c.name << "\n" << side.sent;
  }
}

// The logged request keeps every byte except the password, which becomes eight asterisks whatever
// its length; the seven characters of "ZV-2024" become eight. An empty password stays empty. A
// password written with an entity and two CDATA sections is masked as one whole, and each of two
// password elements is masked.
TEST_F(RequestHandlingTest, TheLoggedRequestHoldsNoPassword) {
  const std::string user = "<username>ZIRUVUZ</username>";
  const struct {
    const char* name;
    std::string login, logged_login;
  } cases[] = {
      {"a password", Login("ZIRUVUZ", "ZV-2024"), Login("ZIRUVUZ", "********")},
      {"an empty password", Login("ZIRUVUZ", ""), Login("ZIRUVUZ", "")},
      {"entities, and ']]>' split over two CDATA sections",
       "<login>" + user + "<password>ZV&lt;2<![CDATA[0]]]]><![CDATA[>24]]></password></login>",
       Login("ZIRUVUZ", "********")},
      {"two password elements",
       "<login>" + user + "<password>ZV-2024</password><password>ZV-2025</password></login>",
       "<login>" + user + "<password>********</password><password>********</password></login>"},
  };
  for (const auto& c : cases) {
    // The log grows across cases, so each case finds its two records by the count taken here.
    const size_t logged = LogRecords().size();
    const std::string request = Envelope(c.login + kGetInfo101);
    const std::string reply = Process(request);
    const std::vector<testing_support::LogRecord> log = LogRecords();
    ASSERT_EQ(log.size(), logged + 2) << c.name;
    // The bytes received, Content-Length included, but for the login.
    std::string expected = request;
    // Only the first occurrence of the login is swapped, and the envelope holds just one.
    expected.replace(expected.find(c.login), c.login.size(), c.logged_login);
    EXPECT_EQ(log[logged].info, expected) << c.name;
    EXPECT_EQ(log[logged + 1].info, reply.substr(reply.find("<soap:Header>"))) << c.name;
  }
}

// "ZIRUVUZ" and "ZV-2024" have seven characters each, so the first ten sent characters are each
// stored value plus three blanks. The accepted login shows those blanks do not count against the
// match.
TEST_F(RequestHandlingTest, CredentialsCountOnTheirFirstTenCharacters) {
  // Stored: ZIRUVUZ / ZV-2024. Both sent texts match once cut to 10.
  const std::string reply =
      Process(Envelope(Login("ZIRUVUZ   and more", "ZV-2024   and more") + kGetInfo101));
  // A GETINFO answer echoes its Action, so finding it shows the login was accepted.
  EXPECT_NE(reply.find("<Action>GETINFO</Action>"), std::string::npos) << reply;
}

// ACTIONS follows the closed ZIRUVUZ element, yet the reply concerns its empty Action rather than
// "No ACTIONS". So the login inside ZIRUVUZ passed and ACTIONS was found outside it. A self-closed
// Action counts as empty.
TEST_F(RequestHandlingTest, ActionsOutsideZiruvuzAreFound) {
  const std::string request = "<soap:Envelope><soap:Body><ZIRUVUZ>" + Login("ZIRUVUZ", "ZV-2024") +
                              "</ZIRUVUZ><ACTIONS><Action/></ACTIONS></soap:Body></soap:Envelope>";
  EXPECT_EQ(Process(request), ErrorReply("Bad Action: Empty", 300));
}

// The first envelope has no login and is answered "Bad Command". The valid second one gets no
// reply, and the last event is the single close after the pause.
TEST_F(RequestHandlingTest, OnlyTheFirstOfTwoEnvelopesIsAnswered) {
  const std::string second = Envelope(Login("ZIRUVUZ", "ZV-2024") + kGetInfo101);
  EXPECT_EQ(Process(Envelope(kGetInfo101) + second), ErrorReply("Bad Command", 294));
  EXPECT_EQ(side_.events.back(), "CLOSE 4 @1000");
}

// A request that is not recognised gets an empty reply, and its only event is ACT_TIME. There is
// no SEND and no CLOSE, so the connection stays open. It is still logged as received, with the
// demo password masked. The lower-case row swaps the seven characters of "GETINFO" at offset 17
// for "getinfo", which shows action names are matched with case.
TEST_F(RequestHandlingTest, UnrecognisedRequestsGetNoReplyAndKeepTheConnection) {
  const struct {
    const char* name;
    std::string request;
  } cases[] = {
      {"no ZIRUVUZ element", "POST / HTTP/1.1\r\n\r\n<soap:Envelope><soap:Body/></soap:Envelope>"},
      {"not XML at all", "\x02\xFF<<&&</soap:Envelope>"},
      {"ZIRUVUZ lost to an XML error", "<soap:Envelope><ZIRUVUZ>a & b</ZIRUVUZ></soap:Envelope>"},
      {"action in lower case",
       Envelope(Login("ZIRUVUZ", "ZV-2024") +
                GetInfo("101", "Jos\xE9", "Mu\xF1oz").replace(17, 7, "getinfo"))},
      {"unknown action",
       Envelope(Login("ZIRUVUZ", "ZV-2024") + "<ACTIONS><Action>CHECKOUT</Action></ACTIONS>")},
  };
  size_t logged = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(Process(c.request), "") << c.name;
    const std::vector<std::string> only_marked_active = {"ACT_TIME 4 @0"};
    EXPECT_EQ(side_.events, only_marked_active) << c.name;
    const std::vector<testing_support::LogRecord> log = LogRecords();
    // Each case adds one record, the request only, since no reply is logged.
    ASSERT_EQ(log.size(), ++logged) << c.name;
    EXPECT_EQ(log.back().info, WithPasswordMasked(c.request)) << c.name;
  }
}

}  // namespace
}  // namespace exchange
