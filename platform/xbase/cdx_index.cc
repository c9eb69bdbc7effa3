/*
 * Opens a compound index by reading the file's first bytes once, decoding the header and walking
 * the directory tree, whose entries pair a blank-padded tag name with the offset of that tag's
 * header. Each public call checks the tag number, builds a short-lived CdxTree over the shared
 * page store from the tag's root, key length and fill byte, and forwards to it. Writes run inside
 * a CdxWriteScope that is committed only after the tree change returns. Fill bytes are kept by
 * header offset so that they survive ReadDirectory rebuilding tags_ and trees_.
 */
#include "platform/xbase/cdx_index.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/xbase/cdx_header.h"
#include "platform/xbase/error.h"

namespace xbase {

namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string TrimName(std::string_view key) {
  // The two-character view is needed because a plain " \0" literal would stop at the zero. A key
  // made only of padding gives "".
  const size_t end = key.find_last_not_of(std::string_view(" \0", 2));
  return std::string(key.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

bool ValidTagName(const std::string& name) {
  // Called on the upper-cased name: one to kCdxTagNameLength letters, digits or underscores.
  if (name.empty() || name.size() > kCdxTagNameLength) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
  });
}

// The index's first bytes, read at once when the directory is read.
constexpr size_t kHeadBytes = 8192;

}  // namespace

// The delegating constructors read the size and then the head once, so store_ and ReadDirectory
// work from the same bytes.
CdxIndex::CdxIndex(File& file) : CdxIndex(file, file.Size()) {}

CdxIndex::CdxIndex(File& file, uint64_t file_size)
    : CdxIndex(file, file_size, ReadHead(file, file_size)) {}

CdxIndex::CdxIndex(File& file, uint64_t file_size, const std::string& head)
    : file_(file), store_(file, head, file_size) {
  ReadDirectory(head);
}

std::string CdxIndex::ReadHead(const File& file, uint64_t file_size) {
  std::string head(static_cast<size_t>(std::min<uint64_t>(kHeadBytes, file_size)), '\0');
  // Shrinks to what was actually read, so after a short read ReadAt takes anything past it from
  // the file.
  head.resize(file.Read(0, head.data(), head.size()));
  return head;
}

void CdxIndex::ReadAt(const std::string& head, uint64_t offset, void* out, size_t n,
                      std::string_view what) const {
  // Only a range lying wholly inside head is copied from memory; one that straddles its end is
  // read from the file in full.
  if (offset + n <= head.size()) {
    std::memcpy(out, head.data() + offset, n);
  } else {
    file_.ReadExact(offset, out, n, what);
  }
}

void CdxIndex::CreateEmpty(File& file) {
  CdxHeader header;
  // The directory's root leaf lies right after the header, and its keys are tag names of
  // kCdxTagNameLength bytes.
  header.root = kCdxHeaderSize;
  header.key_length = kCdxTagNameLength;
  header.options = kCdxDirectoryOptions;
  std::string bytes = EncodeHeader(header);
  CdxPage root;
  root.root = root.leaf = true;
  root.key_length = kCdxTagNameLength;
  bytes.resize(kCdxHeaderSize + kCdxPageSize);
  EncodePage(root, reinterpret_cast<uint8_t*>(bytes.data() + kCdxHeaderSize));
  // Truncating first drops the old contents, so the file ends up as exactly one header followed by
  // one empty root page.
  file.Truncate(0);
  file.Write(0, bytes.data(), bytes.size());
}

void CdxIndex::ReadDirectory(const std::string& head) {
  uint8_t raw[kCdxHeaderSize];
  ReadAt(head, 0, raw, sizeof raw, "the index header");
  const CdxHeader directory = DecodeHeader(raw, file_.path(), "the index header");
  directory_root_ = directory.root;
  directory_key_length_ = directory.key_length;
  // The directory tree uses ' ' as its fill, as Directory() does.
  store_.Seed(directory_root_, head, directory_key_length_, ' ');

  std::vector<KeyEntry> names;
  Directory().ForEach([&](const KeyEntry& e) { names.push_back(e); });
  // Sorting by header offset puts tags in file order, which tags() reports as creation order, and
  // makes names that share an offset adjacent for the check below.
  std::sort(names.begin(), names.end(),
            [](const KeyEntry& a, const KeyEntry& b) { return a.recno < b.recno; });
  std::vector<TagInfo> tags;
  std::vector<TagTree> trees;
  for (const KeyEntry& e : names) {
    const std::string name = TrimName(e.key);
    const std::string what = "tag " + name;
    if (!tags.empty() && tags.back().header_offset == e.recno) {
      throw Error(ErrorKind::kCorrupt, file_.path(), what + " shares its header with another tag");
    }
    // A tag header must start on a page boundary past the file header; offset 0, the file header
    // itself, fails the second test.
    if (e.recno % kCdxPageSize != 0 || e.recno < kCdxHeaderSize) {
      throw Error(ErrorKind::kCorrupt, file_.path(),
                  what + ": header offset " + std::to_string(e.recno) + " is impossible");
    }
    ReadAt(head, e.recno, raw, sizeof raw, "the header of " + what);
    CdxHeader h = DecodeHeader(raw, file_.path(), what);
    TagInfo& tag = tags.emplace_back();
    tag.name = name;
    tag.header_offset = e.recno;
    tag.key_expr = std::move(h.key_expr);
    tag.for_expr = std::move(h.for_expr);
    tag.key_length = h.key_length;
    tag.unique = (h.options & kCdxUnique) != 0;
    tag.has_for = (h.options & kCdxHasFor) != 0;
    tag.descending = h.descending;
    const auto fill = fills_.find(e.recno);
    // A tag with no fill recorded in fills_ gets ' '.
    trees.push_back({h.root, fill == fills_.end() ? ' ' : fill->second});
  }
  // Assigned only once every tag has decoded, so a throw above leaves the previous tags_ and
  // trees_ in place.
  tags_ = std::move(tags);
  trees_ = std::move(trees);
}

