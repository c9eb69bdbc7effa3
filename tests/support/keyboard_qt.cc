#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/win/window.h"
#include "tests/support/keyboard.h"

namespace testing_support {
namespace {

// The widget that carries `hwnd` (for a dialog in an MDI area: the page inside).
QWidget* WidgetOf(win::Hwnd hwnd) {
  QWidget* found = nullptr;
  for (QWidget* w : QApplication::allWidgets()) {
    if (w->property("zvHwnd").toLongLong() != hwnd) continue;
    if (!found || found->isAncestorOf(w)) found = w;
  }
  return found;
}

Qt::Key QtKey(win::WPARAM virtual_key) {
  switch (virtual_key) {
    case win::VK_TAB:
      return Qt::Key_Tab;
    case win::VK_RETURN:
      return Qt::Key_Return;
    case win::VK_ESCAPE:
      return Qt::Key_Escape;
    case win::VK_UP:
      return Qt::Key_Up;
    case win::VK_DOWN:
      return Qt::Key_Down;
    default:
      return Qt::Key_unknown;
  }
}

}  // namespace

// The toolkit's widgets take their keys themselves; an ignored key goes on to the parents. Tab is
// the exception: the toolkit moves the focus only in the active window, and the offscreen
// platform activates none, so the focus goes to the next window along the toolkit's chain here.
void PressKey(win::Hwnd target, win::WPARAM virtual_key) {
  QWidget* widget = WidgetOf(target);
  if (!widget) return;
  if (virtual_key == win::VK_TAB) {
    QWidget* next = widget->nextInFocusChain();
    while (next != widget && !(next->isVisible() && next->isEnabled() &&
                               (next->focusPolicy() & Qt::TabFocus) &&
                               next->property("zvHwnd").isValid())) {
      next = next->nextInFocusChain();
    }
    win::SetFocus(next->property("zvHwnd").toLongLong());
    return;
  }
  QKeyEvent press(QEvent::KeyPress, QtKey(virtual_key), Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

}  // namespace testing_support
