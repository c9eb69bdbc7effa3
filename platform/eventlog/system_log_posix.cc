// Events on POSIX systems: one syslog(3) entry each (the journal takes them where it runs) and
// the same line on standard error, the program's log.
#include <syslog.h>

#include <cstdio>
#include <string>

#include "platform/eventlog/event_log.h"

namespace eventlog {
namespace {

int PriorityOf(Level level) {
  switch (level) {
    case Level::kError:
      return LOG_ERR;
    case Level::kWarning:
      return LOG_WARNING;
    case Level::kInformation:
      break;
  }
  return LOG_INFO;
}

class SystemLog : public Sink {
 public:
  // openlog keeps the pointer: the identity lives as long as the sink.
  explicit SystemLog(std::string source) : source_(std::move(source)) {
    ::openlog(source_.c_str(), LOG_PID, LOG_USER);
  }
  ~SystemLog() override { ::closelog(); }

  void Write(Level level, std::string_view text) override {
    ::syslog(PriorityOf(level), "%.*s", static_cast<int>(text.size()), text.data());
    const std::string line = LogLine(level, text);
    std::fprintf(stderr, "%s\n", line.c_str());
  }

 private:
  std::string source_;
};

}  // namespace

std::unique_ptr<Sink> OpenSystemLog(const std::string& source) {
  return std::make_unique<SystemLog>(source);
}

}  // namespace eventlog