const TagInfo& CdxIndex::Tag(int tag) const {
  if (tag < 0 || static_cast<size_t>(tag) >= tags_.size()) {
    throw Error(ErrorKind::kNoSuchTag, file_.path(), "no tag number " + std::to_string(tag));
  }
  return tags_[static_cast<size_t>(tag)];
}

CdxTree CdxIndex::Tree(int tag) {
  const TagInfo& info = Tag(tag);
  store_.TrimCache();
  const TagTree& tree = trees_[static_cast<size_t>(tag)];
  return CdxTree(store_, tree.root, info.key_length, tree.fill);
}

void CdxIndex::CheckEntry(int tag, const KeyEntry& e) const {
  const TagInfo& info = Tag(tag);
  // Keys must be exactly the tag's key length; padding them is the caller's job.
  if (e.key.size() != static_cast<size_t>(info.key_length)) {
    throw Error(ErrorKind::kArgument, file_.path(),
                "a key of " + std::to_string(e.key.size()) + " bytes for tag " + info.name +
                    ", whose keys have " + std::to_string(info.key_length));
  }
}

int CdxIndex::FindTag(std::string_view name) const {
  // Both sides are upper-cased, so "cust" finds CUST; the scan returns the first match.
  const std::string wanted = Upper(name);
  for (size_t i = 0; i < tags_.size(); ++i) {
    if (Upper(tags_[i].name) == wanted) return static_cast<int>(i);
  }
  return -1;
}

void CdxIndex::SetFillByte(int tag, char fill) {
  const TagInfo& info = Tag(tag);
  TagTree& tree = trees_[static_cast<size_t>(tag)];
  fills_[info.header_offset] = fill;
  // The fill is recorded even when unchanged, so it survives a later ReadDirectory; the cache is
  // dropped only when the fill really changes.
  if (tree.fill == fill) return;
  tree.fill = fill;
  store_.DropCache();  // pages decoded with the old fill expanded their keys with it
}

bool CdxIndex::Refresh() {
  if (!store_.Refresh()) return false;
  // Rebuilds tags_ and trees_ from a fresh head read up to the committed end; fills_ is kept.
  ReadDirectory(ReadHead(file_, store_.committed_file_end()));
  return true;
}

void CdxIndex::MarkChanged() { store_.MarkChanged(); }

std::optional<KeyEntry> CdxIndex::First(int tag) { return Tree(tag).First(); }

std::optional<KeyEntry> CdxIndex::Last(int tag) { return Tree(tag).Last(); }

std::optional<KeyEntry> CdxIndex::SeekPrefix(int tag, std::string_view prefix) {
  const size_t key_length = static_cast<size_t>(Tag(tag).key_length);
  // Example: with key length 4, prefix "AB" seeks "AB\0\0" with record 0 and after false, giving
  // the first entry at or above it.
  if (prefix.size() <= key_length) {
    // Nothing sorts below the prefix followed by zero bytes and record number 0.
    std::string low(prefix);
    low.resize(key_length, '\0');
    return Tree(tag).Seek(low, 0, false);
  }
  // A longer prefix lies after every key equal to its first key_length bytes.
  return Tree(tag).Seek(prefix.substr(0, key_length), UINT32_MAX, true);
}

std::optional<KeyEntry> CdxIndex::Next(int tag, const KeyEntry& from) {
  CheckEntry(tag, from);
  // With after true the seek gives the first entry strictly greater than from, whether or not from
  // is still in the tree.
  return Tree(tag).Seek(from.key, from.recno, true);
}

