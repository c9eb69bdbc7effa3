// Commands that write: reindex, pack, append, set, delete, purge, create. Writes go through the
// same locks as any station (shared open, record lock, release); reindex and pack need the table
// to themselves.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/xbase/cursor.h"
#include "platform/xbase/error.h"
#include "platform/xbase/julian_date.h"
#include "platform/xbase/table_maintenance.h"
#include "platform/xbase/table_pack.h"
#include "tools/xbtool/commands.h"
#include "tools/xbtool/field_text.h"

namespace xbtool {
namespace {

using xbase::Error;
using xbase::ErrorKind;

// Together with kLockRetry, gives about 50 attempts before WaitForLock gives up.
constexpr auto kLockPatience = std::chrono::seconds(5);
constexpr auto kLockRetry = std::chrono::milliseconds(100);

// Retries a lock for a few seconds, as a station would, before giving up with a clear error.
void WaitForLock(const std::function<bool()>& attempt, const std::string& what) {
  auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  // The attempt runs before the deadline is checked, so a lock that is free at once never waits at
  // all.
  while (!attempt()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      throw Error(ErrorKind::kLock, "", what + " is locked by another user");
    }
    std::this_thread::sleep_for(kLockRetry);
  }
}

// Accepts only a whole decimal number from 1 to 0xFFFFFFFF. For example, "12" gives 12, while
// "12a" (2 of 3 characters used), "0" and "" are rejected.
uint32_t ParseRecno(const std::string& text) {
  size_t used = 0;
  unsigned long n = 0;
  try {
    n = std::stoul(text, &used);
  } catch (const std::exception&) {
    // std::stoul throws on text that is not a number or that overflows; used set to 0 turns either
    // case into the error below.
    used = 0;
  }
  if (used != text.size() || n == 0 || n > 0xFFFFFFFFul) {
    throw Error(ErrorKind::kArgument, "", "\"" + text + "\" is not a record number");
  }
  return static_cast<uint32_t>(n);
}

// Opens FILE shared, checks the assignments, locks record RECNO and hands the cursor over for
// the change.
void ChangeRecord(const std::string& file, const std::string& recno_text, const Args& assignments,
                  const std::function<void(xbase::Cursor&, const Assignments&)>& change) {
  // The record number is parsed before the table is opened, so bad text fails without touching the
  // file.
  uint32_t recno = ParseRecno(recno_text);
  xbase::Cursor cursor(file, {xbase::ShareMode::kShared, false, false});
  // The assignments are checked against the table's fields before the record is locked, so a bad
  // FIELD=VALUE never takes a lock.
  Assignments values = ParseAssignments(cursor, assignments);
  cursor.GoTo(recno);
  // Going to a record number past the last record leaves the cursor at end of file.
  if (cursor.Eof()) {
    throw Error(ErrorKind::kArgument, cursor.table().path(),
                "record " + recno_text + " does not exist");
  }
  WaitForLock([&] { return cursor.RLock(); }, "record " + recno_text);
  change(cursor, values);
  // Each lock is released right after the change, so the record is held only while it is being
  // written.
  cursor.Unlock();
}

xbase::FieldInfo ParseFieldSpec(const std::string& spec) {
  // NAME:TYPE:WIDTH[:DEC]
  std::vector<std::string> parts;
  size_t start = 0;
  // Splits at every colon. For example, "AMT:n:10:2" gives the parts "AMT", "n", "10" and "2".
  for (size_t colon; (colon = spec.find(':', start)) != std::string::npos; start = colon + 1) {
    parts.push_back(spec.substr(start, colon - start));
  }
  parts.push_back(spec.substr(start));
  // The spec needs two to four parts and a type of exactly one character. With two parts, the
  // width and decimals keep FieldInfo's defaults.
  if (parts.size() < 2 || parts.size() > 4 || parts[1].size() != 1) {
    throw Error(ErrorKind::kArgument, "", "field \"" + spec + "\" is not NAME:TYPE:WIDTH[:DEC]");
  }
  xbase::FieldInfo f;
  f.name = parts[0];
  // The type letter is uppercased, so "n" and "N" both give 'N'.
  f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(parts[1][0])));
  try {
    if (parts.size() > 2) f.length = std::stoi(parts[2]);
    if (parts.size() > 3) f.decimals = std::stoi(parts[3]);
  } catch (const std::exception&) {
    throw Error(ErrorKind::kArgument, "",
                "field \"" + spec + "\" has a width that is not a number");
  }
  return f;
}

