// Pictures of windows as the screen shows them, saved as PNG files by the system's own encoder
// (the Windows Imaging Component).
#include <string>

#include "platform/win/wide_text.h"
#include "platform/win/window.h"

// After the window system's own headers (see there).
#include <wincodec.h>

#include "platform/win/win32_api.h"

namespace win {
namespace {

// Releases a COM interface when it goes.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  Interface** Out() { return &p_; }
  Interface* operator->() const { return p_; }
  Interface* get() const { return p_; }

 private:
  Interface* p_ = nullptr;
};

// COM for this thread while in scope, unless the thread has it already (in any model).
class ComScope {
 public:
  ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComScope() {
    if (initialised_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialised_;
};

// The screen's pixels under `area` as top-down rows of BGR, each row padded to 4 bytes; "" when
// they cannot be read.
std::string ScreenPixels(const RECT& area, UINT stride) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::string bgr;
  if (memory && picture) {
    HGDIOBJ before = SelectObject(memory, picture);
    if (BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT)) {
      GdiFlush();
      bgr.assign(static_cast<const char*>(bits), static_cast<size_t>(stride) * height);
    }
    SelectObject(memory, before);
  }
  if (picture) DeleteObject(picture);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return bgr;
}

// Writes `bgr` (rows of `stride` bytes) to `path` as a PNG file.
bool WritePng(const std::string& path, UINT width, UINT height, UINT stride, std::string& bgr) {
  ComScope com;
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  const std::wstring file = Widen(path);
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()))) ||
      FAILED(factory->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE)) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.Out(), options.Out())) ||
      FAILED(frame->Initialize(options.get())) || FAILED(frame->SetSize(width, height)) ||
      FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR) {
    return false;
  }
  return SUCCEEDED(frame->WritePixels(height, stride, static_cast<UINT>(bgr.size()),
                                      reinterpret_cast<BYTE*>(bgr.data()))) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

}  // namespace

bool SaveWindowImage(Hwnd hwnd, const std::string& path) {
  if (!IsWindow(hwnd)) return false;
  HWND window = internal::Native(hwnd);
  // What is waiting to be painted is painted first, the controls included.
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  RECT area{};
  if (!GetWindowRect(window, &area) || area.right <= area.left || area.bottom <= area.top) {
    return false;
  }
  const UINT width = static_cast<UINT>(area.right - area.left);
  const UINT height = static_cast<UINT>(area.bottom - area.top);
  const UINT stride = (width * 3 + 3) / 4 * 4;  // DIB rows end on a 4-byte boundary
  std::string bgr = ScreenPixels(area, stride);
  return !bgr.empty() && WritePng(path, width, height, stride, bgr);
}

}  // namespace win
