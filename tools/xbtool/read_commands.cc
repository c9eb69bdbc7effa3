// Commands that only read: struct, dump, seek, verify.
#include <cctype>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/folders/folders.h"
#include "platform/xbase/cursor.h"
#include "platform/xbase/error.h"
#include "platform/xbase/julian_date.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/table_maintenance.h"
#include "tools/xbtool/commands.h"
#include "tools/xbtool/field_text.h"

namespace xbtool {
namespace {

using xbase::Cursor;
using xbase::CursorOptions;

// Read-only options that by default hide deleted records. dump passes false so --deleted can show
// them.
CursorOptions ReadOnlyShared(bool hide_deleted = true) {
  CursorOptions o;
  o.read_only = true;
  o.hide_deleted = hide_deleted;
  return o;
}

// Prints one "ok" line for each sound tag, one line for each problem, or a single line for a table
// with no tags. all_sound is only ever cleared here, never set back.
void PrintVerify(const std::string& table, const std::vector<xbase::VerifyReport>& reports,
                 bool& all_sound) {
  if (reports.empty()) std::printf("%s: ok (no index tags)\n", table.c_str());
  for (const auto& r : reports) {
    if (r.problems.empty()) {
      std::printf("%s %s: ok\n", table.c_str(), r.tag.c_str());
      continue;
    }
    all_sound = false;
    for (const auto& p : r.problems)
      std::printf("%s %s: %s\n", table.c_str(), r.tag.c_str(), p.c_str());
  }
}

// Compares the last four characters as ".DBF" without regard to case and needs at least one
// character before them. For example, "A.dbf" passes and ".dbf" alone fails.
bool IsDbfName(const std::string& name) {
  if (name.size() < 5) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".DBF";
}

// Joins the folder and each matching name with '/'; files with other extensions are skipped.
std::vector<std::string> TablesInFolder(const std::string& dir) {
  std::vector<std::string> paths;
  for (const std::string& name : folders::ListFiles(dir)) {
    if (IsDbfName(name)) paths.push_back(dir + "/" + name);
  }
  return paths;
}

}  // namespace

int StructCommand(const Args& args) {
  if (args.size() != 1)
    throw xbase::Error(xbase::ErrorKind::kArgument, "", "usage: xbtool struct FILE");
  Cursor cursor(args[0], ReadOnlyShared());
  for (const auto& f : cursor.fields()) {
    // One "field NAME TYPE LENGTH DECIMALS" line per field, followed by one "tag" line per index
    // tag.
    std::printf("field %s %c %d %d\n", f.name.c_str(), f.type, f.length, f.decimals);
  }
  xbase::Table& table = cursor.table();
  for (int t = 0; t < static_cast<int>(table.tags().size()); ++t) {
    const xbase::TagInfo& info = table.tag_info(t);
    std::printf("tag %s key=%s for=%s%s%s\n", info.name.c_str(), info.key_expr.c_str(),
                info.for_expr.c_str(), info.unique ? " unique" : "",
                info.descending ? " descending" : "");
  }
  return 0;
}

int DumpCommand(const Args& args) {
  std::string file, tag;
  bool deleted = false;
  // A --tag with no value after it falls through to the file slot. Any second plain word is a
  // usage error.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--deleted") {
      deleted = true;
    } else if (args[i] == "--tag" && i + 1 < args.size()) {
      tag = args[++i];
    } else if (file.empty()) {
      file = args[i];
    } else {
      throw xbase::Error(xbase::ErrorKind::kArgument, "",
                         "usage: xbtool dump FILE [--tag TAG] [--deleted]");
    }
  }
  // With --deleted, deleted records stay visible, and each one is marked with '*' after its record
  // number.
  Cursor cursor(file, ReadOnlyShared(!deleted));
  cursor.SetOrder(tag);
  cursor.GoTop();
  std::string line;
  // Each line holds the record number, an optional '*', and then each field after a '|'. For
  // example, record 7, deleted, with two fields prints "7*|A|B".
  for (; !cursor.Eof(); cursor.Skip(1)) {
    line = std::to_string(cursor.RecNo());
    if (deleted && cursor.Deleted()) line += '*';
    for (int f = 0; f < cursor.FieldCount(); ++f) {
      line += '|';
      line += ShowField(cursor, f);
    }
    line += '\n';
    // fwrite writes the whole line, including any zero byte in field text, which printf with %s
    // would cut short.
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return 0;
}

int SeekCommand(const Args& args) {
  if (args.size() != 2)
    throw xbase::Error(xbase::ErrorKind::kArgument, "", "usage: xbtool seek FILE TAG");
  Cursor cursor(args[0], ReadOnlyShared());
  cursor.SetOrder(args[1]);
  // The key type of the chosen tag decides how each input line becomes a key: a number, a date, or
  // the raw bytes.
  xbase::ValueType type = cursor.table().tags()[cursor.order()].key_type;
  std::string key;
  while (std::getline(std::cin, key)) {
    bool found;
    if (type == xbase::ValueType::kNumeric) {
      found = cursor.Seek(xbase::Value::Numeric(xbase::ParseNumber(key)));
    } else if (type == xbase::ValueType::kDate) {
      found = cursor.Seek(xbase::Value::Date(xbase::Stod(key)));
    } else {
      found = cursor.SeekBytes(key);
    }
    // Prints one line per input key, with 0 for a key that was not found.
    std::printf("%u\n", found ? cursor.RecNo() : 0u);
  }
  return 0;
}

int VerifyCommand(const Args& args) {
  if (args.size() != 1)
    throw xbase::Error(xbase::ErrorKind::kArgument, "", "usage: xbtool verify PATH");
  bool all_sound = true;
  // A folder is checked as each .DBF file directly inside it; any other path is checked as one
  // table.
  std::vector<std::string> tables =
      folders::IsFolder(args[0]) ? TablesInFolder(args[0]) : std::vector<std::string>{args[0]};
  for (const std::string& table : tables) {
    // A table that cannot be verified is reported and counted as unsound, and the remaining tables
    // are still checked.
    try {
      PrintVerify(table, xbase::Verify(table), all_sound);
    } catch (const xbase::Error& e) {
      all_sound = false;
      std::printf("%s: %s\n", table.c_str(), e.what());
    }
  }
  // Exit code 1 means some table or tag had a problem; usage errors exit with 2 through main.
  return all_sound ? 0 : 1;
}

}  // namespace xbtool
