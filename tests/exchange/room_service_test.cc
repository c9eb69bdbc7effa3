// ROOM SERVICE on the demo database: the lines, item details and counters a posting writes, the
// reply, the faults answered before anything is written, and a posting that fails part-way.
#include <gtest/gtest.h>

#include <utility>

#include "exchange/add_cargo.h"
#include "exchange/room_service_order.h"
#include "platform/xbase/table_maintenance.h"
#include "tests/exchange/room_service_fixture.h"
#include "tests/exchange/table_rows.h"

namespace exchange {
namespace {

using testing_support::ErrorBody;
using testing_support::Item;
using testing_support::ItemXml;
using testing_support::kSuccessReply;
using testing_support::kTwoItems;
using testing_support::RecordCount;
using testing_support::RoomServiceRequest;
using testing_support::RoomServiceTest;
using testing_support::RowsFrom;

// The two items make one charge of 2 × 10.00 + 1 × 5.00 = 25.00 and two tax lines. IV is 10% of
// 25.00 = 2.50, and SS is 5% of the juice's 5.00 = 0.25. The three lines take consecutives 00A3 to
// 00A5 under group 0041. The header then moves to group 0042 and consecutive 00A7.
TEST_F(RoomServiceTest, AnOrderPostsItsChargeItemsAndTaxesAndAdvancesTheFolio) {
  // The signed-in user's abbreviation fills USUARIO on every line.
  settings::Current().XUSER_ABREVIA = "REC";
  SetFolioCounters("100001", "0041", "00A3");
  const uint32_t lines_before = RecordCount(Table("DET_FOL"));
  const uint32_t items_before = RecordCount(Table("DET_FOL2"));

  EXPECT_EQ(
      Process(RoomServiceRequest("<Room>101</Room><Ordernumber>OR-77</Ordernumber>" + kTwoItems)),
      kSuccessReply);

  const std::string common =
      "NEGOCIO=HTL01|NUMERO=100001|ROOM=101|HAB_ORIGEN=101|FECHA=20240306|HORA=10:30:15|"
      "CIERRE_DIA=20240306|FECHA_O=20240306|";
  EXPECT_EQ(
      RowsFrom(Table("DET_FOL"), lines_before + 1),
      (std::vector<std::string>{
          common + "COD_TRANS=RS|COD_TRAN=RS|COD_RACK=|GRUPO=0041|CONSECUT=00A3|DOCUMEN=OR-77|"
                   "COMENTA=OR-77 06/03/24 10:30:15|PAGO=|VOID=0|ANULA=0|SI_IMP=0|MONEDA=01|"
                   "T_CAMBIO=1.0000|DEBITO=25.00|CREDITO=|ODEBITO=|OCREDITO=|OMONEDA=|OCAMBIO=|"
                   "USUARIO=REC",
          common + "COD_TRANS=IV|COD_TRAN=RS|COD_RACK=|GRUPO=0041|CONSECUT=00A4|DOCUMEN=OR-77|"
                   "COMENTA=Room Serv OR-77 06/03/24 10:30:15|PAGO=|VOID=|ANULA=|SI_IMP=1|"
                   "MONEDA=01|T_CAMBIO=1.0000|DEBITO=2.50|CREDITO=|ODEBITO=2.50|OCREDITO=0.00|"
                   "OMONEDA=01|OCAMBIO=1.0000|USUARIO=REC",
          common + "COD_TRANS=SS|COD_TRAN=RS|COD_RACK=|GRUPO=0041|CONSECUT=00A5|DOCUMEN=OR-77|"
                   "COMENTA=Room Serv OR-77 06/03/24 10:30:15|PAGO=|VOID=|ANULA=|SI_IMP=1|"
                   "MONEDA=01|T_CAMBIO=1.0000|DEBITO=0.25|CREDITO=|ODEBITO=0.25|OCREDITO=0.00|"
                   "OMONEDA=01|OCAMBIO=1.0000|USUARIO=REC",
      }));
  // Item details point back at the charge line through its GRUPO, CONSECUT and code. PRECIO is
  // quantity times price: 2 × 10.00 = 20.00.
  const std::string detail = "NEGOCIO=HTL01|NUMERO=100001|CONSECUT=00A3|GRUPO=0041|COD_TRANS=RS|";
  EXPECT_EQ(RowsFrom(Table("DET_FOL2"), items_before + 1),
            (std::vector<std::string>{
                detail + "COD_H_ART=|DESCRIP=Club sandwich|CANTIDAD=2.00|PRECIO=20.00",
                detail + "COD_H_ART=|DESCRIP=Jugo de naranja|CANTIDAD=1.00|PRECIO=5.00",
            }));
  EXPECT_EQ(FolioCounters("100001"), "0042 00A7");
}

// With the RS code marked as a credit, the charge goes to CREDITO. No item is read, so one zero
// line is posted and no details. The Ordernumber placed before Room is missed, so the line takes
// the default document. One line moves the demo counters from 0004 0008 to 0005 000A.
TEST_F(RoomServiceTest, AnEmptyOrderOnACreditCodePostsOneZeroChargeUnderTheDefaultDocument) {
  ChangeRecord("TRANSACS", "TRANSACS1", data::PadCut("HTL01", 15) + "RS",
               {{"CREDITO", xbase::Value::Numeric(1)}});
  const uint32_t lines_before = RecordCount(Table("DET_FOL"));
  const uint32_t items_before = RecordCount(Table("DET_FOL2"));

  // An Ordernumber before Room is not seen.
  EXPECT_EQ(Process(RoomServiceRequest("<Ordernumber>OR-1</Ordernumber><Room>101</Room>")),
            kSuccessReply);

  const std::vector<std::string> lines = RowsFrom(Table("DET_FOL"), lines_before + 1);
  ASSERT_EQ(lines.size(), 1u);
  for (const char* part :
       {"|GRUPO=0004|CONSECUT=0008|DOCUMEN=Room Serv.|COMENTA=Room Serv. 06/03/24 10:30:15|",
        "|DEBITO=|CREDITO=0.00|"}) {
    EXPECT_NE(lines[0].find(part), std::string::npos) << part << " in " << lines[0];
  }
  // Nobody has signed in at this station.
  EXPECT_TRUE(lines[0].ends_with("|USUARIO=")) << lines[0];
  EXPECT_EQ(RecordCount(Table("DET_FOL2")), items_before);
  EXPECT_EQ(FolioCounters("100001"), "0005 000A");
}

// Each posting adds one to GRUPO, which counts in decimal. It moves CONSECUT past its lines plus
// one, in digits and capital letters; for example, 000W plus four gives 0010 in the failure test.
// A one-line order moves it by two, as 00A3 to 00A5. Empty counters start from zero, and ZZZZ plus
// two comes back to 0001. A group of 9999 would need a fifth digit, so that order is refused and
// the counters stay.
TEST_F(RoomServiceTest, TheFolioCountersAdvanceOncePerPostingAndTwoNumbers) {
  const struct {
    const char* group;
    const char* consecutive;
    const char* after;  // "GRUPO CONSECUT" of the header after an order without taxes
    bool posted;
  } cases[] = {
      {"", "", "0001 0002", true},
      {"0041", "00A3", "0042 00A5", true},
      {"0007", "ZZZZ", "0008 0001", true},  // the consecutive wraps
      // A fifth digit would repeat group 1000 and merge two postings in the statement.
      {"9999", "0001", "9999 0001", false},
  };
  for (const auto& c : cases) {
    SetFolioCounters("100001", c.group, c.consecutive);
    const std::string reply = Process(RoomServiceRequest("<Room>101</Room>"));
    EXPECT_EQ(reply == kSuccessReply, c.posted) << c.group << reply;
    EXPECT_EQ(FolioCounters("100001"), c.after) << c.group;
  }
}

// Only SS is marked as a credit, so its tax line moves to CREDITO and OCREDITO. IV and the charge
// stay on the debit side, since each line follows its own code.
TEST_F(RoomServiceTest, EachTaxLineTakesTheSideOfItsOwnCode) {
  ChangeRecord("TRANSACS", "TRANSACS1", data::PadCut("HTL01", 15) + "SS",
               {{"CREDITO", xbase::Value::Numeric(1)}});
  const uint32_t lines_before = RecordCount(Table("DET_FOL"));
  EXPECT_EQ(Process(RoomServiceRequest("<Room>101</Room>" + kTwoItems)), kSuccessReply);
  const std::vector<std::string> lines = RowsFrom(Table("DET_FOL"), lines_before + 1);
  ASSERT_EQ(lines.size(), 3u);
  const struct {
    const char* code;
    const char* amounts;
  } expected[] = {
      {"|COD_TRANS=RS|", "|DEBITO=25.00|CREDITO=|"},
      {"|COD_TRANS=IV|", "|DEBITO=2.50|CREDITO=|ODEBITO=2.50|OCREDITO=0.00|"},
      {"|COD_TRANS=SS|", "|DEBITO=|CREDITO=0.25|ODEBITO=0.00|OCREDITO=0.25|"},
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find(expected[i].code), std::string::npos) << lines[i];
    EXPECT_NE(lines[i].find(expected[i].amounts), std::string::npos) << lines[i];
  }
}

// The stored rate is 1 / 508.75 ≈ 0.0019656, kept as 0.0020. The line's amount is 25 × 0.0020 =
// 0.05, in room 109's folio 100009.
TEST_F(RoomServiceTest, AmountsAreConvertedWithTheRateTheLineStores) {
  // Room 109's folio is kept in dollars; the order comes in colones at 508.75 per dollar.
  const uint32_t lines_before = RecordCount(Table("DET_FOL"));
  EXPECT_EQ(Process(RoomServiceRequest("<Room>109</Room>" +
                                       ItemXml({"CS01", "Club", "1", "25", "0", "0", "0"}))),
            kSuccessReply);
  const std::vector<std::string> lines = RowsFrom(Table("DET_FOL"), lines_before + 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("|NUMERO=100009|"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("|T_CAMBIO=0.0020|DEBITO=0.05|"), std::string::npos) << lines[0];
}

// Room 103's lines go to folio 100003, and folio 100001's counters stay untouched.
TEST_F(RoomServiceTest, EachRoomOfAReservationPostsToItsOwnFolio) {
  // Reservation R00001 holds rooms 101, 102 and 103; the order is for the third.
  const std::string before_101 = FolioCounters("100001");
  const uint32_t lines_before = RecordCount(Table("DET_FOL"));
  EXPECT_EQ(Process(RoomServiceRequest("<Room>103</Room>" + kTwoItems)), kSuccessReply);
  for (const std::string& line : RowsFrom(Table("DET_FOL"), lines_before + 1)) {
    EXPECT_NE(line.find("|NUMERO=100003|ROOM=103|"), std::string::npos) << line;
  }
  EXPECT_EQ(FolioCounters("100001"), before_101);
}

// Each reply names the first rule broken. The checks run in this order: Room, Ordernumber, each
// item's children in turn, then the stay and its folio. Blanks around the room are dropped before
// the lookup, as the message "ROOM 999" shows.
TEST_F(RoomServiceTest, FaultsAreAnsweredBeforeAnythingIsPosted) {
  const Item good{"CS01", "Club", "1", "5", "10", "0", "0"};
  // Copies the good item and applies one change, so each row breaks a single field.
  auto with = [&](auto change) {
    Item item = good;
    change(item);
    return ItemXml(item);
  };
  const struct {
    std::string arguments;
    std::string error;
  } cases[] = {
      {"<Ordernumber>1</Ordernumber>", "No Room"},
      {"<Room></Room>", "Bad Room: Empty"},
      {"<Room>101</Room><Ordernumber></Ordernumber>", "Bad Ordernumber: Empty"},
      {"<Room>101</Room>" + with([](Item& i) { i.price = ""; }), "Bad Price: Empty"},
      {"<Room>101</Room>" + with([](Item& i) { i.tax3 = ""; }), "Bad Tax3: Empty"},
      {"<Room>101</Room><ITEM><Code>A</Code><Descrip>B</Descrip></ITEM>", "No Quantity"},
      // Each child is searched from the one before it: a Code after Descrip is not seen.
      {"<Room>101</Room><ITEM><Descrip>B</Descrip><Code>A</Code><Quantity>1</Quantity>"
       "<Price>1</Price><Tax1>0</Tax1><Tax2>0</Tax2><Tax3>0</Tax3></ITEM>",
       "No Descrip"},
      // A bad second item stops the order even though the first was good.
      {"<Room>101</Room>" + ItemXml(good) + "<ITEM><Code>X</Code></ITEM>", "No Descrip"},
      // The items are read before the stay is looked up.
      {"<Room>999</Room><ITEM></ITEM>", "No Code"},
      {"<Room> 999 </Room>" + ItemXml(good), "ROOM 999 not registered"},
      // Room 106's stay has no folio.
      {"<Room>106</Room>" + ItemXml(good), "No Folio"},
  };
  // Taken once before all rows, so the final checks show that no row wrote a line, a detail or a
  // counter.
  const uint32_t lines_before = RecordCount(Table("DET_FOL"));
  const uint32_t items_before = RecordCount(Table("DET_FOL2"));
  const std::string counters = FolioCounters("100001");
  for (const auto& c : cases) {
    const std::string reply = Process(RoomServiceRequest(c.arguments));
    // The whole body must be the error, so a reply with anything more fails.
    EXPECT_NE(reply.find("<soap:Body>\r\n" + ErrorBody(c.error) + "</soap:Body>"),
              std::string::npos)
        << c.arguments << "\n"
        << reply;
  }
  EXPECT_EQ(RecordCount(Table("DET_FOL")), lines_before);
  EXPECT_EQ(RecordCount(Table("DET_FOL2")), items_before);
  EXPECT_EQ(FolioCounters("100001"), counters);
}

class RoomServiceFailureTest : public RoomServiceTest {
 protected:
  // Clears the write probe before the fixture's own teardown, so no probe set by a test outlives
  // it.
  void TearDown() override {
    SetPostingWriteProbe(nullptr);
    RoomServiceTest::TearDown();
  }
};

// The writes of the two-item order, in order: the folio header's counters, the charge line, two
// item details and two tax lines (all hidden), then the five records made visible.
constexpr int kTwoItemWrites = 11;

// The probe throws before write number `failing_write`. The folio's numbers are taken by write 0,
// so a failure at 0 leaves 0004 0008. Each later attempt keeps its group and four consecutives
// even though it fails, reaching 0012 0014 after eight more. Whatever was written remains only as
// deleted records, and the indexes still verify.
TEST_F(RoomServiceFailureTest, APostingThatFailsPartWayLeavesOnlyDeletedRecordsAndAGap) {
  const struct {
    int failing_write;
    const char* name;
    size_t lines_written, items_written;  // before the failing write
    const char* counters;                 // of the folio afterwards: the numbers stay taken
  } cases[] = {
      {0, "folio header", 0, 0, "0004 0008"},
      {1, "charge line", 0, 0, "0005 000C"},
      {2, "first item", 1, 0, "0006 000G"},
      {3, "second item", 1, 1, "0007 000K"},
      {4, "first tax", 1, 2, "0008 000O"},
      {5, "second tax", 2, 2, "0009 000S"},
      {6, "showing the items", 3, 2, "0010 000W"},
      {8, "showing the first tax", 3, 2, "0011 0010"},
      {10, "showing the charge", 3, 2, "0012 0014"},
  };
  const std::string request =
      RoomServiceRequest("<Room>101</Room><Ordernumber>OR-9</Ordernumber>" + kTwoItems);
  for (const auto& c : cases) {
    const uint32_t lines_before = RecordCount(Table("DET_FOL"));
    const uint32_t items_before = RecordCount(Table("DET_FOL2"));
    // `writes_done` counts the writes already finished, so throwing here stops the posting just
    // before the next one.
    SetPostingWriteProbe([&](int writes_done) {
      if (writes_done == c.failing_write) throw std::runtime_error("disk full");
    });
    const std::string reply = Process(request);
    EXPECT_NE(reply.find(ErrorBody("Posting failed")), std::string::npos) << c.name << reply;
    const std::vector<std::string> lines = RowsFrom(Table("DET_FOL"), lines_before + 1);
    const std::vector<std::string> items = RowsFrom(Table("DET_FOL2"), items_before + 1);
    EXPECT_EQ(lines.size(), c.lines_written) << c.name;
    EXPECT_EQ(items.size(), c.items_written) << c.name;
    // A first character of "*" is the table's deletion mark, so none of the written rows is
    // visible.
    for (const std::vector<std::string>* rows : {&lines, &items}) {
      for (const std::string& row : *rows) EXPECT_EQ(row.substr(0, 1), "*") << c.name << row;
    }
    EXPECT_EQ(FolioCounters("100001"), c.counters) << c.name;
  }
  for (const char* table : {"DET_FOL", "DET_FOL2", "ENC_FOL"}) {
    // Verify checks each index tag of the table; an empty problems list means the tags agree with
    // the records left behind.
    for (const xbase::VerifyReport& report : xbase::Verify(Table(table))) {
      EXPECT_TRUE(report.problems.empty())
          << table << " " << report.tag << ": " << report.problems.front();
    }
  }

  // The header was released, and the hidden lines of the failed order do not make the same
  // order a repeat: sent again, it is posted under the next numbers.
  SetPostingWriteProbe(nullptr);
  // The failed attempts left the header at 0012 0014, so the order sent again starts there and
  // leaves 0013 0018.
  const uint32_t lines_before = RecordCount(Table("DET_FOL"));
  EXPECT_EQ(Process(request), kSuccessReply);
  const std::vector<std::string> lines = RowsFrom(Table("DET_FOL"), lines_before + 1);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("|GRUPO=0012|CONSECUT=0014|"), std::string::npos) << lines[0];
  EXPECT_EQ(FolioCounters("100001"), "0013 0018");
}

// The probe runs before each write and records what a reader of the tables would see. The first
// entry comes before the counters change. The numbers are then taken while every line stays
// hidden. After that the two details, the two taxes and finally the charge become visible one by
// one.
TEST_F(RoomServiceFailureTest, BeforeEachWriteTheFolioShowsNoneOrAllOfThePostingsLines) {
  const uint32_t lines_before = RecordCount(Table("DET_FOL"));
  const uint32_t items_before = RecordCount(Table("DET_FOL2"));
  // What another program sees before each write: the folio's counters and how many of the
  // posting's lines and item details are visible.
  std::vector<std::string> seen;
  SetPostingWriteProbe([&](int) {
    auto visible = [&](const char* table, uint32_t before) {
      int count = 0;
      // A row counts as visible when it lacks the deletion mark.
      for (const std::string& row : RowsFrom(Table(table), before + 1)) count += row[0] != '*';
      return std::to_string(count);
    };
    seen.push_back(FolioCounters("100001") + " lines " + visible("DET_FOL", lines_before) +
                   " items " + visible("DET_FOL2", items_before));
  });
  EXPECT_EQ(Process(RoomServiceRequest("<Room>101</Room>" + kTwoItems)), kSuccessReply);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "0004 0008 lines 0 items 0",  // the numbers are taken first
                      "0005 000C lines 0 items 0",  // then the lines are written hidden
                      "0005 000C lines 0 items 0",
                      "0005 000C lines 0 items 0",
                      "0005 000C lines 0 items 0",
                      "0005 000C lines 0 items 0",
                      "0005 000C lines 0 items 0",  // then shown: item details, taxes, charge
                      "0005 000C lines 0 items 1",
                      "0005 000C lines 0 items 2",
                      "0005 000C lines 1 items 2",
                      "0005 000C lines 2 items 2",
                  }));
  EXPECT_EQ(seen.size(), static_cast<size_t>(kTwoItemWrites));
}

