#include "tests/support/file_server_env.h"

#include "platform/xbase/error.h"

namespace testing_support {

struct FileServerEnv::State {
  bool away = false;
  bool disk_full = false;
  uint64_t generation = 0;  // goes up at every departure: files of an older one are dead
  int writes = 0;
  int away_at_write = 0;
  std::function<bool(const std::string&)> counted;
  int refused_calls = 0;

  [[noreturn]] void Refuse(const std::string& path, const char* op, xbase::ErrorKind kind) {
    ++refused_calls;
    const int code = xbase::OsCodeOf(xbase::StorageFault::kUnreachable);
    throw xbase::Error(kind, path, std::string(op) + ": the file server cannot be reached", code);
  }
};

namespace {

using State = FileServerEnv::State;

// Forwards to the real file while its server generation lives; writes ask the server first.
class ServedFile : public xbase::OsFile {
 public:
  ServedFile(std::shared_ptr<State> state, std::unique_ptr<xbase::OsFile> file, std::string path)
      : state_(std::move(state)),
        file_(std::move(file)),
        path_(std::move(path)),
        generation_(state_->generation) {}

  size_t ReadAt(uint64_t offset, void* buf, size_t n) override {
    Check("read");
    return file_->ReadAt(offset, buf, n);
  }
  void WriteAt(uint64_t offset, const void* buf, size_t n) override {
    Check("write");
    if (!state_->counted || state_->counted(path_)) {
      if (++state_->writes == state_->away_at_write) {
        state_->away = true;
        ++state_->generation;
        Check("write");
      }
    }
    if (state_->disk_full) {
      throw xbase::Error(xbase::ErrorKind::kIo, path_, "write: no space left on the device",
                         xbase::OsCodeOf(xbase::StorageFault::kDiskFull));
    }
    file_->WriteAt(offset, buf, n);
  }
  uint64_t Size() override {
    Check("size");
    return file_->Size();
  }
  void Truncate(uint64_t size) override {
    Check("truncate");
    file_->Truncate(size);
  }
  void Flush() override {
    Check("flush");
    file_->Flush();
  }
  bool TryLock(uint64_t offset, uint64_t length, bool exclusive) override {
    Check("lock", xbase::ErrorKind::kIo);
    return file_->TryLock(offset, length, exclusive);
  }
  void WaitLock(uint64_t offset, uint64_t length, bool exclusive) override {
    Check("lock", xbase::ErrorKind::kIo);
    file_->WaitLock(offset, length, exclusive);
  }
  void Unlock(uint64_t offset, uint64_t length) override {
    Check("unlock");
    file_->Unlock(offset, length);
  }
  xbase::FileIdentity Identity() override {
    Check("identity");
    return file_->Identity();
  }

 private:
  void Check(const char* op, xbase::ErrorKind kind = xbase::ErrorKind::kIo) {
    if (generation_ != state_->generation) state_->Refuse(path_, op, kind);
  }

  std::shared_ptr<State> state_;
  std::unique_ptr<xbase::OsFile> file_;
  std::string path_;
  uint64_t generation_;
};

}  // namespace

FileServerEnv::FileServerEnv(xbase::Env& base) : base_(base), state_(std::make_shared<State>()) {}

FileServerEnv::~FileServerEnv() = default;

void FileServerEnv::GoAway() {
  state_->away = true;
  ++state_->generation;
}

void FileServerEnv::Return() { state_->away = false; }

bool FileServerEnv::away() const { return state_->away; }

void FileServerEnv::FillDisk(bool full) { state_->disk_full = full; }

void FileServerEnv::GoAwayAtWrite(int n, std::function<bool(const std::string&)> counted) {
  state_->writes = 0;
  state_->away_at_write = n;
  state_->counted = std::move(counted);
}

int FileServerEnv::refused_calls() const { return state_->refused_calls; }

std::unique_ptr<xbase::OsFile> FileServerEnv::Open(const std::string& path, bool read_only,
                                                   xbase::ShareMode mode) {
  if (state_->away) state_->Refuse(path, "cannot open", xbase::ErrorKind::kOpen);
  return std::make_unique<ServedFile>(state_, base_.Open(path, read_only, mode), path);
}

std::unique_ptr<xbase::OsFile> FileServerEnv::Create(const std::string& path) {
  if (state_->away) state_->Refuse(path, "cannot create", xbase::ErrorKind::kOpen);
  return std::make_unique<ServedFile>(state_, base_.Create(path), path);
}

// A share that is away answers no look-up either.
std::optional<xbase::FileIdentity> FileServerEnv::PathIdentity(const std::string& path) {
  if (state_->away) state_->Refuse(path, "cannot reach", xbase::ErrorKind::kOpen);
  return base_.PathIdentity(path);
}

}  // namespace testing_support
