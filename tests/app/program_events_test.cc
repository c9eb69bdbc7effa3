// What the program's own run leaves in the system's event log, level and text.
#include "app/program_events.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/recording_event_sink.h"

namespace {

using eventlog::Level;

// One expected event: a name for failure messages, the call that reports, and the level and exact
// text it must produce.
struct Case {
  const char* name;
  std::function<void()> report;
  Level level;
  const char* text;
};

TEST(ProgramEventsTest, StartListeningAndEnd) {
  // A start as a service adds "as a service", an empty address reads "every address", and status 0
  // ends with no last message, whatever was passed. A nonzero status adds the last message only
  // when there is one.
  const Case cases[] = {
      {"desktop start", [] { app::ReportStart("C:\\TARVISEN\\ZIRUVUZ\\", false); },
       Level::kInformation, "Interfaz ZIRUVUZ started in C:\\TARVISEN\\ZIRUVUZ\\"},
      {"service start", [] { app::ReportStart("C:\\ZV\\", true); }, Level::kInformation,
       "Interfaz ZIRUVUZ started as a service in C:\\ZV\\"},
      {"listening on one address", [] { app::ReportListening("10.0.0.5", 7100); },
       Level::kInformation, "Listening on 10.0.0.5 port 7100"},
      {"listening on every address", [] { app::ReportListening("", 7100); },
       Level::kInformation, "Listening on every address port 7100"},
      {"not listening",
       [] { app::ReportNotListening("Not listening on :80 (error -10048: Address in use)"); },
       Level::kError,
       "Not listening on :80 (error -10048: Address in use)\nThe platform cannot reach the "
       "interface."},
      {"clean end", [] { app::ReportEnd(0, "whatever came last"); }, Level::kInformation,
       "Interfaz ZIRUVUZ ended"},
      {"failed start", [] { app::ReportEnd(1, "Servidor no localizable"); }, Level::kError,
       "Interfaz ZIRUVUZ ended with exit status 1\nLast message: Servidor no localizable"},
      {"failed end with a silent log", [] { app::ReportEnd(2, ""); }, Level::kError,
       "Interfaz ZIRUVUZ ended with exit status 2"},
  };
  for (const Case& c : cases) {
    // A fresh sink for each case, so events raised by one case cannot count for the next and each
    // report must raise exactly one event.
    testing_support::RecordingEventSink sink;
    c.report();
    ASSERT_EQ(sink.events().size(), 1u) << c.name;
    EXPECT_EQ(sink.events()[0].level, c.level) << c.name;
    EXPECT_EQ(sink.events()[0].text, c.text) << c.name;
  }
}

}  // namespace
