// The interface's counters: what each kind of request and outcome adds, how the slowest request
// is timed, and the lines of the stats file.
#include "exchange/exchange_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/exchange/room_service_fixture.h"

namespace {

using testing_support::Envelope;
using testing_support::ItemXml;
using testing_support::kGetInfo101;
using testing_support::Login;
using testing_support::RoomServiceRequest;

const std::string kLogin = Login("ZIRUVUZ", "ZV-2024");

std::string Order(const std::string& room, const std::string& number) {
  return RoomServiceRequest("<Room>" + room + "</Room><Ordernumber>" + number + "</Ordernumber>" +
                            ItemXml({"CS01", "Club", "2", "10.00", "10", "0", "0"}));
}

// The counters a run of requests may move, in one comparable line.
struct Counted {
  uint64_t requests, getinfo, room_service, getstatement, errors, postings, repeated;
  bool operator==(const Counted&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counted& c) {
  return out << "requests " << c.requests << ", getinfo " << c.getinfo << ", room service "
             << c.room_service << ", getstatement " << c.getstatement << ", errors " << c.errors
             << ", postings " << c.postings << ", repeated " << c.repeated;
}

Counted CountedOf(const exchange::ExchangeStats::Counters& c) {
  return {c.requests,      c.getinfo,  c.room_service,   c.getstatement,
          c.error_replies, c.postings, c.repeated_orders};
}

class ExchangeStatsTest : public testing_support::RoomServiceTest {};

TEST_F(ExchangeStatsTest, EachKindOfRequestCountsWhereItBelongs) {
  const struct {
    const char* name;
    std::vector<std::string> requests;  // sent in this order
    Counted expected;
  } cases[] = {
      {"GETINFO answered", {Envelope(kLogin + kGetInfo101)}, {1, 1, 0, 0, 0, 0, 0}},
      {"GETINFO with the wrong guest",
       {Envelope(kLogin +
                 "<ACTIONS><Action>GETINFO</Action><Room>101</Room><FirstName>Ana</FirstName>"
                 "<LastName>Rivas</LastName></ACTIONS>")},
       {1, 1, 0, 0, 1, 0, 0}},
      {"GETSTATEMENT",
       {Envelope(kLogin + "<ACTIONS><Action>GETSTATEMENT</Action><Room>101</Room></ACTIONS>")},
       {1, 0, 0, 1, 0, 0, 0}},
      {"refused login", {Envelope(Login("ZIRUVUZ", "wrong") + kGetInfo101)}, {1, 0, 0, 0, 1, 0, 0}},
      {"no login", {Envelope(kGetInfo101)}, {1, 0, 0, 0, 1, 0, 0}},
      {"unknown action, no reply",
       {Envelope(kLogin + "<ACTIONS><Action>getinfo</Action></ACTIONS>")},
       {1, 0, 0, 0, 0, 0, 0}},
      {"no ZIRUVUZ element", {"<soap:Envelope></soap:Envelope>"}, {1, 0, 0, 0, 0, 0, 0}},
      {"order posted", {Order("101", "OR-1")}, {1, 0, 1, 0, 0, 1, 0}},
      {"order sent again", {Order("101", "OR-2"), Order("101", "OR-2")}, {2, 0, 2, 0, 0, 1, 1}},
      {"order for an empty room", {Order("999", "OR-3")}, {1, 0, 1, 0, 1, 0, 0}},
      {"order for a stay without folio", {Order("106", "OR-4")}, {1, 0, 1, 0, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    exchange::ExchangeStats stats(clock_.now());
    const exchange::ExchangeContext context{side_, tables_, stats};
    for (const std::string& request : c.requests)
      exchange::PROCESSREQUEST(context, kConnection, request);
    EXPECT_EQ(CountedOf(stats.counters()), c.expected) << c.name;
  }
}

// A connection that broke before its reply: the reply counts as not sent, neither as an error
// reply nor in the send pane; the request is still in the request log.
TEST_F(ExchangeStatsTest, AReplyTheConnectionCannotTakeCountsAsNotSent) {
  exchange::ExchangeStats stats(clock_.now());
  const exchange::ExchangeContext context{side_, tables_, stats};
  side_.refuses_sends = true;
  exchange::PROCESSREQUEST(context, kConnection, Envelope(Login("ZIRUVUZ", "wrong") + kGetInfo101));
  EXPECT_EQ(stats.counters().send_failed, 1u);
  EXPECT_EQ(stats.counters().error_replies, 0u);
  EXPECT_EQ(side_.pane, "");
  EXPECT_EQ(LogRecords().size(), 2u);  // the request and the reply meant for it
}

TEST_F(ExchangeStatsTest, TheSlowestRequestIsTimedToItsReplyWithoutThePauseAfterIt) {
  // The pause after the reply advances the fake clock by a second; nothing else moves it.
  Process(Envelope(kLogin + kGetInfo101));
  EXPECT_EQ(clock_.tick(), 1000u);
  EXPECT_EQ(stats_.counters().slowest_request_ms, 0u);
  EXPECT_EQ(stats_.counters().slowest_request_action, exchange::RequestAction::kGetInfo);
  ASSERT_TRUE(stats_.counters().last_request.has_value());
  EXPECT_EQ(stats_.counters().last_request->second, 15);
}

TEST_F(ExchangeStatsTest, NestedRequestsAreTimedEachOnItsOwn) {
  exchange::ExchangeStats stats(clock_.now());
  stats.RequestBegins(100, clock_.now());  // a ROOM SERVICE waiting in a message box ...
  stats.ActionChosen(exchange::RequestAction::kRoomService);
  stats.RequestBegins(110, clock_.now());  // ... while a GETINFO is answered inside it
  stats.ActionChosen(exchange::RequestAction::kGetInfo);
  stats.ReplySent(140, false);
  stats.RequestEnds(1140);
  EXPECT_EQ(stats.counters().slowest_request_ms, 30u);
  stats.ReplySent(400, true);
  stats.RequestEnds(1400);
  EXPECT_EQ(stats.counters().slowest_request_ms, 300u);
  EXPECT_EQ(stats.counters().slowest_request_action, exchange::RequestAction::kRoomService);
  // A request without reply counts until its handling ends; the tick counter may wrap meanwhile.
  stats.RequestBegins(0xFFFFFF00u, clock_.now());
  stats.RequestEnds(0x100);
  EXPECT_EQ(stats.counters().slowest_request_ms, 0x200u);
  EXPECT_EQ(stats.counters().slowest_request_action, exchange::RequestAction::kNone);
}

TEST_F(ExchangeStatsTest, FileTextHasOneNameAndValueALine) {
  exchange::ExchangeStats stats({2024, 3, 6, 8, 0, 0});
  stats.Closed(exchange::BoundClose::kIdle);
  stats.Closed(exchange::BoundClose::kIdle);
  stats.Closed(exchange::BoundClose::kRequestTimeout);
  stats.Closed(exchange::BoundClose::kTooLarge);
  stats.AcceptFailed();
  stats.RefusedAddress();
  stats.RefusedAddress();
  stats.LockedOut();
  // Two outages: one of 61 s that ended, one going on for 4.5 s at the time of writing.
  stats.TablesLost(1000);
  stats.RefusedWhileUnreachable();
  stats.TablesBack(62000);
  stats.TablesLost(70000);
  stats.TablesLost(71000);  // the same outage found again
  stats.LogRecordSpooled();
  stats.LogRecordSpooled();
  stats.DiskFull();
  stats.SendFailed();
  EXPECT_EQ(stats.FileText(74500),
            "started 2024-03-06T08:00:00\n"
            "requests 0\n"
            "requests_getinfo 0\n"
            "requests_room_service 0\n"
            "requests_getstatement 0\n"
            "error_replies 0\n"
            "postings 0\n"
            "repeated_orders 0\n"
            "closed_idle 2\n"
            "closed_request_timeout 1\n"
            "closed_too_large 1\n"
            "accepts_failed 1\n"
            "refused_address 2\n"
            "locked_out 1\n"
            "slowest_request_ms 0\n"
            "slowest_request_action none\n"
            "last_request -\n"
            "tables_unreachable 2\n"
            "unreachable_seconds 65\n"
            "refused_while_unreachable 1\n"
            "spooled_log_records 2\n"
            "disk_full 1\n"
            "send_failed 1\n");
}

}  // namespace
