// GETINFO on the demo database: the whole reply for an in-house guest, how room and names are
// matched, and the formats of numbers, dates and missing values.
#include <gtest/gtest.h>

#include "lib/data/write_protocol.h"
#include "tests/exchange/exchange_fixture.h"

namespace exchange {
namespace {

using testing_support::BodyOf;

using testing_support::Envelope;
using testing_support::Login;

// Builds a GETINFO request logged in with the demo credentials; room and names are pasted into the
// XML exactly as given, so the cases below reach the server with their blanks and case untouched.
std::string GetInfoRequest(const std::string& room, const std::string& first,
                           const std::string& last) {
  return Envelope(Login("ZIRUVUZ", "ZV-2024") + "<ACTIONS><Action>GETINFO</Action><Room>" + room +
                  "</Room><FirstName>" + first + "</FirstName><LastName>" + last +
                  "</LastName></ACTIONS>");
}

class GetInfoTest : public testing_support::ExchangeFixture {};

TEST_F(GetInfoTest, TheStayOfAnInHouseGuestIsAnsweredWhole) {
  // Room 101: José Muñoz, one adult and two children, 5 to 7 March, plan BAR.
  const std::string expected =
      "POST /interface/xxxxx HTTP/1.1\r\n"
      "Host: www.opentravel.org\r\n"
      "Content-Type: text/xml encoding='UTF-8'; charset=utf-8\r\n"
      "Content-Length: 522\r\n"
      "\r\n"
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
      "<soap:Header>\r\n"
      "</soap:Header>\r\n"
      "<soap:Body>\r\n"
      "<ACTIONS>\r\n"
      "<Action>GETINFO</Action>\r\n"
      "<Room>101</Room>\r\n"
      "<Adults>1</Adults>\r\n"
      "<Childs>2</Childs>\r\n"
      "<email>huesped0@correo.example</email>\r\n"
      "<Arrival>2024-03-05</Arrival>\r\n"
      "<Departure>2024-03-07</Departure>\r\n"
      "<OpenCredit>1</OpenCredit>\r\n"
      "<RatePlan>Tarifa rack</RatePlan>\r\n"
      "</ACTIONS>\r\n"
      "</soap:Body>\r\n"
      "</soap:Envelope>\r\n";
  // The names use single-byte escapes (\xE9, \xF1), not UTF-8 sequences.
  EXPECT_EQ(Process(GetInfoRequest("101", "Jos\xE9", "Mu\xF1oz")), expected);
  const std::vector<testing_support::LogRecord> log = LogRecords();
  // The request makes two log records; the second holds the reply from the SOAP header to the end,
  // without the HTTP lines.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].info, expected.substr(expected.find("<soap:Header>")));
}

// Each case must still answer for room 101. The room "101" plus 12 blanks is 15 characters, so the
// trailing X is the 16th and dropped. "Jos\xE9" plus 16 blanks is 20 characters, so "xyz" lies
// past the part compared.
TEST_F(GetInfoTest, RoomAndNamesMatchAsTheHotelStoresThem) {
  const struct {
    const char* name;
    std::string room, first, last;
  } cases[] = {
      {"blanks around the room", " 101 ", "Jos\xE9", "Mu\xF1oz"},
      {"room cut to 15 characters", "101            X", "Jos\xE9", "Mu\xF1oz"},
      {"names in another case", "101", "jOS\xE9", "mU\xF1OZ"},
      {"only the first 20 characters count", "101", "Jos\xE9                xyz", "Mu\xF1oz"},
  };
  // The case name labels any failing expectation, and the loop goes on to the remaining cases.
  for (const auto& c : cases) {
    EXPECT_NE(Process(GetInfoRequest(c.room, c.first, c.last)).find("<Room>101</Room>"),
              std::string::npos)
        << c.name;
  }
}

TEST_F(GetInfoTest, OddStayValuesKeepTheirFormats) {
  // Room 102's stay: the widest count, none, no e-mail, no departure, a reservation that is gone.
  tables_.DET_RES2->SetOrder("DET_RS30");
  // DET_RS30 is searched with Negocio followed by "1" and the room number; the test stops here if
  // room 102 has no such record.
  ASSERT_TRUE(tables_.DET_RES2->Seek(tables_.Negocio + "1" + "102"));
  // The names are taken from the record itself, so the request matches whatever the demo database
  // stores for room 102.
  const std::string first = tables_.DET_RES2->FieldGet("NOMBRE").str;
  const std::string last = tables_.DET_RES2->FieldGet("APELLIDO1").str;
  // The edit is opened on the current record before the puts below, and Commit ends it.
  data::RecordEdit edit = data::RecordEdit::CurrentRecord(*tables_.DET_RES2);
  tables_.DET_RES2->FieldPut("N_ADULT", xbase::Value::Numeric(9999));
  tables_.DET_RES2->FieldPut("N_NINHO", xbase::Value::Numeric(0));
  tables_.DET_RES2->FieldPut("EMAIL", xbase::Value::Character(""));
  // A zero date comes back as 0000-00-00 rather than an empty element.
  tables_.DET_RES2->FieldPut("F_FINAL", xbase::Value::Date(0));
  // With this code the expected reply shows an empty RatePlan, while OpenCredit stays 1.
  tables_.DET_RES2->FieldPut("COD_RES", xbase::Value::Character("GONE"));
  edit.Commit();

  // BodyOf keeps only the ACTIONS part. 9999 is printed without padding, and the arrival date is
  // the record's own, left unchanged.
  EXPECT_EQ(BodyOf(Process(GetInfoRequest("102", first, last))),
            "<ACTIONS>\r\n"
            "<Action>GETINFO</Action>\r\n"
            "<Room>102</Room>\r\n"
            "<Adults>9999</Adults>\r\n"
            "<Childs>0</Childs>\r\n"
            "<email></email>\r\n"
            "<Arrival>2024-03-04</Arrival>\r\n"
            "<Departure>0000-00-00</Departure>\r\n"
            "<OpenCredit>1</OpenCredit>\r\n"
            "<RatePlan></RatePlan>\r\n"
            "</ACTIONS>\r\n");
}

}  // namespace
}  // namespace exchange
