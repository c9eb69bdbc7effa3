/*
 * Builds template dialogs inside the frame's MDI client and routes their messages. Init sets the
 * owner and name, retries MakeWindow up to ten times and shows the window. MakeWindow rewrites the
 * template's style, font, position and push buttons, creates the dialog with DlgProc as its
 * procedure and subclasses the buttons. DlgProc handles activation, teardown, owner drawing and
 * button redraw requests itself, and passes everything else to KV_WDIALOG's DispatchTable.
 * Commands from controls registered with Add run their callbacks through OnCommand, guarded
 * against reentry, and the cancel ids end in CloseIt, which destroys the window once.
 */
#include "lib/ui/wdialog.h"

#include <strings.h>

#include <algorithm>

#include "lib/settings/settings.h"
#include "lib/ui/app.h"
#include "lib/ui/globals.h"
#include "lib/ui/run_loop.h"
#include "lib/ui/term_replace.h"
#include "lib/ui/texts.h"
#include "platform/win/call_chain.h"
#include "platform/win/gdi.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace ui {
namespace {

// WS_THICKFRAME is part of this set so that HeaderStyle can subtract it for fixed-size dialogs.
constexpr uint32_t kDialogStyle = win::WS_CHILD | win::WS_CLIPSIBLINGS | win::WS_CAPTION |
                                  win::WS_SYSMENU | win::WS_THICKFRAME | win::WS_MINIMIZEBOX |
                                  win::DS_MODALFRAME | win::DS_SETFONT | win::DS_SYSMODAL;
constexpr int kCreateAttempts = 10;
// Special-button requests: 1525..1527 ask for a redraw of a released button, 1528 is it.
constexpr uint32_t kButtonRelease = 1525, kButtonDeactivated = 1526, kButtonReactivated = 1527,
                   kButtonRedraw = 1528;
// A button given this message takes its text from the C string at lParam and repaints.
constexpr uint32_t kSetTextFromAddress = 2022;
// The suite's other drawing requests to owner-drawn buttons; here they only pass through.
constexpr uint32_t kDrawRequest2021 = 2021, kDrawRequest2020 = 2020;

bool IsPushButton(const win::DialogItemTemplate& item) {
  // True only for Button-class items whose type bits are push or default push; checkboxes, radio
  // buttons and other types have higher type values.
  return strcasecmp(item.class_name.c_str(), "Button") == 0 &&
         (item.style & win::BS_TYPEMASK) <= win::BS_DEFPUSHBUTTON;
}

}  // namespace

WDIALOG* WDIALOG::Init(WindowObject* parent, const std::string& name,
                       const win::DialogTemplate* description, int position, bool visible,
                       bool resizable) {
  // Executing_Init stays raised for the whole of creation, so commands and EndDialog arriving
  // meanwhile are ignored. Every return path resets it.
  Executing_Init = 1;
  LOCALEXEC();
  KV_APP* app = Globals().OAPP;
  // Without a parent, the application object becomes the owner and its window becomes hWndParent.
  oParent = parent ? parent : app;
  cDlgName = cIniEntry = name;
  hwnd = 0;
  lDestroyed = false;
  Button_Style = settings::Current().XBUTTON_STYLE;
  // A missing template is reported and still returns this with hwnd 0, whereas a failed creation
  // returns null.
  if (!description) {
    MESSAGE_BOX(LibraryText(212) + name, LibraryText(208), win::MB_ICONEXCLAMATION);
    Executing_Init = 0;
    return this;
  }
  if (app) app->SetBusy(true);
  hWndParent = oParent ? oParent->WindowHandle() : 0;
  // Each attempt is a full MakeWindow, and the loop stops at the first nonzero handle.
  for (int attempt = 0; attempt < kCreateAttempts && !hwnd; ++attempt) {
    hwnd = MakeWindow(*description, position, resizable);
  }
  if (app) app->SetBusy(false);
  if (!hwnd) {
    MESSAGE_BOX(LibraryText("DIALOG_CREATE_ERROR") + name);
    Executing_Init = 0;
    return nullptr;
  }
  hWnd_Public = hwnd;
  Hwnd focus = win::GetFocus();
  // If an edit control holds the focus, a selection message with start -1 is posted to it, which
  // removes its current selection.
  if (focus && strcasecmp(win::GetClassName(focus).c_str(), "Edit") == 0) {
    win::PostMessage(focus, win::EM_SETSEL, static_cast<WPARAM>(-1), 0);
  }
  if (visible) win::ShowWindow(hwnd, win::SW_SHOWNORMAL);
  Executing_Init = 0;
  return this;
}

