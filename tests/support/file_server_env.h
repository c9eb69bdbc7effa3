#pragma once
// A storage-engine Env for tests that plays the file server the tables live on: it can go away
// (every call on a file opened before fails as on a lost share, and opens fail while it is away),
// come back (opens work again; the files opened before stay dead, as handles do after a server
// restart), run out of space (writes fail as on a full disk until space is back), or go away in
// the middle of an operation, at its n-th write. The codes are the system's own, so the program
// sees what it would see from a real share. Install it with ScopedEnv (fault_env.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/xbase/env_wrapper.h"

namespace testing_support {

class FileServerEnv : public xbase::EnvWrapper {
 public:
  explicit FileServerEnv(xbase::Env& base = xbase::PlatformEnv());
  ~FileServerEnv() override;
  FileServerEnv(const FileServerEnv&) = delete;
  FileServerEnv& operator=(const FileServerEnv&) = delete;

  // The server goes: every file opened so far is dead for good, and opens fail until Return.
  void GoAway();
  void Return();
  bool away() const;
  // Writes fail as on a full disk (nothing is written) while `full`.
  void FillDisk(bool full);
  // The server goes away at write number `n` from now (1 = the next write), which fails.
  // Counts only the writes to files whose path passes `counted` (all when empty).
  void GoAwayAtWrite(int n, std::function<bool(const std::string& path)> counted = {});
  // Calls on files that failed because the server was away or they were dead.
  int refused_calls() const;

  std::unique_ptr<xbase::OsFile> Open(const std::string& path, bool read_only,
                                      xbase::ShareMode mode) override;
  std::unique_ptr<xbase::OsFile> Create(const std::string& path) override;
  std::optional<xbase::FileIdentity> PathIdentity(const std::string& path) override;

  struct State;

 private:
  std::shared_ptr<State> state_;  // shared with the files, which may outlive a test's env
};

}  // namespace testing_support
