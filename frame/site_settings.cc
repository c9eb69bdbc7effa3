/*
 * Copies the site's settings tables into the global settings at start-up. Each function opens one
 * table and reads its first record, or every record for the font list; Closing closes the table
 * when the function leaves, even when a read throws. RecordReader lets a field that a site's table
 * lacks be skipped, so the earlier value or a default stays. Init calls these in order: mail,
 * system, fonts, then exchange-rate handling.
 */
#include "frame/site_settings.h"

#include <string>
#include <string_view>

#include "frame/temp_dir.h"
#include "lib/data/text_fields.h"
#include "lib/data/wtable.h"
#include "lib/settings/settings.h"

namespace frame {
namespace {

// Reads the current record of an open table, field by field, when the field exists.
class RecordReader {
 public:
  explicit RecordReader(data::WDBTable& table) : table_(table) {}
  // A field position of 0 counts as absent.
  bool Has(std::string_view field) { return table_.FieldPos(field) > 0; }
  int Number(std::string_view field) { return static_cast<int>(table_.FieldGet(field).num); }
  std::string Text(std::string_view field) { return data::TrimBlanks(table_.FieldGet(field).str); }
  // These overloads write target only when the field exists, so an absent field keeps whatever
  // target held.
  void Number(std::string_view field, int& target) {
    if (Has(field)) target = Number(field);
  }
  void Number(std::string_view field, std::optional<int>& target) {
    if (Has(field)) target = Number(field);
  }
  void Text(std::string_view field, std::string& target) {
    if (Has(field)) target = Text(field);
  }

 private:
  data::WDBTable& table_;
};

// Closes the table however the reading ends.
struct Closing {
  const data::TableHandle& table;
  ~Closing() { data::KILLTABLA(table); }
};

}  // namespace

void ReadMailSettings() {
  settings::Settings& globals = settings::Current();
  data::TableHandle table = data::USE("DEFMAIL", "DEFMAIL");
  Closing closing{table};
  table->GoTop();
  RecordReader record(*table);
  // The ports are reset first, so a table without a port field leaves that port empty rather than
  // keeping an earlier value.
  globals.XEMAIL_SMTP_PORT.reset();
  globals.XEMAIL_POP3_PORT.reset();
  record.Number("SMTP_PORT", globals.XEMAIL_SMTP_PORT);
  record.Number("POP3_PORT", globals.XEMAIL_POP3_PORT);
  // texts and fields are paired by position, so both lists must keep the same order and length. A
  // missing field empties its setting.
  std::string* texts[] = {&globals.XEMAILHOST, &globals.XEMAILNAME, &globals.XEMAILADDR,
                          &globals.XEMAIL_ID,  &globals.XEMAILDEST, &globals.XEMAIL_AU,
                          &globals.XEMAIL_AP,  &globals.XEMAIL_CC1, &globals.XEMAIL_CC2};
  const char* fields[] = {"HOST",      "USERNAME",  "USERADDR", "ID_NAME", "DESTINO",
                          "AUTH_USER", "AUTH_PASS", "CC_CONF1", "CC_CONF2"};
  for (size_t i = 0; i < std::size(fields); ++i) {
    *texts[i] = record.Has(fields[i]) ? record.Text(fields[i]) : std::string();
  }
  globals.XEMAILSEND = record.Has("SENDMAIL") ? record.Number("SENDMAIL") : 0;
  globals.XEMAILAUTH = record.Has("AUTORIZA") ? record.Number("AUTORIZA") : 0;
}

void ReadSystemSettings() {
  settings::Settings& globals = settings::Current();
  data::TableHandle table = data::USE("F_SYS");
  Closing closing{table};
  table->GoTop();
  RecordReader record(*table);
  record.Text("T_FONT");  // required, though nothing here uses the font
  if (record.Has("P_FONT")) {
    globals.XPRINT_FONT = record.Text("P_FONT");
    // A P_FONT that is present but blank falls back to Calibri. An absent field keeps the earlier
    // print font.
    if (globals.XPRINT_FONT.empty()) globals.XPRINT_FONT = "Calibri";
  }
  record.Text("D_FONT", globals.XGLOBAL_FONT_NAME);
  if (record.Has("NO_DATE")) globals.XSEL_DATE = record.Number("NO_DATE") == 1 ? "NO" : "";
  // The value is inverted: 1 turns browse refresh off (0), and any other value turns it on.
  if (record.Has("REFRESH_B")) globals.XREFRESH_BROWSE = record.Number("REFRESH_B") == 1 ? 0 : 1;
  globals.XMAXCOMMIT = record.Number("MAXCOMMIT");
  globals.XGRAYED = record.Number("GRAYED");
  if (record.Has("MULTITASK")) globals.XMULTITASK = {1, record.Number("MULTITASK")};
  record.Number("DLGSIZE", globals.XDLGSIZE);
  if (record.Has("DGROUP")) {
    int limit = record.Number("DGROUP");
    // A DGROUP of 0 means the 6000 default.
    globals.XDGROUPLIMIT = limit != 0 ? limit : 6000;
  }
  if (record.Has("NOFLATBUTT") && record.Number("NOFLATBUTT") == 1) globals.XFLAT_SHOW = 0;
  if (record.Has("LOCAL_TEMP")) {
    std::string path = record.Has("LOCAL_PATH") ? record.Text("LOCAL_PATH") : std::string();
    // LOCAL_TEMP is the flag passed to ProbeTempDirectory. It comes back as 0 when no folder could
    // be made, which keeps BORRAR_TEMPS from running.
    globals.XTEMPPATH = ProbeTempDirectory(record.Number("LOCAL_TEMP"), path);
  }
  globals.XAPP_MAX_MESSAGETIME = 600000;
  // Converts minutes to milliseconds: a MAXTIMEOUT of 15 gives 900000. A value of 0, or no field,
  // keeps the 600000 default.
  if (record.Has("MAXTIMEOUT") && record.Number("MAXTIMEOUT") != 0) {
    globals.XAPP_MAX_MESSAGETIME = static_cast<uint32_t>(record.Number("MAXTIMEOUT")) * 60 * 1000;
  }
  globals.XAPP_MESSAGE_NOCHECK = record.Has("NO_TIMEOUT") ? record.Number("NO_TIMEOUT") : 0;
}

void ReadFontList() {
  data::TableHandle table = data::USE("FONTS", "FONTS");
  Closing closing{table};
  std::vector<std::string> fonts;
  // The previous font list is replaced only after every record has been read.
  for (table->GoTop(); !table->Eof(); table->Skip())
    fonts.push_back(data::TrimBlanks(table->FieldGet("T_FONT").str));
  settings::Current().XAVAILABLE_FONTS = std::move(fonts);
}

void ReadExchangeRateHandling() {
  data::TableHandle table = data::USE("NEGOCIOS", "NEGOCIOS");
  Closing closing{table};
  // Without the MANEJO_TC field, XMANEJO_TC keeps its earlier value.
  if (table->FieldPos("MANEJO_TC") == 0) return;
  // Seeking the empty business code finds the first record.
  table->Seek(std::string(), true);
  if (!table->Eof())
    settings::Current().XMANEJO_TC = static_cast<int>(table->FieldGet("MANEJO_TC").num);
}

}  // namespace frame