uint32_t WDIALOG::HeaderStyle(bool resizable) const {
  // The subtraction is exact because kDialogStyle always contains WS_THICKFRAME.
  return kDialogStyle - (resizable ? 0 : win::WS_THICKFRAME);
}

Hwnd WDIALOG::MakeWindow(const win::DialogTemplate& description, int position, bool resizable) {
  win::DialogTemplate made = description;
  made.style = HeaderStyle(resizable);
  if (!settings::Current().XGLOBAL_FONT_NAME.empty())
    made.font_name = settings::Current().XGLOBAL_FONT_NAME;
  win::DialogBaseUnits units = win::BaseUnitsFor(made.font_name, made.font_size);
  // Width is converted from dialog units to pixels as cx * units.x / 4; for example, cx 200 with
  // units.x 8 gives 400 pixels.
  int width_px = made.cx * units.x / 4;
  made.x = made.y = 0;
  // Position 1 puts the right edge at the screen width, converted back to dialog units; for
  // example, screen 1024, width 400 and units.x 8 give x = 624 * 4 / 8 = 312.
  if (position == 1) made.x = (win::GetSystemMetrics(win::SM_CXSCREEN) - width_px) * 4 / units.x;
  if (position == 2) {
    // Position 2 centres the dialog on pixel point 400, 200. With width 400 and units.x 8, x =
    // (400 - 200) * 4 / 8 = 100; y uses half the height, cy * units.y / 16.
    made.x = (400 - width_px / 2) * 4 / units.x;
    made.y = (200 - made.cy * units.y / 16) * 8 / units.y;
  }
  std::vector<int> special_ids;
  for (win::DialogItemTemplate& item : made.items) {
    // Every item's text gets the term replacement, not only the buttons' text.
    item.text = ReplaceTerms(item.text, settings::Current().XTRADUCT);
    if (!IsPushButton(item)) continue;
    // With a nonzero Button_Style, a push button becomes owner drawn and tabbable, and is painted
    // in DlgProc's WM_DRAWITEM. With 0 it keeps its type and only wraps its text.
    if (Button_Style != 0) {
      item.style = (item.style & ~win::BS_TYPEMASK) | win::BS_OWNERDRAW | win::WS_TABSTOP;
    } else {
      item.style |= win::BS_MULTILINE;
    }
    // Ids are collected here because button handles exist only after the dialog is created.
    special_ids.push_back(item.id);
  }
  KV_APP* app = Globals().OAPP;
  // MDI dialogs go into the application's MDI client when there is one, otherwise into hWndParent.
  Hwnd container = IsMdiChild() && app && app->hMDIClient ? app->hMDIClient : hWndParent;
  auto self = std::static_pointer_cast<WDIALOG>(shared_from_this());
  Hwnd made_hwnd = CreateDialogFromDescription(
      made, container,
      [self](Hwnd h, uint32_t m, WPARAM w, LPARAM l) { return self->DlgProc(h, m, w, l); });
  if (!made_hwnd) return 0;
  hwnd = made_hwnd;
  // Sending WM_CHILDACTIVATE runs ActivateAsChild through DlgProc during creation, so the new
  // dialog becomes the active child and is raised.
  if (IsMdiChild()) {
    win::SendMessage(hwnd, win::WM_CHILDACTIVATE, 0, 0);
    if (app) app->ACTIVE_CHILD = hwnd;
    win::BringWindowToTop(hwnd);
    win::SendMessage(hwnd, win::WM_SETFOCUS, 0, 0);
  }
  for (int id : special_ids) {
    Hwnd button = win::GetDlgItem(hwnd, id);
    Special_Buttons.push_back(button);
    SubclassSpecialButton(button, Button_Style != 0);
  }
  return hwnd;
}

