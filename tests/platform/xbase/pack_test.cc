// Packing a table: the records kept, memo blocks reclaimed in the layout another engine wrote,
// every tag rebuilt; refused while another process uses the table; a crash at any point of the
// swap leaves one whole table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/xbase/cursor.h"
#include "platform/xbase/error.h"
#include "platform/xbase/julian_date.h"
#include "platform/xbase/table_maintenance.h"
#include "platform/xbase/table_pack.h"
#include "platform/xbase/table_swap.h"
#include "tests/support/child_role.h"
#include "tests/support/fault_env.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace xbase {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::TempDir;

// Memo block size in bytes: every kept memo is rounded up to a whole number of these blocks when
// the expected memo file size is worked out below.
constexpr uint32_t kBlock = 64;
constexpr uint32_t kFixtureHeader = 1024;  // the other engine's header with its extension area

// Reads the four bytes from `at` as a big-endian unsigned number, for example 00 00 01 02 gives
// 258. Each byte goes through unsigned char first so a byte above 0x7F cannot sign-extend into the
// high bits. The caller must make sure four bytes exist from `at`.
uint32_t Be32(const std::string& s, size_t at) {
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(s[at + i])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The fixture's LOG_XML (memo file of another engine, one tag) copied into `dir`, writable.
std::string CopyFixtureLog(const TempDir& dir) {
  // std::filesystem::copy_file throws if the target already exists, so `dir` must not hold these
  // files yet. Owner write is added so the pack can rewrite the copies whatever permissions they
  // arrive with.
  for (const char* ext : {".DBF", ".FPT", ".CDX"}) {
    fs::path to = dir.path() / (std::string("LOG_XML") + ext);
    fs::copy_file(fs::path(ZV_FIXTURES_DIR) / "BASES" / (std::string("LOG_XML") + ext), to);
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
  }
  return dir.File("LOG_XML.DBF");
}

// Compared with the defaulted ==, so all three strings must match. FECHA is held as its Dtos text.
struct Row {
  std::string info, fecha, hora;
  bool operator==(const Row&) const = default;
};

// Opens shared, read-only and hiding deleted records, so only live rows come back. With the
// default empty tag the rows come in whatever order SetOrder("") gives, and the pack test compares
// that order before and after.
std::vector<Row> LiveRows(const std::string& path, const std::string& tag = "") {
  Cursor c(path, {ShareMode::kShared, true, true});
  c.SetOrder(tag);
  std::vector<Row> rows;
  for (c.GoTop(); !c.Eof(); c.Skip(1)) {
    rows.push_back({c.Get("INFO").str, Dtos(c.Get("FECHA").julian()), c.Get("HORA").str});
  }
  return rows;
}

// Reads back each tag's definition in tag index order, so later comparisons also check that the
// order of the tags is kept.
std::vector<TagSpec> Tags(const std::string& path) {
  Cursor c(path, {ShareMode::kShared, true, true});
  std::vector<TagSpec> tags;
  for (int t = 0; t < static_cast<int>(c.table().tags().size()); ++t) {
    const TagInfo& i = c.table().tag_info(t);
    tags.push_back({i.name, i.key_expr, i.for_expr, i.unique, i.descending});
  }
  return tags;
}

// The four-iterator std::equal gives false when the lengths differ. The five fields are compared
// one by one through tie, and position matters.
bool SameTags(const std::vector<TagSpec>& a, const std::vector<TagSpec>& b) {
  auto tie = [](const TagSpec& t) {
    return std::tie(t.name, t.key_expr, t.for_expr, t.unique, t.descending);
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](const TagSpec& x, const TagSpec& y) { return tie(x) == tie(y); });
}

// Adds one non-fatal failure per problem, prefixed by its tag, so every problem Verify reports is
// shown and the test goes on.
void ExpectSound(const std::string& path) {
  for (const VerifyReport& r : Verify(path)) {
    for (const std::string& p : r.problems) ADD_FAILURE() << r.tag << ": " << p;
  }
}

