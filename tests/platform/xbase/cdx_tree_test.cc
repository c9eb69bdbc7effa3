// Maintenance of index trees: random inserts and removals against a model, bulk builds, page
// reuse, the tag directory and change detection between two users of one file.

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "platform/xbase/byte_order.h"
#include "platform/xbase/cdx_index.h"
#include "platform/xbase/cdx_store.h"
#include "platform/xbase/error.h"
#include "tests/platform/xbase/cdx_test_support.h"

namespace xbase {
namespace {

using Model = std::set<std::pair<std::string, uint32_t>>;

// Entries in the order ForEach visits them.
std::vector<KeyEntry> AllEntries(CdxIndex& index, int tag) {
  std::vector<KeyEntry> out;
  index.ForEach(tag, [&](const KeyEntry& e) { out.push_back(e); });
  return out;
}

// std::set orders by key, comparing bytes as unsigned char, then by record number; the index must
// walk in that same order for the comparisons to hold.
std::vector<KeyEntry> ModelEntries(const Model& model) {
  std::vector<KeyEntry> out;
  for (const auto& [key, recno] : model) out.push_back({key, recno});
  return out;
}

// The set's end maps to nullopt, which is what the index returns when there is no such entry.
std::optional<KeyEntry> AsEntry(Model::const_iterator it, const Model& model) {
  if (it == model.end()) return std::nullopt;
  return KeyEntry{it->first, it->second};
}

// Each test gets a fresh T.CDX in its scratch folder. index_ is an optional so a test can drop it
// and build it again on a reopened file, and it is declared after file_, so it is destroyed first.
class IndexFileTest : public testing::ScratchTest {
 protected:
  void SetUp() override {
    path_ = PathOf("T.CDX");
    file_ = File::Create(path_);
    CdxIndex::CreateEmpty(file_);
    index_.emplace(file_);
  }
  int AddTag(const std::string& name, int key_length, char fill = ' ') {
    // Each tag gets the expression "EXPR_" plus its name, no FOR condition, and is neither unique
    // nor descending.
    return index_->AddTag(name, "EXPR_" + name, "", key_length, fill, false, false);
  }

  std::string path_;
  File file_;
  std::optional<CdxIndex> index_;
};

struct ModelCase {
  const char* name;
  int key_length;
  char fill;
};

class RandomModelTest : public IndexFileTest, public ::testing::WithParamInterface<ModelCase> {
 protected:
  // Keys sharing prefixes of random lengths, often ending in fill bytes, bytes above 0x7F.
  std::string RandomKey() {
    const int key_length = GetParam().key_length;
    std::string key = prefixes_[rng_() % prefixes_.size()];
    // resize pads with '\0' when the chosen length is longer than the prefix: with key length 20,
    // "A" cut to 5 becomes "A" plus four zero bytes, and the loop then fills the other 15 bytes
    // with random bytes.
    key.resize(rng_() % (key_length + 1));
    while (static_cast<int>(key.size()) < key_length) key += static_cast<char>(rng_() % 256);
    // Half the keys get their tail, from a random position on, overwritten with the tag's fill
    // byte.
    if (rng_() % 2) std::fill(key.begin() + rng_() % (key_length + 1), key.end(), GetParam().fill);
    return key;
  }
  // Two draws in three range over 1..16777216 (1u << 24); the rest fall in 1..100, so repeated
  // (key, record) pairs do occur.
  uint32_t RandomRecno() { return rng_() % 3 ? 1 + rng_() % (1u << 24) : 1 + rng_() % 100; }

