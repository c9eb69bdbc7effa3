// Index files written by another xBase program: reading them, seeking in them, and writing
// their pages back byte for byte.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "platform/xbase/byte_order.h"
#include "platform/xbase/cdx_index.h"
#include "platform/xbase/error.h"
#include "tests/platform/xbase/cdx_test_support.h"

namespace xbase {
namespace {

using testing::FixturePath;
using testing::ReadFileBytes;

// One tag as its header in the fixture should read: name, key expression and key length, the last
// being the key width each page of that tag is decoded with.
struct ExpectedTag {
  std::string name, key_expr;
  int key_length;
};

// In the order of their headers in the file.
const std::map<std::string, std::vector<ExpectedTag>> kExpectedTags = {
    {"DET_FOL",
     {{"DET_FOL", "NEGOCIO+NUMERO+CONSECUT", 34},
      {"DET_FOL4", "NEGOCIO+NUMERO+CONSECUT", 34},
      {"DET_FOL13", "NEGOCIO+NUMERO+GRUPO+CONSECUT", 38}}},
    {"DET_RES2",
     {{"DET_RES2", "NEGOCIO+COD_RES+COD_HAB+CODIGO", 33},
      {"DET_RS30", "NEGOCIO+ENHOUSE+COD_ROOMS", 31},
      {"DET_RS34", "NEGOCIO+ENHOUSE+COD_RES", 26}}},
    {"ENC_FOL",
     {{"ENC_FOL", "NEGOCIO+NUMERO", 30},
      {"ENC_FOL4", "NEGOCIO+NUMERO", 30},
      {"ENC_FOL5", "NEGOCIO+COD_RES+ROOM+COD_HAB+CODIGO+STR(CTA_MAES,1)+FOLIO_IND", 50},
      {"ENC_FOL13", "NEGOCIO+COD_RES+ROOM+STR(CTA_MAES,1)+FOLIO_IND", 42},
      {"ENC_FOL10", "NEGOCIO+STR(CTA_MAES,1)+COD_RES+ROOM+COD_HAB+CODIGO", 49}}},
    {"LOG_XML", {{"LOG_XML", "DTOS(FECHA)+HORA", 16}}},
    {"T_CAMBIO",
     {{"T_CAMBIO", "NEGOCIO+MONEDA1+MONEDA2+DTOS(FECHA)", 27},
      {"T_CAMB2", "NEGOCIO+MONEDA1+MONEDA2+STR(STOD(\"20900101\")-FECHA,14)", 33}}},
};

// Splits on '\n' and drops empty lines, so a trailing newline or blank lines in a fixture file add
// no entries; std::getline strips only the '\n', so a line ending in "\r\n" keeps its '\r'.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Record numbers marked deleted ("N*|...") in the table's dump.
std::set<uint32_t> DeletedRecords(const std::string& table) {
  std::set<uint32_t> deleted;
  for (const std::string& line : Lines(ReadFileBytes(FixturePath(table + ".dump-deleted")))) {
    // The first field is the text before the first '|' (the whole line if there is none);
    // std::stoul reads the leading digits and stops at the '*', so "17*" gives 17.
    const std::string first = line.substr(0, line.find('|'));
    if (!first.empty() && first.back() == '*') deleted.insert(std::stoul(first));
  }
  return deleted;
}

// file_ is declared before index_, so it is opened first and index_ is built on an already open
// file; the parameter names the fixture's base name.
class FixtureIndexTest : public ::testing::TestWithParam<std::string> {
 protected:
  FixtureIndexTest()
      : file_(File::Open(FixturePath(GetParam() + ".CDX").string(), true, ShareMode::kShared)),
        index_(file_) {}
  File file_;
  CdxIndex index_;
};

TEST_P(FixtureIndexTest, ListsTagsWithTheirExpressions) {
  const std::vector<ExpectedTag>& expected = kExpectedTags.at(GetParam());
  ASSERT_EQ(index_.tags().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const TagInfo& tag = index_.tags()[i];
    EXPECT_EQ(tag.name, expected[i].name);
    EXPECT_EQ(tag.key_expr, expected[i].key_expr);
    EXPECT_EQ(tag.key_length, expected[i].key_length);
    EXPECT_EQ(tag.for_expr, "");
    EXPECT_FALSE(tag.unique || tag.descending || tag.has_for);
    // FindTag must give each tag's position in header order.
    EXPECT_EQ(index_.FindTag(tag.name), static_cast<int>(i));
  }
  // A name one character longer than a real tag gives -1, so lookups match whole names, not
  // prefixes.
  EXPECT_EQ(index_.FindTag(kExpectedTags.at(GetParam())[0].name + "x"), -1);
}

TEST_P(FixtureIndexTest, EveryTagIsStructurallySound) {
  for (size_t i = 0; i < index_.tags().size(); ++i) {
    // CheckStructure returns one description per problem found, so an empty vector means the tag's
    // tree passed; the tag name is streamed so a failure names its tag.
    EXPECT_EQ(index_.CheckStructure(static_cast<int>(i)), std::vector<std::string>{})
        << index_.tags()[i].name;
  }
}

// Each line TAG|KEY|RECNO: a seek of KEY passing over deleted records finds RECNO (0: none).
TEST_P(FixtureIndexTest, SeeksFindTheListedRecords) {
  const std::set<uint32_t> deleted = DeletedRecords(GetParam());
  const std::vector<std::string> lines = Lines(ReadFileBytes(FixturePath(GetParam() + ".seeks")));
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    // The tag is before the first bar and the record number after the last, so the key may itself
    // hold bars; for "DET_FOL|ABC|12" the bars are at 7 and 11, and the prefix is the 3 bytes
    // "ABC".
    const size_t first_bar = line.find('|'), last_bar = line.rfind('|');
    const int tag = index_.FindTag(line.substr(0, first_bar));
    ASSERT_GE(tag, 0) << line;
    const std::string prefix = line.substr(first_bar + 1, last_bar - first_bar - 1);
    std::optional<KeyEntry> found = index_.SeekPrefix(tag, prefix);
    while (found && deleted.count(found->recno) != 0) found = index_.Next(tag, *found);
    // SeekPrefix lands on the first key not below the prefix, which may not start with it; such a
    // landing counts as no match and must be listed as 0.
    const bool matches = found && found->key.compare(0, prefix.size(), prefix) == 0;
    EXPECT_EQ(matches ? found->recno : 0u, std::stoul(line.substr(last_bar + 1))) << line;
  }
}

// A forward ForEach and a backward walk from Last through Prev, reversed, must give the same
// entries in the same order; the non-empty check keeps the comparison from passing vacuously.
TEST_P(FixtureIndexTest, WalksAgreeInBothDirections) {
  for (size_t t = 0; t < index_.tags().size(); ++t) {
    const int tag = static_cast<int>(t);
    std::vector<KeyEntry> forward, backward;
    index_.ForEach(tag, [&](const KeyEntry& e) { forward.push_back(e); });
    for (auto e = index_.Last(tag); e; e = index_.Prev(tag, *e)) backward.push_back(*e);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
    EXPECT_FALSE(forward.empty());
  }
}

// Decoding and encoding every page of every tree gives back the bytes the other program wrote.
TEST_P(FixtureIndexTest, PagesReencodeToTheSameBytes) {
  const std::string bytes = ReadFileBytes(FixturePath(GetParam() + ".CDX"));
  const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
  // The file's first four bytes (little-endian) give the root page of the tree that lists the
  // tags, decoded with 10-byte keys; each tag header likewise starts with its own root page
  // offset.
  std::vector<std::pair<uint32_t, int>> roots = {{LoadLe32(raw), 10}};
  for (const TagInfo& tag : index_.tags()) {
    roots.push_back({LoadLe32(raw + tag.header_offset), tag.key_length});
  }
  size_t pages = 0;
  for (auto [root, key_length] : roots) {
    // Depth-first walk with an explicit stack: each decoded page's children are pushed and visited
    // later.
    std::vector<uint32_t> pending = {root};
    while (!pending.empty()) {
      const uint32_t offset = pending.back();
      pending.pop_back();
      const CdxPage page = DecodePage(raw + offset, offset, key_length, ' ', file_.path());
      uint8_t encoded[kCdxPageSize];
      EncodePage(page, encoded);
      // The re-encoded page must equal the kCdxPageSize bytes found at that offset in the file;
      // the offset is streamed so a failure names its page.
      EXPECT_EQ(std::string(reinterpret_cast<char*>(encoded), kCdxPageSize),
                bytes.substr(offset, kCdxPageSize))
          << "page " << offset;
      pending.insert(pending.end(), page.children.begin(), page.children.end());
      ++pages;
    }
  }
  // pages > roots.size() - 1 means at least one page per root was decoded; with 3 tags there are 4
  // roots, so pages must be at least 4.
  EXPECT_GT(pages, roots.size() - 1);
}

// Each name is the base for its .CDX, .seeks and .dump-deleted fixture files.
INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureIndexTest,
                         ::testing::Values("DET_FOL", "DET_RES2", "ENC_FOL", "LOG_XML",
                                           "T_CAMBIO"));

}  // namespace
}  // namespace xbase
