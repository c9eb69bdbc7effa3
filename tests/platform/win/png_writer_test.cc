// Window pictures written as PNG by the Windows backend read back pixel for pixel.
#include "platform/win/png_writer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>

namespace {

struct Picture {
  const char* name;
  int width;
  int height;
  int (*red)(int x, int y);  // green and blue follow from it
};

const Picture kPictures[] = {
    {"one pixel", 1, 1, [](int, int) { return 7; }},
    {"one colour, runs past the longest match", 700, 3, [](int, int) { return 200; }},
    {"stripes of every length", 97, 40, [](int x, int y) { return x < 50 ? 200 : (x * 7 + y) & 255; }},
    {"noise", 64, 64, [](int x, int y) { return (x * 131 + y * 71 + x * y) & 255; }},
};

TEST(PngWriterTest, PicturesReadBackPixelForPixel) {
  for (const Picture& picture : kPictures) {
    std::string rgb;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const int red = picture.red(x, y);
        // Packed as three bytes per pixel, row after row, with no padding between rows.
        rgb += {static_cast<char>(red), static_cast<char>(red ^ 0x5A), static_cast<char>(y & 255)};
      }
    }
    const std::string png = win::EncodePng(picture.width, picture.height, rgb);
    QImage image;
    ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                   static_cast<int>(png.size()), "PNG"))
        << picture.name;
    ASSERT_EQ(image.width(), picture.width) << picture.name;
    ASSERT_EQ(image.height(), picture.height) << picture.name;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        // Byte offset of the pixel: for x 2, y 1 and width 97 it is (97 + 2) * 3 = 297.
        const size_t at = (static_cast<size_t>(y) * picture.width + x) * 3;
        ASSERT_EQ(image.pixel(x, y), qRgb(static_cast<unsigned char>(rgb[at]),
                                          static_cast<unsigned char>(rgb[at + 1]),
                                          static_cast<unsigned char>(rgb[at + 2])))
            << picture.name << " at " << x << "," << y;
      }
    }
  }
}

TEST(PngWriterTest, SizesThatDisagreeWithThePixelsGiveNothing) {
  EXPECT_EQ(win::EncodePng(0, 1, ""), "");
  // A 2 by 2 picture needs 12 bytes of RGB, so 11 bytes give an empty result, as a zero width
  // does.
  EXPECT_EQ(win::EncodePng(2, 2, std::string(11, 'x')), "");
}

}  // namespace
