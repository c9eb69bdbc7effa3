// The engine's Env on POSIX systems: the open mode is an flock on the whole file, byte-range
// locks are fcntl locks (which belong to the process, not to the descriptor).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/xbase/env.h"
#include "platform/xbase/error.h"

namespace xbase {
namespace {

// Operating-system code 32 is what the Windows world calls a sharing violation; callers and
// error texts use it on every system.
constexpr int kSharingViolationCode = 32;

[[noreturn]] void ThrowIo(const std::string& path, const char* op, int err) {
  throw Error(ErrorKind::kIo, path, std::string(op) + ": " + std::strerror(err), err);
}

struct flock MakeLock(short type, uint64_t offset, uint64_t length) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  return fl;
}

class PosixFile : public OsFile {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  size_t ReadAt(uint64_t offset, void* buf, size_t n) override {
    size_t done = 0;
    auto* out = static_cast<char*>(buf);
    while (done < n) {
      ssize_t r = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        ThrowIo(path_, "read", errno);
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    return done;
  }

  void WriteAt(uint64_t offset, const void* buf, size_t n) override {
    size_t done = 0;
    auto* in = static_cast<const char*>(buf);
    while (done < n) {
      ssize_t r = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        ThrowIo(path_, "write", errno);
      }
      done += static_cast<size_t>(r);
    }
  }

  uint64_t Size() override { return static_cast<uint64_t>(Stat().st_size); }

  void Truncate(uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) ThrowIo(path_, "ftruncate", errno);
  }

  void Flush() override {
    if (::fdatasync(fd_) != 0) ThrowIo(path_, "fdatasync", errno);
  }

  bool TryLock(uint64_t offset, uint64_t length, bool exclusive) override {
    struct flock fl = MakeLock(exclusive ? F_WRLCK : F_RDLCK, offset, length);
    while (::fcntl(fd_, F_SETLK, &fl) != 0) {
      if (errno == EINTR) continue;
      if (errno == EACCES || errno == EAGAIN) return false;
      ThrowIo(path_, "lock", errno);
    }
    return true;
  }

  void WaitLock(uint64_t offset, uint64_t length, bool exclusive) override {
    struct flock fl = MakeLock(exclusive ? F_WRLCK : F_RDLCK, offset, length);
    while (::fcntl(fd_, F_SETLKW, &fl) != 0) {
      if (errno != EINTR) ThrowIo(path_, "lock", errno);
    }
  }

  void Unlock(uint64_t offset, uint64_t length) override {
    struct flock fl = MakeLock(F_UNLCK, offset, length);
    while (::fcntl(fd_, F_SETLK, &fl) != 0) {
      if (errno != EINTR) ThrowIo(path_, "unlock", errno);
    }
  }

  FileIdentity Identity() override {
    struct stat st = Stat();
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  }

 private:
  struct stat Stat() {
    struct stat st;
    if (::fstat(fd_, &st) != 0) ThrowIo(path_, "fstat", errno);
    return st;
  }

  int fd_;
  std::string path_;
};

// Takes the open-mode lock on `fd` or closes it and throws.
void LockOpenMode(int fd, const std::string& path, ShareMode mode) {
  int how = (mode == ShareMode::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  if (::flock(fd, how) == 0) return;
  int err = errno;
  ::close(fd);
  if (err == EWOULDBLOCK) {
    throw Error(ErrorKind::kSharingViolation, path, "file is in use by another user",
                kSharingViolationCode);
  }
  ThrowIo(path, "flock", err);
}

class PosixEnv : public Env {
 public:
  std::unique_ptr<OsFile> Open(const std::string& path, bool read_only, ShareMode mode) override {
    int fd = ::open(path.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) {
      int err = errno;
      throw Error(ErrorKind::kOpen, path, std::string("cannot open: ") + std::strerror(err), err);
    }
    LockOpenMode(fd, path, mode);
    return std::make_unique<PosixFile>(fd, path);
  }

  std::unique_ptr<OsFile> Create(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      int err = errno;
      throw Error(ErrorKind::kOpen, path, std::string("cannot create: ") + std::strerror(err), err);
    }
    LockOpenMode(fd, path, ShareMode::kExclusive);
    return std::make_unique<PosixFile>(fd, path);
  }

  // stat, not open: closing a second descriptor would drop this process's fcntl locks.
  std::optional<FileIdentity> PathIdentity(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      const int err = errno;
      if (StorageFaultOfCode(err) == StorageFault::kUnreachable) {
        throw Error(ErrorKind::kOpen, path, std::string("cannot reach: ") + std::strerror(err),
                    err);
      }
      return std::nullopt;
    }
    return FileIdentity(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
  }
};

}  // namespace

// Network file systems report a lost server this way: NFS gives ESTALE for a handle the server
// no longer knows and EIO or ETIMEDOUT on a soft mount whose server is away; CIFS gives EIO,
// EHOSTDOWN or ECONNRESET while it reconnects (and its old handles stay dead); a FUSE mount whose
// transport ended gives ENOTCONN. A local disk that fails gives EIO as well, and trying again
// later is right for it too. EDQUOT is the disk full for this user.
StorageFault StorageFaultOfCode(int os_code) {
  switch (os_code) {
    case EIO:
    case ESTALE:
    case ETIMEDOUT:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNRESET:
    case ECONNABORTED:
    case ENOLINK:
      return StorageFault::kUnreachable;
    case ENOSPC:
    case EDQUOT:
      return StorageFault::kDiskFull;
    default:
      return StorageFault::kNone;
  }
}

int OsCodeOf(StorageFault fault) {
  switch (fault) {
    case StorageFault::kUnreachable:
      return EIO;
    case StorageFault::kDiskFull:
      return ENOSPC;
    default:
      return 0;
  }
}

Env& PlatformEnv() {
  static PosixEnv env;
  return env;
}

}  // namespace xbase