  void ExpectSameAsModel(int tag, const Model& model) {
    ASSERT_EQ(index_->CheckStructure(tag), std::vector<std::string>{});
    ASSERT_EQ(AllEntries(*index_, tag), ModelEntries(model));
    for (int probe = 0; probe < 50; ++probe) {
      std::string prefix = RandomKey().substr(0, rng_() % (GetParam().key_length + 1));
      std::string low = prefix;
      // Padding the prefix with zero bytes to full width makes lower_bound({low, 0}) the first
      // entry whose key is not below the prefix, which is where SeekPrefix must land.
      low.resize(GetParam().key_length, '\0');
      EXPECT_EQ(index_->SeekPrefix(tag, prefix), AsEntry(model.lower_bound({low, 0}), model));
      const KeyEntry from{RandomKey(), RandomRecno()};
      // The starting pair need not be present: Next must give the first entry strictly after it
      // (upper_bound), and Prev the last entry strictly before it (the entry before lower_bound,
      // or none).
      EXPECT_EQ(index_->Next(tag, from), AsEntry(model.upper_bound({from.key, from.recno}), model));
      auto below = model.lower_bound({from.key, from.recno});
      EXPECT_EQ(index_->Prev(tag, from),
                below == model.begin() ? std::nullopt : AsEntry(std::prev(below), model));
    }
  }

