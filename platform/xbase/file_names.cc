/*
 * Wraps the POSIX calls for making, renaming, removing, listing and syncing folder entries. Every
 * failure goes through Fail, which throws Error(kIo) carrying errno.
 */
#include "platform/xbase/file_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/xbase/error.h"

namespace xbase {
namespace {

[[noreturn]] void Fail(const std::string& path, const char* op) {
  // errno is copied first because building the message may change it. The code goes into the Error
  // as well.
  int err = errno;
  throw Error(ErrorKind::kIo, path, std::string(op) + ": " + std::strerror(err), err);
}

}  // namespace

void MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) Fail(path, "mkdir");
}

void RenameFile(const std::string& from, const std::string& to) {
  // The failure names `from` as the path and carries `to` in the operation text.
  if (std::rename(from.c_str(), to.c_str()) != 0) Fail(from, ("rename to " + to).c_str());
}

void RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) Fail(path, "unlink");
}

void RemoveFolder(const std::string& path) {
  if (::rmdir(path.c_str()) != 0 && errno != ENOENT) Fail(path, "rmdir");
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  // A folder that cannot be opened also gives an empty list.
  if (!d) return names;
  while (struct dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    struct stat st;
    // stat follows links, so a link to a regular file is listed. "." and ".." fail S_ISREG and are
    // skipped.
    if (::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      names.push_back(std::move(name));
    }
  }
  ::closedir(d);
  return names;
}

void SyncFolder(const std::string& path) {
  // An empty path stands for the current folder, matching the "" folder that SplitPath gives for a
  // bare name.
  int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail(path, "open folder");
  int result = ::fsync(fd);
  // errno is saved before close can overwrite it, then restored so that Fail reports fsync's
  // error.
  int err = errno;
  ::close(fd);
  if (result != 0) {
    errno = err;
    Fail(path, "fsync");
  }
}

}  // namespace xbase
