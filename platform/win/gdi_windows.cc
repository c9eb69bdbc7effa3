// Painting with gdi32: device contexts, device bitmaps from DIBs and stretched blits.

#include <cstring>
#include <map>
#include <optional>

#include "platform/win/dib_layout.h"
#include "platform/win/gdi.h"
#include "platform/win/wide_text.h"
#include "platform/win/window.h"

// After the window system's own headers (see there).
#include "platform/win/win32_api.h"

namespace win {
namespace {

// Handles here are the system's own handles cast to integers, so the only table needed is the one
// for painting.
HDC Dc(Hdc hdc) { return reinterpret_cast<HDC>(hdc); }

// Holds each painting window's PAINTSTRUCT from BeginPaint until EndPaint, because ::EndPaint
// needs the same structure back. A second BeginPaint for the same window overwrites its entry.
std::map<Hwnd, PAINTSTRUCT>& Painting() {
  static std::map<Hwnd, PAINTSTRUCT> painting;
  return painting;
}

const BITMAPINFO* Info(const uint8_t* dib) { return reinterpret_cast<const BITMAPINFO*>(dib); }

}  // namespace

Hdc BeginPaint(Hwnd hwnd) {
  if (!IsWindow(hwnd)) return 0;
  PAINTSTRUCT paint{};
  HDC hdc = ::BeginPaint(internal::Native(hwnd), &paint);
  // The structure is recorded only when the system handed out a context, so EndPaint after a
  // failed BeginPaint does nothing.
  if (hdc) Painting()[hwnd] = paint;
  return reinterpret_cast<Hdc>(hdc);
}

void EndPaint(Hwnd hwnd) {
  auto it = Painting().find(hwnd);
  if (it == Painting().end()) return;
  ::EndPaint(internal::Native(hwnd), &it->second);
  Painting().erase(it);
}

Hdc GetDC(Hwnd hwnd) { return reinterpret_cast<Hdc>(::GetDC(internal::Native(hwnd))); }
void ReleaseDC(Hwnd hwnd, Hdc hdc) { ::ReleaseDC(internal::Native(hwnd), Dc(hdc)); }

DrawItem ReadDrawItem(LPARAM lparam) {
  if (!lparam) return {};
  const auto& native = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
  // ODS_SELECTED in the item state is what marks a button as pressed.
  return {internal::Handle(native.hwndItem), static_cast<int>(native.CtlID),
          reinterpret_cast<Hdc>(native.hDC), internal::FromNative(native.rcItem),
          (native.itemState & ODS_SELECTED) != 0};
}

// The system's push-button face; every look draws it.
void DrawButtonFace(Hdc hdc, const Rect& rect, std::string_view text, bool pressed, int) {
  RECT r{rect.left, rect.top, rect.right, rect.bottom};
  DrawFrameControl(Dc(hdc), &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  // The text moves one pixel down and to the right along with the sunken frame.
  if (pressed) OffsetRect(&r, 1, 1);
  std::wstring shown = Widen(text);
  // A transparent background keeps the frame's face visible behind the letters; the old mode is
  // put back afterwards.
  int old_mode = SetBkMode(Dc(hdc), TRANSPARENT);
  DrawTextW(Dc(hdc), shown.c_str(), static_cast<int>(shown.size()), &r,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SetBkMode(Dc(hdc), old_mode);
}

Hgdiobj CreateBitmapFromDib(const uint8_t* dib, size_t size) {
  std::optional<DibLayout> layout = ReadDibLayout(dib, size);
  if (!layout) return 0;
  HDC screen = ::GetDC(nullptr);
  // The layout is checked first, so the bits pointer (header plus colour table) lies within size.
  // The screen context makes the bitmap match the display's format, and CBM_INIT fills it from
  // those bits.
  HBITMAP bitmap = CreateDIBitmap(screen, &Info(dib)->bmiHeader, CBM_INIT, dib + layout->pixels,
                                  Info(dib), DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  return reinterpret_cast<Hgdiobj>(bitmap);
}

// The 32-bit form of the description: the program reads it with fixed offsets.
std::string GetObjectBytes(Hgdiobj object) {
  BITMAP bm{};
  HGDIOBJ h = reinterpret_cast<HGDIOBJ>(object);
  // Anything that is not a readable bitmap gives an empty string.
  if (!object || GetObjectType(h) != OBJ_BITMAP || !GetObjectW(h, sizeof bm, &bm)) return {};
  std::string bytes(24, '\0');
  int32_t longs[4] = {static_cast<int32_t>(bm.bmType), static_cast<int32_t>(bm.bmWidth),
                      static_cast<int32_t>(bm.bmHeight), static_cast<int32_t>(bm.bmWidthBytes)};
  uint16_t words[2] = {bm.bmPlanes, bm.bmBitsPixel};
  uint32_t bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bm.bmBits));
  std::memcpy(bytes.data(), longs, 16);
  std::memcpy(bytes.data() + 16, words, 4);
  std::memcpy(bytes.data() + 20, &bits, 4);
  return bytes;
}

bool DeleteObject(Hgdiobj object) {
  HGDIOBJ h = reinterpret_cast<HGDIOBJ>(object);
  // GetObjectType returns 0 for a handle that is not a GDI object, so such a handle is refused
  // before ::DeleteObject is called.
  return object && GetObjectType(h) != 0 && ::DeleteObject(h) != FALSE;
}

void SetStretchBltMode(Hdc hdc, int mode) {
  ::SetStretchBltMode(Dc(hdc), mode);
  if (mode == HALFTONE) SetBrushOrgEx(Dc(hdc), 0, 0, nullptr);  // as the system asks
}

bool StretchDIBits(Hdc hdc, int x, int y, int width, int height, const uint8_t* dib, size_t size,
                   int src_x, int src_y, int src_width, int src_height, uint32_t rop) {
  if (!hdc) return false;
  // Without a DIB, PatBlt fills the destination by the raster operation alone.
  if (!dib) return PatBlt(Dc(hdc), x, y, width, height, rop) != FALSE;
  std::optional<DibLayout> layout = ReadDibLayout(dib, size);
  if (!layout) return false;
  int lines = ::StretchDIBits(Dc(hdc), x, y, width, height, src_x, src_y, src_width, src_height,
                              dib + layout->pixels, Info(dib), DIB_RGB_COLORS, rop);
  // ::StretchDIBits returns the number of scan lines it copied, and 0 on failure.
  return lines > 0;
}

}  // namespace win
