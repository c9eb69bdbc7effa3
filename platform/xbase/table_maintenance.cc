/*
 * Creates tables and tags, rebuilds a table's structural index and checks it against the records.
 * CreateTable writes the header and empty memo and index files, then hands each tag to CreateTag.
 * CreateTag makes sure an index exists and the header flags it, opens the table exclusively, sizes
 * the key from a blank record, adds the tag and fills it through RebuildTag and CollectKeys.
 * Reindex saves every tag's definition, empties the index file and adds each tag again through
 * CreateTag. Verify compares the keys CollectKeys computes with those walked from each tag,
 * holding the file lock and a read index lock meanwhile.
 */
#include "platform/xbase/table_maintenance.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "platform/xbase/cdx_index.h"
#include "platform/xbase/dbf_header.h"
#include "platform/xbase/error.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/field_codec.h"
#include "platform/xbase/file.h"
#include "platform/xbase/key_codec.h"
#include "platform/xbase/memo_file.h"
#include "platform/xbase/table.h"

namespace xbase {
namespace {

// The note lambda in Verify drops any problem past this count, so one badly damaged tag yields at
// most 50 lines.
constexpr size_t kMaxProblemsPerTag = 50;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::shared_ptr<Table> OpenExclusive(const std::string& path) {
  return Table::Open(path, {ShareMode::kExclusive, false});
}

// Every record's key in `tag`, sorted as the index keeps them.
std::vector<KeyEntry> CollectKeys(Table& table, int tag) {
  std::vector<KeyEntry> entries;
  std::string record;
  uint32_t count = table.RecordCount();
  entries.reserve(count);
  // Record numbers start at 1; the loop stops at the first record ReadRecord cannot return.
  // Deleted records are included.
  for (uint32_t r = 1; r <= count; ++r) {
    if (!table.ReadRecord(r, record)) break;
    // KeyOf gives nullopt when the FOR condition leaves the record out, so such records get no
    // entry.
    if (auto key = table.KeyOf(tag, record, r)) entries.push_back({std::move(*key), r});
  }
  // Orders by key, then by record number, so equal keys keep record order.
  std::sort(entries.begin(), entries.end(), [](const KeyEntry& a, const KeyEntry& b) {
    return a.key != b.key ? a.key < b.key : a.recno < b.recno;
  });
  if (table.tag_info(tag).unique) {
    // For a unique tag, std::unique keeps the first of each run of equal keys, which is the lowest
    // record number: keys "A"@3 and "A"@7 leave only record 3.
    auto last = std::unique(entries.begin(), entries.end(),
                            [](const KeyEntry& a, const KeyEntry& b) { return a.key == b.key; });
    entries.erase(last, entries.end());
  }
  return entries;
}

void RebuildTag(Table& table, int tag) {
  // A tag whose key expression did not compile is refused with the reason recorded when it was
  // compiled.
  if (!table.tags()[tag].key)
    throw Error(ErrorKind::kExpression, table.path(), table.tags()[tag].problem);
  // BuildTag takes the tag's position in the index file (cdx_index), not its position in tags().
  table.index()->BuildTag(table.tags()[tag].cdx_index, CollectKeys(table, tag));
}

// The key length and type a new tag's expression gives on a blank record.
std::pair<int, ValueType> KeyShape(const Table& table, const TagSpec& spec) {
  Expression key = Expression::Parse(spec.key_expr, table.fields(), table.name());
  // The FOR expression is parsed only to check it before the tag is added; the result is not kept.
  if (!spec.for_expr.empty()) Expression::Parse(spec.for_expr, table.fields(), table.name());
  // Every field blank, not deleted, record 1: the key length then follows from field widths rather
  // than data, e.g. a key on a C(20) field gives 20 bytes.
  struct Blank : RecordView {
    const Schema& fields;
    explicit Blank(const Schema& f) : fields(f) {}
    Value Field(int i) const override { return BlankValue(fields[i]); }
    bool Deleted() const override { return false; }
    uint32_t RecNo() const override { return 1; }
  } blank(table.fields());
  Value v = key.Evaluate(blank);
  switch (v.type) {
    case ValueType::kCharacter:
      if (v.str.empty() || v.str.size() > 240) {
        throw Error(ErrorKind::kExpression, table.path(),
                    "key \"" + spec.key_expr + "\" gives " + std::to_string(v.str.size()) +
                        " bytes; a key needs 1 to 240");
      }
      return {static_cast<int>(v.str.size()), v.type};
    case ValueType::kLogical:
      return {1, v.type};
    default:
      // Every type other than character and logical is given an 8-byte key.
      return {8, v.type};
  }
}

// Reads header byte 28 and sets bit 0x01, keeping the other bits. It opens its own exclusive
// handle, so CreateTag closes its handle on the table before calling it.
void SetStructuralFlag(const std::string& dbf_path) {
  File dbf = File::Open(dbf_path, false, ShareMode::kExclusive);
  unsigned char flags = 0;
  dbf.ReadExact(28, &flags, 1, "the table header");
  flags |= 0x01;
  dbf.Write(28, &flags, 1);
}

void ValidateSpec(const TagSpec& spec, const std::string& path) {
  // Only the name is checked here; KeyShape checks the expressions later.
  if (spec.name.empty() || spec.name.size() > 10) {
    throw Error(ErrorKind::kArgument, path,
                "tag name \"" + spec.name + "\" must have 1 to 10 characters");
  }
}

}  // namespace

// Example: "data/Orders.dbf" with ".FPT" gives "data/Orders.fpt". Only the first letter after the
// last dot decides the case. A name without a dot keeps `ext` as given, and "x." gives "x.FPT".
std::string CompanionPath(const std::string& dbf_path, std::string ext) {
  auto [dir, name] = SplitPath(dbf_path);
  auto dot = name.rfind('.');
  bool lower = dot != std::string::npos && dot + 1 < name.size() &&
               std::islower(static_cast<unsigned char>(name[dot + 1]));
  if (dot != std::string::npos) name.resize(dot);
  if (lower) {
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return (dir.empty() ? "" : dir + "/") + name + ext;
}

void CreateTable(const std::string& path, const Schema& fields, const std::vector<TagSpec>& tags) {
  std::string dbf_path = WithTableExtension(path);
  if (fields.empty())
    throw Error(ErrorKind::kArgument, dbf_path, "a table needs at least one field");
  DbfHeader header;
  header.fields = fields;
  for (FieldInfo& f : header.fields) {
    // Names are upper-cased before the length check.
    f.name = Upper(f.name);
    if (f.name.empty() || f.name.size() > 10) {
      throw Error(ErrorKind::kArgument, dbf_path,
                  "field name \"" + f.name + "\" must have 1 to 10 characters");
    }
    if (!IsWritableType(f.type)) {
      throw Error(ErrorKind::kArgument, dbf_path,
                  std::string("field type ") + f.type + " cannot be created");
    }
    // Dates, logicals, memos and integers get a fixed width, replacing the caller's length.
    switch (f.type) {
      case 'D':
        f.length = 8;
        break;
      case 'L':
        f.length = 1;
        break;
      case 'M':
        f.length = 10;
        break;
      case 'I':
        f.length = 4;
        break;
      default:
        break;
    }
    int max_length = f.type == 'C' ? 65535 : 20;
    // With decimals, the width must be at least decimals + 2: N 5/3 passes, but N 4/3 is refused
    // since 3 + 2 > 4.
    if (f.length < 1 || f.length > max_length || f.decimals < 0 ||
        (f.decimals > 0 && f.decimals + 2 > f.length)) {
      throw Error(ErrorKind::kArgument, dbf_path,
                  "field " + f.name + " has an impossible width " + std::to_string(f.length) + "/" +
                      std::to_string(f.decimals));
    }
  }
  for (const TagSpec& t : tags) ValidateSpec(t, dbf_path);
  // The structural flag is set because a CDX file is created below.
  if (!tags.empty()) header.flags |= 0x01;
  std::string bytes = BuildDbfHeader(header);
  // The end-of-file mark follows the header directly, as the table has no records.
  bytes.push_back(0x1A);
  {
    File dbf = File::Create(dbf_path);
    if (header.HasFptMemo()) {
      File fpt = File::Create(CompanionPath(dbf_path, ".FPT"));
      MemoFile::CreateEmpty(fpt);
    }
    if (!tags.empty()) {
      File cdx = File::Create(CompanionPath(dbf_path, ".CDX"));
      CdxIndex::CreateEmpty(cdx);
    }
    dbf.Write(0, bytes.data(), bytes.size());
  }
  // Each tag is added on the new, empty table and filled from its zero records.
  for (const TagSpec& t : tags) CreateTag(dbf_path, t);
}

void CreateTag(const std::string& path, const TagSpec& spec) {
  // Throws kOpen when there is no such table.
  std::string dbf_path = ResolveTablePath(path);
  ValidateSpec(spec, dbf_path);
  {
    File dbf = File::Open(dbf_path, true, ShareMode::kExclusive);
    if (!ReadDbfHeader(dbf, dbf.Size()).HasStructuralIndex()) {
      File cdx = File::Create(CompanionPath(dbf_path, ".CDX"));
      CdxIndex::CreateEmpty(cdx);
      // Closes this handle so that SetStructuralFlag can open the file exclusively itself.
      dbf = File();
      SetStructuralFlag(dbf_path);
    }
  }
  // The table is opened only after the flag is set, so it finds the new index file.
  std::shared_ptr<Table> table = OpenExclusive(dbf_path);
  table->RequireWritable();
  std::string name = Upper(spec.name);
  if (table->FindTag(name) >= 0)
    throw Error(ErrorKind::kArgument, dbf_path, "tag " + name + " exists already");
  // A bad expression or key length throws here, before the index is changed.
  auto [length, type] = KeyShape(*table, spec);
  table->index()->AddTag(name, spec.key_expr, spec.for_expr, length, KeyFillByte(type), spec.unique,
                         spec.descending);
  // Recompiles so the new tag has a TagState. Its position is looked up again by name, since
  // positions come from this recompilation.
  table->ReloadTags();
  RebuildTag(*table, table->FindTag(name));
}

// The index file is made anew, tag by tag in their order, rather than rebuilt in place: a write
// that failed part-way may have left pages linked twice or a free list holding pages in use, and
// nothing of the old pages may then be trusted.
void Reindex(const std::string& path) {
  const std::string dbf_path = ResolveTablePath(path);
  std::vector<TagSpec> specs;
  std::string cdx_path;
  {
    // Scoped so this reference to the table is dropped before the index file is reopened and
    // emptied.
    std::shared_ptr<Table> table = OpenExclusive(dbf_path);
    table->RequireWritable();
    if (table->index() == nullptr) return;
    cdx_path = table->index()->path();
    for (int t = 0; t < static_cast<int>(table->tags().size()); ++t) {
      // Refused before anything is lost: a tag that cannot be rebuilt keeps its old pages.
      if (!table->tags()[t].key)
        throw Error(ErrorKind::kExpression, table->path(), table->tags()[t].problem);
      const TagInfo& info = table->tag_info(t);
      // The definitions are copied from the stored tag information, so the rebuilt tags keep
      // names, expressions and flags.
      specs.push_back({info.name, info.key_expr, info.for_expr, info.unique, info.descending});
    }
  }
  {
    File cdx = File::Open(cdx_path, false, ShareMode::kExclusive);
    // Truncates the index file to an empty one; CreateTag below adds and fills each tag anew.
    CdxIndex::CreateEmpty(cdx);
  }
  for (const TagSpec& spec : specs) CreateTag(dbf_path, spec);
}

std::vector<VerifyReport> Verify(const std::string& path) {
  std::shared_ptr<Table> table = Table::Open(path, {ShareMode::kShared, false});
  // Cursor ids from NewCursorId start at 1, so -1 cannot collide with a cursor's locks.
  constexpr int kVerifier = -1;
  if (!table->LockFile(kVerifier)) {
    throw Error(ErrorKind::kLock, table->path(),
                "table is locked by another user; try again later");
  }
  std::vector<VerifyReport> reports;
  try {
    // Released explicitly inside the try, so a failure to release still reaches the catch below
    // and the file lock is freed.
    IndexLockGuard index_lock(*table, false);
    for (int t = 0; t < static_cast<int>(table->tags().size()); ++t) {
      const TagInfo& info = table->tag_info(t);
      VerifyReport report{info.name, {}};
      auto note = [&](std::string problem) {
        if (report.problems.size() < kMaxProblemsPerTag)
          report.problems.push_back(std::move(problem));
      };
      // A tag that cannot be evaluated is reported with its reason and not checked further.
      if (!table->tags()[t].key) {
        note(table->tags()[t].problem);
        reports.push_back(std::move(report));
        continue;
      }
      int cdx_tag = table->tags()[t].cdx_index;
      for (std::string& p : table->index()->CheckStructure(cdx_tag)) note(std::move(p));
      std::vector<KeyEntry> expected = CollectKeys(*table, t);
      std::vector<KeyEntry> stored;
      try {
        table->index()->ForEach(cdx_tag, [&](const KeyEntry& e) { stored.push_back(e); });
      } catch (const Error& e) {
        // A tree that cannot be walked has been described by the structure check.
        if (e.kind() != ErrorKind::kCorrupt) throw;
        note(std::string("its keys cannot be read: ") + e.what());
        reports.push_back(std::move(report));
        continue;
      }
      // Sized count + 2 so each valid record number indexes directly: with 5 records the size is
      // 7, and record 6 fails the test 6 >= 6.
      std::vector<uint32_t> seen(table->RecordCount() + 2, 0);
      for (const KeyEntry& e : stored) {
        if (e.recno == 0 || e.recno >= seen.size() - 1) {
          note("entry points at record " + std::to_string(e.recno) + ", which does not exist");
        } else if (++seen[e.recno] == 2) {
          note("record " + std::to_string(e.recno) + " appears more than once");
        }
      }
      auto less = [](const KeyEntry& a, const KeyEntry& b) {
        return a.key != b.key ? a.key < b.key : a.recno < b.recno;
      };
      // Sorted in the same order as `expected`, which set_difference requires.
      std::sort(stored.begin(), stored.end(), less);
      std::vector<KeyEntry> missing, extra;
      // `missing` holds computed keys absent from the tree, `extra` holds stored keys not
      // computed. A record with a wrong stored key shows up in both.
      std::set_difference(expected.begin(), expected.end(), stored.begin(), stored.end(),
                          std::back_inserter(missing), less);
      std::set_difference(stored.begin(), stored.end(), expected.begin(), expected.end(),
                          std::back_inserter(extra), less);
      for (const KeyEntry& e : missing) {
        note("record " + std::to_string(e.recno) + " has no entry with its key");
      }
      for (const KeyEntry& e : extra) {
        note("entry for record " + std::to_string(e.recno) +
             " holds a key that is not its expression's value");
      }
      reports.push_back(std::move(report));
    }
    index_lock.Release();
  } catch (...) {
    // Frees the file lock on any failure before passing the error on.
    table->UnlockFile(kVerifier);
    throw;
  }
  table->UnlockFile(kVerifier);
  return reports;
}

}  // namespace xbase
