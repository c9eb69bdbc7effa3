/*
 * Implements File as a thin holder of the OsFile that CurrentEnv() opens, its path and its
 * read-only flag. Each method passes straight to that OsFile; Write adds the read-only check and
 * ReadExact turns a short read into kCorrupt. Open and Create ask CurrentEnv() at each call, so
 * the Env in force at that moment supplies the file.
 */
#include "platform/xbase/file.h"

#include <algorithm>

#include "platform/folders/folders.h"
#include "platform/xbase/error.h"

namespace xbase {

File File::Open(const std::string& path, bool read_only, ShareMode mode) {
  return File(CurrentEnv().Open(path, read_only, mode), path, read_only);
}

File File::Create(const std::string& path) { return File(CurrentEnv().Create(path), path, false); }

size_t File::Read(uint64_t offset, void* buf, size_t n) const {
  return file_->ReadAt(offset, buf, n);
}

void File::ReadExact(uint64_t offset, void* buf, size_t n, std::string_view what) const {
  // A count below n means the file ended first; the message gives the offset where this read
  // began.
  if (Read(offset, buf, n) != n) {
    throw Error(ErrorKind::kCorrupt, path_,
                "file ends inside " + std::string(what) + " at offset " + std::to_string(offset));
  }
}

void File::Write(uint64_t offset, const void* buf, size_t n) {
  // The check happens before the OsFile is touched, so a refused write changes nothing on disk.
  if (read_only_) throw Error(ErrorKind::kReadOnly, path_, "file is open read-only");
  file_->WriteAt(offset, buf, n);
}

uint64_t File::Size() const { return file_->Size(); }

void File::Truncate(uint64_t size) { file_->Truncate(size); }

void File::Flush() { file_->Flush(); }

bool File::TryLock(uint64_t offset, uint64_t length, bool exclusive) {
  return file_->TryLock(offset, length, exclusive);
}

void File::WaitLock(uint64_t offset, uint64_t length, bool exclusive) {
  file_->WaitLock(offset, length, exclusive);
}

void File::Unlock(uint64_t offset, uint64_t length) { file_->Unlock(offset, length); }

FileIdentity File::Identity() const { return file_->Identity(); }

std::optional<FileIdentity> PathIdentity(const std::string& path) {
  return CurrentEnv().PathIdentity(path);
}

std::pair<std::string, std::string> SplitPath(const std::string& path) {
  auto separator = std::find_if(path.rbegin(), path.rend(), folders::IsSeparator);
  if (separator == path.rend()) return {"", path};
  // rend() minus a reverse iterator is one past the index it points at, hence the minus one. In
  // "/a/b.dbf" the last '/' is at index 2, giving {"/a", "b.dbf"}.
  const size_t at = static_cast<size_t>(path.rend() - separator) - 1;
  // A separator at index 0 is the root and is kept, so "/x" splits into {"/", "x"} and not into an
  // empty folder.
  return {path.substr(0, at == 0 ? 1 : at), path.substr(at + 1)};
}

}  // namespace xbase
