#pragma once
// Packing a table: its deleted records and the memo blocks nobody uses any more are removed for
// good.

#include <cstdint>
#include <string>

namespace xbase {

struct PackResult {
  uint32_t records_before = 0;  // deleted ones included
  uint32_t records_after = 0;
  uint64_t memo_bytes_before = 0;  // 0 without a memo file
  uint64_t memo_bytes_after = 0;
};

// Rewrites the table at `path` without its deleted records: the same header, a memo file with
// the same block size and header layout holding only the kept records' memos, and every tag of
// the structural index built again with its key, FOR condition and options, in the same order.
//
// Needs the table to itself: throws Error(kSharingViolation) saying so when any other program
// has it open. The new files are built and verified in a work folder beside the table and only
// then take its place (see table_swap.h); any failure before that leaves the table as it was.
// A pack that a crash cut short is undone first.
PackResult Pack(const std::string& path);

}  // namespace xbase
