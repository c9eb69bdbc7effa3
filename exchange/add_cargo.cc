#include "exchange/add_cargo.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "exchange/repeated_order.h"
#include "lib/data/consecutive.h"
#include "lib/data/currency.h"
#include "lib/data/date_time.h"
#include "lib/data/text_fields.h"
#include "lib/data/write_protocol.h"
#include "lib/settings/settings.h"
#include "platform/callchain/call_scope.h"
#include "platform/xbase/number_format.h"

namespace exchange {

namespace {

// Key parts: the in-house state of a stay, a guest folio (not a master account), the stay's
// main folio.
constexpr char kInHouse[] = "1";
constexpr char kGuestFolio[] = "0";
constexpr char kMainFolio[] = "1";
constexpr char kTaxComment[] = "Room Serv ";

std::function<void(int)>& WriteProbe() {
  static std::function<void(int)> probe;
  return probe;
}

// The tables of one posting; each handle closes its table when it is dropped.
struct CargoTables {
  explicit CargoTables(const std::string& business)
      : NEGOCIOS(data::USE("NEGOCIOS", "NEGOCIOS")),
        DET_RES2(data::USE("DET_RES2", "DET_RS34")),
        TRANSACS(data::USE("TRANSACS", "TRANSACS1")),
        ENC_FOL(data::USE("ENC_FOL", "ENC_FOL")),
        DET_FOL(data::USE("DET_FOL", "DET_FOL")),
        DET_FOL2(data::USE("DET_FOL2", "DET_FOL2")),
        F_HOTEL(data::USE("F_HOTEL", "F_HOTEL")),
        F_VENTAS(data::USE("F_VENTAS", "F_VENTAS")),
        T_CAMBIO(data::USE("T_CAMBIO", "T_CAMBIO")) {
    F_HOTEL->Seek(business);
    F_VENTAS->Seek(business);
    NEGOCIOS->Seek(business);
  }
  data::TableHandle NEGOCIOS, DET_RES2, TRANSACS, ENC_FOL, DET_FOL, DET_FOL2, F_HOTEL, F_VENTAS,
      T_CAMBIO;
};

// Walks the reservation's in-house lines to the one of `room`; the stays cursor stays on it.
bool FindStayLine(data::WDBTable& stays, const std::string& business,
                  const std::string& reservation, const std::string& room) {
  if (!stays.Seek(business + kInHouse + reservation)) return false;
  for (; !stays.Eof(); stays.Skip()) {
    if (stays.FieldGet("NEGOCIO").str != business || stays.FieldGet("COD_RES").str != reservation ||
        stays.FieldGet("ESTADO").num != 1) {
      return false;
    }
    if (stays.FieldGet("COD_ROOMS").str == room) return true;
  }
  return false;
}

// Puts the folio cursor on the guest folio: the stay's main folio, else another of its folios.
bool FindFolio(CargoTables& tables, const std::string& business, const std::string& reservation,
               const std::string& room, const std::string& folio) {
  data::WDBTable& headers = *tables.ENC_FOL;
  if (!folio.empty()) {
    tables.ENC_FOL->SetOrder("ENC_FOL4");
    return headers.Seek(business + folio);
  }
  std::string key = business + reservation + room;
  if (FindStayLine(*tables.DET_RES2, business, reservation, room)) {
    tables.ENC_FOL->SetOrder("ENC_FOL5");
    key += tables.DET_RES2->FieldGet("COD_HAB").str + tables.DET_RES2->FieldGet("CODIGO").str;
  } else {
    tables.ENC_FOL->SetOrder("ENC_FOL13");
  }
  key += kGuestFolio;
  return headers.Seek(key + kMainFolio) || headers.Seek(key);
}

// A header without a number cannot take lines: they would belong to no folio.
bool FindNumberedFolio(CargoTables& tables, const std::string& business,
                       const std::string& reservation, const std::string& room,
                       const std::string& folio) {
  return FindFolio(tables, business, reservation, room, folio) &&
         !data::TrimBlanks(tables.ENC_FOL->FieldGet("NUMERO").str).empty();
}

// The group after `group`: its number plus one in four digits; an empty group gives "0001".
// Past "9999" the field would repeat an older group and merge two postings, so the posting fails.
std::string NextGroup(const std::string& group) {
  const double number = std::floor(xbase::ParseNumber(group)) + 1;
  if (!(number >= 0 && number <= 9999)) throw PostingFailed("no group after " + group);
  char text[8];
  std::snprintf(text, sizeof text, "%04d", static_cast<int>(number));
  return text;
}

// `value` for the numeric field `name`. A value the field cannot hold would be stored as
// asterisks and read back as another amount, so it fails the posting instead.
xbase::Value FittingNumber(const std::vector<xbase::FieldInfo>& fields, std::string_view name,
                           double value) {
  for (const xbase::FieldInfo& field : fields) {
    if (field.name != name) continue;
    if (xbase::FormatNumber(value, field.length, field.decimals).find('*') != std::string::npos) {
      throw PostingFailed(std::string(name) + " cannot hold " + std::to_string(value));
    }
    break;
  }
  return xbase::Value::Numeric(value);
}

struct CargoInput {
  const std::string& currency;
  const std::string& business;
  const std::string& room;
  const std::string& transaction;
  const std::string& document;
  double amount;
  const std::vector<ItemLine>& item_lines;
  const std::array<CargoTax, 3>& taxes;
  bool skip_repeated_order;
};

// One posting to the folio the header cursor stands on. The folio header is locked from the
// reading of its counters until the posting is visible, and the writes come in the order that
// keeps the folio sound wherever the process dies:
//   1. the advanced counters go to the header: the numbers are taken before any line has them;
//   2. the lines and item details are appended flagged deleted from their first write, hidden
//      from every program even while their fields are being filled in;
//   3. each is made visible (one record write each).
// A death in 1 or 2 leaves a gap in the numbering and hidden records; only a death between the
// first and the last write of 3 leaves part of the posting visible.
class FolioPosting {
 public:
  FolioPosting(CargoTables& tables, const CargoInput& input)
      : tables_(tables),
        input_(input),
        date_(data::XDATE()),
        time_(data::XTIME()),
        stamp_(" " + data::DateToText(date_) + " " + time_),
        line_fields_(tables.DET_FOL->DBStruct()),
        item_fields_(tables.DET_FOL2->DBStruct()) {}

