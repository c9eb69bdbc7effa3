/*
 * Shows a message box with Qt's dialog. The box's buttons, default button and icon are mapped from
 * the type to Qt's standard ones, and the standard button that was clicked is mapped back to its
 * id.
 */
#include <QMessageBox>

#include "platform/win/ansi_qstring.h"
#include "platform/win/message.h"
#include "platform/win/message_box.h"
#include "platform/win/message_box_internal.h"
#include "platform/win/registry.h"

namespace win::internal {
namespace {

// Any id without its own case becomes Ok, and so does IDOK itself.
QMessageBox::StandardButton QtButton(int id) {
  switch (id) {
    case IDCANCEL:
      return QMessageBox::Cancel;
    case IDABORT:
      return QMessageBox::Abort;
    case IDRETRY:
      return QMessageBox::Retry;
    case IDIGNORE:
      return QMessageBox::Ignore;
    case IDYES:
      return QMessageBox::Yes;
    case IDNO:
      return QMessageBox::No;
    default:
      return QMessageBox::Ok;
  }
}

// Only the icon bits of the type count; any other value gives a box without an icon.
QMessageBox::Icon QtIcon(uint32_t type) {
  switch (type & 0xF0) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

int ShowMessageBoxOnScreen(Hwnd owner, std::string_view text, std::string_view caption,
                           uint32_t type) {
  // An owner with no record gives a box that has no parent widget.
  WindowRecord* record = Find(owner);
  QMessageBox box(QtIcon(type), FromAnsi(caption), FromAnsi(text), QMessageBox::NoButton,
                  record ? record->outer.data() : nullptr);
  std::vector<int> buttons = ButtonsOf(type);
  for (int id : buttons) box.addButton(QtButton(id));
  box.setDefaultButton(QtButton(DefaultButton(type)));
  // The raised depth lets the pump drain posted messages while exec runs its own event loop.
  NestedLoopScope nested;
  int chosen = box.exec();
  // exec returns the standard button that was pressed, so it is compared with the mapping of each
  // id in turn.
  for (int id : buttons) {
    if (QtButton(id) == chosen) return id;
  }
  return buttons.size() == 1 ? IDOK : IDCANCEL;  // closed with Escape or the close box
}

}  // namespace win::internal