xbase::TagSpec ParseTagSpec(const std::string& spec) {
  // NAME=EXPR[;FOR=EXPR][;UNIQUE][;DESCENDING]
  auto eq = spec.find('=');
  if (eq == std::string::npos)
    throw Error(ErrorKind::kArgument, "", "tag \"" + spec + "\" is not NAME=EXPR");
  xbase::TagSpec tag;
  tag.name = spec.substr(0, eq);
  std::string rest = spec.substr(eq + 1);
  auto semi = rest.find(';');
  tag.key_expr = rest.substr(0, semi);
  while (semi != std::string::npos) {
    auto next = rest.find(';', semi + 1);
    // Takes the text between this ';' and the next one, or the rest of the string after the last
    // one. For example, in "K=NAME;UNIQUE", the option is "UNIQUE".
    std::string option = rest.substr(semi + 1, next == std::string::npos ? next : next - semi - 1);
    // A prefix test that is case-sensitive, like the other two options, so "unique" is rejected.
    if (option.rfind("FOR=", 0) == 0) {
      tag.for_expr = option.substr(4);
    } else if (option == "UNIQUE") {
      tag.unique = true;
    } else if (option == "DESCENDING") {
      tag.descending = true;
    } else {
      throw Error(ErrorKind::kArgument, "",
                  "tag option \"" + option + "\" is not FOR=, UNIQUE or DESCENDING");
    }
    semi = next;
  }
  return tag;
}

// The options of purge: --field NAME and either --before YYYYMMDD or --older-than DAYS (before
// today less DAYS, so that a monthly scheduled task needs no date of its own).
struct PurgeOptions {
  std::string file, field;
  // Stays 0 until ParsePurge sets it from either --before or --older-than.
  int64_t before = 0;  // julian day
};

// Today's julian day less `days` (a whole number from 0 to 36500).
int64_t TodayLess(const std::string& days) {
  // Allowing at most five digits keeps std::stoi from overflowing before the 36500 limit (about a
  // hundred years) is checked.
  const bool digits = !days.empty() && days.size() <= 5 &&
                      days.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stoi(days) > 36500) {
    throw Error(ErrorKind::kArgument, "", "\"" + days + "\" is not a number of days (0 to 36500)");
  }
  const zvclock::LocalDateTime today = zvclock::Now();
  // For example, --older-than 30 gives today's julian day minus 30.
  return xbase::JulianDay(today.year, today.month, today.day) - std::stoi(days);
}

PurgeOptions ParsePurge(const Args& args) {
  const char* usage =
      "usage: xbtool purge FILE --field DATEFIELD (--before YYYYMMDD | --older-than DAYS)";
  PurgeOptions options;
  std::string before, older_than;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--field" && i + 1 < args.size()) {
      options.field = args[++i];
    } else if (args[i] == "--before" && i + 1 < args.size()) {
      before = args[++i];
    } else if (args[i] == "--older-than" && i + 1 < args.size()) {
      older_than = args[++i];
    } else if (options.file.empty()) {
      options.file = args[i];
    } else {
      throw Error(ErrorKind::kArgument, "", usage);
    }
  }
  // Exactly one of --before and --older-than must be given: equal emptiness means both or neither.
  if (options.file.empty() || options.field.empty() || before.empty() == older_than.empty()) {
    throw Error(ErrorKind::kArgument, "", usage);
  }
  if (!older_than.empty()) {
    options.before = TodayLess(older_than);
    return options;
  }
  // A zero from Stod is taken as not a date; together with the length check, only an
  // eight-character date that parses is accepted.
  options.before = xbase::Stod(before);
  if (before.size() != 8 || options.before == 0) {
    throw Error(ErrorKind::kArgument, "", "\"" + before + "\" is not a date YYYYMMDD");
  }
  return options;
}

}  // namespace

int ReindexCommand(const Args& args) {
  if (args.size() != 1) throw Error(ErrorKind::kArgument, "", "usage: xbtool reindex FILE");
  xbase::Reindex(args[0]);
  return 0;
}

int PackCommand(const Args& args) {
  if (args.size() != 1) throw Error(ErrorKind::kArgument, "", "usage: xbtool pack FILE");
  const xbase::PackResult r = xbase::Pack(args[0]);
  std::printf("%s: %u of %u records kept; memo file %llu bytes, was %llu\n", args[0].c_str(),
              r.records_after, r.records_before,
              static_cast<unsigned long long>(r.memo_bytes_after),
              static_cast<unsigned long long>(r.memo_bytes_before));
  return 0;
}

