/*
 * Builds ROOM SERVICE requests with the demo login and reads and changes the demo database's folio
 * tables. RoomServiceTest adds the path of each table, the folio header's key, and helpers that
 * set and read the header's GRUPO and CONSECUT counters. A test can therefore fix the numbers a
 * posting will take and compare them afterwards. ChangeRecord underlies the setter: it finds a
 * record by tag and key, locks it, writes the fields and unlocks it.
 */
#pragma once
// ROOM SERVICE requests and the demo database's tables as a posting leaves them.

#include <string>
#include <utility>
#include <vector>

#include "lib/data/text_fields.h"
#include "platform/xbase/cursor.h"
#include "tests/exchange/exchange_fixture.h"
#include "tests/exchange/reply_frame.h"

namespace testing_support {

// Every field is a string, so a test can send an empty or malformed value as it stands.
struct Item {
  std::string code, descrip, quantity, price, tax1, tax2, tax3;
};

// The children always go in this order, with a fixed Notes element last. The order matters because
// each child is searched from the one before it.
inline std::string ItemXml(const Item& item) {
  return "<ITEM><Code>" + item.code + "</Code><Descrip>" + item.descrip + "</Descrip><Quantity>" +
         item.quantity + "</Quantity><Price>" + item.price + "</Price><Tax1>" + item.tax1 +
         "</Tax1><Tax2>" + item.tax2 + "</Tax2><Tax3>" + item.tax3 +
         "</Tax3><Notes>sin hielo</Notes></ITEM>";
}

// Wraps the arguments in a ROOM SERVICE action behind the demo login.
inline std::string RoomServiceRequest(const std::string& arguments) {
  return Envelope(Login("ZIRUVUZ", "ZV-2024") + "<ACTIONS><Action>ROOM SERVICE</Action>" +
                  arguments + "</ACTIONS>");
}

// Two items: 2 x 10.00 with tax 1 at 10%, and 1 x 5.00 with tax 1 at 10% and tax 2 at 5%.
inline const std::string kTwoItems =
    ItemXml({"CS01", "Club sandwich", "2", "10.00", "10", "0", "0"}) +
    ItemXml({"JN02", "Jugo de naranja", "1", "5.00", "10", "5", "0"});

// The Success reply, with the Content-Length the peer must see written as given.
inline const std::string kSuccessReply =
    ReplyFrame("<ZIRUVUZ><MESSAGE>Success</MESSAGE></ZIRUVUZ>\r\n", 294);

inline std::string ErrorBody(const std::string& text) {
  return "<ZIRUVUZ><ERROR>" + text + "</ERROR></ZIRUVUZ>\r\n";
}

class RoomServiceTest : public testing_support::ExchangeFixture {
 protected:
  // The path of a table's .DBF file in the fixture's BASES directory.
  std::string Table(const char* name) const { return dir_.File("BASES") + "/" + name + ".DBF"; }

  // Changes fields of the record found under `key` on `tag`.
  void ChangeRecord(const char* table, const char* tag, const std::string& key,
                    const std::vector<std::pair<const char*, xbase::Value>>& values) {
    // Fails the test when the key is not found or the lock is refused. These ASSERTs return only
    // from this helper, and the calling test goes on.
    xbase::Cursor cursor(Table(table));
    cursor.SetOrder(tag);
    ASSERT_TRUE(cursor.Seek(xbase::Value::Character(key))) << table << " " << key;
    ASSERT_TRUE(cursor.RLock());
    for (const auto& [field, value] : values) cursor.Put(field, value);
    cursor.Unlock();
  }

  void SetFolioCounters(const std::string& folio, const std::string& group,
                        const std::string& consecutive) {
    // Writes both counters in one locked change of folio `folio`'s header, so the next posting
    // starts from them.
    ChangeRecord("ENC_FOL", "ENC_FOL", Key(folio),
                 {{"GRUPO", xbase::Value::Character(group)},
                  {"CONSECUT", xbase::Value::Character(consecutive)}});
  }

  // "GRUPO CONSECUT" of a folio header.
  std::string FolioCounters(const std::string& folio) const {
    // A missing header gives "no folio" text instead of failing, so the comparison that uses it
    // shows the cause.
    xbase::Cursor headers(Table("ENC_FOL"));
    headers.SetOrder("ENC_FOL");
    if (!headers.Seek(xbase::Value::Character(Key(folio)))) return "no folio " + folio;
    return headers.Get("GRUPO").str + " " + headers.Get("CONSECUT").str;
  }

  // The business code and the folio are each padded or cut to 15 characters; the ENC_FOL tag is
  // sought with this key.
  static std::string Key(const std::string& folio) {
    return data::PadCut("HTL01", 15) + data::PadCut(folio, 15);
  }
};

}  // namespace testing_support