// Adds records with memos of many sizes, lets some memos outgrow their blocks and deletes
// every third record: the kind of history LOG_XML gathers.
void AddHistory(const std::string& path, int records) {
  // A failed ASSERT in this helper ends only the helper, not the calling test.
  Cursor c(path);
  for (int i = 0; i < records; ++i) {
    ASSERT_TRUE(c.Append());
    // Every seventh record gets an empty memo. The others get i*13 % 900 copies of a letter
    // cycling through the alphabet, so i = 8 gives 104 'i's.
    c.Put("INFO", Value::Character(i % 7 == 0 ? "" : std::string(i * 13 % 900, 'a' + i % 26)));
    c.Put("FECHA", Value::Date(JulianDay(2024, 1 + i % 12, 1 + i % 28)));
    c.Put("HORA", Value::Character("10:" + std::to_string(10 + i % 50) + ":00"));
    c.Unlock();
  }
  // RecCount includes the records the fixture already held, so these numbers count from the
  // fixture's first record. 1500 bytes is longer than any memo written above, so the new memo
  // cannot reuse the old blocks.
  for (uint32_t r = 6; r <= c.RecCount(); r += 5) {
    c.GoTo(r);
    ASSERT_TRUE(c.RLock());
    c.Put("INFO", Value::Character(std::string(1500, 'z')));  // its old blocks are abandoned
    c.Unlock();
  }
  // Every third record is deleted, fixture records included.
  for (uint32_t r = 3; r <= c.RecCount(); r += 3) {
    c.GoTo(r);
    ASSERT_TRUE(c.RLock());
    c.Delete();
    c.Unlock();
  }
}

TEST(PackTest, KeepsLiveRecordsReclaimsMemoBlocksInTheOtherEnginesLayoutAndRebuildsEveryTag) {
  TempDir dir;
  const std::string path = CopyFixtureLog(dir);
  CreateTag(path, {"LOG_HORA", "HORA", "!EMPTY(INFO)", false, false});
  CreateTag(path, {"LOG_DIA", "DTOS(FECHA)", "", true, true});
  AddHistory(path, 300);
  const std::vector<TagSpec> tags = Tags(path);
  // The fixture's one tag plus the two just created.
  ASSERT_EQ(tags.size(), 3u);
  const std::vector<Row> physical = LiveRows(path);
  std::map<std::string, std::vector<Row>> by_tag;
  for (const TagSpec& t : tags) by_tag[t.name] = LiveRows(path, t.name);
  const std::string old_memo = ReadFileBytes(dir.path() / "LOG_XML.FPT");
  const std::string old_table = ReadFileBytes(path);

  // The lower-case name without extension still has to reach LOG_XML.DBF.
  const PackResult result = Pack(dir.File("log_xml"));  // any letter case names the table

  // 300 appended plus the 5 the fixture already held. The deleted records are counted too.
  EXPECT_EQ(result.records_before, 305u);
  EXPECT_EQ(result.records_after, physical.size());
  EXPECT_EQ(LiveRows(path), physical);
  for (const TagSpec& t : tags) EXPECT_EQ(LiveRows(path, t.name), by_tag[t.name]) << t.name;
  EXPECT_TRUE(SameTags(Tags(path), tags));
  ExpectSound(path);
  {
    Cursor c(path, {ShareMode::kShared, true, false});
    EXPECT_EQ(c.RecCount(), physical.size());  // no deleted record is left
  }
  // The memo file: the same header bytes (signature and extension area), block size 64, and
  // exactly the blocks of the memos kept, from the first block after the header on.
  const std::string memo = ReadFileBytes(dir.path() / "LOG_XML.FPT");
  // Header plus each kept non-empty memo, with 8 bytes added and the total rounded up to 64. A
  // 104-byte memo takes (8 + 104 + 63) / 64 * 64 = 128 bytes. An empty memo takes no block.
  uint64_t expected_size = kFixtureHeader;
  for (const Row& row : physical) {
    if (!row.info.empty()) expected_size += (8 + row.info.size() + kBlock - 1) / kBlock * kBlock;
  }
  EXPECT_EQ(memo.size(), expected_size);
  EXPECT_LT(memo.size(), old_memo.size());
  EXPECT_EQ(result.memo_bytes_after, memo.size());
  EXPECT_EQ(result.memo_bytes_before, old_memo.size());
  // Bytes 0 to 3 hold the next free block, which is checked on the next line. Everything else in
  // the header must be byte for byte the other engine's.
  EXPECT_EQ(memo.substr(4, kFixtureHeader - 4), old_memo.substr(4, kFixtureHeader - 4));
  // The next free block counts in 64-byte blocks and must point just past the last block written.
  EXPECT_EQ(Be32(memo, 0) * kBlock, memo.size());  // next free block: the end of the file
  // The table header: only the date and the count (bytes 1 to 7) may differ.
  const std::string table = ReadFileBytes(path);
  // The header length is the little-endian 16-bit value at bytes 8 and 9. From there to the end of
  // the header, the bytes must be unchanged.
  const size_t header_length =
      static_cast<unsigned char>(old_table[8]) | static_cast<unsigned char>(old_table[9]) << 8;
  EXPECT_EQ(table.substr(8, header_length - 8), old_table.substr(8, header_length - 8));
  EXPECT_EQ(table[0], old_table[0]);
  // The pack's work folder must be gone once it succeeds.
  EXPECT_FALSE(fs::exists(dir.path() / "LOG_XML.pack"));
}

