/*
 * Reads and writes FPT memo files. The header's first four bytes hold the next-free block number
 * and bytes 4-7 the block size, both big-endian. Each memo starts on a block boundary with an
 * 8-byte type and length head, followed by its text. The constructor fixes the block size, and
 * every later offset is a block number times it. Write allocates under MemoLock, a lock on byte 0;
 * readers lock nothing.
 */
#include "platform/xbase/memo_file.h"

#include "platform/xbase/error.h"

namespace xbase {
namespace {

constexpr uint64_t kMemoLockOffset = 0;
constexpr uint32_t kNewHeaderSize = 512;
constexpr uint32_t kNewBlockSize = 64;
constexpr uint32_t kExtendedHeaderSize = 1024;
constexpr uint64_t kSignatureOffset = 8;
constexpr uint32_t kBlockHeaderSize = 8;  // type and length

uint32_t Be32(const unsigned char* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
void PutBe32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (v >> (24 - 8 * i)) & 0xFF;
}

// Holds the memo write lock for one allocation and write.
class MemoLock {
 public:
  // The lock waits and is exclusive. The destructor releases it, so an exception inside Write
  // still frees the byte.
  explicit MemoLock(File& f) : file_(f) { file_.WaitLock(kMemoLockOffset, 1, true); }
  ~MemoLock() { file_.Unlock(kMemoLockOffset, 1); }

 private:
  File& file_;
};

}  // namespace

MemoFile::MemoFile(File file) : file_(std::move(file)) {
  unsigned char head[8];
  file_.ReadExact(0, head, sizeof head, "the memo header");
  block_size_ = Be32(head + 4);
  if (block_size_ == 0) block_size_ = (head[6] << 8) | head[7];
  // Keeping the size within 1..65536 means BlocksFor never divides by zero and a block number
  // times the size fits in 64 bits.
  if (block_size_ == 0 || block_size_ > 65536) {
    throw Error(ErrorKind::kCorrupt, file_.path(),
                "memo block size " + std::to_string(block_size_) + " is impossible");
  }
}

void MemoFile::CreateEmpty(File& file) {
  unsigned char head[kNewHeaderSize] = {};
  // The next-free pointer starts at 512 / 64 = 8, the first block after the header.
  PutBe32(head, kNewHeaderSize / kNewBlockSize);
  PutBe32(head + 4, kNewBlockSize);
  file.Write(0, head, sizeof head);
}

uint32_t MemoFile::BlocksFor(uint64_t length) const {
  // The 8-byte head counts toward the space. For example, 100 bytes in 64-byte blocks take (8 +
  // 100 + 63) / 64 = 2 blocks.
  return static_cast<uint32_t>((kBlockHeaderSize + length + block_size_ - 1) / block_size_);
}

uint32_t MemoFile::HeaderLength() const {
  char signature = 0;
  file_.Read(kSignatureOffset, &signature, 1);
  // A short read leaves the byte at zero, which gives the 512-byte header.
  return signature != 0 ? kExtendedHeaderSize : kNewHeaderSize;
}

void MemoFile::CreateEmptyLike(File& file) const {
  std::string head(HeaderLength(), '\0');
  file_.Read(0, head.data(), head.size());  // a short file keeps zeros, as a new one has
  // The header is rounded up to whole blocks. A 1024-byte header with 64-byte blocks starts memos
  // at block 16. A 512-byte header with 100-byte blocks gives (512 + 99) / 100 = 6, padding the
  // header to 600 bytes.
  const uint32_t first_block = (static_cast<uint32_t>(head.size()) + block_size_ - 1) / block_size_;
  head.resize(static_cast<size_t>(first_block) * block_size_, '\0');
  auto* p = reinterpret_cast<unsigned char*>(head.data());
  PutBe32(p, first_block);
  file.Write(0, head.data(), head.size());
}

MemoFile::Typed MemoFile::ReadTyped(uint32_t block) const {
  if (block == 0) return {};
  uint64_t offset = static_cast<uint64_t>(block) * block_size_;
  uint64_t size = file_.Size();
  unsigned char head[kBlockHeaderSize];
  // Both size checks run before the string of `length` bytes is built at 427, so a damaged length
  // cannot make a string larger than the file.
  if (offset + kBlockHeaderSize > size) {
    throw Error(ErrorKind::kCorrupt, file_.path(),
                "memo block " + std::to_string(block) + " lies past the end of the file");
  }
  file_.ReadExact(offset, head, sizeof head, "a memo block");
  uint32_t length = Be32(head + 4);
  if (offset + kBlockHeaderSize + length > size) {
    throw Error(ErrorKind::kCorrupt, file_.path(),
                "memo at block " + std::to_string(block) + " claims " + std::to_string(length) +
                    " bytes, past the end of the file");
  }
  Typed memo{Be32(head), std::string(length, '\0')};
  file_.ReadExact(offset + kBlockHeaderSize, memo.bytes.data(), length, "a memo");
  return memo;
}

uint32_t MemoFile::CapacityOf(uint32_t block) const {
  unsigned char head[kBlockHeaderSize];
  uint64_t offset = static_cast<uint64_t>(block) * block_size_;
  // A head that cannot be read fully gives capacity 0, so Write takes new blocks. Capacity comes
  // from the stored length, not from the blocks first allocated.
  if (file_.Read(offset, head, sizeof head) != sizeof head) return 0;
  return BlocksFor(Be32(head + 4));
}

uint32_t MemoFile::Write(const std::string& text, uint32_t old_block, uint32_t type) {
  // An empty text takes no lock and leaves the old blocks untouched.
  if (text.empty()) return 0;
  MemoLock lock(file_);
  uint32_t block = 0;
  // With 64-byte blocks, replacing a 100-byte memo by a 110-byte one still needs 2 blocks, so it
  // is written in place.
  if (old_block != 0 && BlocksFor(text.size()) <= CapacityOf(old_block)) {
    block = old_block;
  } else {
    unsigned char head[4];
    file_.ReadExact(0, head, sizeof head, "the memo header");
    block = Be32(head);
    uint64_t header_blocks = (kNewHeaderSize + block_size_ - 1) / block_size_;
    // The bound comes from the 512-byte header, so with 64-byte blocks any pointer below 8 is
    // refused.
    if (block < header_blocks) {
      throw Error(ErrorKind::kCorrupt, file_.path(),
                  "next-free block " + std::to_string(block) + " lies inside the header");
    }
    uint64_t next = static_cast<uint64_t>(block) + BlocksFor(text.size());
    // This keeps the byte offset of `next` within 32 bits. With 64-byte blocks, `next` may be at
    // most 0xFFFFFFFF / 64 = 67108863.
    if (next > 0xFFFFFFFFull / block_size_) {
      throw Error(ErrorKind::kArgument, file_.path(), "memo file would exceed its size limit");
    }
    PutBe32(head, static_cast<uint32_t>(next));
    // Written before the block itself so that a failure never leaves two memos sharing blocks.
    file_.Write(0, head, sizeof head);
  }
  // The memo is padded with zeros to whole blocks, so stale bytes at the end of its last block are
  // cleared.
  std::string bytes(static_cast<size_t>(BlocksFor(text.size())) * block_size_, '\0');
  auto* p = reinterpret_cast<unsigned char*>(bytes.data());
  PutBe32(p, type);
  PutBe32(p + 4, static_cast<uint32_t>(text.size()));
  bytes.replace(kBlockHeaderSize, text.size(), text);
  file_.Write(static_cast<uint64_t>(block) * block_size_, bytes.data(), bytes.size());
  return block;
}

}  // namespace xbase