  // False when the order was on the folio already and nothing was written.
  bool Post() {
    try {
      return WriteAll();
    } catch (const std::exception& e) {
      throw PostingFailed(e.what(), Undo());
    }
  }

 private:
  struct Line {
    std::string transaction;
    std::string comment;
    std::string consecutive;
    double amount;
    bool tax;
  };

  bool WriteAll() {
    data::WDBTable& header = *tables_.ENC_FOL;
    // The header is read again under the lock: no other station can take the same numbers or
    // post the same order meanwhile.
    header_edit_.emplace(data::RecordEdit::CurrentRecord(header));
    folio_ = header.FieldGet("NUMERO").str;
    group_ = header.FieldGet("GRUPO").str;
    const std::string next_group = NextGroup(group_);
    folio_currency_ = data::GET_MON_FOLIO({}, header, *tables_.NEGOCIOS);
    const double kind = tables_.F_VENTAS->FieldGet("T_CAMBIO").num;
    rate_ = data::CAMBIO_ACT(input_.business, *tables_.T_CAMBIO, folio_currency_, input_.currency,
                             std::nullopt, std::nullopt, static_cast<int>(kind));
    if (input_.skip_repeated_order && OrderOnFolio()) {
      ReleaseHeader();
      return false;
    }

    std::string consecutive = header.FieldGet("CONSECUT").str;
    const std::vector<Line> lines = LinesFrom(consecutive);
    // One number is passed over at the end of every posting.
    consecutive = data::NextConsecutive(data::NextConsecutive(lines.back().consecutive));
    TakeNumbers(next_group, consecutive);

    WriteLine(lines.front());
    for (const ItemLine& item : input_.item_lines) WriteItem(item, lines.front().consecutive);
    for (size_t tax = 1; tax < lines.size(); ++tax) WriteLine(lines[tax]);
    Reveal();
    ReleaseHeader();
    return true;
  }

  // Whether the folio holds this order's charge already: a platform that got no reply in time
  // sends the order again.
  bool OrderOnFolio() {
    return ChargeOnFolio(*tables_.DET_FOL,
                         {input_.business, folio_, input_.transaction, input_.document,
                          input_.amount, SideOf(input_.transaction)});
  }

