// The connection table without sockets or windows: gathering reads into requests, the idle
// sweep and the request timeout, a peer's end, held requests and closes due after a reply's
// pause, and what a lock-out closes.
#include "exchange/server/connection_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "exchange/server/request_gathering.h"

namespace {

using exchange::BoundClose;
using exchange::ConnectionTable;
using AfterRead = ConnectionTable::AfterRead;

constexpr uint32_t kTimeoutMs = 60000;
// Adding more than 100 to this wraps past zero, so kNearWrap + 200 is 99; the expected intervals
// below hold only if the table measures time across that wrap.
constexpr uint32_t kNearWrap = 0xFFFFFFFFu - 100;  // the tick counter wraps within the case
const std::string kRequest = "<soap:Envelope><a/></soap:Envelope>";

// The second field decides whether requests are served during the pause after a reply; only with
// it set do later cases see held requests (kHold) and CloseAt return true.
ConnectionTable::Rules Serving(bool during_pause) { return {kTimeoutMs, during_pause}; }

TEST(ConnectionTableTest, ReadsAreGatheredUntilTheEnvelopeEndsOrTheBoundIsPassed) {
  // A text of exactly kMaxGatheredBytes still waits for more; one byte beyond gives kTooLarge,
  // unless that byte ends the envelope.
  const std::string at_bound(kMaxGatheredBytes, 'z');
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::vector<AfterRead> after;  // after each read
    std::string text;              // gathered at the end
  } cases[] = {
      {"whole in one read", {kRequest}, {AfterRead::kHandOn}, kRequest},
      {"end tag split over two reads",
       {"<soap:Envelope><a/></soap:Env", "elope>"},
       {AfterRead::kWait, AfterRead::kHandOn},
       kRequest},
      {"framing bytes dropped",
       {"\x02<soap:Envelope><a/>", "</soap:Env\x03\x02", "elope>\x03"},
       {AfterRead::kWait, AfterRead::kWait, AfterRead::kHandOn},
       kRequest},
      {"exactly the bound", {at_bound}, {AfterRead::kWait}, at_bound},
      {"one byte past the bound",
       {at_bound, "z"},
       {AfterRead::kWait, AfterRead::kTooLarge},
       at_bound + "z"},
      {"an end past the bound still ends it",
       {at_bound, "</soap:Envelope>"},
       {AfterRead::kWait, AfterRead::kHandOn},
       at_bound + "</soap:Envelope>"},
  };
  // Each case gets a fresh table with handle 4 accepted at time 0, and every read is at time 0, so
  // the request timeout never fires here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectionTable table(Serving(false));
    table.Accepted(4, "10.0.0.1", 0);
    std::string text;
    for (size_t i = 0; i < c.reads.size(); ++i) {
      // The text is the whole gathered request so far, without the \x02 and \x03 bytes; only the
      // text after the last read is compared.
      const ConnectionTable::Gathered gathered = table.BytesArrived(4, c.reads[i], 0);
      EXPECT_EQ(gathered.next, c.after[i]) << "read " << i;
      text = gathered.text;
    }
    EXPECT_EQ(text, c.text);
  }
}

TEST(ConnectionTableTest, ARequestAnsweredWithoutReplyLetsTheNextReadStartAFreshText) {
  ConnectionTable table(Serving(false));
  table.Accepted(0, "10.0.0.1", 0);
  ASSERT_EQ(table.BytesArrived(0, kRequest, 0).next, AfterRead::kHandOn);
  // Answered returns whether the connection is to be closed; false here keeps it open, and its
  // gathered text is emptied so the next read starts again.
  EXPECT_FALSE(table.Answered(0)) << "its peer has not ended: it stays";
  const ConnectionTable::Gathered next = table.BytesArrived(0, "<soap:Envelope>", 0);
  EXPECT_EQ(next.next, AfterRead::kWait);
  EXPECT_EQ(next.text, "<soap:Envelope>");
  // A handle never accepted gets kWait rather than an error.
  EXPECT_EQ(table.BytesArrived(99, kRequest, 0).next, AfterRead::kWait) << "unknown handle";
}