int PurgeCommand(const Args& args) {
  const PurgeOptions options = ParsePurge(args);
  xbase::Cursor cursor(options.file, {xbase::ShareMode::kShared, false, true});
  const int field = cursor.FieldIndex(options.field);
  // Purging needs a field of type 'D'; a missing field (index -1) gives the same error.
  if (field < 0 || cursor.fields()[field].type != 'D') {
    throw Error(ErrorKind::kArgument, cursor.table().path(),
                "there is no date field " + options.field);
  }
  // An empty date is no date: such a record is kept.
  auto dated_before = [&] {
    const int64_t day = cursor.Get(field).julian();
    // A julian day of 0 is an empty date, so it never counts as dated before the cutoff.
    return day != 0 && day < options.before;
  };
  uint32_t flagged = 0;
  // Physical order reaches the records other stations append meanwhile too; they are new.
  for (cursor.GoTop(); !cursor.Eof(); cursor.Skip(1)) {
    // This check runs before any lock is taken, so only records that look due for deletion are
    // locked.
    if (!dated_before()) continue;
    WaitForLock([&] { return cursor.RLock(); }, "record " + std::to_string(cursor.RecNo()));
    // Locking read the record again: another station may have changed it meanwhile.
    if (!cursor.Deleted() && dated_before()) {
      cursor.Delete();
      ++flagged;
    }
    // Each record is unlocked before the cursor moves on, so at most one record is held at a time.
    cursor.Unlock();
  }
  std::printf("%s: %u records flagged deleted\n", options.file.c_str(), flagged);
  return 0;
}

int AppendCommand(const Args& args) {
  if (args.empty())
    throw Error(ErrorKind::kArgument, "", "usage: xbtool append FILE FIELD=VALUE ...");
  xbase::Cursor cursor(args[0], {xbase::ShareMode::kShared, false, false});
  // The assignments are checked before the append lock is taken, so a bad FIELD=VALUE adds no
  // record.
  Assignments values = ParseAssignments(cursor, Args(args.begin() + 1, args.end()));
  // Append both adds the record and locks it; a false result means another station holds the
  // append lock, and the call is retried.
  WaitForLock([&] { return cursor.Append(); }, "the table's append lock");
  for (const auto& [field, value] : values) cursor.Put(field, value);
  cursor.Unlock();
  // Printed after Unlock; the cursor still rests on the new record, so this is the new record's
  // number.
  std::printf("%u\n", cursor.RecNo());
  return 0;
}

int SetCommand(const Args& args) {
  if (args.size() < 3)
    throw Error(ErrorKind::kArgument, "", "usage: xbtool set FILE RECNO FIELD=VALUE ...");
  // Everything after RECNO is an assignment, and each one is Put into the locked record.
  ChangeRecord(args[0], args[1], Args(args.begin() + 2, args.end()),
               [](xbase::Cursor& cursor, const Assignments& values) {
                 for (const auto& [field, value] : values) cursor.Put(field, value);
               });
  return 0;
}

int DeleteCommand(const Args& args) {
  if (args.size() != 2) throw Error(ErrorKind::kArgument, "", "usage: xbtool delete FILE RECNO");
  // No assignments, so ChangeRecord only checks that the record exists and locks it before
  // flagging it deleted.
  ChangeRecord(args[0], args[1], {},
               [](xbase::Cursor& cursor, const Assignments&) { cursor.Delete(); });
  return 0;
}

int CreateCommand(const Args& args) {
  const char* usage =
      "usage: xbtool create FILE --field NAME:TYPE:WIDTH[:DEC] ... --tag NAME=EXPR[;FOR=EXPR] ...";
  if (args.empty()) throw Error(ErrorKind::kArgument, "", usage);
  xbase::Schema fields;
  std::vector<xbase::TagSpec> tags;
  // args[0] is the file. Every later word must be --field or --tag followed by its value, or the
  // call is a usage error.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--field" && i + 1 < args.size()) {
      fields.push_back(ParseFieldSpec(args[++i]));
    } else if (args[i] == "--tag" && i + 1 < args.size()) {
      tags.push_back(ParseTagSpec(args[++i]));
    } else {
      throw Error(ErrorKind::kArgument, "", usage);
    }
  }
  xbase::CreateTable(args[0], fields, tags);
  return 0;
}

}  // namespace xbtool