  // The charge line, then one line per tax with an amount, numbered from `consecutive` on: the
  // charge and its item details share the first number, each tax line takes the next.
  std::vector<Line> LinesFrom(std::string consecutive) const {
    const std::string comment = data::TrimBlanks(input_.document) + stamp_;
    std::vector<Line> lines{{input_.transaction, comment, consecutive, input_.amount, false}};
    for (const CargoTax& tax : input_.taxes) {
      if (tax.amount == 0) continue;
      consecutive = data::NextConsecutive(consecutive);
      lines.push_back({tax.transaction, kTaxComment + comment, consecutive, tax.amount, true});
    }
    return lines;
  }

  void TakeNumbers(const std::string& group, const std::string& consecutive) {
    data::WDBTable& header = *tables_.ENC_FOL;
    BeforeWrite();
    header.FieldPut("GRUPO", xbase::Value::Character(group));
    header.FieldPut("CONSECUT", xbase::Value::Character(consecutive));
    header.Commit();  // written now; the lock stays
  }

  void ReleaseHeader() {
    header_edit_->Commit();
    header_edit_.reset();
  }

  void WriteLine(const Line& line) {
    data::WDBTable& lines = *tables_.DET_FOL;
    BeforeWrite();
    data::RecordEdit edit = data::RecordEdit::NewHiddenRecord(lines);  // hidden until Reveal
    written_lines_.push_back(lines.RecNo());
    auto put = [&](const char* field, xbase::Value value) { lines.FieldPut(field, value); };
    auto text = [](std::string value) { return xbase::Value::Character(std::move(value)); };
    auto number = [](double value) { return xbase::Value::Numeric(value); };
    const xbase::Value business_date = tables_.F_HOTEL->FieldGet("CIERRE_DIA");
    put("NEGOCIO", text(input_.business));
    put("NUMERO", text(folio_));
    put("ROOM", text(input_.room));
    put("HAB_ORIGEN", text(input_.room));
    put("FECHA", xbase::Value::Date(date_.julian()));
    put("HORA", text(time_));
    put("COD_TRANS", text(line.transaction));
    put("COD_TRAN", text(input_.transaction));
    put("GRUPO", text(group_));
    put("DOCUMEN", text(input_.document));
    put("COMENTA", text(line.comment));
    if (!line.tax) {
      put("VOID", number(0));
      put("ANULA", number(0));
    }
    put("SI_IMP", number(line.tax ? 1 : 0));
    put("MONEDA", text(input_.currency));
    put("CONSECUT", text(line.consecutive));
    put("T_CAMBIO", FittingNumber(line_fields_, "T_CAMBIO", rate_));
    put("CIERRE_DIA", business_date);
    put("FECHA_O", business_date);
    put("USUARIO", text(settings::Current().XUSER_ABREVIA));
    // The amount is converted with the rate as the line stores it.
    const double amount = line.amount * lines.FieldGet("T_CAMBIO").num;
    const char* side = SideOf(line.transaction);
    put(side, FittingNumber(line_fields_, side, amount));
    if (line.tax) {
      put("ODEBITO", lines.FieldGet("DEBITO"));
      put("OCREDITO", lines.FieldGet("CREDITO"));
      put("OMONEDA", lines.FieldGet("MONEDA"));
      put("OCAMBIO", lines.FieldGet("T_CAMBIO"));
    }
    edit.Commit();
  }

  void WriteItem(const ItemLine& item, const std::string& consecutive) {
    data::WDBTable& details = *tables_.DET_FOL2;
    BeforeWrite();
    data::RecordEdit edit = data::RecordEdit::NewHiddenRecord(details);  // hidden until Reveal
    written_items_.push_back(details.RecNo());
    auto put = [&](const char* field, xbase::Value value) { details.FieldPut(field, value); };
    put("NEGOCIO", xbase::Value::Character(input_.business));
    put("NUMERO", xbase::Value::Character(folio_));
    put("CONSECUT", xbase::Value::Character(consecutive));
    put("PRECIO", FittingNumber(item_fields_, "PRECIO", item.amount * (100 - item.discount) / 100));
    put("COD_H_ART", xbase::Value::Character(""));
    put("CANTIDAD", FittingNumber(item_fields_, "CANTIDAD", item.quantity));
    put("COD_TRANS", xbase::Value::Character(input_.transaction));
    put("DESCRIP", xbase::Value::Character(item.description));
    put("GRUPO", xbase::Value::Character(group_));
    edit.Commit();
  }