// Keeps the table open shared, as the interface or any station does, until told (args[1]/done);
// says so once open (args[1]/open).
ZV_CHILD_ROLE(HoldOpen) {
  // The default options open the table shared.
  Cursor station(args[0]);
  testing_support::TouchFile(args[1] + "/open");
  return testing_support::WaitForFile(args[1] + "/done") ? 0 : 1;
}

TEST(PackTest, RefusedWhileAnotherProcessHasTheTableOpenAndLeavesItUntouched) {
  TempDir dir;
  const std::string path = CopyFixtureLog(dir);
  AddHistory(path, 20);
  const std::string signals = dir.path().string();
  auto station = testing_support::StartChild("HoldOpen", {path, signals});
  // Waiting for the signal file makes sure the table is really open before the pack tries.
  ASSERT_TRUE(testing_support::WaitForFile(signals + "/open"));
  std::map<std::string, std::string> before;
  for (const char* ext : {".DBF", ".FPT", ".CDX"})
    before[ext] = ReadFileBytes(dir.File("LOG_XML") + ext);

  try {
    Pack(path);
    ADD_FAILURE() << "packed a table another process has open";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kSharingViolation);
    EXPECT_NE(std::string(e.what()).find("open in another program"), std::string::npos) << e.what();
  }
  // Every byte of all three files must be as it was.
  for (const auto& [ext, bytes] : before)
    EXPECT_EQ(ReadFileBytes(dir.File("LOG_XML") + ext), bytes);
  EXPECT_FALSE(fs::exists(dir.path() / "LOG_XML.pack"));

  testing_support::TouchFile(signals + "/done");
  EXPECT_EQ(station->Wait(), 0);
  // 20 appended plus the fixture's 5 makes 25. Records 3, 6, …, 24 are deleted, which is 8,
  // leaving 17.
  EXPECT_EQ(Pack(path).records_after, 17u);  // once the other program has gone
}

TEST(PackTest, AFailedWriteWhileBuildingLeavesTheTableAsItWas) {
  using testing_support::WriteFault;
  TempDir made;
  const std::string original = CopyFixtureLog(made);
  AddHistory(original, 60);
  std::map<std::string, std::string> before;
  for (const char* ext : {".DBF", ".FPT", ".CDX"})
    before[ext] = ReadFileBytes(made.File("LOG_XML") + ext);
  // Each run gets a fresh copy of the same starting bytes, written into its own folder.
  auto copy_into = [&](const TempDir& dir) {
    for (const auto& [ext, bytes] : before) {
      std::ofstream(dir.File("LOG_XML") + ext, std::ios::binary) << bytes;
    }
    return dir.File("LOG_XML.DBF");
  };
  // A clean pack under the counting environment gives the number of writes a pack makes, which
  // sets where the faults go below.
  testing_support::FaultEnv env;
  int writes = 0;
  {
    TempDir dir;
    testing_support::ScopedEnv installed(env);
    Pack(copy_into(dir));
    writes = env.writes();
  }
  ASSERT_GT(writes, 8);
  const WriteFault faults[] = {WriteFault::kError, WriteFault::kShortWrite, WriteFault::kDiskFull};
  // With writes = 30 the runs fault at writes 1, 10, 20 and 29. The fault kind is chosen by n % 3,
  // so these get short, short, disk-full and disk-full.
  for (int n : {1, writes / 3, 2 * writes / 3, writes - 1}) {
    const WriteFault fault = faults[n % 3];
    SCOPED_TRACE(std::to_string(n) + " " + testing_support::FaultName(fault));
    TempDir dir;
    const std::string path = copy_into(dir);
    {
      testing_support::ScopedEnv installed(env);
      env.Arm(n, fault);
      EXPECT_THROW(Pack(path), Error);
      // Makes sure the fault was really hit, so the throw comes from it.
      EXPECT_TRUE(env.fired());
      env.Disarm();
    }
    // As every exclusive user's close does, the pack's may end the table with its end mark.
    auto without_end_mark = [](std::string bytes) {
      // A trailing 0x1A is dropped from both sides before comparing.
      if (!bytes.empty() && bytes.back() == '\x1A') bytes.pop_back();
      return bytes;
    };
    for (const auto& [ext, bytes] : before) {
      EXPECT_EQ(without_end_mark(ReadFileBytes(dir.File("LOG_XML") + ext)),
                without_end_mark(bytes));
    }
    EXPECT_FALSE(fs::exists(dir.path() / "LOG_XML.pack"));
  }
}

