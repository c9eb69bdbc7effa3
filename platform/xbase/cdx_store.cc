/*
 * Keeps the pages of one index file in memory between reads and writes: decoded pages sit in a
 * PageTable indexed by page number, pages changed by the current operation are listed in dirty_,
 * and freed pages and header bytes wait as raw bytes in raw_writes_. Commit encodes and writes all
 * of these in offset order. free_head_ and file_end_ move as pages are allocated and freed, and
 * their committed_ copies are what Abandon restores. Refresh compares the free head and update
 * counter at offset 4 with the values last seen, and drops the cache when either differs.
 */
#include "platform/xbase/cdx_store.h"

#include <algorithm>
#include <cstring>

#include "platform/xbase/byte_order.h"
#include "platform/xbase/error.h"

namespace xbase {

namespace {

constexpr uint64_t kChangeFieldsOffset = 4;  // free-list head (LE) and update counter (BE)
// Decoded pages kept before the cached leaves are dropped: about 4 MB for 33-byte keys. A table
// that only grows (a log that takes records for years) would otherwise hold every new leaf: a
// request reads a handful of pages, and a station's write drops them all anyway.
constexpr size_t kMaxCachedPages = 2048;

// Rounds up to the next page boundary, but never below the header. For example, an end two pages
// plus one byte in becomes three pages; an end of zero becomes kCdxHeaderSize.
uint64_t RoundUpToPage(uint64_t n) {
  return std::max<uint64_t>(kCdxHeaderSize, (n + kCdxPageSize - 1) / kCdxPageSize * kCdxPageSize);
}

}  // namespace

// Finds the slot by page number, creating its chunk on first use. For example, page number 600
// lands in chunk 600 / 256 = 2, slot 88. Replacing a page that is already cached leaves count_
// unchanged, because only empty slots add to it.
CdxPage& PageTable::Put(uint32_t offset, std::unique_ptr<CdxPage> page) {
  const size_t i = offset / kCdxPageSize;
  const size_t chunk = i / kChunkSlots;
  if (chunk >= chunks_.size()) chunks_.resize(chunk + 1);
  if (!chunks_[chunk]) chunks_[chunk] = std::make_unique<Chunk>();
  Slot& slot = (*chunks_[chunk])[i % kChunkSlots];
  if (!slot.page) ++count_;
  slot.page = std::move(page);
  slot.used = ++clock_;
  return *slot.page;
}

// An offset whose chunk was never made has nothing cached, so Erase returns without allocating
// anything.
void PageTable::Erase(uint32_t offset) {
  const size_t i = offset / kCdxPageSize;
  const size_t chunk = i / kChunkSlots;
  if (chunk >= chunks_.size() || !chunks_[chunk]) return;
  Slot& slot = (*chunks_[chunk])[i % kChunkSlots];
  if (slot.page) {
    slot.page.reset();
    --count_;
  }
}

// Gathers every cached leaf. It then resets the excess pages with the smallest clock values, so
// the pages used longest ago go first.
void PageTable::EvictLeaves(size_t keep) {
  std::vector<Slot*> leaves;
  for (auto& chunk : chunks_) {
    if (!chunk) continue;
    for (Slot& slot : *chunk) {
      if (slot.page && slot.page->leaf) leaves.push_back(&slot);
    }
  }
  // count_ also counts interior pages, and those are never evicted, so the excess is capped by the
  // number of leaves. For example, with 2100 pages cached and keep 1536, 564 leaves go if at least
  // that many exist; otherwise every leaf goes.
  const size_t excess = std::min(leaves.size(), count_ > keep ? count_ - keep : 0);
  if (excess == 0) return;
  // nth_element puts the excess oldest slots first in any order. That is enough here, because all
  // of them are reset.
  std::nth_element(leaves.begin(), leaves.begin() + static_cast<std::ptrdiff_t>(excess - 1),
                   leaves.end(), [](const Slot* a, const Slot* b) { return a->used < b->used; });
  for (size_t i = 0; i < excess; ++i) leaves[i]->page.reset();
  count_ -= excess;
}

void PageTable::Clear() {
  chunks_.clear();
  count_ = 0;
}

// The free-list head is stored little-endian and the update counter big-endian. When the head is
// shorter than offset 12, both are read from the file instead.
CdxPageStore::CdxPageStore(File& file, std::string_view head, uint64_t file_size) : file_(file) {
  uint8_t fields[8];
  if (head.size() >= kChangeFieldsOffset + sizeof fields) {
    std::memcpy(fields, head.data() + kChangeFieldsOffset, sizeof fields);
  } else {
    file_.ReadExact(kChangeFieldsOffset, fields, sizeof fields, "the index header");
  }
  committed_free_head_ = free_head_ = LoadLe32(fields);
  seen_counter_ = LoadBe32(fields + 4);
  committed_file_end_ = file_end_ = file_size;
}

// Rejects an offset that is not on a page boundary or that falls inside the header, before any
// size check.
void CdxPageStore::CheckPageOffset(uint32_t offset, const std::string& what) {
  if (offset % kCdxPageSize != 0 || offset < kCdxHeaderSize) {
    throw Error(ErrorKind::kCorrupt, path(),
                what + " points to offset " + std::to_string(offset) + ", not a page");
  }
  // The file may have grown since we last looked; ask before calling it damaged.
  if (offset + uint64_t{kCdxPageSize} > file_end_) file_end_ = std::max(file_end_, file_.Size());
  // The file size is asked for only when the page seems to lie past the known end. This keeps the
  // common case free of a size call.
  if (offset + uint64_t{kCdxPageSize} > file_end_) {
    throw Error(
        ErrorKind::kCorrupt, path(),
        what + " points to offset " + std::to_string(offset) + ", past the end of the file");
  }
}

// A short read means the file ends inside the page, and this is reported as corruption rather than
// returning a partial page.
std::unique_ptr<CdxPage> CdxPageStore::Load(uint32_t offset, int key_length, char fill) {
  CheckPageOffset(offset, "a page link");
  uint8_t raw[kCdxPageSize];
  if (file_.Read(offset, raw, sizeof raw) != sizeof raw) {
    throw Error(ErrorKind::kCorrupt, path(),
                "the file ends inside the index page at offset " + std::to_string(offset));
  }
  return std::make_unique<CdxPage>(DecodePage(raw, offset, key_length, fill, path()));
}

// A hit refreshes the page's use clock. The key-shape check catches one page reached from two tags
// whose key length or fill byte differ.
CdxPage& CdxPageStore::Fetch(uint32_t offset, int key_length, char fill) {
  CdxPage* page = cache_.Use(offset);
  if (page == nullptr) {
    page = &cache_.Put(offset, Load(offset, key_length, fill));
  } else if (page->key_length != key_length || page->fill != fill) {
    throw Error(ErrorKind::kCorrupt, path(),
                "index page at offset " + std::to_string(offset) + " belongs to two tags");
  }
  return *page;
}

// Unlike Fetch, Seed never reads the file and never throws for a bad offset. It stays silent and
// leaves the page to a later Fetch. Because offset <= head.size() is checked first, the
// subtraction cannot wrap.
void CdxPageStore::Seed(uint32_t offset, std::string_view head, int key_length, char fill) {
  // Compared in size_t: a damaged offset near 4 GiB must not wrap round to a small one.
  if (offset % kCdxPageSize != 0 || offset < kCdxHeaderSize || offset > head.size() ||
      head.size() - offset < kCdxPageSize || cache_.Find(offset) != nullptr) {
    return;
  }
  const auto* raw = reinterpret_cast<const uint8_t*>(head.data() + offset);
  cache_.Put(offset, std::make_unique<CdxPage>(DecodePage(raw, offset, key_length, fill, path())));
}

CdxPage CdxPageStore::ReadUncached(uint32_t offset, int key_length, char fill) {
  return std::move(*Load(offset, key_length, fill));
}

// Replaces any cached page at the offset with an empty one of the given shape. Marking it dirty
// means Commit writes it even if nothing is added.
CdxPage& CdxPageStore::Reset(uint32_t offset, int key_length, char fill, bool leaf) {
  auto page = std::make_unique<CdxPage>();
  page->offset = offset;
  page->key_length = key_length;
  page->fill = fill;
  page->leaf = leaf;
  CdxPage& ref = cache_.Put(offset, std::move(page));
  dirty_.insert(offset);
  return ref;
}

// With an empty free list the page goes at the rounded end of the file, and file_end_ grows by one
// page so the next allocation does not reuse it.
CdxPage& CdxPageStore::Allocate(int key_length, char fill, bool leaf) {
  if (free_head_ == 0) {
    const auto offset = static_cast<uint32_t>(RoundUpToPage(file_end_));
    file_end_ = uint64_t{offset} + kCdxPageSize;
    return Reset(offset, key_length, fill, leaf);
  }
  const uint32_t offset = free_head_;
  CheckPageOffset(offset, "the free list");
  // A page on the free list must not also be cached. Free uncaches a page when it links it, so a
  // cached page here means the list points at a live page.
  if (cache_.Find(offset) != nullptr) {
    throw Error(ErrorKind::kCorrupt, path(),
                "the free list holds page " + std::to_string(offset) + ", which is in use");
  }
  // A page freed in this same operation exists only in raw_writes_, so its link to the next free
  // page is read from there. Erasing the entry keeps Commit from writing the freed form over the
  // new page.
  auto freed_now = raw_writes_.find(offset);
  if (freed_now != raw_writes_.end()) {
    free_head_ = LoadLe32(reinterpret_cast<const uint8_t*>(freed_now->second.data()));
    raw_writes_.erase(freed_now);
  } else {
    uint8_t next[4];
    file_.ReadExact(offset, next, sizeof next, "a free index page");
    free_head_ = LoadLe32(next);
  }
  return Reset(offset, key_length, fill, leaf);
}

// The freed page is written at Commit as zeros with the old free head in its first four bytes,
// pushing it onto the list. Removing it from dirty_ keeps the invariant that every dirty offset is
// cached.
void CdxPageStore::Free(uint32_t offset) {
  cache_.Erase(offset);
  dirty_.erase(offset);
  std::string raw(kCdxPageSize, '\0');
  StoreLe32(reinterpret_cast<uint8_t*>(raw.data()), free_head_);
  raw_writes_[offset] = std::move(raw);
  free_head_ = offset;
}

// file_end_ may end up off a page boundary here. The next allocation rounds it up again.
uint32_t CdxPageStore::AllocateAtEnd(uint32_t bytes) {
  const auto offset = static_cast<uint32_t>(RoundUpToPage(file_end_));
  file_end_ = uint64_t{offset} + bytes;
  return offset;
}

void CdxPageStore::WriteAtCommit(uint32_t offset, std::string bytes) {
  raw_writes_[offset] = std::move(bytes);
}

// Each dirty offset is still cached here: Free erases both together, and TrimCache evicts only
// when dirty_ is empty.
void CdxPageStore::Commit() {
  for (uint32_t offset : dirty_) {
    std::string raw(kCdxPageSize, '\0');
    EncodePage(*cache_.Find(offset), reinterpret_cast<uint8_t*>(raw.data()));
    raw_writes_[offset] = std::move(raw);
  }
  dirty_.clear();
  // Adjacent blocks go out in one call: a bulk build writes thousands of consecutive pages.
  auto it = raw_writes_.begin();
  while (it != raw_writes_.end()) {
    const uint32_t start = it->first;
    std::string run = std::move(it->second);
    // raw_writes_ is ordered by offset, so entries that continue exactly where the run ends are
    // joined. For example, pages at 1, 2 and 3 page lengths become one write of three pages.
    for (++it; it != raw_writes_.end() && it->first == start + run.size(); ++it) {
      run += it->second;
    }
    file_.Write(start, run.data(), run.size());
  }
  raw_writes_.clear();
  // Only the free head is written here. The update counter at offset 8 is left to MarkChanged.
  if (free_head_ != committed_free_head_) {
    uint8_t head[4];
    StoreLe32(head, free_head_);
    file_.Write(kChangeFieldsOffset, head, sizeof head);
    committed_free_head_ = free_head_;
  }
  committed_file_end_ = file_end_;
}

// Dirty pages may hold half-made changes, so the whole cache goes, not just the dirty entries.
void CdxPageStore::Abandon() {
  DropCache();
  raw_writes_.clear();
  free_head_ = committed_free_head_;
  file_end_ = committed_file_end_;
}

void CdxPageStore::DropCache() {
  cache_.Clear();
  dirty_.clear();
}

// 2048 / 4 * 3 = 1536 pages are kept. Dirty pages must survive until Commit, so no trim happens
// while any exist.
void CdxPageStore::TrimCache() {
  // Down to three quarters, so that the next trim is hundreds of new pages away.
  if (cache_.size() > kMaxCachedPages && dirty_.empty())
    cache_.EvictLeaves(kMaxCachedPages / 4 * 3);
}

// Returns true when another writer has changed the index. The file end is then re-read so that
// allocations and offset checks use the current size.
bool CdxPageStore::Refresh() {
  uint8_t fields[8];
  file_.ReadExact(kChangeFieldsOffset, fields, sizeof fields, "the index header");
  const uint32_t head = LoadLe32(fields);
  const uint32_t counter = LoadBe32(fields + 4);
  if (head == committed_free_head_ && counter == seen_counter_) return false;
  DropCache();
  committed_free_head_ = free_head_ = head;
  seen_counter_ = counter;
  committed_file_end_ = file_end_ = file_.Size();
  return true;
}

// Writes the committed free head together with the new counter, so a free head not yet committed
// is never published by this call.
void CdxPageStore::MarkChanged() {
  ++seen_counter_;
  uint8_t fields[8];
  StoreLe32(fields, committed_free_head_);
  StoreBe32(fields + 4, seen_counter_);
  file_.Write(kChangeFieldsOffset, fields, sizeof fields);
}

}  // namespace xbase
