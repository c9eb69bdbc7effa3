/*
 * Holds back the texts of display-only edit controls through one shared Throttle, which keeps a
 * single-shot timer, the time a display-only text was last shown, and the set of windows whose
 * text is parked. SetWindowTextThrottled either shows a text at once, or parks it in the record's
 * text_to_show and arms the timer. When the timer fires, it runs ShowWaitingTexts, which shows
 * each parked text whose window still exists.
 */
#include "platform/win/display_throttle.h"

#include <QElapsedTimer>
#include <QTimer>
#include <set>

#include "platform/win/widgets.h"

namespace win::internal {
namespace {

struct Throttle {
  Throttle() {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [] { ShowWaitingTexts(); });
  }
  QTimer timer;              // runs while texts wait
  QElapsedTimer last_shown;  // when a display-only text was last put on the screen
  std::set<Hwnd> waiting;    // windows whose record holds a text not shown yet
};

Throttle& TheThrottle() {
  static Throttle* throttle = new Throttle;  // lives as long as the application
  return *throttle;
}

bool DisplayOnly(const WindowRecord& record) {
  return record.kind == WidgetKind::kEdit && (record.style & (ES_READONLY | WS_DISABLED)) != 0;
}

}  // namespace

void SetWindowTextThrottled(WindowRecord& record, std::string_view text) {
  Throttle& throttle = TheThrottle();
  const bool shown_lately =
      throttle.last_shown.isValid() && throttle.last_shown.elapsed() < kShowIntervalMs;
  if (DisplayOnly(record) && (throttle.timer.isActive() || shown_lately)) {
    record.text_to_show = std::string(text);
    throttle.waiting.insert(record.hwnd);
    if (!throttle.timer.isActive()) {
      // The timer covers only what is left of the interval: if a text was shown 30 ms ago, this
      // one appears after 70 ms. The timer is idle here only because shown_lately held, so the
      // delay always falls between 1 and 100 ms.
      throttle.timer.start(kShowIntervalMs - static_cast<int>(throttle.last_shown.elapsed()));
    }
    return;
  }
  // Dropping any parked text first keeps WindowTextOf from returning an older text than the one
  // just shown.
  record.text_to_show.reset();
  SetWidgetText(record, text);
  if (DisplayOnly(record)) throttle.last_shown.start();
}

std::string WindowTextOf(const WindowRecord& record) {
  return record.text_to_show ? *record.text_to_show : WidgetText(record);
}

void ShowWaitingText(WindowRecord& record) {
  if (!record.text_to_show) return;
  const std::string text = std::move(*record.text_to_show);
  record.text_to_show.reset();
  SetWidgetText(record, text);
}

void ShowWaitingTexts() {
  Throttle& throttle = TheThrottle();
  throttle.timer.stop();
  const std::set<Hwnd> waiting = std::move(throttle.waiting);
  // The clear is needed because a moved-from set is left valid but with unspecified contents.
  throttle.waiting.clear();
  for (Hwnd hwnd : waiting) {
    // The window may have gone meanwhile.
    if (WindowRecord* record = Find(hwnd)) ShowWaitingText(*record);
  }
  // The interval restarts only when something was actually shown.
  if (!waiting.empty()) throttle.last_shown.start();
}

}  // namespace win::internal