  // A fixed seed makes every run draw the same operations.
  std::mt19937 rng_{20240310};
  std::vector<std::string> prefixes_ = {
      "",        "A", "HOTEL1         R0010", "HOTEL2    ", "\xD1\xD1\xD1", std::string(8, '\0'),
      "\xFF\xFE"};
};

TEST_P(RandomModelTest, InsertsAndRemovesMatchAnOrderedSet) {
  const int tag = AddTag("T", GetParam().key_length, GetParam().fill);
  Model model;
  std::vector<std::pair<std::string, uint32_t>> live;
  for (int op = 1; op <= 20000; ++op) {
    const unsigned dice = rng_() % 100;
    // About 62% of operations insert (always, when nothing is live), 30% remove a live entry and
    // 8% try to remove a pair that is absent.
    if (dice < 62 || live.empty()) {
      // One insert in five repeats a key already present with another record number.
      std::string key =
          rng_() % 5 == 0 && !live.empty() ? live[rng_() % live.size()].first : RandomKey();
      const uint32_t recno = RandomRecno();
      index_->Insert(tag, {key, recno});
      // An insert of a pair already present leaves the model unchanged, so the later comparison
      // requires the index to hold just one copy too.
      if (model.insert({key, recno}).second) live.push_back({key, recno});
    } else if (dice < 92) {
      const size_t victim = rng_() % live.size();
      EXPECT_TRUE(index_->Remove(tag, {live[victim].first, live[victim].second}));
      model.erase(live[victim]);
      // Moves the last element into the removed slot, so removal costs O(1) at the price of
      // reordering live.
      live[victim] = live.back();
      live.pop_back();
    } else {
      const KeyEntry absent{RandomKey(), RandomRecno()};
      // A random pair may happen to be present; only a truly absent one must make Remove return
      // false.
      if (model.count({absent.key, absent.recno}) == 0) {
        EXPECT_FALSE(index_->Remove(tag, absent));
      }
    }
    // A full check every 4000 operations, five in all.
    if (op % 4000 == 0) ExpectSameAsModel(tag, model);
  }
  // Emptied completely, then refilled.
  for (const auto& [key, recno] : live) ASSERT_TRUE(index_->Remove(tag, {key, recno}));
  EXPECT_EQ(index_->First(tag), std::nullopt);
  EXPECT_EQ(index_->CheckStructure(tag), std::vector<std::string>{});
  for (const auto& [key, recno] : live) index_->Insert(tag, {key, recno});
  ExpectSameAsModel(tag, model);
}

INSTANTIATE_TEST_SUITE_P(Tags, RandomModelTest,
                         ::testing::Values(ModelCase{"Character", 20, ' '},
                                           ModelCase{"Numeric", 8, '\0'}),
                         [](const auto& info) { return std::string(info.param.name); });

// A table that only grows (a log) adds a leaf after another: the cache keeps the leaves in use,
// not every leaf ever made.
TEST(PageTableTest, EvictionDropsTheLeavesUsedLongestAgoAndKeepsInteriorPages) {
  // Bare pages carrying only their offset and leaf flag, enough for the table's bookkeeping.
  auto page = [](uint32_t offset, bool leaf) {
    auto made = std::make_unique<CdxPage>();
    made->offset = offset;
    made->leaf = leaf;
    return made;
  };
  PageTable table;
  table.Put(kCdxPageSize, page(kCdxPageSize, false));
  // Page 1 is interior; leaves 2 to 9 are put in that order, so 2 is the one used longest ago.
  for (uint32_t n = 2; n <= 9; ++n) table.Put(n * kCdxPageSize, page(n * kCdxPageSize, true));
  ASSERT_NE(table.Use(2 * kCdxPageSize), nullptr);  // the two oldest leaves are in use again
  ASSERT_NE(table.Use(3 * kCdxPageSize), nullptr);
  table.EvictLeaves(5);
  // From 9 pages down to 5: the interior page, leaves 2 and 3 (just used), and leaves 8 and 9 (put
  // last); leaves 4 to 7 go.
  EXPECT_EQ(table.size(), 5u);
  for (uint32_t n = 1; n <= 9; ++n) {
    const bool kept = n == 1 || n == 2 || n == 3 || n == 8 || n == 9;
    EXPECT_EQ(table.Find(n * kCdxPageSize) != nullptr, kept) << "page " << n;
  }
}

// 33-byte keys, ascending with n.
std::string NumberedKey(uint32_t n) {
  char key[48];
  // n/7 as 8 digits, then n%7 as 4 digits, both zero-padded, so keys rise with n: n = 10 gives
  // "00000001" then "0003". The text is exactly 33 bytes (15 + 8 + 6 + 4) and fits the 48-byte
  // buffer with its NUL.
  std::snprintf(key, sizeof key, "HOTEL1         %08u      %04u", n / 7, n % 7);
  return std::string(key, 33);
}

TEST_F(IndexFileTest, BulkBuildPacksLeavesAndReusesTheOldPages) {
  const int tag = AddTag("BIG", 33);
  std::vector<KeyEntry> entries;
  for (uint32_t n = 1; n <= 200000; ++n) entries.push_back({NumberedKey(n), n});
  // Sorting with CompareEntry puts the entries in the order the tree keeps, which the build is
  // handed.
  std::sort(entries.begin(), entries.end(), [](const KeyEntry& a, const KeyEntry& b) {
    return CompareEntry(a.key, a.recno, b.key, b.recno) < 0;
  });
  index_->BuildTag(tag, entries);
  EXPECT_EQ(index_->CheckStructure(tag), std::vector<std::string>{});
  EXPECT_EQ(AllEntries(*index_, tag), entries);
  // A seek on a full key finds exactly that entry.
  EXPECT_EQ(index_->SeekPrefix(tag, entries[123456].key), entries[123456]);

  const uint64_t size = file_.Size();
  index_->BuildTag(tag, entries);
  // A second build of the same entries must not grow the file, so the first build's pages are
  // reused.
  EXPECT_EQ(file_.Size(), size);
  // Full leaves split on the next inserts.
  for (uint32_t n = 200001; n <= 200300; ++n)
    index_->Insert(tag, {NumberedKey(n * 7919 % 200000), n});
  EXPECT_EQ(index_->CheckStructure(tag), std::vector<std::string>{});
  EXPECT_EQ(AllEntries(*index_, tag).size(), 200300u);
}

TEST_F(IndexFileTest, RemovingEverythingFreesPagesThatRefillingReuses) {
  const int tag = AddTag("SEQ", 33);
  for (uint32_t n = 1; n <= 3000; ++n) index_->Insert(tag, {NumberedKey(n), n});
  const uint64_t size = file_.Size();
  for (uint32_t n = 1; n <= 3000; ++n) ASSERT_TRUE(index_->Remove(tag, {NumberedKey(n), n}));
  EXPECT_EQ(index_->First(tag), std::nullopt);
  EXPECT_EQ(index_->CheckStructure(tag), std::vector<std::string>{});
  uint8_t head[4];
  // Bytes 4 to 7 of the file are read as the head of the list of free pages; after removing
  // everything it must not be 0.
  file_.ReadExact(4, head, 4, "free-list head");
  EXPECT_NE(LoadLe32(head), 0u);
  for (uint32_t n = 1; n <= 3000; ++n) index_->Insert(tag, {NumberedKey(n), n});
  // Refilling takes its pages from that list, so the file keeps its size.
  EXPECT_EQ(file_.Size(), size);
  EXPECT_EQ(AllEntries(*index_, tag).size(), 3000u);
}

TEST_F(IndexFileTest, AppendsFillLeavesDensely) {
  const int tag = AddTag("SEQ", 33);
  for (uint32_t n = 1; n <= 5000; ++n) index_->Insert(tag, {NumberedKey(n), n});
  const uint64_t appended = file_.Size();
  std::vector<KeyEntry> entries = AllEntries(*index_, tag);
  const int built = AddTag("BUILT", 33);
  const uint64_t before_build = file_.Size();
  index_->BuildTag(built, entries);
  // Appending leaves pages as full as a bulk build does, give or take a page per level.
  EXPECT_LE(appended - kCdxHeaderSize - kCdxPageSize,
            file_.Size() - before_build + 3 * kCdxPageSize);
}

TEST_F(IndexFileTest, SeekPrefixComparesOverThePrefixLength) {
  const int tag = AddTag("K", 4);
  for (const char* key : {"AB  ", "ABC ", "ABCD", "B   "}) index_->Insert(tag, {key, 1});
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"", "AB  "},      {"AB", "AB  "}, {"ABC", "ABC "},     {"ABCD", "ABCD"},
      {"ABCDE", "B   "}, {"AC", "B   "}, {"C", std::nullopt},
  };
  for (const auto& [prefix, expected] : cases) {
    const std::optional<KeyEntry> found = index_->SeekPrefix(tag, prefix);
    EXPECT_EQ(found ? std::optional<std::string>(found->key) : std::nullopt, expected) << prefix;
  }
}

