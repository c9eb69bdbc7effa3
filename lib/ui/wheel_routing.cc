/*
 * Routes a mouse-wheel message to the control under the pointer inside the application's active
 * child, choosing an action by the control's window class. Route reads the position, direction and
 * Ctrl state from the message and finds the target. It then either scrolls an edit or steps its
 * date, posts scroll requests to a browse named in a list or scroll bar's text, presses arrow keys
 * in a combo box, or posts to tree and meta display buttons. A browse scrolled this way is kept in
 * scrolled_, so EndScrollBeforeTimer can send it one end-of-scroll request and forget it.
 */
#include "lib/ui/wheel_routing.h"

#include <strings.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "lib/ui/app.h"
#include "lib/ui/globals.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace ui {
namespace {

// Lines an edit scrolls per wheel message without Ctrl.
constexpr int kEditLines = 2;
constexpr int kEditLinesWithCtrl = 6;
constexpr int kComboStepsWithCtrl = 3;
// Messages posted to a meta display button's parent for each wheel direction.
constexpr uint32_t kMetaScrollUp = 1046;
constexpr uint32_t kMetaScrollDown = 1045;
// Dates are read with two-digit years from 1980 on and written as dd/mm/yy.
constexpr int kDateEpoch = 1980;

// Class names compare without regard to case, and a null handle never matches.
bool IsClass(win::Hwnd hwnd, const char* name) {
  return hwnd && strcasecmp(win::GetClassName(hwnd).c_str(), name) == 0;
}

// Splits at every tab and keeps empty fields: "a\t\tb" gives "a", "", "b", and text without a tab
// gives one field.
std::vector<std::string> TabFields(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = text.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(text.substr(start, tab - start));
  }
  fields.push_back(text.substr(start));
  return fields;
}

