// Window procedures of the built-in control classes: they answer the control messages from
// the state of their Qt widget and leave everything else to DefWindowProc.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <optional>

#include "platform/win/display_throttle.h"
#include "platform/win/gdi.h"
#include "platform/win/registry.h"
#include "platform/win/ansi_qstring.h"
#include "platform/win/window.h"

namespace win::internal {
namespace {

// Gives null when hwnd has no record or its widget is of another type; the procedures use this to
// pick the widget kind they serve.
template <typename W>
W* WidgetAs(Hwnd hwnd) {
  WindowRecord* r = Find(hwnd);
  return r ? qobject_cast<W*>(r->widget.data()) : nullptr;
}

// lparam points to NUL-terminated 8-bit text; a null lparam gives empty text.
QString TextArg(LPARAM lparam) {
  return lparam ? FromAnsi(reinterpret_cast<const char*>(lparam)) : QString();
}

// Returns -1 for any message it does not handle, which EditProc then hands to DefWindowProc; a
// handled message therefore never answers -1.
LRESULT LineEditMessage(QLineEdit* edit, uint32_t msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case EM_GETSEL: {
      // With no selection, both ends are the cursor position.
      int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
      int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
      if (wparam) *reinterpret_cast<uint32_t*>(wparam) = static_cast<uint32_t>(start);
      if (lparam) *reinterpret_cast<uint32_t*>(lparam) = static_cast<uint32_t>(end);
      // Start goes in the low 16 bits and end in the high ones: start 3, end 7 gives 0x00070003.
      return static_cast<LRESULT>(start | (end << 16));
    }
    case EM_SETSEL: {
      // Going through intptr_t lets a wparam of -1 arrive as a negative from.
      int from = static_cast<int>(static_cast<intptr_t>(wparam));
      int to = static_cast<int>(lparam);
      if (from < 0) {
        edit->deselect();
        return 0;
      }
      // For example, with "hello" and from 2, a to of -1 or 99 becomes 5, selecting "llo".
      if (to < 0 || to > edit->text().size()) to = static_cast<int>(edit->text().size());
      edit->setSelection(from, to - from);
      return 0;
    }
    case EM_GETMODIFY:
      return edit->isModified() ? 1 : 0;
    case EM_SETMODIFY:
      edit->setModified(wparam != 0);
      return 0;
    case EM_REPLACESEL:
      edit->insert(TextArg(lparam));
      return 0;
    case EM_CANUNDO:
      return edit->isUndoAvailable() ? 1 : 0;
    case EM_UNDO:
    case WM_UNDO:
      edit->undo();
      return 1;
    case WM_CUT:
      edit->cut();
      return 0;
    case WM_COPY:
      edit->copy();
      return 0;
    case WM_PASTE:
      edit->paste();
      return 0;
    case EM_SETREADONLY:
      edit->setReadOnly(wparam != 0);
      // A nonzero result reports success.
      return 1;
    default:
      return -1;
  }
}

// Works on a copy of the cursor; EM_SETSEL puts it back with setTextCursor, and the other cases
// act on the widget directly.
LRESULT TextEditMessage(QPlainTextEdit* edit, uint32_t msg, WPARAM wparam, LPARAM lparam) {
  QTextCursor cursor = edit->textCursor();
  switch (msg) {
    case EM_GETSEL: {
      int start = cursor.selectionStart();
      int end = cursor.selectionEnd();
      if (wparam) *reinterpret_cast<uint32_t*>(wparam) = static_cast<uint32_t>(start);
      if (lparam) *reinterpret_cast<uint32_t*>(lparam) = static_cast<uint32_t>(end);
      return static_cast<LRESULT>(start | (end << 16));
    }
    case EM_SETSEL: {
      int from = static_cast<int>(static_cast<intptr_t>(wparam));
      // characterCount includes the closing paragraph separator, so one less is the text's length.
      int length = static_cast<int>(edit->document()->characterCount()) - 1;
      int to = static_cast<int>(lparam);
      if (from < 0) {
        cursor.clearSelection();
      } else {
        if (to < 0 || to > length) to = length;
        // Both ends are clamped to the text, so an oversized from lands at the end instead of
        // failing.
        cursor.setPosition(std::min(from, length));
        cursor.setPosition(to, QTextCursor::KeepAnchor);
      }
      edit->setTextCursor(cursor);
      return 0;
    }
    case EM_LINESCROLL:
      // lparam is added to the vertical scroll bar's value, a negative lparam scrolling back.
      edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->value() +
                                          static_cast<int>(lparam));
      return 1;
    case EM_GETMODIFY:
      return edit->document()->isModified() ? 1 : 0;
    case EM_SETMODIFY:
      edit->document()->setModified(wparam != 0);
      return 0;
    case EM_REPLACESEL:
      // Inserted text arrives with CRLF line ends and the widget wants LF.
      edit->insertPlainText(TextArg(lparam).replace("\r\n", "\n"));
      return 0;
    case EM_CANUNDO:
      return edit->document()->isUndoAvailable() ? 1 : 0;
    case EM_UNDO:
    case WM_UNDO:
      edit->undo();
      return 1;
    case WM_CUT:
      edit->cut();
      return 0;
    case WM_COPY:
      edit->copy();
      return 0;
    case WM_PASTE:
      edit->paste();
      return 0;
    case EM_SETREADONLY:
      edit->setReadOnly(wparam != 0);
      return 1;
    default:
      return -1;
  }
}

}  // namespace