TEST_F(IndexFileTest, TagHeadersCarryOptionsAndExpressions) {
  const int tag = index_->AddTag("by_date", "DTOS(FECHA)", "!DELETED()", 8, '\0', true, true);
  const TagInfo& info = index_->tags()[static_cast<size_t>(tag)];
  // The name is stored upper-cased.
  EXPECT_EQ(info.name, "BY_DATE");
  uint8_t h[kCdxHeaderSize];
  file_.ReadExact(info.header_offset, h, sizeof h, "tag header");
  EXPECT_EQ(LoadLe16(h + 12), 8);
  EXPECT_EQ(h[14], 0x69);
  EXPECT_EQ(h[15], 0x01);
  EXPECT_EQ(LoadLe16(h + 16), 0x0400);
  EXPECT_EQ(LoadLe16(h + 18), 0x0200);
  EXPECT_EQ(LoadLe16(h + 502), 1);
  EXPECT_EQ(LoadLe16(h + 504), 12);  // FOR after "DTOS(FECHA)\0"
  EXPECT_EQ(LoadLe16(h + 506), 11);
  EXPECT_EQ(LoadLe16(h + 508), 0);
  EXPECT_EQ(LoadLe16(h + 510), 12);
  // The key expression, a NUL, then the FOR expression; the 23rd byte is the string literal's own
  // terminating NUL, which must follow "!DELETED()" in the file.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h + 512), 23),
            std::string("DTOS(FECHA)\0!DELETED()", 23));

  // A new CdxIndex on the same file reads the expressions and all three options back from the
  // header.
  CdxIndex reopened(file_);
  ASSERT_EQ(reopened.tags().size(), 1u);
  const TagInfo& read = reopened.tags()[0];
  EXPECT_EQ(read.key_expr, "DTOS(FECHA)");
  EXPECT_EQ(read.for_expr, "!DELETED()");
  EXPECT_TRUE(read.unique && read.descending && read.has_for);
}

