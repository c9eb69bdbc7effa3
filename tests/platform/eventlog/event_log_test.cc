// Events reach the installed sink, the one installed before comes back, and each level has its
// line in the program's log. The system's own log opens for a source nobody registered (under
// Wine it stores nothing; on Linux syslog may have no reader).
#include "platform/eventlog/event_log.h"

#include <gtest/gtest.h>

#include "tests/support/recording_event_sink.h"

namespace {

using eventlog::Level;
using testing_support::RecordingEventSink;

TEST(EventLogTest, EventsGoToTheInnermostSinkUntilItIsRemoved) {
  RecordingEventSink outer;
  {
    RecordingEventSink inner;
    eventlog::ReportEvent(Level::kWarning, "first");
    ASSERT_EQ(inner.events().size(), 1u);
    EXPECT_EQ(inner.events()[0].level, Level::kWarning);
    EXPECT_EQ(inner.events()[0].text, "first");
  }
  eventlog::ReportEvent(Level::kError, "second\r\nCalled from MAIN(1)");
  ASSERT_EQ(outer.events().size(), 1u);
  EXPECT_EQ(outer.events()[0].text, "second\r\nCalled from MAIN(1)");
}

TEST(EventLogTest, LogLineNamesTheLevel) {
  EXPECT_EQ(eventlog::LogLine(Level::kInformation, "started"), "Information: started");
  EXPECT_EQ(eventlog::LogLine(Level::kWarning, "w"), "Warning: w");
  EXPECT_EQ(eventlog::LogLine(Level::kError, "e"), "Error: e");
}

TEST(EventLogTest, TheSystemLogOpensForAnySource) {
  const std::unique_ptr<eventlog::Sink> system_log = eventlog::OpenSystemLog("ziruvuz-test");
  ASSERT_NE(system_log, nullptr);
  system_log->Write(Level::kInformation, "Caf\xE9: event log test");
}

}  // namespace
