// Appending on POSIX systems: O_APPEND writes, fdatasync for the bytes and the new size, and an
// fsync of the folder when the file is new, without which a crash could lose the file's name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/folders/file_names.h"
#include "platform/os/files.h"

namespace os {
namespace {

std::string Reason(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

std::string WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Reason("write");
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return "";
}

}  // namespace

std::string AppendDurably(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return Reason("open");
  struct stat before;
  std::string why = ::fstat(fd, &before) == 0 ? WriteAll(fd, bytes) : Reason("fstat");
  if (why.empty() && ::fdatasync(fd) != 0) why = Reason("fdatasync");
  if (::close(fd) != 0 && why.empty()) why = Reason("close");
  if (why.empty() && before.st_size == 0) {
    why = folders::SyncFolder(std::filesystem::path(path).parent_path().string());
  }
  return why;
}

}  // namespace os