TEST_F(IndexFileTest, AddTagRejectsBadArguments) {
  AddTag("NAME", 10);
  // Each call must throw an argument error: a name that differs from an existing one only by case,
  // an empty name, an 11-character name, a name with a space, a zero key length, a length above
  // kMaxKeyLength, and two 300-byte expressions.
  const std::vector<std::function<void()>> calls = {
      [&] { AddTag("name", 10); },
      [&] { AddTag("", 10); },
      [&] { AddTag("ELEVENCHARS", 10); },
      [&] { AddTag("BAD NAME", 10); },
      [&] { AddTag("ZERO", 0); },
      [&] { AddTag("HUGE", kMaxKeyLength + 1); },
      [&] {
        index_->AddTag("LONG", std::string(300, 'X'), std::string(300, 'Y'), 10, ' ', false, false);
      },
  };
  const uint64_t size = file_.Size();
  for (size_t i = 0; i < calls.size(); ++i) {
    try {
      calls[i]();
      ADD_FAILURE() << "call " << i << " succeeded";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kArgument) << e.what();
    }
  }
  // The file keeps its size, so no rejected call wrote anything.
  EXPECT_EQ(file_.Size(), size);
  // A 5-byte key does not fit the 10-byte tag at position 0.
  EXPECT_THROW(index_->Insert(0, {"SHORT", 1}), Error);
}

TEST_F(IndexFileTest, DirectorySpanningSeveralPagesLists) {
  std::mt19937 rng(7);
  std::vector<std::string> names;
  for (int i = 0; i < 150; ++i) {
    std::string name = "T" + std::to_string(i);
    while (name.size() < 10) name += static_cast<char>('A' + rng() % 26);
    names.push_back(name);
    AddTag(name, 1 + i % 40);
  }
  CdxIndex reopened(file_);
  ASSERT_EQ(reopened.tags().size(), names.size());
  // A reopened index must list all 150 tags in the order they were added.
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(reopened.tags()[i].name, names[i]);
    EXPECT_EQ(reopened.tags()[i].key_length, 1 + static_cast<int>(i) % 40);
  }
  uint8_t root[2];
  file_.ReadExact(kCdxHeaderSize, root, 2, "directory root");
  EXPECT_EQ(root[0] & 2, 0) << "the directory root should have become an interior page";
}

TEST_F(IndexFileTest, RefreshSeesChangesOfAnotherUser) {
  const int tag = AddTag("K", 6);
  index_->Insert(tag, {"AAAAAA", 1});
  // Published so that another user's Refresh can see the change.
  index_->MarkChanged();

  // Two users of one file: both open it shared.
  index_.reset();
  file_ = File();
  file_ = File::Open(path_, false, ShareMode::kShared);
  index_.emplace(file_);
  File other_file = File::Open(path_, false, ShareMode::kShared);
  CdxIndex other(other_file);
  // Nothing has changed since `other` opened, so there is nothing to refresh.
  EXPECT_FALSE(other.Refresh());
  EXPECT_EQ(other.First(tag), (KeyEntry{"AAAAAA", 1}));  // now cached

  index_->Insert(tag, {"0AAAAA", 2});
  const int added = AddTag("NEW", 3);
  index_->MarkChanged();
  // After the writer's MarkChanged, Refresh reports the change; the new first entry shows that
  // `other` dropped its cached pages.
  EXPECT_TRUE(other.Refresh());
  EXPECT_EQ(other.First(tag), (KeyEntry{"0AAAAA", 2}));
  ASSERT_EQ(other.tags().size(), 2u);
  // The lookup ignores case: "new" finds the tag added as "NEW".
  EXPECT_EQ(other.FindTag("new"), added);
  EXPECT_FALSE(other.Refresh());
  EXPECT_FALSE(index_->Refresh());  // its own changes are not news to the writer
}

}  // namespace
}  // namespace xbase
