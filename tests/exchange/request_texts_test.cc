// The texts a request carries, as the hotel's tables hold them: UTF-8 (what the peer declares)
// converted to Windows-1252, anything else kept byte for byte, the request log left as received.
#include <gtest/gtest.h>

#include "lib/data/text_fields.h"
#include "tests/exchange/exchange_fixture.h"
#include "tests/exchange/table_rows.h"

namespace exchange {
namespace {

using testing_support::Envelope;
using testing_support::Login;
using testing_support::RecordCount;

// The same GETINFO for room 101 each time; only the name bytes vary.
std::string GetInfo(const std::string& first, const std::string& last) {
  return "<ACTIONS><Action>GETINFO</Action><Room>101</Room><FirstName>" + first +
         "</FirstName><LastName>" + last + "</LastName></ACTIONS>";
}

// The path of a table's .DBF file in the fixture's BASES directory.
class RequestTextsTest : public testing_support::ExchangeFixture {
 protected:
  std::string Table(const char* name) const { return dir_.File("BASES") + "/" + name + ".DBF"; }
};

// A name that is valid UTF-8 is converted before the match, so it meets the stored bytes. A name
// that is not valid UTF-8 is compared byte for byte and matches only if it already equals them;
// this covers Windows-1252, over-long and cut-short names. Case is ignored for ASCII letters only,
// so an accented capital does not meet its small letter.
TEST_F(RequestTextsTest, NamesMatchInUtf8AndInTheTablesOwnBytes) {
  // Room 101's guest is stored as José Muñoz, in Windows-1252.
  const struct {
    const char* name;
    std::string first, last;
    bool matches;
  } cases[] = {
      {"UTF-8", "Jos\xC3\xA9", "Mu\xC3\xB1oz", true},
      {"Windows-1252, not valid UTF-8: kept", "Jos\xE9", "Mu\xF1oz", true},
      {"UTF-8, ASCII letters in another case", "jOS\xC3\xA9", "mU\xC3\xB1OZ", true},
      {"UTF-8, another guest", "In\xC3\xA9s", "Mu\xC3\xB1oz", false},
      {"UTF-8, an accented capital is not an accented small letter", "JOS\xC3\x89", "MU\xC3\x91OZ",
       false},
      {"over-long form of the e acute: not UTF-8, kept", "Jos\xE0\x83\xA9", "Mu\xC3\xB1oz", false},
      {"truncated sequence: not UTF-8, kept", "Jos\xC3\xA9\xC3", "Mu\xC3\xB1oz", false},
  };
  for (const auto& c : cases) {
    const std::string request = Envelope(Login("ZIRUVUZ", "ZV-2024") + GetInfo(c.first, c.last));
    const std::string reply = Process(request);
    if (c.matches) {
      EXPECT_NE(reply.find("<Room>101</Room>"), std::string::npos) << c.name << ": " << reply;
    } else {
      EXPECT_NE(reply.find("<ERROR>Name Mismatch</ERROR>"), std::string::npos)
          << c.name << ": " << reply;
    }
    // The log keeps the bytes received.
    EXPECT_NE(LogRecords().at(LogRecords().size() - 2).info.find(c.first + "</FirstName>"),
              std::string::npos)
        << c.name;
  }
}

// Adds a user whose name and password hold letters outside ASCII. The block closes the cursor
// before any request is processed. Either encoding of the same credentials passes, and a different
// password is refused.
TEST_F(RequestTextsTest, CredentialsAreComparedInTheTablesOwnBytes) {
  {
    xbase::Cursor users(Table("U_DIZU"));
    ASSERT_TRUE(users.Append());
    users.Put("NEGOCIO", xbase::Value::Character("HTL01"));
    users.Put("USUARIO", xbase::Value::Character("RECEPCI\xD3N"));
    users.Put("PASS", xbase::Value::Character("Se\xF1or-1"));
    users.Unlock();
  }
  const struct {
    const char* name;
    std::string user, password, answer;
  } cases[] = {
      {"UTF-8", "RECEPCI\xC3\x93N", "Se\xC3\xB1or-1", "<Room>101</Room>"},
      {"Windows-1252", "RECEPCI\xD3N", "Se\xF1or-1", "<Room>101</Room>"},
      {"UTF-8, another password", "RECEPCI\xC3\x93N", "Se\xC3\xB1or-2", "<ERROR>Bad User</ERROR>"},
  };
  for (const auto& c : cases) {
    const std::string reply =
        Process(Envelope(Login(c.user, c.password) + GetInfo("Jos\xC3\xA9", "Mu\xC3\xB1oz")));
    EXPECT_NE(reply.find(c.answer), std::string::npos) << c.name << ": " << reply;
  }
}

// Descriptions and the order number go through the same conversion. A character Windows-1252 lacks
// is stored as "?". A single stray byte keeps the whole text as sent, including its valid UTF-8
// pair. DOCUMEN shows the conversion applied to the order number as well.
TEST_F(RequestTextsTest, ItemTextsAreStoredInTheTablesOwnBytes) {
  const struct {
    const char* name;
    std::string sent, stored;
  } cases[] = {
      {"UTF-8, with a character the set lacks", "Caf\xC3\xA9 ni\xC3\xB1o \xE2\x82\xAC \xE2\x98\x95",
       "Caf\xE9 ni\xF1o \x80 ?"},
      {"Windows-1252, not valid UTF-8: kept", "Caf\xE9 ni\xF1o \x80", "Caf\xE9 ni\xF1o \x80"},
      {"a stray byte in UTF-8: kept", "Caf\xC3\xA9 \xC3", "Caf\xC3\xA9 \xC3"},
  };
  int order = 0;  // each case its own order, so none is taken for a repeat
  for (const auto& c : cases) {
    const uint32_t lines_before = RecordCount(Table("DET_FOL"));
    const uint32_t items_before = RecordCount(Table("DET_FOL2"));
    const std::string reply = Process(Envelope(
        Login("ZIRUVUZ", "ZV-2024") +
        "<ACTIONS><Action>ROOM SERVICE</Action><Room>101</Room><Ordernumber>N\xC2\xBA " +
        std::to_string(++order) + "</Ordernumber><ITEM><Code>CAF</Code><Descrip>" + c.sent +
        "</Descrip><Quantity>1</Quantity><Price>2.50</Price><Tax1>0</Tax1><Tax2>0</Tax2>"
        "<Tax3>0</Tax3></ITEM></ACTIONS>"));
    ASSERT_NE(reply.find("<MESSAGE>Success</MESSAGE>"), std::string::npos) << c.name << reply;

    xbase::Cursor items(Table("DET_FOL2"));
    ASSERT_EQ(items.RecCount(), items_before + 1) << c.name;
    // The first record appended by this case. Fields come back blank-padded, hence TrimBlanks.
    items.GoTo(items_before + 1);
    EXPECT_EQ(data::TrimBlanks(items.Get("DESCRIP").str), c.stored) << c.name;
    xbase::Cursor lines(Table("DET_FOL"));
    lines.GoTo(lines_before + 1);
    EXPECT_EQ(data::TrimBlanks(lines.Get("DOCUMEN").str), "N\xBA " + std::to_string(order))
        << c.name;
  }
}

}  // namespace
}  // namespace exchange
