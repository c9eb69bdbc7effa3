#pragma once
// Envs and files that pass every call on to another, for Envs that watch or change a few calls
// (count them, fail one, play a file server that goes away) and leave the rest alone, as
// LevelDB's EnvWrapper does. A wrapper overrides what it changes; OnCall sees every file call
// before it is passed on and may throw instead.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/xbase/env.h"

namespace xbase {

// The calls of an OsFile, for OnCall.
enum class FileCall { kRead, kWrite, kSize, kTruncate, kFlush, kLock, kUnlock, kIdentity };

// The name of a call, for messages.
inline const char* FileCallName(FileCall call) {
  switch (call) {
    case FileCall::kRead:
      return "read";
    case FileCall::kWrite:
      return "write";
    case FileCall::kSize:
      return "size";
    case FileCall::kTruncate:
      return "truncate";
    case FileCall::kFlush:
      return "flush";
    case FileCall::kLock:
      return "lock";
    case FileCall::kUnlock:
      return "unlock";
    case FileCall::kIdentity:
      return "identity";
  }
  return "call";
}

class OsFileWrapper : public OsFile {
 public:
  explicit OsFileWrapper(std::unique_ptr<OsFile> file) : file_(std::move(file)) {}

  size_t ReadAt(uint64_t offset, void* buf, size_t n) override {
    OnCall(FileCall::kRead);
    return file_->ReadAt(offset, buf, n);
  }
  void WriteAt(uint64_t offset, const void* buf, size_t n) override {
    OnCall(FileCall::kWrite);
    file_->WriteAt(offset, buf, n);
  }
  uint64_t Size() override {
    OnCall(FileCall::kSize);
    return file_->Size();
  }
  void Truncate(uint64_t size) override {
    OnCall(FileCall::kTruncate);
    file_->Truncate(size);
  }
  void Flush() override {
    OnCall(FileCall::kFlush);
    file_->Flush();
  }
  bool TryLock(uint64_t offset, uint64_t length, bool exclusive) override {
    OnCall(FileCall::kLock);
    return file_->TryLock(offset, length, exclusive);
  }
  void WaitLock(uint64_t offset, uint64_t length, bool exclusive) override {
    OnCall(FileCall::kLock);
    file_->WaitLock(offset, length, exclusive);
  }
  void Unlock(uint64_t offset, uint64_t length) override {
    OnCall(FileCall::kUnlock);
    file_->Unlock(offset, length);
  }
  FileIdentity Identity() override {
    OnCall(FileCall::kIdentity);
    return file_->Identity();
  }

 protected:
  // Runs before each call is passed on; throwing refuses the call.
  virtual void OnCall(FileCall) {}
  OsFile& wrapped() { return *file_; }

 private:
  std::unique_ptr<OsFile> file_;
};

class EnvWrapper : public Env {
 public:
  // Passes every call to `base`, which must outlive this object and every file opened through it.
  explicit EnvWrapper(Env& base) : base_(base) {}

  std::unique_ptr<OsFile> Open(const std::string& path, bool read_only, ShareMode mode) override {
    return base_.Open(path, read_only, mode);
  }
  std::unique_ptr<OsFile> Create(const std::string& path) override { return base_.Create(path); }
  std::optional<FileIdentity> PathIdentity(const std::string& path) override {
    return base_.PathIdentity(path);
  }

 protected:
  Env& base() { return base_; }

 private:
  Env& base_;
};

}  // namespace xbase
