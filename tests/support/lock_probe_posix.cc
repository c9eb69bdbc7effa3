// Lock probes through fcntl(F_GETLK). The probe's own descriptor is closed at once, which drops
// this process's fcntl locks on the file: probe while this process holds none.
#include <fcntl.h>
#include <unistd.h>

#include "tests/support/lock_probe.h"

namespace testing_support {

bool ByteLockedElsewhere(const std::string& path, uint64_t offset) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = static_cast<off_t>(offset);
  probe.l_len = 1;
  const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

}  // namespace testing_support
