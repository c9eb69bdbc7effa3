/*
 * Counts the storage engine's file calls. CountingEnv counts each open, create and path look-up
 * itself and wraps every file it returns in a CountingFile. That wrapper bumps the matching field
 * of the same FileCallCounts on each call and on destruction. The FileCallCounts must outlive
 * every file wrapped with it, since each file holds only a reference.
 */
#include "bench/support/counting/counting_env.h"

#include <utility>

namespace bench_support {
namespace {

class CountingFile : public xbase::OsFileWrapper {
 public:
  CountingFile(std::unique_ptr<xbase::OsFile> file, FileCallCounts& counts)
      : OsFileWrapper(std::move(file)), counts_(counts) {}
  // Each destroyed wrapper counts as one close, so closes can be set against opens and creates.
  ~CountingFile() override { ++counts_.closes; }

 protected:
  void OnCall(xbase::FileCall call) override { ++Counter(call); }

 private:
  uint64_t& Counter(xbase::FileCall call) {
    switch (call) {
      case xbase::FileCall::kRead:
        return counts_.reads;
      case xbase::FileCall::kWrite:
        return counts_.writes;
      case xbase::FileCall::kSize:
        return counts_.sizes;
      case xbase::FileCall::kTruncate:
        return counts_.truncates;
      case xbase::FileCall::kFlush:
        return counts_.flushes;
      case xbase::FileCall::kLock:
        return counts_.locks;
      case xbase::FileCall::kUnlock:
        return counts_.unlocks;
      case xbase::FileCall::kIdentity:
        break;
    }
    // Identity calls, and any value outside the listed cases, are counted in look_ups together
    // with PathIdentity's.
    return counts_.look_ups;
  }

  FileCallCounts& counts_;
};

}  // namespace

std::unique_ptr<xbase::OsFile> CountingEnv::Open(const std::string& path, bool read_only,
                                                 xbase::ShareMode mode) {
  ++counts_.opens;
  return std::make_unique<CountingFile>(EnvWrapper::Open(path, read_only, mode), counts_);
}

std::unique_ptr<xbase::OsFile> CountingEnv::Create(const std::string& path) {
  ++counts_.opens;
  return std::make_unique<CountingFile>(EnvWrapper::Create(path), counts_);
}

std::optional<xbase::FileIdentity> CountingEnv::PathIdentity(const std::string& path) {
  ++counts_.look_ups;
  return EnvWrapper::PathIdentity(path);
}

}  // namespace bench_support