// No complete request within the timeout of the accept: the next read or the sweep closes it,
// whether or not bytes keep coming; a connection silent for more than five seconds is idle.
TEST(ConnectionTableTest, SweepAndReadsCloseIdleAndOverdueConnections) {
  // since_accept and since_activity count back from now; bytes_waiting is what the callback passed
  // to Sweep answers for the handle.
  struct Case {
    const char* name;
    uint32_t timeout_ms;
    uint32_t since_accept;
    uint32_t since_activity;
    bool bytes_waiting;
    std::optional<BoundClose> swept;
    AfterRead read;  // a read of part of a request instead of the sweep
  } cases[] = {
      {"silent exactly five seconds", kTimeoutMs, 5000, 5000, false, {}, AfterRead::kWait},
      {"silent a moment longer", kTimeoutMs, 5001, 5001, false, BoundClose::kIdle,
       AfterRead::kWait},
      {"silent, bytes waiting unread", kTimeoutMs, 9000, 9000, true, {}, AfterRead::kWait},
      {"trickling at the timeout", kTimeoutMs, kTimeoutMs, 10, false, {}, AfterRead::kWait},
      {"trickling past the timeout", kTimeoutMs, kTimeoutMs + 1, 10, false,
       BoundClose::kRequestTimeout, AfterRead::kTimedOut},
      {"silent past the timeout", kTimeoutMs, kTimeoutMs + 1, kTimeoutMs + 1, false,
       BoundClose::kRequestTimeout, AfterRead::kTimedOut},
      {"no timeout set", 0, 10 * kTimeoutMs, 10, false, {}, AfterRead::kWait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For since_accept of kTimeoutMs + 1 this wraps, so the timeout must be measured across zero.
    const uint32_t now = kNearWrap + c.since_accept;
    // Each case runs once by sweep and once by read; the read checks only the timeout, so "silent
    // a moment longer" closes as idle by sweep but still gets kWait by read.
    for (bool by_sweep : {true, false}) {
      ConnectionTable table({c.timeout_ms, false});
      table.Accepted(3, "10.0.0.1", kNearWrap);
      table.Touch(3, now - c.since_activity);
      if (!by_sweep) {
        EXPECT_EQ(table.BytesArrived(3, "<soap:", now).next, c.read);
        continue;
      }
      // Unread bytes waiting keep a silent connection from counting as idle, as the nine-second
      // case shows.
      const auto closes = table.Sweep(now, [&](int32_t) { return c.bytes_waiting; });
      ASSERT_EQ(closes.size(), c.swept ? 1u : 0u);
      if (c.swept) {
        EXPECT_EQ(closes[0].handle, 3);
        EXPECT_EQ(closes[0].reason, *c.swept);
      }
    }
  }
}

TEST(ConnectionTableTest, SweepLeavesConnectionsWaitingForTheirCloseOrHeldRequest) {
  ConnectionTable table(Serving(true));
  for (int32_t handle : {0, 1, 2}) table.Accepted(handle, "10.0.0.1", 0);
  ASSERT_TRUE(table.LoginRefused(0, 0));
  ASSERT_TRUE(table.CloseAt(0, 1000));
  // Handle 1 shares the address refused on handle 0, and the table serves during the pause, so its
  // request is held.
  ASSERT_EQ(table.BytesArrived(1, kRequest, 0).next, AfterRead::kHold);
  // 60001 ms after the accepts, only handle 2 is swept: handle 0 waits for its close and handle
  // 1's request is held.
  const auto closes = table.Sweep(kTimeoutMs + 1, [](int32_t) { return false; });
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].handle, 2);
}