// The text messages are left out of ShowWaitingText. A message neither widget handles, or a window
// with neither widget, gets DefWindowProc.
LRESULT EditProc(Hwnd hwnd, uint32_t msg, WPARAM wparam, LPARAM lparam) {
  WindowRecord* record = Find(hwnd);
  if (record && msg != WM_SETTEXT && msg != WM_GETTEXT && msg != WM_GETTEXTLENGTH) {
    ShowWaitingText(*record);  // selections and insertions work on the text the control holds
  }
  LRESULT result = -1;
  if (auto* line = WidgetAs<QLineEdit>(hwnd)) {
    result = LineEditMessage(line, msg, wparam, lparam);
  } else if (auto* text = WidgetAs<QPlainTextEdit>(hwnd)) {
    result = TextEditMessage(text, msg, wparam, lparam);
  }
  return result == -1 ? DefWindowProc(hwnd, msg, wparam, lparam) : result;
}

// Messages for a missing widget are answered 0 without effect; everything outside the button
// messages goes to DefWindowProc.
LRESULT ButtonProc(Hwnd hwnd, uint32_t msg, WPARAM wparam, LPARAM lparam) {
  WindowRecord* r = Find(hwnd);
  switch (msg) {
    case BM_GETCHECK:
      if (auto* box = WidgetAs<QCheckBox>(hwnd)) return box->isChecked() ? 1 : 0;
      return 0;
    case BM_SETCHECK:
      if (auto* box = WidgetAs<QCheckBox>(hwnd)) box->setChecked(wparam != 0);
      return 0;
    case BM_CLICK:
      if (auto* button = WidgetAs<QAbstractButton>(hwnd)) button->click();
      return 0;
    case WM_PAINT:
      // An owner-drawn button asks its owner to draw it; undrawn it stays blank.
      if (r && r->kind == WidgetKind::kOwnerDrawButton) {
        // The item carries the window, its id, the paint context, the client rectangle and whether
        // the button is pressed; the parent gets the id as wparam.
        DrawItem item{hwnd, r->id, BeginPaint(hwnd), GetClientRect(hwnd),
                      WidgetAs<QAbstractButton>(hwnd)->isDown()};
        SendMessage(r->parent, WM_DRAWITEM, static_cast<WPARAM>(r->id),
                    reinterpret_cast<LPARAM>(&item));
        EndPaint(hwnd);
      }
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wparam, lparam);
  }
}

namespace {

// The item-list messages list boxes and combo boxes share, under their own numbers.
struct ListMessages {
  // The message numbers one control kind uses for the add, reset, set-current, get-current and
  // count operations.
  uint32_t add, reset, set_current, get_current, count;
};
constexpr ListMessages kListBoxMessages{LB_ADDSTRING, LB_RESETCONTENT, LB_SETCURSEL, LB_GETCURSEL,
                                        LB_GETCOUNT};
constexpr ListMessages kComboBoxMessages{CB_ADDSTRING, CB_RESETCONTENT, CB_SETCURSEL, CB_GETCURSEL,
                                         CB_GETCOUNT};

// Answers one of the shared item-list messages; nullopt for any other message.
template <typename Widget>
std::optional<LRESULT> ListMessage(Widget* widget, const ListMessages& ids,
                                   int (Widget::*current)() const, void (Widget::*set_current)(int),
                                   uint32_t msg, WPARAM wparam, LPARAM lparam) {
  // Returns the new item's index, which is the last one.
  if (msg == ids.add) {
    widget->addItem(TextArg(lparam));
    return widget->count() - 1;
  }
  if (msg == ids.reset) {
    widget->clear();
    return 0;
  }
  // Answers with the widget's current index afterwards, not the index asked for.
  if (msg == ids.set_current) {
    (widget->*set_current)(static_cast<int>(static_cast<intptr_t>(wparam)));
    return (widget->*current)();
  }
  if (msg == ids.get_current) return (widget->*current)();
  if (msg == ids.count) return widget->count();
  return std::nullopt;
}

}  // namespace

// ListMessage yields nullopt for messages it does not share, and those go to DefWindowProc.
LRESULT ListBoxProc(Hwnd hwnd, uint32_t msg, WPARAM wparam, LPARAM lparam) {
  auto* list = WidgetAs<QListWidget>(hwnd);
  if (!list) return DefWindowProc(hwnd, msg, wparam, lparam);
  if (auto answer = ListMessage(list, kListBoxMessages, &QListWidget::currentRow,
                                &QListWidget::setCurrentRow, msg, wparam, lparam)) {
    return *answer;
  }
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

LRESULT ComboBoxProc(Hwnd hwnd, uint32_t msg, WPARAM wparam, LPARAM lparam) {
  auto* combo = WidgetAs<QComboBox>(hwnd);
  if (!combo) return DefWindowProc(hwnd, msg, wparam, lparam);
  if (auto answer = ListMessage(combo, kComboBoxMessages, &QComboBox::currentIndex,
                                &QComboBox::setCurrentIndex, msg, wparam, lparam)) {
    return *answer;
  }
  // Every key-down is answered 0 and never reaches DefWindowProc.
  if (msg == WM_KEYDOWN) {
    // The arrow keys step through the list, as they do when the list is closed.
    if ((wparam == VK_UP || wparam == VK_DOWN) && combo->count() > 0) {
      int step = wparam == VK_UP ? -1 : 1;
      // At the first item, up gives clamp(-1, 0, n-1) = 0, the same index, so nothing changes and
      // no signal goes out.
      const int chosen = std::clamp(combo->currentIndex() + step, 0, combo->count() - 1);
      if (chosen != combo->currentIndex()) {
        combo->setCurrentIndex(chosen);
        emit combo->activated(chosen);  // a choice of the user's, told to the owner
      }
    }
    return 0;
  }
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

}  // namespace win::internal
