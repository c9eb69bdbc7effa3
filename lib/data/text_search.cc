#include "lib/data/text_search.h"

#include <utility>

#include "lib/data/schema/key_widths.h"
#include "lib/data/text_fields.h"
#include "lib/data/write_protocol.h"
#include "lib/settings/settings.h"
#include "platform/xbase/case_table.h"
#include "platform/xbase/error.h"
#include "platform/xbase/table.h"

namespace data {
namespace {

// Table names, and the names of document fields, are compared on the width F_TXT_S gives a table.
constexpr int kNameWidth = schema::kIndexedTableNameWidth;

std::unique_ptr<TXT_SRCH>& IndexObject() {
  static std::unique_ptr<TXT_SRCH> index;
  return index;
}

std::string Text(xbase::Cursor& c, std::string_view field) { return c.Get(field).str; }

// The key of a word in tag TXT_SRCH4; the word is cut or padded to the T_ITEM field so that a
// word is never taken for a longer one that begins with it.
struct WordKey {
  std::string business, table, document, item;
  std::string Bytes() const { return business + table + document + item; }
  bool Matches(xbase::Cursor& c) const {
    return TrimRight(Text(c, "NEGOCIO")) == TrimRight(business) &&
           TrimRight(Text(c, "TABLA")) == TrimRight(table) &&
           TrimRight(Text(c, "DOCUMENTO")) == TrimRight(document) &&
           TrimRight(Text(c, "T_ITEM")) == TrimRight(item);
  }
};

// A record of the index that may be written: a free record, locked and checked to be still free
// once the lock is held (another station may have taken it meanwhile), or a new one.
RecordEdit TakeFreeRecord(WDBTable& table, xbase::Cursor& index) {
  while (index.Seek(xbase::Value::Character(kFreeIndexRecord))) {
    RecordEdit edit = RecordEdit::CurrentRecord(table);
    if (Text(index, "NEGOCIO") == kFreeIndexRecord && !index.Deleted()) return edit;
    edit.Commit();
  }
  return RecordEdit::NewRecord(table);
}

// The index keys of the words of `text` for one document, with the word index in key order.
std::vector<WordKey> KeysOf(xbase::Cursor& index, const std::string& business,
                            const std::string& document, const std::string& text,
                            const std::string& table) {
  index.SetOrder("TXT_SRCH4");
  const int item_width = index.fields()[index.FieldIndex("T_ITEM")].length;
  std::vector<WordKey> keys;
  for (const std::string& word : SplitWords(text)) {
    keys.push_back({PadCut(business, schema::kBusinessWidth),
                    PadCut(table, schema::kIndexTableWidth),
                    PadCut(document, schema::kIndexDocumentWidth), PadCut(word, item_width)});
  }
  return keys;
}

}  // namespace

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string rest = TrimBlanks(xbase::UpperCase(text));
  while (!rest.empty()) {
    size_t blank = rest.find(' ');
    std::string word = rest.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
    if (TrimBlanks(word).size() > 2) words.push_back(word);
  }
  return words;
}

void TXT_SRCH::INIT(std::any owner, const std::string& business) {
  SET_NEGOCIO(std::move(owner), business);
  Table = USE("TXT_SRCH", "TXT_SRCH");
}

void TXT_SRCH::AXIT() {
  KILLTABLA(Table);
  Table.reset();
}

void TXT_SRCH::SET_NEGOCIO(std::any owner, const std::string& business) {
  oParent = std::move(owner);
  Negocio = business;
}

void TXT_SRCH::ADD_TEXTO(const std::string& document, int id, const std::string& text,
                         const std::string& table) {
  xbase::Cursor& index = *Table->OpenArea().cursor;
  for (const WordKey& key : KeysOf(index, Negocio, document, text, table)) {
    if (index.SeekBytes(key.Bytes())) continue;
    RecordEdit edit = TakeFreeRecord(*Table, index);
    index.Put("NEGOCIO", xbase::Value::Character(key.business));
    index.Put("DOCUMENTO", xbase::Value::Character(key.document));
    index.Put("ID", xbase::Value::Numeric(id));
    index.Put("T_ITEM", xbase::Value::Character(key.item));
    index.Put("TABLA", xbase::Value::Character(key.table));
    edit.Commit();
  }
}