// The swap's renames in their order; a crash may come after any of them.
const std::vector<std::pair<std::string, std::string>> kSwapSteps = {
    {"T.DBF", "T.pack/old/T.DBF"}, {"T.FPT", "T.pack/old/T.FPT"}, {"T.pack/new/T.FPT", "T.FPT"},
    {"T.CDX", "T.pack/old/T.CDX"}, {"T.pack/new/T.CDX", "T.CDX"}, {"T.pack/new/T.DBF", "T.DBF"},
};

// Keyed by file name, so comparing two maps covers all three files at once.
std::map<std::string, std::string> TableFiles(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const char* name : {"T.DBF", "T.FPT", "T.CDX"}) files[name] = ReadFileBytes(dir / name);
  return files;
}

TEST(PackTest, ACrashAtAnyPointOfTheSwapLeavesOneWholeTable) {
  TempDir made;
  const std::string original = made.File("T.DBF");
  CreateTable(original, {{"INFO", 'M', 10}, {"FECHA", 'D', 8}, {"HORA", 'C', 8}},
              {{"T", "DTOS(FECHA)+HORA", ""}});
  AddHistory(original, 40);
  const auto old_files = TableFiles(made.path());
  // A separate copy is packed normally to get the exact bytes a completed swap must leave.
  TempDir packed_dir;
  for (const auto& [name, bytes] : old_files)
    std::ofstream(packed_dir.path() / name, std::ios::binary) << bytes;
  Pack(packed_dir.File("T.DBF"));
  const auto new_files = TableFiles(packed_dir.path());

  // crash_after runs from 0, no rename done, to 6, every rename done: seven cases.
  for (size_t crash_after = 0; crash_after <= kSwapSteps.size(); ++crash_after) {
    SCOPED_TRACE(crash_after);
    TempDir dir;
    // Lays out the state just before the renames: the old files in place and the packed files
    // under T.pack/new.
    fs::create_directories(dir.path() / "T.pack" / "new");
    fs::create_directories(dir.path() / "T.pack" / "old");
    for (const auto& [name, bytes] : old_files)
      std::ofstream(dir.path() / name, std::ios::binary) << bytes;
    for (const auto& [name, bytes] : new_files) {
      std::ofstream(dir.path() / "T.pack" / "new" / name, std::ios::binary) << bytes;
    }
    for (size_t step = 0; step < crash_after; ++step) {
      fs::rename(dir.path() / kSwapSteps[step].first, dir.path() / kSwapSteps[step].second);
    }
    const bool undone = RecoverInterruptedSwap(dir.File("T.DBF"));
    const bool completed = crash_after == kSwapSteps.size();
    // Recovery reports an undo only for a partial swap. At 0 there is nothing to undo, and at 6
    // the new files are kept.
    EXPECT_EQ(undone, crash_after > 0 && !completed);
    EXPECT_EQ(TableFiles(dir.path()), completed ? new_files : old_files);
    EXPECT_FALSE(fs::exists(dir.path() / "T.pack"));
    ExpectSound(dir.File("T.DBF"));
  }
}

TEST(PackTest, PackAfterACrashMidSwapPutsTheTableBackAndPacksIt) {
  TempDir dir;
  const std::string path = dir.File("T.DBF");
  CreateTable(path, {{"INFO", 'M', 10}, {"FECHA", 'D', 8}, {"HORA", 'C', 8}},
              {{"T", "DTOS(FECHA)+HORA", ""}});
  AddHistory(path, 40);
  const std::vector<Row> live = LiveRows(path);
  fs::create_directories(dir.path() / "T.pack" / "old");
  // The same state as a crash after two swap steps, with a partial memo file left at T.FPT.
  fs::rename(path, dir.path() / "T.pack" / "old" / "T.DBF");
  fs::rename(dir.File("T.FPT"), dir.path() / "T.pack" / "old" / "T.FPT");
  std::ofstream(dir.File("T.FPT")) << "half a new memo file";

  // Pack must first put the old files back and then pack them, so every live row comes through.
  EXPECT_EQ(Pack(path).records_after, live.size());
  EXPECT_EQ(LiveRows(path), live);
  ExpectSound(path);
}

}  // namespace
}  // namespace xbase
