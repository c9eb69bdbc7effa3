/*
 * Wraps every file that an underlying environment opens or creates so that each call made through
 * it increments its own counter in a shared FileCallCounts, then passes the call on unchanged.
 * Opening and creating both count as opens, and a file's close is counted when its wrapper is
 * destroyed. The counts object is held by reference, so it must outlive every file handed out.
 */
#include "platform/xbase/counting_env.h"

#include <utility>

namespace xbase {
namespace {

class CountingFile : public OsFile {
 public:
  CountingFile(std::unique_ptr<OsFile> file, FileCallCounts& counts)
      : file_(std::move(file)), counts_(counts) {}
  // A close is counted when the wrapper is destroyed, whether or not the wrapped file does
  // anything on release.
  ~CountingFile() override { ++counts_.closes; }

  size_t ReadAt(uint64_t offset, void* buf, size_t n) override {
    ++counts_.reads;
    return file_->ReadAt(offset, buf, n);
  }
  void WriteAt(uint64_t offset, const void* buf, size_t n) override {
    ++counts_.writes;
    file_->WriteAt(offset, buf, n);
  }
  uint64_t Size() override {
    ++counts_.sizes;
    return file_->Size();
  }
  void Truncate(uint64_t size) override {
    ++counts_.truncates;
    file_->Truncate(size);
  }
  void Flush() override {
    ++counts_.flushes;
    file_->Flush();
  }
  // TryLock and WaitLock share one counter, so a lock is counted once per request whether it waits
  // or not.
  bool TryLock(uint64_t offset, uint64_t length, bool exclusive) override {
    ++counts_.locks;
    return file_->TryLock(offset, length, exclusive);
  }
  void WaitLock(uint64_t offset, uint64_t length, bool exclusive) override {
    ++counts_.locks;
    file_->WaitLock(offset, length, exclusive);
  }
  void Unlock(uint64_t offset, uint64_t length) override {
    ++counts_.unlocks;
    file_->Unlock(offset, length);
  }
  // Identity lookups on an open file and by path both add to look_ups.
  FileIdentity Identity() override {
    ++counts_.look_ups;
    return file_->Identity();
  }

 private:
  std::unique_ptr<OsFile> file_;
  FileCallCounts& counts_;
};

}  // namespace

std::unique_ptr<OsFile> CountingEnv::Open(const std::string& path, bool read_only,
                                          ShareMode mode) {
  ++counts_.opens;
  // Create below counts as an open too, so opens covers both ways a file is obtained.
  return std::make_unique<CountingFile>(base_.Open(path, read_only, mode), counts_);
}

std::unique_ptr<OsFile> CountingEnv::Create(const std::string& path) {
  ++counts_.opens;
  return std::make_unique<CountingFile>(base_.Create(path), counts_);
}

std::optional<FileIdentity> CountingEnv::PathIdentity(const std::string& path) {
  ++counts_.look_ups;
  return base_.PathIdentity(path);
}

}  // namespace xbase