void WDIALOG::SubclassSpecialButton(Hwnd button, bool owner_drawn) {
  // The callback captures nothing and acts only on text requests with a nonzero lParam; every
  // other hooked message goes down the chain unchanged.
  auto callback = [](const Message& m, const PassOn& below) -> intptr_t {
    if (m.message == kSetTextFromAddress && m.lparam) {
      win::SetWindowText(m.hwnd, reinterpret_cast<const char*>(m.lparam));
      win::InvalidateRect(m.hwnd);
      return 0;
    }
    return below(m);
  };
  // Owner-drawn buttons are also hooked for mouse, redraw and drawing messages, but the shared
  // callback passes those on.
  if (owner_drawn) {
    Subclass(button, callback,
             {win::WM_MOUSEMOVE, win::WM_LBUTTONDOWN, win::WM_LBUTTONUP, kButtonRelease,
              kButtonDeactivated, kButtonReactivated, kButtonRedraw, kSetTextFromAddress,
              kDrawRequest2021, kDrawRequest2020, win::WM_ERASEBKGND});
  } else {
    Subclass(button, callback, {kSetTextFromAddress});
  }
}

WDIALOG& WDIALOG::Add(WCONTROLWINDOW& control, ControlCallback command, ControlCallback valid,
                      ControlCallback when) {
  // The five vectors stay parallel: index i of abCmd, abValid, abWhen and xItems belongs to
  // aItems[i].
  aItems.push_back(&control);
  abCmd.push_back(std::move(command));
  abValid.push_back(std::move(valid));
  abWhen.push_back(std::move(when));
  xItems.push_back(0);
  return *this;
}

void WDIALOG::EndDialog(intptr_t) {
  // Ignored during Init. Otherwise the code is dropped and the dialog closes through CloseIt with
  // IDCANCEL, so OK closes it the same way.
  if (Executing_Init) return;
  CloseIt(win::MakeWParam(win::IDCANCEL, 0), 0);
}

std::string WDIALOG::Text() const { return win::GetWindowText(hwnd); }
void WDIALOG::_Text(const std::string& text) { win::SetWindowText(hwnd, text); }

void WDIALOG::ActivateAsChild(Hwnd h) {
  // The release request is posted even when h is already the active child.
  win::PostMessage(h, kButtonRelease, 0, 0);
  KV_APP* app = Globals().OAPP;
  if (!app || app->ACTIVE_CHILD == h) return;
  Hwnd previous = app->ACTIVE_CHILD;
  if (previous && win::IsWindow(previous)) {
    // The previous child is told its buttons are deactivated and loses its caption and MDI
    // activation before the new one receives them.
    win::SendMessage(previous, kButtonDeactivated, 0, 0);
    win::SendMessage(previous, win::WM_NCACTIVATE, 0, 0);
    win::SendMessage(previous, win::WM_MDIACTIVATE, 0, 0);
  }
  win::SendMessage(h, win::WM_NCACTIVATE, 1, 0);
  win::SendMessage(h, win::WM_MDIACTIVATE, 1, 0);
  win::SendMessage(h, win::WM_ACTIVATE, 1, 0);
  win::PostMessage(h, win::WM_SETFOCUS, 0, 0);
  app->ACTIVE_CHILD = h;
  win::BringWindowToTop(h);
}

