/*
 * Wraps every file opened or created through the env in a FaultFile, whose writes pass through
 * BeforeWrite first. BeforeWrite keeps one counter across all those files, counting only the paths
 * the CountOnly filter accepts. At the number Arm set, it records that it fired and either runs
 * the hook and lets the write go ahead, or fails the write with an xbase I/O error. Arm resets the
 * counter, so it must come before the writes it is meant to count.
 */
#include "tests/support/fault_env.h"

#include <cerrno>
#include <cstring>

#include "platform/xbase/error.h"

namespace testing_support {
namespace {

// Passes everything to the real file; writes ask the env first.
class FaultFile : public xbase::OsFileWrapper {
 public:
  FaultFile(FaultEnv& env, std::unique_ptr<xbase::OsFile> file, std::string path)
      : OsFileWrapper(std::move(file)), env_(env), path_(std::move(path)) {}

  // The fault is given the wrapped file, not this one, so the half written by a short write
  // reaches the disk without counting as another write.
  void WriteAt(uint64_t offset, const void* buf, size_t n) override {
    env_.BeforeWrite(wrapped(), path_, offset, buf, n);
    wrapped().WriteAt(offset, buf, n);
  }

 private:
  FaultEnv& env_;
  std::string path_;
};

}  // namespace

const char* FaultName(WriteFault fault) {
  switch (fault) {
    case WriteFault::kError:
      return "error";
    case WriteFault::kShortWrite:
      return "short write";
    case WriteFault::kDiskFull:
      return "disk full";
    case WriteFault::kHook:
      return "hook";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

void FaultEnv::Arm(int n, WriteFault fault, std::function<void()> hook) {
  writes_ = 0;
  armed_at_ = n;
  fault_ = fault;
  hook_ = std::move(hook);
  fired_ = false;
}

std::unique_ptr<xbase::OsFile> FaultEnv::Open(const std::string& path, bool read_only,
                                              xbase::ShareMode mode) {
  return std::make_unique<FaultFile>(*this, base().Open(path, read_only, mode), path);
}

std::unique_ptr<xbase::OsFile> FaultEnv::Create(const std::string& path) {
  return std::make_unique<FaultFile>(*this, base().Create(path), path);
}

void FaultEnv::BeforeWrite(xbase::OsFile& file, const std::string& path, uint64_t offset,
                           const void* buf, size_t n) {
  if (counted_ && !counted_(path)) return;
  // With armed_at_ at 0 (never armed, or after Disarm) the pre-incremented count never matches, so
  // writes are only counted.
  if (++writes_ != armed_at_) return;
  fired_ = true;
  switch (fault_) {
    case WriteFault::kHook:
      if (hook_) hook_();
      return;
    case WriteFault::kShortWrite:
      // For example, n = 512 writes the first 256 bytes at offset and then fails.
      file.WriteAt(offset, buf, n / 2);
      throw xbase::Error(xbase::ErrorKind::kIo, path, "write: only part of the bytes written", EIO);
    case WriteFault::kDiskFull:
      throw xbase::Error(xbase::ErrorKind::kIo, path,
                         std::string("write: ") + std::strerror(ENOSPC), ENOSPC);
    case WriteFault::kError:
      throw xbase::Error(xbase::ErrorKind::kIo, path, std::string("write: ") + std::strerror(EIO),
                         EIO);
  }
}

}  // namespace testing_support