std::optional<KeyEntry> CdxIndex::Prev(int tag, const KeyEntry& from) {
  CheckEntry(tag, from);
  return Tree(tag).Prev(from);
}

std::vector<KeyEntry> CdxIndex::RunAfter(int tag, const KeyEntry& from, std::string_view prefix,
                                         size_t max) {
  CheckEntry(tag, from);
  return Tree(tag).RunAfter(from, prefix, max);
}

void CdxIndex::ForEach(int tag, const std::function<void(const KeyEntry&)>& fn) {
  Tree(tag).ForEach(fn);
}

void CdxIndex::Insert(int tag, const KeyEntry& e) {
  CheckEntry(tag, e);
  // Commit is reached only when the tree change returns normally; a throw leaves the scope
  // uncommitted.
  CdxWriteScope scope(store_);
  Tree(tag).Insert(e);
  scope.Commit();
}

bool CdxIndex::Remove(int tag, const KeyEntry& e) {
  CheckEntry(tag, e);
  CdxWriteScope scope(store_);
  const bool removed = Tree(tag).Remove(e);
  scope.Commit();
  return removed;
}

int CdxIndex::AddTag(const std::string& name, const std::string& key_expr,
                     const std::string& for_expr, int key_length, char fill, bool unique,
                     bool descending) {
  const std::string upper = Upper(name);
  // The name must also fit the directory's key length, since it becomes a directory key padded
  // with blanks.
  if (!ValidTagName(upper) || static_cast<int>(upper.size()) > directory_key_length_) {
    throw Error(ErrorKind::kArgument, file_.path(), "invalid tag name \"" + name + "\"");
  }
  if (FindTag(upper) >= 0) {
    throw Error(ErrorKind::kArgument, file_.path(), "tag " + upper + " already exists");
  }
  if (key_length < 1 || key_length > kMaxKeyLength) {
    throw Error(ErrorKind::kArgument, file_.path(),
                "key length " + std::to_string(key_length) + " is outside 1.." +
                    std::to_string(kMaxKeyLength));
  }
  if (!ExpressionsFit(key_expr, for_expr)) {
    throw Error(ErrorKind::kArgument, file_.path(), "expressions of tag " + upper + " too long");
  }
  CdxWriteScope scope(store_);
  // The header space is taken at the end of the file and the empty root leaf allocated after it;
  // the encoded header is written when the scope commits.
  const uint32_t header_offset = store_.AllocateAtEnd(kCdxHeaderSize);
  CdxPage& root = store_.Allocate(key_length, fill, true);
  root.root = true;
  CdxHeader header;
  header.root = root.offset;
  header.key_length = key_length;
  header.options = static_cast<uint8_t>(kCdxTagOptions | (unique ? kCdxUnique : 0) |
                                        (for_expr.empty() ? 0 : kCdxHasFor));
  header.descending = descending;
  header.key_expr = key_expr;
  header.for_expr = for_expr;
  store_.WriteAtCommit(header_offset, EncodeHeader(header));
  std::string directory_key = upper;
  // Padded with blanks to the directory key length; TrimName strips them when the directory is
  // read.
  directory_key.resize(static_cast<size_t>(directory_key_length_), ' ');
  Directory().Insert({directory_key, header_offset});
  scope.Commit();

  // Recorded before the directory is re-read, so the new tag's TagTree picks up this fill instead
  // of the ' ' default.
  fills_[header_offset] = fill;
  // Re-reading from the file places the new tag in file order; it is then found again by its
  // header offset.
  ReadDirectory(ReadHead(file_, file_.Size()));
  for (size_t i = 0; i < tags_.size(); ++i) {
    if (tags_[i].header_offset == header_offset) return static_cast<int>(i);
  }
  throw Error(ErrorKind::kCorrupt, file_.path(), "tag " + upper + " vanished from the directory");
}

void CdxIndex::BuildTag(int tag, const std::vector<KeyEntry>& sorted_entries) {
  for (size_t i = 0; i < sorted_entries.size(); ++i) {
    const KeyEntry& e = sorted_entries[i];
    CheckEntry(tag, e);
    if (i > 0) {
      const KeyEntry& prev = sorted_entries[i - 1];
      // Requires strictly ascending order by key, then record number, so duplicates are rejected
      // before anything is written.
      if (CompareEntry(prev.key, prev.recno, e.key, e.recno) >= 0) {
        throw Error(ErrorKind::kArgument, file_.path(),
                    "entries to build are not in ascending order at " + std::to_string(i));
      }
    }
  }
  CdxWriteScope scope(store_);
  Tree(tag).Build(sorted_entries);
  scope.Commit();
}

std::vector<std::string> CdxIndex::CheckStructure(int tag) { return Tree(tag).Check(); }

}  // namespace xbase
