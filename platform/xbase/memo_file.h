#pragma once
// The FPT memo file: memo texts stored in chains of fixed-size blocks.

#include <cstdint>
#include <string>

#include "platform/xbase/file.h"

namespace xbase {

class MemoFile {
 public:
  static constexpr uint32_t kTextMemo = 1;  // block type of a text; 0 is binary

  // Takes an open FPT file and reads its block size; throws Error(kCorrupt) for a bad header.
  explicit MemoFile(File file);
  // Writes the header of a new, empty memo file (512-byte header, 64-byte blocks).
  static void CreateEmpty(File& file);
  // Makes `file` an empty memo file laid out as this one: the same block size and the same
  // header bytes (another engine's signature and extension area included), its first memo block
  // right after the header.
  void CreateEmptyLike(File& file) const;

  // The text of the memo that starts at `block`; throws Error(kCorrupt) when the block or its
  // length lies past the end of the file. Block 0 is the empty memo. Takes no lock.
  std::string Read(uint32_t block) const { return ReadTyped(block).bytes; }
  // The memo at `block` with its block type, as another engine wrote it.
  struct Typed {
    uint32_t type = kTextMemo;
    std::string bytes;
  };
  Typed ReadTyped(uint32_t block) const;

  // Stores `text` and returns its starting block (0 for an empty text). The old memo's blocks
  // are reused when the text still fits them; otherwise new blocks are taken at the next-free
  // pointer. Runs under the memo lock, as every writer of the file does.
  uint32_t Write(const std::string& text, uint32_t old_block, uint32_t type = kTextMemo);

  const File& file() const { return file_; }
  File& file() { return file_; }

 private:
  uint32_t BlocksFor(uint64_t length) const;
  uint32_t CapacityOf(uint32_t block) const;  // blocks that the memo at `block` occupies
  // The bytes before the first memo block: 512, or 1024 when another engine's signature at
  // offset 8 announces its extension area after them.
  uint32_t HeaderLength() const;

  File file_;
  uint32_t block_size_ = 64;
};

}  // namespace xbase
