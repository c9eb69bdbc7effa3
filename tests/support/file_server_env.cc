/*
 * Models a file server through a State shared by the env and every ServedFile it hands out. Each
 * file remembers the generation it was opened in. GoAway, or reaching the write set by
 * GoAwayAtWrite, raises the generation, and from then on every call on an older file is refused.
 * Return clears only the away flag, so new opens succeed while the old files stay dead. Opens,
 * creates and path look-ups are refused while away, and FillDisk makes writes fail before any byte
 * is written.
 */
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

  // Each refusal, whether of an open, a look-up or a call on a file, is counted and thrown with
  // the code OsCodeOf gives for kUnreachable; only the error kind differs between opens and file
  // calls.
  [[noreturn]] void Refuse(const std::string& path, const char* op, xbase::ErrorKind kind) {
    ++refused_calls;
    const int code = xbase::OsCodeOf(xbase::StorageFault::kUnreachable);
    throw xbase::Error(kind, path, std::string(op) + ": the file server cannot be reached", code);
  }
};

namespace {

using State = FileServerEnv::State;

// Passes calls to the real file while its server generation lives; writes ask the server first.
class ServedFile : public xbase::OsFileWrapper {
 public:
  ServedFile(std::shared_ptr<State> state, std::unique_ptr<xbase::OsFile> file, std::string path)
      : OsFileWrapper(std::move(file)),
        state_(std::move(state)),
        path_(std::move(path)),
        generation_(state_->generation) {}

  // A dead file is refused before its write is counted. When the count reaches away_at_write, the
  // server leaves and the second OnCall, which now sees a newer generation, throws, so that write
  // fails with nothing written. For example, after GoAwayAtWrite(3), writes 1 and 2 go through and
  // write 3 is refused.
  void WriteAt(uint64_t offset, const void* buf, size_t n) override {
    OnCall(xbase::FileCall::kWrite);
    if (!state_->counted || state_->counted(path_)) {
      if (++state_->writes == state_->away_at_write) {
        state_->away = true;
        ++state_->generation;
        OnCall(xbase::FileCall::kWrite);
      }
    }
    if (state_->disk_full) {
      throw xbase::Error(xbase::ErrorKind::kIo, path_, "write: no space left on the device",
                         xbase::OsCodeOf(xbase::StorageFault::kDiskFull));
    }
    wrapped().WriteAt(offset, buf, n);
  }

 protected:
  void OnCall(xbase::FileCall call) override {
    if (generation_ != state_->generation) {
      state_->Refuse(path_, xbase::FileCallName(call), xbase::ErrorKind::kIo);
    }
  }

 private:
  std::shared_ptr<State> state_;
  std::string path_;
  uint64_t generation_;
};

}  // namespace

FileServerEnv::FileServerEnv(xbase::Env& base)
    : EnvWrapper(base), state_(std::make_shared<State>()) {}

FileServerEnv::~FileServerEnv() = default;

void FileServerEnv::GoAway() {
  state_->away = true;
  ++state_->generation;
}

// The generation stays where GoAway left it, so the files opened before remain refused.
void FileServerEnv::Return() { state_->away = false; }

bool FileServerEnv::away() const { return state_->away; }

void FileServerEnv::FillDisk(bool full) { state_->disk_full = full; }

// Resets the count. An n of 0 never matches, because the count is incremented before the
// comparison.
void FileServerEnv::GoAwayAtWrite(int n, std::function<bool(const std::string&)> counted) {
  state_->writes = 0;
  state_->away_at_write = n;
  state_->counted = std::move(counted);
}

int FileServerEnv::refused_calls() const { return state_->refused_calls; }

std::unique_ptr<xbase::OsFile> FileServerEnv::Open(const std::string& path, bool read_only,
                                                   xbase::ShareMode mode) {
  if (state_->away) state_->Refuse(path, "cannot open", xbase::ErrorKind::kOpen);
  return std::make_unique<ServedFile>(state_, base().Open(path, read_only, mode), path);
}

std::unique_ptr<xbase::OsFile> FileServerEnv::Create(const std::string& path) {
  if (state_->away) state_->Refuse(path, "cannot create", xbase::ErrorKind::kOpen);
  return std::make_unique<ServedFile>(state_, base().Create(path), path);
}

// A share that is away answers no look-up either.
std::optional<xbase::FileIdentity> FileServerEnv::PathIdentity(const std::string& path) {
  if (state_->away) state_->Refuse(path, "cannot reach", xbase::ErrorKind::kOpen);
  return EnvWrapper::PathIdentity(path);
}

}  // namespace testing_support
