/*
 * Builds dialogs from in-memory templates on the window layer. Template positions and sizes are in
 * dialog units, converted to pixels from the font's base units. The dialog window and every
 * control are created, WM_INITDIALOG is sent, and then the dialog is shown. DialogBoxIndirect adds
 * a nested message loop that runs until EndDialog marks the record ended, and DialogWindowProc
 * gives the dialog procedure first say over each message.
 */
#include "platform/win/dialog.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

#include "platform/win/message.h"
#include "platform/win/registry.h"
#include "platform/win/ansi_qstring.h"
#include "platform/win/window.h"

namespace win {
namespace {

constexpr const char* kDialogClass = "#32770";

QFont DialogFont(const std::string& name, int point_size) {
  // An empty name falls back to a default family, and a size of zero or less to 8 points.
  QFont font(name.empty() ? QString("DejaVu Sans") : FromAnsi(name));
  font.setPointSize(point_size > 0 ? point_size : 8);
  return font;
}

}  // namespace

DialogBaseUnits BaseUnitsFor(const std::string& font_name, int point_size) {
  EnsureApplication();
  QFontMetrics metrics(DialogFont(font_name, point_size));
  // The classic rule: average width of the 52 letters, and the font height.
  int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // letters/26 is twice the average width, so (…+1)/2 rounds it: 52 letters spanning 318 px give
  // 318/26 = 12 and x = 6. An unusable metric gives empty units.
  DialogBaseUnits units{(letters / 26 + 1) / 2, metrics.height()};
  if (units.x <= 0 || units.y <= 0) return {};
  return units;
}

Hwnd CreateDialogIndirect(const DialogTemplate& tmpl, Hwnd parent, WndProc dlg_proc,
                          LPARAM init_param) {
  DialogBaseUnits units = BaseUnitsFor(tmpl.font_name, tmpl.font_size);
  // An x unit is a quarter of the average width, a y unit an eighth of the height: with units 6
  // and 16, cx 100 becomes 150 px and cy 50 becomes 100 px.
  auto px = [&](int v) { return v * units.x / 4; };
  auto py = [&](int v) { return v * units.y / 8; };
  uint32_t style = tmpl.style & ~WS_VISIBLE;  // shown only once it is complete
  Hwnd dialog = CreateWindowEx(tmpl.ex_style, kDialogClass, tmpl.title, style, px(tmpl.x),
                               py(tmpl.y), px(tmpl.cx), py(tmpl.cy), parent, 0);
  internal::WindowRecord* record = internal::Find(dialog);
  if (!record) return 0;
  record->dlg_proc = dlg_proc;
  QWidget* page = record->widget;
  page->setFont(DialogFont(tmpl.font_name, tmpl.font_size));
  // A resizable dialog gets a minimum size only long enough for the frame to fit around it, then
  // the minimum is lifted so the user can shrink it.
  if (style & WS_THICKFRAME) {
    page->setMinimumSize(px(tmpl.cx), py(tmpl.cy));
    record->outer->adjustSize();
    page->setMinimumSize(0, 0);
  } else if ((style & WS_CHILD) && record->outer == page) {
    // A bare child has no frame a person could drag; the program still sizes it (MoveWindow).
    page->resize(px(tmpl.cx), py(tmpl.cy));
  } else {
    // Fixed so neither the user nor the layout can change it.
    page->setFixedSize(px(tmpl.cx), py(tmpl.cy));
    record->outer->adjustSize();
  }
  Hwnd first_control = 0;
  for (const DialogItemTemplate& item : tmpl.items) {
    // Every control is forced to be a child of the dialog, with its template id.
    Hwnd control = CreateWindowEx(0, item.class_name, item.text, item.style | WS_CHILD, px(item.x),
                                  py(item.y), px(item.cx), py(item.cy), dialog, item.id);
    // One failed control undoes the whole dialog.
    if (!control) {
      DestroyWindow(dialog);
      return 0;
    }
    if (!first_control) first_control = control;
  }
  // A nonzero answer gives focus to the first control. The dialog procedure may destroy the dialog
  // meanwhile, hence the IsWindow checks.
  if (SendMessage(dialog, WM_INITDIALOG, static_cast<WPARAM>(first_control), init_param) &&
      first_control) {
    SetFocus(first_control);
  }
  if (IsWindow(dialog) && (tmpl.style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOW);
  return IsWindow(dialog) ? dialog : 0;
}

intptr_t DialogBoxIndirect(const DialogTemplate& tmpl, Hwnd owner, WndProc dlg_proc,
                           LPARAM init_param) {
  // A copy without WS_CHILD and with no parent, so a modal dialog is always top-level.
  DialogTemplate modal = tmpl;
  modal.style &= ~WS_CHILD;
  Hwnd dialog = CreateDialogIndirect(modal, 0, dlg_proc, init_param);
  if (!dialog) return -1;
  // The owner is re-enabled afterwards only if it was enabled before.
  bool owner_was_enabled = owner && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, false);
  internal::WindowRecord* record = internal::Find(dialog);
  // A dialog ended inside WM_INITDIALOG is never shown.
  if (!record->dialog_ended) ShowWindow(dialog, SW_SHOW);
  intptr_t result = 0;
  {
    NestedLoopScope nested;
    Msg msg;
    // The record is looked up again each time because dispatching may destroy the dialog.
    while ((record = internal::Find(dialog)) && !record->dialog_ended) {
      if (!PeekMessage(&msg, PM_REMOVE)) {
        WaitMessage();
      } else if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wparam));  // the main loop must still see it
        break;
      } else {
        DispatchMessage(&msg);
      }
    }
    // A dialog destroyed before ending returns 0.
    if (record) result = record->dialog_result;
  }
  if (owner_was_enabled) EnableWindow(owner, true);
  DestroyWindow(dialog);
  return result;
}

// Only marks and hides the dialog; the modal loop sees the mark and destroys it. A modeless dialog
// just stays hidden.
bool EndDialog(Hwnd dialog, intptr_t result) {
  internal::WindowRecord* record = internal::Find(dialog);
  if (!record || record->kind != internal::WidgetKind::kDialog) return false;
  record->dialog_ended = true;
  record->dialog_result = result;
  ShowWindow(dialog, SW_HIDE);
  return true;
}

namespace internal {

// The window procedure of the dialog class: the dialog procedure first; what it leaves
// (result 0) gets the default dialog handling.
LRESULT DialogWindowProc(Hwnd hwnd, uint32_t msg, WPARAM wparam, LPARAM lparam) {
  // Any nonzero answer from the dialog procedure is final.
  WindowRecord* record = Find(hwnd);
  if (record && record->dlg_proc) {
    LRESULT handled = record->dlg_proc(hwnd, msg, wparam, lparam);
    if (handled) return handled;
  }
  switch (msg) {
    case WM_CLOSE:
      // Posted, so the dialog procedure sees the cancel click later as a normal WM_COMMAND.
      PostMessage(hwnd, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), GetDlgItem(hwnd, IDCANCEL));
      return 0;
    case WM_INITDIALOG:
      // Nonzero makes CreateDialogIndirect focus the first control.
      return 1;
    default:
      return DefWindowProc(hwnd, msg, wparam, lparam);
  }
}

}  // namespace internal
}  // namespace win