intptr_t WDIALOG::DlgProc(Hwnd h, uint32_t message, WPARAM w, LPARAM l) {
  // Each message runs inside a call-chain scope named by the dialog and the message.
  callchain::CallScope scope(cDlgName + ":" + win::MessageName(message));
  KV_APP* app = Globals().OAPP;
  switch (message) {
    case win::WM_CHILDACTIVATE:
      if (IsMdiChild()) ActivateAsChild(h);
      return 0;
    case win::WM_DESTROY:
      // The next sibling is read at WM_DESTROY and used at WM_NCDESTROY to choose the dialog that
      // becomes active.
      if (app && IsMdiChild()) app->NEXT_ACTIVE = win::GetNextSibling(h);
      break;
    case win::WM_NCDESTROY:
      // Every registered control gets Axit, for non-MDI dialogs too.
      for (WCONTROLWINDOW* item : aItems) item->Axit();
      if (!IsMdiChild()) break;
      if (app && app->NEXT_ACTIVE && win::IsWindow(app->NEXT_ACTIVE)) {
        Hwnd next = app->NEXT_ACTIVE;
        win::SendMessage(next, win::WM_NCACTIVATE, 1, 0);
        win::SendMessage(next, win::WM_MDIACTIVATE, 1, 0);
        win::SendMessage(next, win::WM_ACTIVATE, 1, 0);
        win::SendMessage(next, kButtonReactivated, 0, 0);
        win::SendMessage(next, win::WM_SETFOCUS, 0, 0);
      }
      // ACTIVE_CHILD takes NEXT_ACTIVE even when that is 0 or a window that no longer exists.
      if (app) app->ACTIVE_CHILD = app->NEXT_ACTIVE;
      break;
    case win::WM_COMMAND:
      // A value from OnCommand ends the message. When it gives nothing, the message also reaches
      // DispatchTable and its OnCOMMAND.
      if (Result consumed = OnCommand(w, l)) return *consumed;
      break;
    case win::WM_DRAWITEM: {
      const win::DrawItem item = win::ReadDrawItem(l);
      // Only buttons collected by MakeWindow are drawn here, in Button_Style. Other owner-drawn
      // items go on to OnDRAWITEM.
      if (item.hwnd && std::find(Special_Buttons.begin(), Special_Buttons.end(), item.hwnd) !=
                           Special_Buttons.end()) {
        win::DrawButtonFace(item.hdc, item.rect, win::GetWindowText(item.hwnd), item.pressed,
                            Button_Style);
        return 1;
      }
      break;
    }
    case kButtonRelease:
    case kButtonDeactivated:
    case kButtonReactivated:
      // A request posts the redraw; the redraw itself posts nothing, so this never loops.
      win::PostMessage(h, win::WM_SETFOCUS, 0, 0);
      win::PostMessage(h, kButtonRedraw, 0, 0);
      return 0;
    case kButtonRedraw:
      // Every special button is repainted, not only the one that was released.
      for (Hwnd button : Special_Buttons) win::InvalidateRect(button);
      return 0;
    default:
      break;
  }
  return DispatchTable(message, w, l);
}

Result WDIALOG::OnCommand(WPARAM w, LPARAM l) {
  // While the dialog is being created, being closed or running a callback, every command returns
  // 0. This also stops a callback's own commands from nesting.
  if (Executing_Init || Executing_CloseIt || Executing_Eval) return 0;
  for (size_t i = 0; i < aItems.size(); ++i) {
    // Only a command whose lParam is a registered control's handle runs a callback; one with
    // lParam 0, such as a menu command, goes to the id handling.
    if (!l || aItems[i]->hWnd != static_cast<Hwnd>(l)) continue;
    if (xItems[i]) return 0;  // its callback is running
    if (!abCmd[i]) return 0;
    auto self = shared_from_this();  // the callback may close the dialog
    // Cleared on the way out even when the callback raises, or the dialog would ignore every
    // later command.
    struct Running {
      WDIALOG& dialog;
      size_t item;
      ~Running() {
        dialog.xItems[item] = 0;
        dialog.Executing_Eval = 0;
      }
    } running{*this, i};
    xItems[i] = 1;
    Executing_Eval = 1;
    // The callback gets the notification code from wParam's high word, and a callback that returns
    // nothing gives 0.
    return abCmd[i](*this, *aItems[i], win::HiWord(w)).value_or(0);
  }
  // A command from a control that is not registered falls through to the id handling.
  return CommandWithoutControl(w, l);
}

Result WDIALOG::OnCOMMAND(WPARAM w, LPARAM l) {
  if (Executing_Init || Executing_CloseIt || Executing_Eval) return 0;
  return CommandWithoutControl(w, l);
}

Result WDIALOG::CommandWithoutControl(WPARAM w, LPARAM l) {
  int id = win::LoWord(w);
  if (id == win::IDOK) OK();
  if (id == win::IDCANCEL) Cancel();
  return CloseIt(w, l);
}

Result WDIALOG::CloseIt(WPARAM w, LPARAM) {
  int id = win::LoWord(w);
  // Id 16 only ends the dialog; the window is not destroyed here.
  if (id == 16) win::EndDialog(hwnd, 0);
  // Only IDCANCEL and id 3 close the dialog, and only once, because lDestroyed stays set; a second
  // cancel returns nothing.
  if ((id != win::IDCANCEL && id != 3) || lDestroyed) return {};
  // Keeps the object alive through DestroyWindow, whose teardown messages can drop other
  // references to it.
  auto self = shared_from_this();
  Executing_CloseIt = 1;
  // Button handles are dropped first, so a redraw request arriving later invalidates nothing.
  Special_Buttons.clear();
  lDestroyed = true;
  win::EndDialog(hwnd, id);
  win::DestroyWindow(hwnd);
  Executing_CloseIt = 0;
  return 1;
}

}  // namespace ui