// "999,999,999,999" reads as 999999999999, too wide for the line's amount field, so the posting
// fails. The hidden charge line stays deleted and the numbers stay taken: one line moves 0004 0008
// to 0005 000A.
TEST_F(RoomServiceFailureTest, AnAmountTooLargeForItsFieldFailsInsteadOfStoringAsterisks) {
  const uint32_t lines_before = RecordCount(Table("DET_FOL"));
  const std::string reply = Process(RoomServiceRequest(
      "<Room>101</Room>" + ItemXml({"X", "Banquete", "1", "999,999,999,999", "0", "0", "0"})));
  EXPECT_NE(reply.find(ErrorBody("Posting failed")), std::string::npos) << reply;
  const std::vector<std::string> lines = RowsFrom(Table("DET_FOL"), lines_before + 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 1), "*") << lines[0];
  EXPECT_EQ(FolioCounters("100001"), "0005 000A");
}

// Before each of the eleven writes another cursor tries to lock the folio header. Every attempt is
// refused, so the header is locked before the first write and held through the last.
TEST_F(RoomServiceFailureTest, TheFolioHeaderStaysLockedUntilThePostingIsVisible) {
  std::vector<int> refused;
  SetPostingWriteProbe([&](int writes_done) {
    xbase::Cursor other_station(Table("ENC_FOL"));
    other_station.SetOrder("ENC_FOL");
    ASSERT_TRUE(other_station.Seek(xbase::Value::Character(Key("100001"))));
    if (!other_station.RLock()) refused.push_back(writes_done);
  });
  EXPECT_EQ(Process(RoomServiceRequest("<Room>101</Room>" + kTwoItems)), kSuccessReply);
  std::vector<int> every_write(kTwoItemWrites);
  for (int i = 0; i < kTwoItemWrites; ++i) every_write[i] = i;
  EXPECT_EQ(refused, every_write);
}

// OrderNumber skips commas anywhere, so "12,5" is 125. It skips leading blanks, takes one sign and
// a decimal point, and stops at the first other character: "1e3" is 1 and "0x10" is 0. Text
// without digits gives 0.
TEST(OrderNumberTest, CommasAreThousandsSeparatorsAndReadingStopsAtTheFirstStrayCharacter) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"1,250.00", 1250}, {"12,5", 125}, {"  -3.5kg", -3.5}, {"+.5", 0.5}, {"1e3", 1},
      {"abc", 0},         {"", 0},       {"-", 0},           {"7.", 7},    {"0x10", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(OrderNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace exchange
