// Events on Windows: entries of the Application log under the event source that the setup program
// registers, each with the program's one message (event_messages.mc: the text as it stands), so
// that Event Viewer shows the text without a complaint about a missing description.
#include <windows.h>

#include <string>

#include "platform/charset/windows1252.h"
#include "platform/eventlog/event_log.h"

namespace eventlog {
namespace {

// The message of event_messages.mc: "%1".
constexpr DWORD kTextMessageId = 1;
// ReportEventW refuses a string longer than this many characters.
constexpr size_t kMaxEventChars = 31839;

WORD TypeOf(Level level) {
  switch (level) {
    case Level::kError:
      return EVENTLOG_ERROR_TYPE;
    case Level::kWarning:
      return EVENTLOG_WARNING_TYPE;
    case Level::kInformation:
      break;
  }
  return EVENTLOG_INFORMATION_TYPE;
}

// Windows-1252 bytes as UTF-16, every line ending as CR LF (Event Viewer's own).
std::wstring EventText(std::string_view text) {
  std::wstring wide;
  for (size_t i = 0; i < text.size() && wide.size() < kMaxEventChars - 1; ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '\r') continue;
    if (byte == '\n') wide += L'\r';
    wide += static_cast<wchar_t>(charset::FromWindows1252(byte));
  }
  return wide;
}

class ApplicationLog : public Sink {
 public:
  explicit ApplicationLog(HANDLE source) : source_(source) {}
  ~ApplicationLog() override { ::DeregisterEventSource(source_); }

  void Write(Level level, std::string_view text) override {
    const std::wstring wide = EventText(text);
    LPCWSTR strings[] = {wide.c_str()};
    ::ReportEventW(source_, TypeOf(level), 0, kTextMessageId, nullptr, 1, 0, strings, nullptr);
  }

 private:
  HANDLE source_;
};

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

std::unique_ptr<Sink> OpenSystemLog(const std::string& source) {
  // Succeeds for a source nobody registered too: Windows then logs under that name, without the
  // message file.
  HANDLE handle = ::RegisterEventSourceW(nullptr, Widen(source).c_str());
  if (!handle) return nullptr;
  return std::make_unique<ApplicationLog>(handle);
}

}  // namespace eventlog
