// Lock probes through LockFileEx: a lock that cannot be had at once is held elsewhere.
#include <windows.h>

#include "platform/folders/windows_text.h"
#include "tests/support/lock_probe.h"

namespace testing_support {

bool ByteLockedElsewhere(const std::string& path, uint64_t offset) {
  HANDLE file = ::CreateFileW(folders::WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const bool free = ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                                 0, &at);
  if (free) ::UnlockFileEx(file, 0, 1, 0, &at);
  ::CloseHandle(file);
  return !free;
}

}  // namespace testing_support