// Reads exactly count decimal digits starting at from. Any non-digit, or text that is too short,
// gives nothing; for example, "12/05" from 3 for 2 gives 5.
std::optional<int> Digits(const std::string& text, size_t from, size_t count) {
  if (from + count > text.size()) return std::nullopt;
  int value = 0;
  for (size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The text of an edit that reads as a date ("dd/mm/yy" or "dd/mm/yyyy", a real day after
// 1900), moved by `days`; nothing when the text is no such date.
std::optional<std::string> DateStepped(const std::string& text, int days) {
  // Only lengths 8 to 10 with slashes at 2 and 5 qualify. Length 9 leaves three year digits, which
  // the next check refuses.
  if (text.size() > 10 || text.size() < 8 || text[2] != '/' || text[5] != '/') return {};
  size_t year_digits = text.size() - 6;
  std::optional<int> day = Digits(text, 0, 2), month = Digits(text, 3, 2),
                     year = Digits(text, 6, year_digits);
  if (!day || !month || !year || (year_digits != 2 && year_digits != 4)) return {};
  // Two-digit years from 80 up mean 19xx and lower ones mean 20xx: 85 becomes 1985, and 05 becomes
  // 2005.
  if (year_digits == 2) *year += *year >= kDateEpoch % 100 ? 1900 : 2000;
  std::chrono::year_month_day date{std::chrono::year(*year),
                                   std::chrono::month(static_cast<unsigned>(*month)),
                                   std::chrono::day(static_cast<unsigned>(*day))};
  // ok() rejects days that do not exist, such as 31/04, and years up to 1900 are refused as well.
  if (!date.ok() || *year <= 1900) return {};
  // Going through sys_days lets month and year roll over: 31/12/99 plus one day gives 01/01/00.
  std::chrono::year_month_day moved{std::chrono::sys_days(date) + std::chrono::days(days)};
  char written[16];
  std::snprintf(written, sizeof written, "%02u/%02u/%02d", static_cast<unsigned>(moved.day()),
                static_cast<unsigned>(moved.month()), static_cast<int>(moved.year()) % 100);
  return written;
}

void ScrollEdit(win::Hwnd edit, bool away, bool ctrl) {
  // Wheel away steps the date back one day and wheel toward steps it forward; text that is not a
  // date scrolls the edit instead.
  if (std::optional<std::string> date = DateStepped(win::GetWindowText(edit), away ? -1 : 1)) {
    win::SetWindowText(edit, *date);
    return;
  }
  int lines = ctrl ? kEditLinesWithCtrl : kEditLines;
  // EM_LINESCROLL's lParam is the vertical line count, negative to scroll up.
  win::SendMessage(edit, win::EM_LINESCROLL, 0, away ? -lines : lines);
}

void StepCombo(win::Hwnd combo, bool away, bool ctrl) {
  win::WPARAM key = away ? win::VK_UP : win::VK_DOWN;
  // With Ctrl the key-down is posted three times, and one key-up follows them all.
  for (int i = 0; i < (ctrl ? kComboStepsWithCtrl : 1); ++i) {
    win::PostMessage(combo, win::WM_KEYDOWN, key, 0);
  }
  win::PostMessage(combo, win::WM_KEYUP, key, 0);
}

// Posts WM_VSCROLL with `request` to the browse that the window's text names ("B", tab,
// browse window, tab, lParam). False when the text names no live window.
bool ScrollBrowse(win::Hwnd named_by, win::WPARAM request) {
  std::vector<std::string> fields = TabFields(win::GetWindowText(named_by));
  // The text must start with the field "B" followed by a browse handle; without a third field
  // lParam is 0.
  if (fields.size() < 2 || fields[0] != "B") return false;
  auto browse = static_cast<win::Hwnd>(std::strtoll(fields[1].c_str(), nullptr, 10));
  win::LPARAM lparam = fields.size() > 2 ? std::strtoll(fields[2].c_str(), nullptr, 10) : 0;
  return win::IsWindow(browse) && win::PostMessage(browse, win::WM_VSCROLL, request, lparam);
}

}  // namespace

void WheelRouter::Route(const win::Msg& wheel) {
  KV_APP* app = Globals().OAPP;
  // Nothing is routed while there is no active child.
  if (!app || !app->ACTIVE_CHILD) return;
  // Coordinates are the signed low and high words of lParam, so positions left of or above the
  // primary screen stay negative.
  int x = static_cast<int16_t>(win::LoWord(static_cast<uintptr_t>(wheel.lparam)));
  int y = static_cast<int16_t>(win::HiWord(static_cast<uintptr_t>(wheel.lparam)));
  // A positive delta in wParam's high word means the wheel turned away from the user; Ctrl comes
  // from the key state in the low word.
  bool away = static_cast<int16_t>(win::HiWord(wheel.wparam)) > 0;
  bool ctrl = win::LoWord(wheel.wparam) & win::MK_CONTROL;

  // List boxes are looked for a little to the right, so the wheel also serves a browse when
  // the pointer rests on the column left of its list.
  win::Hwnd target =
      win::WindowFromPoint(x + static_cast<int>(app->aEVars[KV_APP::kWheelOffset]), y);
  // The offset probe is kept only if it hits a list box; otherwise the window right under the
  // pointer is used.
  if (!IsClass(target, "ListBox")) target = win::WindowFromPoint(x, y);
  // A TipFenster window is skipped in favour of the window with the focus.
  if (IsClass(target, "TipFenster")) target = win::GetFocus();
  // Only direct children of the active child are handled, so controls nested deeper or in other
  // windows are ignored.
  if (!target || win::GetParent(target) != app->ACTIVE_CHILD) return;

  std::string text = win::GetWindowText(target);
  if (IsClass(target, "Edit") || IsClass(target, "RichEdit50W")) {
    ScrollEdit(target, away, ctrl);
  } else if (IsClass(target, "ListBox") || IsClass(target, "ScrollBar")) {
    // A browse is remembered only when the post to it succeeded.
    if (ScrollBrowse(target, away ? win::SB_LINEUP : win::SB_LINEDOWN)) scrolled_ = target;
  } else if (IsClass(target, "ComboBox")) {
    StepCombo(target, away, ctrl);
  } else if (IsClass(target, "Button") && text.starts_with("TREEVIEW_CLASS")) {
    win::PostMessage(target, win::WM_VSCROLL, away ? win::SB_LINEUP : win::SB_LINEDOWN, 0);
  } else if (IsClass(target, "Button") && text.starts_with("DISP_META_CLASS")) {
    // The message goes to the meta display button's parent, not to the button itself.
    win::PostMessage(win::GetParent(target), away ? kMetaScrollUp : kMetaScrollDown, 0, 0);
  }
}

void WheelRouter::EndScrollBeforeTimer() {
  // Does nothing when no browse has been scrolled since the last call.
  if (!scrolled_) return;
  ScrollBrowse(scrolled_, win::SB_ENDSCROLL);
  // Cleared even when the end request could not be posted.
  scrolled_ = 0;
}

}  // namespace ui