  // The field a line's amount goes in, by its transaction code's side.
  const char* SideOf(const std::string& transaction) {
    data::WDBTable& codes = *tables_.TRANSACS;
    const bool credit =
        codes.Seek(input_.business + transaction) && codes.FieldGet("CREDITO").num != 0;
    return credit ? "CREDITO" : "DEBITO";
  }

  // The charge line comes last: it is what shows the order as posted (and makes a repeat of it
  // recognised), so a death before it never hides missing tax lines behind a complete-looking
  // charge. The item details come first: nothing counts them without their charge line.
  void Reveal() {
    for (uint32_t record : written_items_) Show(tables_.DET_FOL2, record);
    for (size_t line = 1; line < written_lines_.size(); ++line) {
      Show(tables_.DET_FOL, written_lines_[line]);
    }
    Show(tables_.DET_FOL, written_lines_.front());
  }

  void Show(const data::TableHandle& table, uint32_t record) {
    BeforeWrite();
    data::SetDeleted(*table, record, false);
  }

  void BeforeWrite() {
    if (WriteProbe()) WriteProbe()(writes_done_);
    ++writes_done_;
  }

  // Hides every record written and releases the header. The numbers taken stay taken, though
  // the lock would allow giving them back: the hidden records still carry them (a recall of
  // deleted records would merge them into the next posting), and a failing disk could refuse
  // the header's write back halfway; a gap in the numbering harms nothing. The records that
  // cannot be hidden now (their file server went away) are returned, to be hidden once the
  // tables can be reached again.
  std::vector<PostingFailed::Record> Undo() noexcept {
    std::vector<PostingFailed::Record> unhidden;
    for (uint32_t record : written_lines_) Hide(tables_.DET_FOL, record, unhidden);
    for (uint32_t record : written_items_) Hide(tables_.DET_FOL2, record, unhidden);
    header_edit_.reset();  // released only now: no other posting reads the folio half undone
    return unhidden;
  }

  static void Hide(const data::TableHandle& table, uint32_t record,
                   std::vector<PostingFailed::Record>& unhidden) noexcept {
    try {
      data::SetDeleted(*table, record, true);
    } catch (const std::exception&) {
      try {
        unhidden.push_back({table->Name, record});
      } catch (const std::exception&) {
      }
    }
  }

  CargoTables& tables_;
  const CargoInput& input_;
  const data::Date date_;
  const std::string time_;
  const std::string stamp_;  // " dd/mm/yy HH:MM:SS", the end of every comment
  const std::vector<xbase::FieldInfo> line_fields_;
  const std::vector<xbase::FieldInfo> item_fields_;
  std::string folio_;
  std::string group_;
  std::string folio_currency_;
  double rate_ = 0;
  int writes_done_ = 0;
  std::optional<data::RecordEdit> header_edit_;  // the folio header, locked while posting
  std::vector<uint32_t> written_lines_;
  std::vector<uint32_t> written_items_;
};

}  // namespace

CargoResult ADD_CARGO(const std::string& currency, const std::string& business,
                      const std::string& room, const std::string& transaction,
                      const std::string& document, double amount, const std::string& reservation,
                      const std::vector<ItemLine>& item_lines, const std::array<CargoTax, 3>& taxes,
                      const std::string& folio, bool skip_repeated_order) {
  callchain::CallScope scope("ADD_CARGO");
  CargoTables tables(business);
  if (!FindNumberedFolio(tables, business, reservation, room, folio)) return {};
  const CargoInput input{currency, business,   room,  transaction,        document,
                         amount,   item_lines, taxes, skip_repeated_order};
  FolioPosting posting(tables, input);
  const bool posted = posting.Post();
  return {tables.ENC_FOL->FieldGet("NUMERO").str, !posted};
}

void SetPostingWriteProbe(std::function<void(int writes_done)> probe) {
  WriteProbe() = std::move(probe);
}

}  // namespace exchange
