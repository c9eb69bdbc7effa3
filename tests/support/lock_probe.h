#pragma once
// Whether another process holds a byte-range lock, seen the way every other program of the
// suite sees it.

#include <cstdint>
#include <string>

namespace testing_support {

// True when the byte at `offset` of the file is locked by another process.
bool ByteLockedElsewhere(const std::string& path, uint64_t offset);

}  // namespace testing_support
