#pragma once
// The program's log as a file in its folder, so that "the log" names one place however the
// program was started (a service, a Startup shortcut, a console). Each line is added at the end
// of the file; a line that would take the file past its bound first turns the file into NAME.1
// (replacing the older one) and starts NAME anew, so the two never hold much more than twice the
// bound. A file that cannot be written never stops the program: the failure is said once, and
// every later line tries again.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace os {

class LogFile {
 public:
  // `trouble` hears the first failure of a run of failures ("cannot write PATH: REASON").
  LogFile(std::string path, uint64_t max_bytes, std::function<void(const std::string&)> trouble);

  // Adds `line` and a line end (the system's own: CR LF on Windows, so Notepad shows it).
  void Write(std::string_view line);

  const std::string& path() const { return path_; }

 private:
  // "" once the bytes are in the file, else why not.
  std::string Append(std::string_view line);
  std::string MakeRoomFor(uint64_t bytes);

  const std::string path_;
  const uint64_t max_bytes_;
  const std::function<void(const std::string&)> trouble_;
  bool failing_ = false;
};

}  // namespace os
