// Pictures of windows as the screen shows them, saved as PNG files.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/png_writer.h"
#include "platform/win/wide_text.h"
#include "platform/win/window.h"

// After the window system's own headers (see there).
#include "platform/win/win32_api.h"

namespace win {
namespace {

// The screen's pixels under `area` as rows of RGB, top-down; "" when they cannot be read.
std::string ScreenPixels(const RECT& area) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::string rgb;
  if (memory && picture) {
    HGDIOBJ before = SelectObject(memory, picture);
    if (BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT)) {
      GdiFlush();
      const auto* bgrx = static_cast<const unsigned char*>(bits);
      rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
      for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
        rgb.push_back(static_cast<char>(bgrx[i * 4 + 2]));
        rgb.push_back(static_cast<char>(bgrx[i * 4 + 1]));
        rgb.push_back(static_cast<char>(bgrx[i * 4]));
      }
    }
    SelectObject(memory, before);
  }
  if (picture) DeleteObject(picture);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return rgb;
}

}  // namespace

bool SaveWindowImage(Hwnd hwnd, const std::string& path) {
  if (!IsWindow(hwnd)) return false;
  HWND window = internal::Native(hwnd);
  // What is waiting to be painted is painted first, the controls included.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  RECT area{};
  if (!GetWindowRect(window, &area) || area.right <= area.left || area.bottom <= area.top) {
    return false;
  }
  const std::string rgb = ScreenPixels(area);
  if (rgb.empty()) return false;
  const std::string png = EncodePng(area.right - area.left, area.bottom - area.top, rgb);
  std::ofstream file(std::filesystem::path(Widen(path)), std::ios::binary);
  file << png;
  return !png.empty() && file.flush().good();
}

}  // namespace win
