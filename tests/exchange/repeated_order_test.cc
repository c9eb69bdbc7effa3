// A room-service order sent again (the platform got no reply in time) is answered "Success" and
// posted once; what is not the same order is posted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/exchange/room_service_fixture.h"
#include "tests/exchange/table_rows.h"

namespace exchange {
namespace {

using testing_support::ItemXml;
using testing_support::kSuccessReply;
using testing_support::RecordCount;
using testing_support::RoomServiceRequest;
using testing_support::RowsFrom;

class RepeatedOrderTest : public testing_support::RoomServiceTest {
 protected:
  // An order of one item at `price` with tax 1 at 10%; no number when `number` is empty.
  static std::string Order(const std::string& room, const std::string& number,
                           const std::string& price) {
    const std::string numbered = number.empty() ? "" : "<Ordernumber>" + number + "</Ordernumber>";
    return RoomServiceRequest("<Room>" + room + "</Room>" + numbered +
                              ItemXml({"CS01", "Club", "2", price, "10", "0", "0"}));
  }
};

TEST_F(RepeatedOrderTest, TheSameOrderOnTheSameFolioIsPostedOnce) {
  const struct {
    const char* name;
    std::string first, second;
    bool check;          // [Exchange] RepeatOrderCheck
    bool second_posted;  // the second request adds its two lines
  } cases[] = {
      {"sent again", Order("101", "OR-77", "10.00"), Order("101", "OR-77", "10.00"), true, false},
      // The same amount as the line stores it, to the cent.
      {"same to the cent", Order("101", "OR-78", "10.00"), Order("101", "OR-78", "10.001"), true,
       false},
      {"another amount", Order("101", "OR-79", "10.00"), Order("101", "OR-79", "10.01"), true,
       true},
      // Room 103 is another room of the same reservation, with a folio of its own.
      {"another folio", Order("101", "OR-80", "10.00"), Order("103", "OR-80", "10.00"), true, true},
      {"another number", Order("101", "OR-81", "10.00"), Order("101", "OR-82", "10.00"), true,
       true},
      // Orders without a number all carry the same default document.
      {"no number", Order("101", "", "10.00"), Order("101", "", "10.00"), true, true},
      {"check off", Order("101", "OR-83", "10.00"), Order("101", "OR-83", "10.00"), false, true},
  };
  for (const auto& c : cases) {
    context_.repeat_order_check = c.check;
    EXPECT_EQ(Process(c.first), kSuccessReply) << c.name;
    const uint32_t lines_before = RecordCount(Table("DET_FOL"));
    const uint32_t items_before = RecordCount(Table("DET_FOL2"));
    const std::string counters = FolioCounters("100001");
    const size_t log_before = LogRecords().size();

    EXPECT_EQ(Process(c.second), kSuccessReply) << c.name;
    EXPECT_EQ(RowsFrom(Table("DET_FOL"), lines_before + 1).size(), c.second_posted ? 2u : 0u)
        << c.name;
    EXPECT_EQ(RecordCount(Table("DET_FOL2")), items_before + (c.second_posted ? 1 : 0)) << c.name;
    if (!c.second_posted) {
      EXPECT_EQ(FolioCounters("100001"), counters) << c.name;
    }
    // The request and the reply are logged either way.
    EXPECT_EQ(LogRecords().size(), log_before + 2) << c.name;
    const std::string note = c.second_posted ? "" : "Repeated order OR-7";
    EXPECT_EQ(side_.notes.substr(0, note.size()), note) << c.name;
    EXPECT_EQ(side_.notes.empty(), c.second_posted) << c.name << ": " << side_.notes;
  }
}

TEST_F(RepeatedOrderTest, TheReceivePaneNamesTheRepeatedOrderBeforeTheReplyGoesOut) {
  EXPECT_EQ(Process(Order("101", "OR-77", "10.00")), kSuccessReply);
  EXPECT_EQ(Process(Order("101", "OR-77", "10.00")), kSuccessReply);
  EXPECT_EQ(side_.notes, "Repeated order OR-77 not posted again");
  // The second request starts once the first one's pause is over.
  const std::vector<std::string> expected_events = {
      "ACT_TIME 4 @1000", "NOTE 4 @1000", "SEND 4 @1000", "PANE 4 @1000", "CLOSE 4 @2000"};
  EXPECT_EQ(side_.events, expected_events);
}

TEST_F(RepeatedOrderTest, AnOrderConvertedAtARateIsARepeatAtTheRateItsLineStores) {
  // Room 109's folio is kept in dollars; the order comes in colones at 508.75 per dollar.
  EXPECT_EQ(Process(Order("109", "OR-90", "2,500")), kSuccessReply);
  const uint32_t lines_before = RecordCount(Table("DET_FOL"));
  // The rate changes before the platform sends the order again.
  xbase::Cursor rates(Table("T_CAMBIO"));
  for (rates.GoTop(); !rates.Eof(); rates.Skip()) {
    ASSERT_TRUE(rates.RLock());
    rates.Put("CAMBIO", xbase::Value::Numeric(600));
  }
  rates.Close();
  EXPECT_EQ(Process(Order("109", "OR-90", "2,500")), kSuccessReply);
  EXPECT_EQ(RecordCount(Table("DET_FOL")), lines_before);
}

}  // namespace
}  // namespace exchange
