/*
 * Emulates device contexts and device bitmaps on top of Qt, using two handle-keyed maps. A
 * painting window's context is keyed by its negated window handle, while measuring contexts and
 * bitmaps draw their handles from one shared counter. DibToImage decodes a DIB into a 32-bit
 * QImage, and both CreateBitmapFromDib and StretchDIBits use it. Drawing happens only on a context
 * that carries a painter, which exists between a PaintScope's construction and its destruction.
 */
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "platform/win/ansi_qstring.h"
#include "platform/win/dib_layout.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/window.h"

namespace win {
namespace {

struct DeviceContext {
  Hwnd hwnd = 0;
  QPainter* painter = nullptr;  // null for measuring contexts
  bool smooth = false;
};

std::map<Hdc, DeviceContext>& Contexts() {
  static std::map<Hdc, DeviceContext> contexts;
  return contexts;
}
std::map<Hgdiobj, QImage>& Bitmaps() {
  static std::map<Hgdiobj, QImage> bitmaps;
  return bitmaps;
}
// GetDC and CreateBitmapFromDib share this counter, so a context handle never equals a bitmap
// handle.
intptr_t next_handle = 0x5000;

DeviceContext* Context(Hdc hdc) {
  auto it = Contexts().find(hdc);
  return it == Contexts().end() ? nullptr : &it->second;
}

// Decodes an uncompressed DIB; rows are stored bottom-up when the height is positive.
QImage DibToImage(const uint8_t* dib, size_t size) {
  std::optional<DibLayout> layout = ReadDibLayout(dib, size);
  if (!layout) return {};
  // The bindings follow DibLayout's member order, so table holds the offset of the first pixel
  // row, not of the colour table.
  const auto [width, height, bits, colours, header, table, stride, rows] = *layout;
  QImage image(width, rows, QImage::Format_RGB32);
  for (int row = 0; row < rows; ++row) {
    // With a positive height, row 0 of the image comes from the last row stored.
    const uint8_t* src = dib + table + stride * (height > 0 ? rows - 1 - row : row);
    auto* dst = reinterpret_cast<QRgb*>(image.scanLine(row));
    for (int x = 0; x < width; ++x) {
      if (bits >= 24) {
        const uint8_t* px = src + x * (bits / 8);
        dst[x] = qRgb(px[2], px[1], px[0]);
        continue;
      }
      // Sub-byte pixels are packed from the high bits. For the byte 0x3A at 4 bits, x=0 gives 3
      // and x=1 gives 10; at 1 bit, x=0 reads bit 7.
      uint32_t index = bits == 8   ? src[x]
                       : bits == 4 ? (src[x / 2] >> ((x % 2) ? 0 : 4)) & 0xF
                                   : (src[x / 8] >> (7 - x % 8)) & 1;
      // An index beyond the table falls back to entry 0 rather than reading past the table.
      if (index >= colours) index = 0;
      const uint8_t* entry = dib + header + 4 * index;
      dst[x] = qRgb(entry[2], entry[1], entry[0]);
    }
  }
  return image;
}

}  // namespace

namespace internal {

// A painting window's context handle is its negated window handle: one at a time per window.
PaintScope::PaintScope(Hwnd hwnd, QPainter* painter) : hwnd_(hwnd) {
  Contexts()[-hwnd] = {hwnd, painter, false};
}
PaintScope::~PaintScope() { Contexts().erase(-hwnd_); }

QPainter* PainterFor(Hwnd hwnd) {
  DeviceContext* dc = Context(-hwnd);
  return dc ? dc->painter : nullptr;
}

}  // namespace internal

Hdc BeginPaint(Hwnd hwnd) { return internal::PainterFor(hwnd) ? -hwnd : 0; }

void EndPaint(Hwnd) {}

Hdc GetDC(Hwnd hwnd) {
  Hdc hdc = next_handle++;
  Contexts()[hdc] = {hwnd, nullptr, false};
  return hdc;
}

// Only positive handles are removed here; a painting context is erased by its own PaintScope.
void ReleaseDC(Hwnd, Hdc hdc) {
  if (hdc > 0) Contexts().erase(hdc);
}

// Owner-drawn controls here send the program's own item (controls_qt.cc).
DrawItem ReadDrawItem(LPARAM lparam) {
  return lparam ? *reinterpret_cast<const DrawItem*>(lparam) : DrawItem{};
}

void DrawButtonFace(Hdc hdc, const Rect& rect, std::string_view text, bool pressed, int look) {
  DeviceContext* dc = Context(hdc);
  if (!dc || !dc->painter) return;
  QPainter& p = *dc->painter;
  // The rectangle is one pixel narrower and shorter, so the rounded outline stays within rect.
  QRect r(rect.left, rect.top, rect.right - rect.left - 1, rect.bottom - rect.top - 1);
  QLinearGradient gradient(r.topLeft(), r.bottomLeft());
  QColor light = look == 2 ? QColor(232, 240, 250) : QColor(250, 250, 250);
  QColor dark = look == 2 ? QColor(180, 200, 225) : QColor(205, 205, 205);
  gradient.setColorAt(0, pressed ? dark : light);
  gradient.setColorAt(1, pressed ? light : dark);
  p.setBrush(gradient);
  p.setPen(QColor(128, 128, 128));
  p.drawRoundedRect(r, 3, 3);
  p.setPen(Qt::black);
  p.drawText(r.translated(pressed ? 1 : 0, pressed ? 1 : 0), Qt::AlignCenter | Qt::TextWordWrap,
             FromAnsi(text));
}

Hgdiobj CreateBitmapFromDib(const uint8_t* dib, size_t size) {
  QImage image = DibToImage(dib, size);
  if (image.isNull()) return 0;
  Hgdiobj handle = next_handle++;
  Bitmaps()[handle] = std::move(image);
  return handle;
}

std::string GetObjectBytes(Hgdiobj object) {
  auto it = Bitmaps().find(object);
  if (it == Bitmaps().end()) return {};
  const QImage& image = it->second;
  // Fills the same 24-byte layout as the system's. For example, a 10x5 image gives type 0, width
  // 10, height 5, 40 bytes per row, 1 plane and 32 bits.
  int32_t fields[4] = {0, image.width(), image.height(), image.width() * 4};
  int16_t planes_bits[2] = {1, 32};
  uint32_t bits_address = 0;  // the pixels live in the toolkit, not at an address of ours
  std::string bytes(24, '\0');
  std::memcpy(bytes.data(), fields, 16);
  std::memcpy(bytes.data() + 16, planes_bits, 4);
  std::memcpy(bytes.data() + 20, &bits_address, 4);
  return bytes;
}

bool DeleteObject(Hgdiobj object) { return Bitmaps().erase(object) > 0; }

void SetStretchBltMode(Hdc hdc, int mode) {
  // Only HALFTONE turns smoothing on; StretchDIBits reads this setting when it draws.
  if (DeviceContext* dc = Context(hdc)) dc->smooth = mode == HALFTONE;
}

bool StretchDIBits(Hdc hdc, int x, int y, int width, int height, const uint8_t* dib, size_t size,
                   int src_x, int src_y, int src_width, int src_height, uint32_t rop) {
  DeviceContext* dc = Context(hdc);
  if (!dc || !dc->painter) return false;
  QRect target(x, y, width, height);
  if (!dib) {
    // Without a DIB, only the two fill operations can be carried out; any other operation is
    // reported as not drawn.
    if (rop != BLACKNESS && rop != WHITENESS) return false;
    dc->painter->fillRect(target, rop == BLACKNESS ? Qt::black : Qt::white);
    return true;
  }
  QImage image = DibToImage(dib, size);
  if (image.isNull()) return false;
  dc->painter->setRenderHint(QPainter::SmoothPixmapTransform, dc->smooth);
  // The source rectangle is taken from the decoded image, whose row 0 is the picture's top, and is
  // scaled into the target.
  dc->painter->drawImage(target, image, QRect(src_x, src_y, src_width, src_height));
  return true;
}

}  // namespace win
