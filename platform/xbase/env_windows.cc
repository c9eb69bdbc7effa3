// The engine's Env on Windows: the open mode is the share mode of CreateFileW (other users may
// read and write a shared file; nobody else may open an exclusive one), byte-range locks are
// LockFileEx locks at the same offsets the POSIX build locks with fcntl. Under Wine a LockFileEx
// becomes an fcntl lock at the same offset, so both builds exclude each other.
//
// Paths are bytes: they reach the W functions as UTF-8 (Windows-1252 when not valid UTF-8),
// never through the station's ANSI code page.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/folders/windows_text.h"
#include "platform/xbase/env.h"
#include "platform/xbase/error.h"

namespace xbase {
namespace {

// The largest piece one ReadFile or WriteFile call is given.
constexpr DWORD kMaxTransfer = 1u << 30;

[[noreturn]] void ThrowIo(const std::string& path, const char* op, DWORD code) {
  throw Error(ErrorKind::kIo, path, std::string(op) + ": " + folders::SystemErrorText(code),
              static_cast<int>(code));
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED ov{};
  ov.Offset = static_cast<DWORD>(offset);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return ov;
}

// POSIX byte locks belong to the process and merge: a lock over a range replaces the locks this
// process holds inside it, and an unlock drops them all. The engine relies on that (a cursor's
// file lock covers its record locks; the index lock is raised from read to write). Windows locks
// belong to the handle and never merge, so this file keeps the list of what it holds and gives
// the engine the POSIX behaviour for the ranges it uses: locks equal to or inside another.
struct HeldLock {
  uint64_t offset;
  uint64_t length;
  bool exclusive;
  bool Inside(uint64_t start, uint64_t n) const {
    return offset >= start && offset + length <= start + n;
  }
};

class WindowsFile : public OsFile {
 public:
  WindowsFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  ~WindowsFile() override { ::CloseHandle(handle_); }
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  size_t ReadAt(uint64_t offset, void* buf, size_t n) override {
    size_t done = 0;
    auto* out = static_cast<char*>(buf);
    while (done < n) {
      OVERLAPPED ov = At(offset + done);
      DWORD piece = static_cast<DWORD>(std::min<size_t>(n - done, kMaxTransfer));
      DWORD got = 0;
      if (!::ReadFile(handle_, out + done, piece, &got, &ov)) {
        DWORD code = ::GetLastError();
        if (code == ERROR_HANDLE_EOF) break;
        ThrowIo(path_, "read", code);
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  void WriteAt(uint64_t offset, const void* buf, size_t n) override {
    size_t done = 0;
    auto* in = static_cast<const char*>(buf);
    while (done < n) {
      OVERLAPPED ov = At(offset + done);
      DWORD piece = static_cast<DWORD>(std::min<size_t>(n - done, kMaxTransfer));
      DWORD put = 0;
      if (!::WriteFile(handle_, in + done, piece, &put, &ov))
        ThrowIo(path_, "write", ::GetLastError());
      done += put;
    }
  }

  uint64_t Size() override {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(handle_, &size)) ThrowIo(path_, "size", ::GetLastError());
    return static_cast<uint64_t>(size.QuadPart);
  }

  void Truncate(uint64_t size) override {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle_)) {
      ThrowIo(path_, "truncate", ::GetLastError());
    }
  }

  void Flush() override {
    if (!::FlushFileBuffers(handle_)) ThrowIo(path_, "flush", ::GetLastError());
  }

  bool TryLock(uint64_t offset, uint64_t length, bool exclusive) override {
    return Lock(offset, length, exclusive, false);
  }

  void WaitLock(uint64_t offset, uint64_t length, bool exclusive) override {
    Lock(offset, length, exclusive, true);
  }

  void Unlock(uint64_t offset, uint64_t length) override {
    for (const HeldLock& held : TakeHeldInside(offset, length)) {
      if (!Release(held)) ThrowIo(path_, "unlock", ::GetLastError());
    }
  }

  FileIdentity Identity() override {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle_, &info)) ThrowIo(path_, "identity", ::GetLastError());
    return {info.dwVolumeSerialNumber,
            (uint64_t{info.nFileIndexHigh} << 32) | uint64_t{info.nFileIndexLow}};
  }

