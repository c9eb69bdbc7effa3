#pragma once
// The storage engine's one door to the operating system, in the manner of LevelDB's Env: an Env
// opens and creates files, an OsFile reads, writes, sizes, truncates, flushes and locks one open
// file. Every file the engine touches is opened through CurrentEnv(), so a test can install an
// Env of its own (one that fails the n-th write, say) for everything the engine does.
//
// Implementations, one per operating system, chosen by the build: env_posix.cc (flock for the
// open mode, fcntl byte locks) and env_windows.cc (share modes of CreateFileW, LockFileEx).
// Both lock the same byte offsets, so stations of either kind exclude each other.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace xbase {

class Error;

enum class ShareMode { kShared, kExclusive };

// Recognises one file under two spellings of its path: (device or volume, file number).
using FileIdentity = std::pair<uint64_t, uint64_t>;

// One open file. Every failure throws xbase::Error naming the file: kIo with the system's error
// code, unless stated otherwise. Closing the file is destroying the object; the operating system
// drops every lock this object holds then.
class OsFile {
 public:
  virtual ~OsFile() = default;

  // Reads up to n bytes at offset; returns the count read (less only at the end of the file).
  virtual size_t ReadAt(uint64_t offset, void* buf, size_t n) = 0;
  // Writes all n bytes at offset, extending the file when needed, or throws. After a throw any
  // part of the range may have been written.
  virtual void WriteAt(uint64_t offset, const void* buf, size_t n) = 0;
  virtual uint64_t Size() = 0;
  virtual void Truncate(uint64_t size) = 0;
  // Hands what was written to the storage device.
  virtual void Flush() = 0;

  // Byte-range locks. TryLock fails at once (returns false) when another holder conflicts;
  // WaitLock waits until it can take the lock. `exclusive` false takes a read (shared) lock.
  virtual bool TryLock(uint64_t offset, uint64_t length, bool exclusive) = 0;
  virtual void WaitLock(uint64_t offset, uint64_t length, bool exclusive) = 0;
  virtual void Unlock(uint64_t offset, uint64_t length) = 0;

  virtual FileIdentity Identity() = 0;
};

class Env {
 public:
  virtual ~Env() = default;

  // Opens the existing file at `path` with the open mode `mode` taken without waiting: shared
  // opens exclude exclusive ones and an exclusive open excludes every other. Throws Error: kOpen
  // when it cannot be opened, kSharingViolation (operating-system code 32) when the mode is
  // refused. The caller owns the file.
  virtual std::unique_ptr<OsFile> Open(const std::string& path, bool read_only, ShareMode mode) = 0;
  // Creates `path` (kOpen when it exists or cannot be made) and opens it exclusive, read-write.
  virtual std::unique_ptr<OsFile> Create(const std::string& path) = 0;
  // The identity of the file at `path` without disturbing this process's locks on it; nullopt
  // when there is no such file. Throws Error(kOpen) when the storage cannot be reached to ask
  // (StorageFault::kUnreachable): that is no answer about the file.
  virtual std::optional<FileIdentity> PathIdentity(const std::string& path) = 0;
};

// What a failed file call says about the storage behind the file.
enum class StorageFault {
  kNone,         // anything else: a missing or damaged file, a refused lock, a bad argument
  kUnreachable,  // the share or the open handle is gone: a file server restarted or dropped off
                 // the network, and the handles opened before it will never work again
  kDiskFull,     // no space left for a write; the handle itself still works
};

// The fault an operating-system code of this system stands for (env_posix.cc, env_windows.cc).
StorageFault StorageFaultOfCode(int os_code);
// The fault behind an engine error: only failed opens, reads, writes and lock calls carry one.
StorageFault StorageFaultOf(const Error& error);
// A code this system reports for `fault` (0 for kNone): for Envs that play a file server.
int OsCodeOf(StorageFault fault);

// The operating system's own Env; lives as long as the process.
Env& PlatformEnv();

// The Env every open of the engine goes through: PlatformEnv() unless a test installed another.
Env& CurrentEnv();
// Installs `env` for every later open; nullptr puts PlatformEnv() back. `*env` must outlive its
// installation and every file opened through it. Not for use while another thread opens files.
void SetEnv(Env* env);

}  // namespace xbase
