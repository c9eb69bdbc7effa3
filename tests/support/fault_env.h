#pragma once
// A storage-engine Env for tests that makes one chosen write go wrong, counting the writes of
// every file opened through it (the table, its memo and index files, any table the code under
// test opens). Install it with ScopedEnv for the length of a test.

#include <functional>
#include <string>

#include "platform/xbase/env_wrapper.h"

namespace testing_support {

enum class WriteFault {
  kError,       // nothing is written; the write fails with an I/O error
  kShortWrite,  // the first half of the bytes are written, then the write fails
  kDiskFull,    // nothing is written; the write fails as on a full disk (ENOSPC)
  kHook,        // the hook runs (it may end the process); then the write goes ahead
};

const char* FaultName(WriteFault fault);

class FaultEnv : public xbase::EnvWrapper {
 public:
  // Opens files through `base`, which must outlive this object.
  explicit FaultEnv(xbase::Env& base = xbase::PlatformEnv()) : EnvWrapper(base) {}

  // Makes write number `n` from now (1 = the next write) go wrong as `fault`; `hook` is called
  // for kHook. Counting starts again at 0.
  void Arm(int n, WriteFault fault, std::function<void()> hook = {});
  void Disarm() { armed_at_ = 0; }
  // Counts only the writes to files whose path passes `counted` (all files when empty).
  void CountOnly(std::function<bool(const std::string& path)> counted) {
    counted_ = std::move(counted);
  }
  // Writes since the last Arm (all of them when never armed).
  int writes() const { return writes_; }
  // Whether the armed write has been reached.
  bool fired() const { return fired_; }

  std::unique_ptr<xbase::OsFile> Open(const std::string& path, bool read_only,
                                      xbase::ShareMode mode) override;
  std::unique_ptr<xbase::OsFile> Create(const std::string& path) override;

  // Called by the files of this env before each write: returns when the write is to go ahead
  // whole; at the armed write it does what the fault says and throws.
  void BeforeWrite(xbase::OsFile& file, const std::string& path, uint64_t offset, const void* buf,
                   size_t n);

 private:
  int writes_ = 0;
  int armed_at_ = 0;
  WriteFault fault_ = WriteFault::kError;
  std::function<void()> hook_;
  std::function<bool(const std::string&)> counted_;
  bool fired_ = false;
};

// Installs an Env for the engine while in scope; the platform's own again afterwards.
class ScopedEnv {
 public:
  explicit ScopedEnv(xbase::Env& env) { xbase::SetEnv(&env); }
  ~ScopedEnv() { xbase::SetEnv(nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
};

}  // namespace testing_support