// PeerEnded returns true when the table wants that connection closed.
TEST(ConnectionTableTest, APeersEndClosesItsConnectionUnlessItsRequestIsAnsweredOrHeld) {
  struct Case {
    const char* name;
    void (*before)(ConnectionTable&);
    bool closes_at_end;
  } cases[] = {
      {"nothing sent", [](ConnectionTable&) {}, true},
      {"part of a request", [](ConnectionTable& t) { t.BytesArrived(0, "<soap:Envelope>", 0); },
       true},
      {"waiting for its close after the reply", [](ConnectionTable& t) { t.CloseAt(0, 1000); },
       true},
      {"its request held",
       [](ConnectionTable& t) {
         // Refusing handle 1's address makes handle 0's complete request a held one, which a
         // peer's end does not close.
         t.LoginRefused(1, 0);  // the same address was just refused
         t.BytesArrived(0, kRequest, 0);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectionTable table(Serving(true));
    table.Accepted(0, "10.0.0.1", 0);
    table.Accepted(1, "10.0.0.1", 0);
    c.before(table);
    EXPECT_EQ(table.PeerEnded(0), c.closes_at_end);
  }
  for (bool replied : {false, true}) {
    SCOPED_TRACE(replied ? "answered with a reply" : "answered without reply");
    ConnectionTable table(Serving(true));
    table.Accepted(0, "10.0.0.1", 0);
    {
      // While the scope lasts the connection is being answered, and its peer's end is left to the
      // answer.
      ConnectionTable::AnswerScope answering(table, 0);
      EXPECT_FALSE(table.PeerEnded(0)) << "the answer closes it";
      if (replied) table.CloseAt(0, 1000);
    }
    // When the scope ends, Answered reports true only if no CloseAt was set during it.
    EXPECT_EQ(table.Answered(0), !replied);
  }
  ConnectionTable table;
  EXPECT_FALSE(table.PeerEnded(7)) << "unknown handle";
}

TEST(ConnectionTableTest, ARequestFromARecentlyRefusedAddressIsHeldForTheRestOfTheSecond) {
  for (bool during_pause : {false, true}) {
    SCOPED_TRACE(during_pause ? "serving during the pause" : "pausing");
    ConnectionTable table(Serving(during_pause));
    table.Accepted(0, "10.0.0.1", kNearWrap);
    table.Accepted(1, "10.0.0.1", kNearWrap);
    table.Accepted(2, "10.0.0.2", kNearWrap);
    // LoginRefused gives back the address behind the handle, or nullopt for a handle it does not
    // know.
    EXPECT_EQ(table.LoginRefused(0, kNearWrap), "10.0.0.1");
    EXPECT_EQ(table.LoginRefused(5, kNearWrap), std::nullopt);
    EXPECT_EQ(table.BytesArrived(2, kRequest, kNearWrap + 200).next, AfterRead::kHandOn)
        << "another address";
    const AfterRead after = table.BytesArrived(1, kRequest, kNearWrap + 200).next;
    if (!during_pause) {
      EXPECT_EQ(after, AfterRead::kHandOn);
      continue;
    }
    ASSERT_EQ(after, AfterRead::kHold);
    EXPECT_FALSE(table.TakesBytes(1));
    // The request is due one second after the refusal, at kNearWrap + 1000, and 800 ms of that
    // remain at kNearWrap + 200.
    EXPECT_EQ(table.NextDueIn(kNearWrap + 200), 800u);
    EXPECT_FALSE(table.TakeDueRequest(kNearWrap + 999));
    const auto due = table.TakeDueRequest(kNearWrap + 1000);
    ASSERT_TRUE(due);
    EXPECT_EQ(due->handle, 1);
    EXPECT_EQ(due->text, kRequest);
    // While held, the connection takes no bytes; once its request is taken it takes them again.
    EXPECT_TRUE(table.TakesBytes(1));
    EXPECT_FALSE(table.TakeDueRequest(kNearWrap + 1000)) << "taken once";
    EXPECT_EQ(table.NextDueIn(kNearWrap + 1000), std::nullopt);
  }
}

TEST(ConnectionTableTest, AnAnsweredConnectionWaitsForItsCloseOnlyWhenServingDuringThePause) {
  ConnectionTable pausing(Serving(false));
  pausing.Accepted(0, "10.0.0.1", 0);
  // Without serving during the pause, CloseAt returns false and sets no close.
  EXPECT_FALSE(pausing.CloseAt(0, 1000)) << "the window pauses and closes it itself";

  ConnectionTable table(Serving(true));
  EXPECT_FALSE(table.CloseAt(0, 1000)) << "unknown handle";
  table.Accepted(0, "10.0.0.1", kNearWrap);
  table.Accepted(1, "10.0.0.1", kNearWrap);
  ASSERT_TRUE(table.CloseAt(0, kNearWrap + 1000));
  ASSERT_TRUE(table.CloseAt(1, kNearWrap + 1300));
  EXPECT_FALSE(table.TakesBytes(0));
  // The earliest close is at kNearWrap + 1000, 900 ms after kNearWrap + 100.
  EXPECT_EQ(table.NextDueIn(kNearWrap + 100), 900u);
  EXPECT_TRUE(table.ClosesDue(kNearWrap + 999).empty());
  EXPECT_EQ(table.ClosesDue(kNearWrap + 1000), std::vector<int32_t>{0});
  // An overdue close gives 0 rather than a wrapped large wait.
  EXPECT_EQ(table.NextDueIn(kNearWrap + 2000), 0u) << "overdue";
  // Handle 0 is listed again because a due close stays until Remove takes the connection out.
  EXPECT_EQ(table.ClosesDue(kNearWrap + 2000), (std::vector<int32_t>{0, 1}));
  table.Remove(0);
  EXPECT_FALSE(table.Has(0));
  EXPECT_EQ(table.entries().size(), 1u);
}

TEST(ConnectionTableTest, ALockOutClosesTheAddresssOtherConnectionsOnly) {
  ConnectionTable table(Serving(true));
  const struct {
    int32_t handle;
    const char* address;
  } connections[] = {
      {0, "10.0.0.7"}, {1, "10.0.0.7"}, {2, "10.0.0.7"}, {3, "10.0.0.8"}, {4, "10.0.0.7"}};
  for (const auto& c : connections) table.Accepted(c.handle, c.address, 0);
  table.BytesArrived(4, "<soap:Envelope>", 0);
  ASSERT_TRUE(table.CloseAt(1, 1000));               // answered, waiting for its close
  ConnectionTable::AnswerScope answering(table, 0);  // the refused one, being answered
  // Handle 0 is being answered, handle 1 waits for its close, and handle 3 has another address, so
  // only 2 and 4 come back, in handle order.
  EXPECT_EQ(table.LockedOut("10.0.0.7"), (std::vector<int32_t>{2, 4}));
}

}  // namespace
