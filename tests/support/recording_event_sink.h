#pragma once
// A stand-in for the system's event log: keeps every event reported while it is installed.

#include <string>
#include <vector>

#include "platform/eventlog/event_log.h"

namespace testing_support {

class RecordingEventSink : public eventlog::Sink {
 public:
  struct Event {
    eventlog::Level level;
    std::string text;
  };

  RecordingEventSink() : previous_(eventlog::SetSink(this)) {}
  ~RecordingEventSink() override { eventlog::SetSink(previous_); }
  RecordingEventSink(const RecordingEventSink&) = delete;
  RecordingEventSink& operator=(const RecordingEventSink&) = delete;

  void Write(eventlog::Level level, std::string_view text) override {
    events_.push_back({level, std::string(text)});
  }
  const std::vector<Event>& events() const { return events_; }

 private:
  eventlog::Sink* previous_;
  std::vector<Event> events_;
};

}  // namespace testing_support
