#pragma once
// An Env that counts the file calls made through it and passes each on to another Env. What an
// operation costs in calls to the operating system does not move with the machine, and on a file
// server every one of them is a round trip, so benchmarks report it beside the time (and tests
// that a request opens no file use it too).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/xbase/env_wrapper.h"

namespace bench_support {

struct FileCallCounts {
  uint64_t opens = 0;     // Open and Create
  uint64_t closes = 0;    // files destroyed
  uint64_t look_ups = 0;  // PathIdentity and an open file's Identity
  uint64_t reads = 0;
  uint64_t writes = 0;
  uint64_t sizes = 0;
  uint64_t truncates = 0;
  uint64_t flushes = 0;
  uint64_t locks = 0;  // TryLock and WaitLock
  uint64_t unlocks = 0;

  uint64_t Total() const {
    return opens + closes + look_ups + reads + writes + sizes + truncates + flushes + locks +
           unlocks;
  }
};

class CountingEnv : public xbase::EnvWrapper {
 public:
  // Opens files through `base`, which must outlive this object and every file opened through it.
  explicit CountingEnv(xbase::Env& base = xbase::PlatformEnv()) : EnvWrapper(base) {}

  const FileCallCounts& counts() const { return counts_; }
  void Reset() { counts_ = {}; }

  std::unique_ptr<xbase::OsFile> Open(const std::string& path, bool read_only,
                                      xbase::ShareMode mode) override;
  std::unique_ptr<xbase::OsFile> Create(const std::string& path) override;
  std::optional<xbase::FileIdentity> PathIdentity(const std::string& path) override;

 private:
  FileCallCounts counts_;
};

}  // namespace bench_support
