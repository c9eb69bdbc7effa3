// Dialogs from in-memory extended templates (DLGTEMPLATEEX), made by the system's dialog
// manager: dialog units, the dialog font, Tab and Enter and the modal loop are its own.

#include <string>
#include <vector>

#include "platform/win/dialog.h"
#include "platform/win/message.h"
#include "platform/win/wide_text.h"
#include "platform/win/window.h"

// After the window system's own headers (see there).
#include "platform/win/win32_api.h"

namespace win {
namespace internal {
namespace {

WndProc pending_dialog_proc = nullptr;

// The system puts a dialog's client area at the template's place, which leaves the caption of a
// dialog made at (0, 0) of the MDI client above the client's edge, out of sight. The program
// means the window itself: it is moved so that its corner takes the client area's place.
void PutWindowCornerAtTemplatePlace(HWND dialog) {
  const LONG_PTR style = GetWindowLongPtrW(dialog, GWL_STYLE);
  if (style & DS_CENTER) return;
  POINT place{0, 0};
  ClientToScreen(dialog, &place);
  if (style & WS_CHILD) ScreenToClient(GetAncestor(dialog, GA_PARENT), &place);
  SetWindowPos(dialog, nullptr, place.x, place.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void SetPendingDialogProc(WndProc proc) { pending_dialog_proc = proc; }

// The first message of a new dialog binds it to the procedure that its creator handed over.
INT_PTR CALLBACK DialogTrampoline(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto proc = reinterpret_cast<WndProc>(GetPropW(hwnd, kDialogProcProperty));
  if (!proc && pending_dialog_proc) {
    proc = pending_dialog_proc;
    pending_dialog_proc = nullptr;
    SetPropW(hwnd, kDialogProcProperty, reinterpret_cast<HANDLE>(proc));
  }
  if (msg == WM_INITDIALOG) PutWindowCornerAtTemplatePlace(hwnd);
  INT_PTR result = proc ? CallProtected(proc, Handle(hwnd), msg, wparam, lparam) : FALSE;
  if (msg == WM_NCDESTROY) RemovePropW(hwnd, kDialogProcProperty);
  return result;
}

}  // namespace internal
namespace {

constexpr wchar_t kDefaultFont[] = L"MS Shell Dlg";

// The words of an extended dialog template.
class TemplateWriter {
 public:
  void Word(uint16_t w) { words_.push_back(w); }
  void DWord(uint32_t d) {
    Word(static_cast<uint16_t>(d & 0xFFFF));
    Word(static_cast<uint16_t>(d >> 16));
  }
  void Short(int v) { Word(static_cast<uint16_t>(static_cast<int16_t>(v))); }
  void Text(const std::wstring& text) {
    for (wchar_t c : text) Word(static_cast<uint16_t>(c));
    Word(0);
  }
  void AlignToDWord() {
    if (words_.size() % 2) Word(0);
  }
  const DLGTEMPLATE* Data() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  std::vector<uint16_t> words_;
};

TemplateWriter Build(const DialogTemplate& tmpl, uint32_t style) {
  TemplateWriter w;
  w.Word(1);       // version
  w.Word(0xFFFF);  // extended template
  w.DWord(0);      // help id
  w.DWord(tmpl.ex_style);
  w.DWord(style | DS_SETFONT);
  w.Word(static_cast<uint16_t>(tmpl.items.size()));
  w.Short(tmpl.x);
  w.Short(tmpl.y);
  w.Short(tmpl.cx);
  w.Short(tmpl.cy);
  w.Word(0);  // no menu
  w.Word(0);  // the dialog class
  w.Text(Widen(tmpl.title));
  w.Word(static_cast<uint16_t>(tmpl.font_size > 0 ? tmpl.font_size : 8));
  w.Word(FW_NORMAL);
  w.Word(DEFAULT_CHARSET << 8);  // not italic, default character set
  w.Text(tmpl.font_name.empty() ? std::wstring(kDefaultFont) : Widen(tmpl.font_name));
  for (const DialogItemTemplate& item : tmpl.items) {
    w.AlignToDWord();
    w.DWord(0);  // help id
    w.DWord(0);  // extended style
    w.DWord(item.style | WS_CHILD);
    w.Short(item.x);
    w.Short(item.y);
    w.Short(item.cx);
    w.Short(item.cy);
    w.DWord(static_cast<uint32_t>(item.id));
    w.Text(Widen(item.class_name));
    w.Text(Widen(item.text));
    w.Word(0);  // no creation data
  }
  return w;
}

}  // namespace

DialogBaseUnits BaseUnitsFor(const std::string& font_name, int point_size) {
  HDC screen = GetDC(nullptr);
  int height = -MulDiv(point_size > 0 ? point_size : 8, GetDeviceCaps(screen, LOGPIXELSY), 72);
  std::wstring face = font_name.empty() ? std::wstring(kDefaultFont) : Widen(font_name);
  HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                           face.c_str());
  HGDIOBJ old = SelectObject(screen, font);
  // The system's rule: average width of the 52 letters, and the font height.
  SIZE letters{};
  TEXTMETRICW metrics{};
  GetTextExtentPoint32W(screen, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                        &letters);
  GetTextMetricsW(screen, &metrics);
  SelectObject(screen, old);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  DialogBaseUnits units{static_cast<int>((letters.cx / 26 + 1) / 2),
                        static_cast<int>(metrics.tmHeight)};
  if (units.x <= 0 || units.y <= 0) return {};
  return units;
}

Hwnd CreateDialogIndirect(const DialogTemplate& tmpl, Hwnd parent, WndProc dlg_proc,
                          LPARAM init_param) {
  uint32_t style = parent ? tmpl.style : tmpl.style & ~WS_CHILD;
  TemplateWriter w = Build(tmpl, style);
  internal::SetPendingDialogProc(dlg_proc);
  HWND dialog =
      CreateDialogIndirectParamW(GetModuleHandleW(nullptr), w.Data(), internal::Native(parent),
                                 internal::DialogTrampoline, init_param);
  internal::SetPendingDialogProc(nullptr);
  return internal::Handle(dialog);
}

intptr_t DialogBoxIndirect(const DialogTemplate& tmpl, Hwnd owner, WndProc dlg_proc,
                           LPARAM init_param) {
  TemplateWriter w = Build(tmpl, (tmpl.style & ~WS_CHILD) | WS_POPUP);
  internal::SetPendingDialogProc(dlg_proc);
  NestedLoopScope nested;
  INT_PTR result =
      DialogBoxIndirectParamW(GetModuleHandleW(nullptr), w.Data(), internal::Native(owner),
                              internal::DialogTrampoline, init_param);
  internal::SetPendingDialogProc(nullptr);
  return result;
}

bool EndDialog(Hwnd dialog, intptr_t result) {
  return IsWindow(dialog) && ::EndDialog(internal::Native(dialog), result) != FALSE;
}

}  // namespace win
