// The file server a real program's tables live on, played in front of the C library
// (LD_PRELOAD=libfile_server_shim.so). Every file under the folder ZV_SHIM_FOLDER is on the
// server; the first word of the file ZV_SHIM_CONTROL, read anew at each call on such a file, is
// the server's state:
//   up    (or anything else, or no such file) the files work;
//   away  opens, stats and listings under the folder fail with EIO, and so does every call on a
//         file opened before; those stay dead when the server is up again, as handles do after a
//         file server restarts;
//   full  writes and truncates that grow a file fail with ENOSPC, as on a full disk.
// The program's other files (its folder, ini, counters, spool) are never touched. The server's
// going away is seen at the first call on its files while it is away: a server that goes and
// comes back while the program makes no such call leaves its files alive.
#undef _FORTIFY_SOURCE  // the fortified open() is an inline definition this file replaces

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

// The C library's own function behind this file's `name`.
#define NEXT(name)                                                                         \
  ([] {                                                                                    \
    static const auto next = reinterpret_cast<decltype(&::name)>(dlsym(RTLD_NEXT, #name)); \
    return next;                                                                           \
  }())

namespace {

enum class State { kUp, kAway, kFull };
enum class Use { kRead, kWrite };  // what a call does to its file: only writes meet a full disk

struct Config {
  std::string control;
  std::vector<std::string> folders;  // the folder as named and as resolved, without a last '/'
};

// A path made absolute against `at_fd` (the working folder for AT_FDCWD), without empty, "."
// and ".." parts, so that it compares with the folder by its text.
std::string Absolute(int at_fd, const char* path) {
  std::string whole;
  if (path[0] != '/') {
    char base[PATH_MAX] = {};
    if (at_fd == AT_FDCWD) {
      if (!getcwd(base, sizeof base)) return {};
    } else {
      const std::string link = "/proc/self/fd/" + std::to_string(at_fd);
      if (readlink(link.c_str(), base, sizeof base - 1) < 0) return {};
    }
    whole = std::string(base) + "/";
  }
  whole += path;
  std::string normal;
  for (size_t start = 0; start <= whole.size();) {
    size_t end = whole.find('/', start);
    if (end == std::string::npos) end = whole.size();
    const std::string part = whole.substr(start, end - start);
    if (part == "..") {
      normal.erase(normal.empty() ? 0 : normal.rfind('/'));
    } else if (!part.empty() && part != ".") {
      normal += "/" + part;
    }
    start = end + 1;
  }
  return normal.empty() ? "/" : normal;
}

// What the environment names, read at the first call; no folder means no server at all.
const Config& Settings() {
  static const Config config = [] {
    Config made;
    const char* folder = getenv("ZV_SHIM_FOLDER");
    const char* control = getenv("ZV_SHIM_CONTROL");
    if (!folder || !*folder || !control || !*control) return made;
    made.control = control;
    made.folders.push_back(Absolute(AT_FDCWD, folder));
    char resolved[PATH_MAX];
    if (realpath(folder, resolved) && made.folders[0] != resolved) made.folders.push_back(resolved);
    return made;
  }();
  return config;
}

bool Under(int at_fd, const char* path) {
  if (Settings().folders.empty() || !path) return false;
  const std::string absolute = Absolute(at_fd, path);
  for (const std::string& folder : Settings().folders) {
    if (absolute.compare(0, folder.size(), folder) == 0 &&
        (absolute.size() == folder.size() || absolute[folder.size()] == '/')) {
      return true;
    }
  }
  return false;
}

// Each time the server goes away its generation grows; a file lives only in the generation it
// was opened in. opened_in[fd] is that generation + 1 for the server's files, 0 for others.
constexpr int kTracked = 1 << 16;
std::atomic<unsigned> generation{0};
std::atomic<State> last_state{State::kUp};
std::atomic<unsigned> opened_in[kTracked];

bool Tracked(int fd) { return fd >= 0 && fd < kTracked && opened_in[fd] != 0; }

// The server's state now; when it has just gone away, a new generation begins.
State ReadState() {
  const int saved_errno = errno;
  char word[8] = {};
  const int fd = NEXT(open)(Settings().control.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    if (NEXT(read)(fd, word, sizeof word - 1) < 0) word[0] = '\0';
    NEXT(close)(fd);
  }
  errno = saved_errno;
  const State state = std::strncmp(word, "away", 4) == 0   ? State::kAway
                      : std::strncmp(word, "full", 4) == 0 ? State::kFull
                                                           : State::kUp;
  if (last_state.exchange(state) != State::kAway && state == State::kAway) ++generation;
  return state;
}

// True, with errno set, when the server refuses a call on the path.
bool PathRefused(int at_fd, const char* path) {
  if (!Under(at_fd, path) || ReadState() != State::kAway) return false;
  errno = EIO;
  return true;
}

// True, with errno set, when the server refuses a call on the descriptor.
bool Refused(int fd, Use use) {
  if (!Tracked(fd)) return false;
  const State state = ReadState();
  if (state == State::kAway || opened_in[fd] != generation + 1) {
    errno = EIO;
    return true;
  }
  if (state == State::kFull && use == Use::kWrite) {
    errno = ENOSPC;
    return true;
  }
  return false;
}

int Opened(int fd, bool under) {
  if (fd >= 0 && fd < kTracked) opened_in[fd] = under ? generation + 1 : 0;
  return fd;
}

int OpenOnServer(int at_fd, const char* path, int flags, mode_t mode) {
  const bool under = Under(at_fd, path);
  if (under && ReadState() == State::kAway) {
    errno = EIO;
    return -1;
  }
  return Opened(NEXT(openat)(at_fd, path, flags, mode), under);
}

mode_t ModeArgument(int flags, va_list arguments) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

// Growing a file needs space; shrinking it does not.
Use TruncateUse(int fd, off64_t length) {
  struct stat st;
  return Tracked(fd) && NEXT(fstat)(fd, &st) == 0 && length > st.st_size ? Use::kWrite : Use::kRead;
}

bool IsLockCommand(int command) {
  return command == F_SETLK || command == F_SETLKW || command == F_GETLK ||
         command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_OFD_GETLK;
}

}  // namespace

extern "C" {

// Opens: refused while away; what opens under the folder belongs to the current generation. Each
// goes to the C library's openat, which does what all four do.
#define SHIM_OPEN(name, folder_fd, ...)                    \
  int name(__VA_ARGS__ const char* path, int flags, ...) { \
    va_list arguments;                                     \
    va_start(arguments, flags);                            \
    const mode_t mode = ModeArgument(flags, arguments);    \
    va_end(arguments);                                     \
    return OpenOnServer(folder_fd, path, flags, mode);     \
  }
SHIM_OPEN(open, AT_FDCWD)
SHIM_OPEN(open64, AT_FDCWD)
SHIM_OPEN(openat, at_fd, int at_fd, )
SHIM_OPEN(openat64, at_fd, int at_fd, )

int close(int fd) {
  Opened(fd, false);
  return NEXT(close)(fd);
}

DIR* opendir(const char* path) {
  return PathRefused(AT_FDCWD, path) ? nullptr : NEXT(opendir)(path);
}

// Calls on a path: refused while away when the path is under the folder.
#define SHIM_ON_PATH(name, folder_fd, params, ...) \
  int name params { return PathRefused(folder_fd, path) ? -1 : NEXT(name)(__VA_ARGS__); }
SHIM_ON_PATH(stat, AT_FDCWD, (const char* path, struct stat* st), path, st)
SHIM_ON_PATH(stat64, AT_FDCWD, (const char* path, struct stat64* st), path, st)
SHIM_ON_PATH(lstat, AT_FDCWD, (const char* path, struct stat* st), path, st)
SHIM_ON_PATH(lstat64, AT_FDCWD, (const char* path, struct stat64* st), path, st)
SHIM_ON_PATH(fstatat, at_fd, (int at_fd, const char* path, struct stat* st, int flags), at_fd, path,
             st, flags)
SHIM_ON_PATH(fstatat64, at_fd, (int at_fd, const char* path, struct stat64* st, int flags), at_fd,
             path, st, flags)

// Calls on a descriptor: `use` says whether a full disk refuses them.
#define SHIM_ON_DESCRIPTOR(type, name, use, params, ...) \
  type name params { return Refused(fd, use) ? -1 : NEXT(name)(__VA_ARGS__); }
SHIM_ON_DESCRIPTOR(ssize_t, read, Use::kRead, (int fd, void* buf, size_t n), fd, buf, n)
SHIM_ON_DESCRIPTOR(ssize_t, write, Use::kWrite, (int fd, const void* buf, size_t n), fd, buf, n)
SHIM_ON_DESCRIPTOR(ssize_t, pread, Use::kRead, (int fd, void* buf, size_t n, off_t at), fd, buf, n,
                   at)
SHIM_ON_DESCRIPTOR(ssize_t, pread64, Use::kRead, (int fd, void* buf, size_t n, off64_t at), fd, buf,
                   n, at)
SHIM_ON_DESCRIPTOR(ssize_t, pwrite, Use::kWrite, (int fd, const void* buf, size_t n, off_t at), fd,
                   buf, n, at)
SHIM_ON_DESCRIPTOR(ssize_t, pwrite64, Use::kWrite, (int fd, const void* buf, size_t n, off64_t at),
                   fd, buf, n, at)
SHIM_ON_DESCRIPTOR(off_t, lseek, Use::kRead, (int fd, off_t at, int whence), fd, at, whence)
SHIM_ON_DESCRIPTOR(off64_t, lseek64, Use::kRead, (int fd, off64_t at, int whence), fd, at, whence)
SHIM_ON_DESCRIPTOR(int, fstat, Use::kRead, (int fd, struct stat* st), fd, st)
SHIM_ON_DESCRIPTOR(int, fstat64, Use::kRead, (int fd, struct stat64* st), fd, st)
SHIM_ON_DESCRIPTOR(int, flock, Use::kRead, (int fd, int how), fd, how)
SHIM_ON_DESCRIPTOR(int, fsync, Use::kRead, (int fd), fd)
SHIM_ON_DESCRIPTOR(int, fdatasync, Use::kRead, (int fd), fd)

SHIM_ON_DESCRIPTOR(int, ftruncate, TruncateUse(fd, length), (int fd, off_t length), fd, length)
SHIM_ON_DESCRIPTOR(int, ftruncate64, TruncateUse(fd, length), (int fd, off64_t length), fd, length)

// Only the locks go to the server; the descriptor's flags are the client's own. The argument is
// an int or a pointer, passed on as it came.
#define SHIM_FCNTL(name)                                              \
  int name(int fd, int command, ...) {                                \
    va_list arguments;                                                \
    va_start(arguments, command);                                     \
    void* argument = va_arg(arguments, void*);                        \
    va_end(arguments);                                                \
    if (IsLockCommand(command) && Refused(fd, Use::kRead)) return -1; \
    return NEXT(name)(fd, command, argument);                         \
  }
SHIM_FCNTL(fcntl)
SHIM_FCNTL(fcntl64)

}  // extern "C"