 private:
  bool Lock(uint64_t offset, uint64_t length, bool exclusive, bool wait) {
    for (const HeldLock& held : held_) {
      if (held.offset == offset && held.length == length && held.exclusive == exclusive) {
        return true;
      }
    }
    std::vector<HeldLock> replaced = TakeHeldInside(offset, length);
    for (const HeldLock& held : replaced) {
      if (!Release(held)) ThrowIo(path_, "unlock", ::GetLastError());
    }
    if (Acquire({offset, length, exclusive}, wait)) return true;
    DWORD code = ::GetLastError();
    if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) ThrowIo(path_, "lock", code);
    // Refused: the locks this one was to replace are taken again.
    for (const HeldLock& held : replaced) {
      if (!Acquire(held, false)) {
        throw Error(ErrorKind::kLock, path_,
                    "a lock at offset " + std::to_string(held.offset) +
                        " was taken by another user while a wider lock was refused",
                    static_cast<int>(::GetLastError()));
      }
    }
    return false;
  }

  bool Acquire(const HeldLock& lock, bool wait) {
    OVERLAPPED ov = At(lock.offset);
    DWORD flags =
        (lock.exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (!::LockFileEx(handle_, flags, 0, static_cast<DWORD>(lock.length),
                      static_cast<DWORD>(lock.length >> 32), &ov)) {
      return false;
    }
    held_.push_back(lock);
    return true;
  }

  bool Release(const HeldLock& lock) {
    OVERLAPPED ov = At(lock.offset);
    return ::UnlockFileEx(handle_, 0, static_cast<DWORD>(lock.length),
                          static_cast<DWORD>(lock.length >> 32), &ov) != 0;
  }

  // Removes from the list and returns the locks held inside the range.
  std::vector<HeldLock> TakeHeldInside(uint64_t offset, uint64_t length) {
    std::vector<HeldLock> inside;
    auto keep = std::stable_partition(held_.begin(), held_.end(), [&](const HeldLock& held) {
      return !held.Inside(offset, length);
    });
    inside.assign(keep, held_.end());
    held_.erase(keep, held_.end());
    return inside;
  }

  HANDLE handle_;
  std::string path_;
  std::vector<HeldLock> held_;
};

// An exclusive open still lets its own process rename the file (pack swaps a table it holds);
// every other open is refused.
constexpr DWORD ShareFlags(ShareMode mode) {
  return mode == ShareMode::kShared ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_DELETE;
}

class WindowsEnv : public Env {
 public:
  std::unique_ptr<OsFile> Open(const std::string& path, bool read_only, ShareMode mode) override {
    DWORD access = GENERIC_READ | (read_only ? 0 : GENERIC_WRITE);
    HANDLE h = ::CreateFileW(folders::WidePath(path).c_str(), access, ShareFlags(mode), nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) ThrowOpenFailure(path, "cannot open: ", ::GetLastError());
    return std::make_unique<WindowsFile>(h, path);
  }

  std::unique_ptr<OsFile> Create(const std::string& path) override {
    HANDLE h = ::CreateFileW(folders::WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                             ShareFlags(ShareMode::kExclusive), nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) ThrowOpenFailure(path, "cannot create: ", ::GetLastError());
    return std::make_unique<WindowsFile>(h, path);
  }

  // A handle opened for no access and sharing everything: it disturbs no other user, and
  // closing it leaves the locks of this process's other handles alone.
  std::optional<FileIdentity> PathIdentity(const std::string& path) override {
    HANDLE h = ::CreateFileW(folders::WidePath(path).c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD code = ::GetLastError();
      if (StorageFaultOfCode(static_cast<int>(code)) == StorageFault::kUnreachable) {
        ThrowOpenFailure(path, "cannot reach: ", code);
      }
      return std::nullopt;
    }
    WindowsFile file(h, path);
    return file.Identity();
  }

 private:
  [[noreturn]] static void ThrowOpenFailure(const std::string& path, const char* what, DWORD code) {
    // ERROR_SHARING_VIOLATION is code 32, the code error objects carry on every system.
    if (code == ERROR_SHARING_VIOLATION) {
      throw Error(ErrorKind::kSharingViolation, path, "file is in use by another user",
                  static_cast<int>(code));
    }
    throw Error(ErrorKind::kOpen, path, what + folders::SystemErrorText(code),
                static_cast<int>(code));
  }
};

}  // namespace

// What the redirector reports for a share that went away: its handles fail with
// ERROR_NETNAME_DELETED or ERROR_UNEXP_NET_ERR for good once the server restarted (SMB handles do
// not survive it), and opens fail with ERROR_BAD_NETPATH, ERROR_BAD_NET_NAME or a network error
// while it is away. ERROR_DEV_NOT_EXIST is a mapped drive whose server is gone.
StorageFault StorageFaultOfCode(int os_code) {
  switch (static_cast<DWORD>(os_code)) {
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NETWORK_BUSY:
    case ERROR_REM_NOT_LIST:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NET_RESP:
    case ERROR_SEM_TIMEOUT:
    case ERROR_VC_DISCONNECTED:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_HOST_UNREACHABLE:
    case ERROR_CONNECTION_ABORTED:
    case ERROR_NOT_CONNECTED:
    case ERROR_IO_DEVICE:
      return StorageFault::kUnreachable;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return StorageFault::kDiskFull;
    default:
      return StorageFault::kNone;
  }
}

int OsCodeOf(StorageFault fault) {
  switch (fault) {
    case StorageFault::kUnreachable:
      return static_cast<int>(ERROR_NETNAME_DELETED);
    case StorageFault::kDiskFull:
      return static_cast<int>(ERROR_DISK_FULL);
    default:
      return 0;
  }
}

Env& PlatformEnv() {
  static WindowsEnv env;
  return env;
}

}  // namespace xbase
