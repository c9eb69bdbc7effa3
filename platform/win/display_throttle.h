#pragma once
// Internal: the texts of display-only controls (read-only or disabled edit controls, such as
// log panes and counters) are taken at once, and GetWindowText reads them back at once, but
// the screen shows them at most every kShowIntervalMs. The classic system paints only when no
// message waits; the toolkit would lay out and paint after every message, which at a hundred
// requests a second costs far more than the requests. A control the user can type into always
// shows its text at once.

#include <string>
#include <string_view>

#include "platform/win/registry.h"

namespace win::internal {

inline constexpr int kShowIntervalMs = 100;

// Sets the window's text: shown now when nothing was shown in the last interval (or the
// control is not display-only), else when the interval is over.
void SetWindowTextThrottled(WindowRecord& record, std::string_view text);
// The window's text, including one not shown yet.
std::string WindowTextOf(const WindowRecord& record);
// Shows the window's text if it is still waiting: before a message that works on what the
// control holds (a selection, an insertion) reaches the widget.
void ShowWaitingText(WindowRecord& record);
// Shows every text still waiting (before the window's picture is taken).
void ShowWaitingTexts();

}  // namespace win::internal