void TXT_SRCH::DEL_TEXTO(const std::string& document, int /*id*/, const std::string& text,
                         const std::string& table) {
  xbase::Cursor& index = *Table->OpenArea().cursor;
  for (const WordKey& key : KeysOf(index, Negocio, document, text, table)) {
    index.SeekBytes(key.Bytes());
    while (!index.Eof() && key.Matches(index)) {
      index.Skip(1);
      const uint32_t next = index.Eof() ? 0 : index.RecNo();
      index.Skip(-1);
      RecordEdit edit = RecordEdit::CurrentRecord(*Table);
      index.Put("NEGOCIO", xbase::Value::Character(kFreeIndexRecord));
      edit.Commit();
      if (next == 0) break;
      index.GoTo(next);
    }
  }
}

void LoadTextSearchConfiguration() {
  settings::Settings& globals = settings::Current();
  globals.XTXT_SRCH_FILES.clear();
  try {
    xbase::ResolveTablePath(globals.PATH + "BASES/F_TXT_S.DBF");
  } catch (const xbase::Error&) {
    return;  // no configuration: the word index is off
  }
  TableHandle config = USE("F_TXT_S", "T_TXT_S");
  for (config->GoTop(); !config->Eof(); config->Skip(1)) {
    globals.XTXT_SRCH_FILES.push_back(
        {config->FieldGet("TABLA").str, TrimBlanks(config->FieldGet("DOCUMENTO").str)});
  }
  KILLTABLA(config);
  IndexObject() = std::make_unique<TXT_SRCH>();
  IndexObject()->INIT({}, "");
}

void CloseTextSearch() {
  if (IndexObject()) IndexObject()->AXIT();
  IndexObject().reset();
  settings::Current().XTXT_SRCH_FILES.clear();
}

TXT_SRCH* XTXT_SRCH_OBJ() { return IndexObject().get(); }

void RegisterTextSearch(WTable& handle) {
  TextSearchSlot slot{false, "", handle.Name};
  const std::string name = PadCut(handle.Name, kNameWidth);
  for (const settings::TextSearchFile& file : settings::Current().XTXT_SRCH_FILES) {
    if (PadCut(file.table, kNameWidth) == name) {
      slot.feeds_index = true;
      slot.document_field = file.document_field;
      break;
    }
  }
  handle.OpenArea().text_search = std::move(slot);
}

void TextSearchHook(WDBTable& table, TextSearchMode mode) {
  TXT_SRCH* index = XTXT_SRCH_OBJ();
  // A closed table is left to the write that follows, which reports it.
  if (!index || !table.Used()) return;
  WorkArea& work_area = table.OpenArea();
  const TextSearchSlot slot = work_area.text_search;
  // The index table itself never feeds the index: its own writes would call the hook again.
  if (!slot.feeds_index || &table == index->Table.get()) return;

  xbase::Cursor& record = *work_area.cursor;
  std::vector<std::string> texts;
  std::string business, document;
  const std::string document_field = PadCut(slot.document_field, kNameWidth);
  for (int i = 0; i < record.FieldCount(); ++i) {
    const std::string& name = record.fields()[i].name;
    xbase::Value value = record.Get(i);
    if (value.type != xbase::ValueType::kCharacter || value.str.size() < 10 ||
        name.rfind("INFO_U", 0) == 0) {
      continue;
    }
    if (name == "NEGOCIO") business = value.str;
    if (PadCut(name, kNameWidth) == document_field) document = value.str;
    texts.push_back(std::move(value.str));
  }
  index->SET_NEGOCIO(index->oParent, business);
  if (record.Deleted()) return;
  for (const std::string& text : texts) {
    if (mode == TextSearchMode::kBeforeChange) {
      index->DEL_TEXTO(document, 0, text, slot.table);
    } else {
      index->ADD_TEXTO(document, 0, text, slot.table);
    }
  }
}

}  // namespace data
