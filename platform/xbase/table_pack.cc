/*
 * Removes a table's deleted records for good by building a fresh copy in the swap's work folder
 * and putting it in the table's place. Pack first undoes any swap left half done, then opens the
 * table exclusively and creates an empty copy with the same header, memo layout and empty index.
 * It copies the live records batch by batch, writing each memo anew, rebuilds every tag, verifies
 * the copy and commits the swap. The source stays held exclusively until after Commit and is
 * released last.
 */
#include "platform/xbase/table_pack.h"

#include <memory>
#include <vector>

#include "platform/folders/folders.h"
#include "platform/xbase/cdx_index.h"
#include "platform/xbase/error.h"
#include "platform/xbase/field_codec.h"
#include "platform/xbase/file.h"
#include "platform/xbase/memo_file.h"
#include "platform/xbase/table.h"
#include "platform/xbase/table_maintenance.h"
#include "platform/xbase/table_swap.h"

namespace xbase {
namespace {

// Records asked for per read: with 1200 records, `first` runs 1, 513 and 1025, three reads, the
// last getting 176.
constexpr uint32_t kRecordsPerRead = 512;
constexpr int kPacker = -1;  // lock owner of the copy's appends

// Fields whose bytes are a block number of the memo file.
bool PointsIntoMemo(const FieldInfo& field) {
  return field.type == 'M' || field.type == 'G' || field.type == 'P';
}

std::shared_ptr<Table> OpenToItself(const std::string& dbf_path) {
  try {
    return Table::Open(dbf_path, {ShareMode::kExclusive, false});
  } catch (const Error& e) {
    // Only a sharing violation is reworded; any other error goes on unchanged.
    if (e.kind() != ErrorKind::kSharingViolation) throw;
    throw Error(ErrorKind::kSharingViolation, dbf_path,
                "table is open in another program; packing needs it to itself: end the "
                "programs that use it and try again",
                32);
  }
}

void RequirePackable(Table& table) {
  table.RequireWritable();
  if (table.header().HasDbtMemo()) {
    throw Error(ErrorKind::kUnsupported, table.path(),
                "memo files of this kind (.DBT) cannot be packed");
  }
}

bool TableExists(const std::string& path) {
  // The lookup ignores letter case, so a table stored as table.dbf is found for TABLE.
  auto [dir, name] = SplitPath(WithTableExtension(path));
  return folders::FindFileNoCase(dir, name).has_value();
}

// An empty table at `dbf_path` with the source's header, memo layout and (empty) index.
void CreateEmptyLike(Table& source, const std::string& dbf_path) {
  File dbf = File::Create(dbf_path);
  std::string header = source.HeaderBytes();
  // The dBase end-of-file byte, placed right after the header because the copy starts with no
  // records.
  header.push_back(0x1A);
  dbf.Write(0, header.data(), header.size());
  WriteHeaderCount(dbf, 0);
  // A memo file is created only when the source has one, so every copy of a memo table has one to
  // write into.
  if (MemoFile* memo = source.memo()) {
    File fpt = File::Create(CompanionPath(dbf_path, ".FPT"));
    memo->CreateEmptyLike(fpt);
  }
  if (source.header().HasStructuralIndex()) {
    File cdx = File::Create(CompanionPath(dbf_path, ".CDX"));
    CdxIndex::CreateEmpty(cdx);
  }
}

// Appends the source's live records to the copy, each memo written anew; returns their count.
uint32_t CopyLiveRecords(Table& source, Table& copy) {
  std::vector<const FieldInfo*> memo_fields;
  for (const FieldInfo& f : source.fields()) {
    if (PointsIntoMemo(f)) memo_fields.push_back(&f);
  }
  const size_t length = source.header().record_length;
  const uint32_t count = source.RecordCount();
  std::string batch;
  uint32_t kept = 0;
  for (uint32_t first = 1; first <= count; first += kRecordsPerRead) {
    const uint32_t got = source.ReadRecords(first, kRecordsPerRead, batch);
    // The second test keeps the copy from going past the count taken before the loop, even when a
    // read returns more.
    for (uint32_t i = 0; i < got && first + i <= count; ++i) {
      std::string record = batch.substr(i * length, length);
      // A leading '*' marks a deleted record, which is simply not copied.
      if (record[0] == '*') continue;
      for (const FieldInfo* f : memo_fields) {
        const uint32_t block = DecodeMemoBlock(*f, record.data(), source.path());
        // Block 0 means an empty memo: nothing to move, and the record keeps its 0.
        if (block == 0) continue;
        if (!source.memo()) {
          throw Error(ErrorKind::kCorrupt, source.path(),
                      "memo field " + f->name + " points at block " + std::to_string(block) +
                          " but the table has no memo file");
        }
        const MemoFile::Typed memo = source.memo()->ReadTyped(block);
        // Each memo lands in the copy's memo file, and the field is re-encoded with the new block
        // number, so only memos of kept records are carried over.
        const uint32_t moved = copy.memo()->Write(memo.bytes, 0, memo.type);
        EncodeField(*f, Value::Numeric(moved), record.data(), copy.path());
      }
      // Each appended record is written and then released under the same owner before the next
      // one.
      const uint32_t recno = copy.AppendBlank(kPacker, /*hidden=*/false);
      copy.WriteRecord(recno, record);
      copy.UnlockRecord(kPacker, recno);
      ++kept;
    }
  }
  return kept;
}

// Tags come out in index order with their key, FOR condition and options, so CreateTag rebuilds
// them in the same order.
std::vector<TagSpec> TagsOf(Table& table) {
  std::vector<TagSpec> specs;
  for (int t = 0; t < static_cast<int>(table.tags().size()); ++t) {
    const TagInfo& info = table.tag_info(t);
    specs.push_back({info.name, info.key_expr, info.for_expr, info.unique, info.descending});
  }
  return specs;
}

void RequireSound(const std::string& dbf_path, uint32_t expected_records) {
  // Any problem in any tag's report stops the pack before Commit, so the TableSwap destructor
  // removes the work folder and the table stays as it was.
  for (const VerifyReport& report : Verify(dbf_path)) {
    if (!report.problems.empty()) {
      throw Error(ErrorKind::kCorrupt, dbf_path,
                  "the packed copy fails its check (" + report.tag + ": " +
                      report.problems.front() + "); the table was left as it was");
    }
  }
  // Reopened after the check so the count is read from the files as written, not from a table
  // still in memory.
  auto copy = Table::Open(dbf_path, {ShareMode::kExclusive, true});
  if (copy->RecordCount() != expected_records) {
    throw Error(ErrorKind::kCorrupt, dbf_path,
                "the packed copy holds " + std::to_string(copy->RecordCount()) +
                    " records instead of " + std::to_string(expected_records) +
                    "; the table was left as it was");
  }
}

uint64_t MemoBytes(Table& table) { return table.memo() ? table.memo()->file().Size() : 0; }

}  // namespace

PackResult Pack(const std::string& path) {
  // A pack cut short in its swap leaves the table without its DBF: its old files go back first.
  if (!TableExists(path)) RecoverInterruptedSwap(WithTableExtension(path));
  const std::string dbf_path = ResolveTablePath(path);
  std::shared_ptr<Table> source = OpenToItself(dbf_path);
  RequirePackable(*source);
  RecoverInterruptedSwap(dbf_path);  // what an earlier pack left behind

  PackResult result;
  // This count includes deleted records; records_after counts only the copied ones.
  result.records_before = source->RecordCount();
  result.memo_bytes_before = MemoBytes(*source);
  TableSwap swap(dbf_path);
  const std::string& copy_path = swap.new_table_path();
  CreateEmptyLike(*source, copy_path);
  {
    // The copy is opened exclusively, so this scope closes it before CreateTag, RequireSound and
    // Commit open or move its files.
    auto copy = Table::Open(copy_path, {ShareMode::kExclusive, false});
    result.records_after = CopyLiveRecords(*source, *copy);
    result.memo_bytes_after = MemoBytes(*copy);
  }
  for (const TagSpec& tag : TagsOf(*source)) CreateTag(copy_path, tag);
  RequireSound(copy_path, result.records_after);
  // From here on the table's path names the new files.
  swap.Commit();
  // Windows keeps a removed file, and so the work folder, until its last handle is closed.
  source.reset();
  return result;
}

}  // namespace xbase
