// Folder entries on POSIX systems: rename() replaces a name atomically, even of an open file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/folders/file_names.h"

namespace folders {
namespace {

std::string Reason(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

}  // namespace

std::string MakeFolder(const std::string& path) {
  // The process umask narrows 0777. errno is read only after a failed mkdir, so an earlier call's
  // value never counts.
  if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return "";
  return Reason("mkdir");
}

std::string RemoveFolder(const std::string& path) {
  if (::rmdir(path.c_str()) == 0 || errno == ENOENT) return "";
  return Reason("rmdir");
}

std::string RenameFile(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return "";
  // The reason names the target, such as "rename to a/b.dbf: Permission denied".
  return Reason(("rename to " + to).c_str());
}

std::string RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return "";
  return Reason("unlink");
}

std::string SyncFolder(const std::string& path) {
  // An empty path means the current folder. O_DIRECTORY makes open fail on anything but a folder,
  // and fsync on that descriptor commits the folder's entries.
  const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Reason("open folder");
  // Reason runs before close, so the text reports fsync's errno and not one close might set.
  std::string why = ::fsync(fd) == 0 ? "" : Reason("fsync");
  ::close(fd);
  return why;
}

}  // namespace folders
