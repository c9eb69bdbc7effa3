/*
 * Encodes RGB pixels as a minimal PNG file. Each row gets filter type 0, and the rows are
 * compressed into one deflate block with fixed codes. The block is wrapped in a zlib stream with
 * an Adler-32 checksum and stored in IHDR, IDAT and IEND chunks, each with a CRC-32. BitWriter
 * packs bits in deflate's order, and FixedSymbol and FixedMatch emit the literals and matches that
 * Deflate chooses.
 */
#include "platform/win/png_writer.h"

#include <array>
#include <cstdint>

namespace win {
namespace {

// Matches are only sought one pixel back, so every match has distance 3.
constexpr size_t kPixelBytes = 3;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 258;

// Deflate's bit order: values from their lowest bit, Huffman codes from their highest.
class BitWriter {
 public:
  void Value(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) Bit((value >> i) & 1u);
  }
  void Code(uint32_t code, int bits) {
    for (int i = bits - 1; i >= 0; --i) Bit((code >> i) & 1u);
  }
  // A partial last byte is written out with its unused high bits zero.
  std::string Finish() {
    if (used_ > 0) bytes_.push_back(static_cast<char>(current_));
    return std::move(bytes_);
  }

 private:
  // Bits fill each byte from its lowest bit up; a full byte is flushed and the accumulator
  // cleared.
  void Bit(uint32_t bit) {
    current_ |= bit << used_;
    if (++used_ == 8) {
      bytes_.push_back(static_cast<char>(current_));
      current_ = 0;
      used_ = 0;
    }
  }
  std::string bytes_;
  uint32_t current_ = 0;
  int used_ = 0;
};

// A literal byte or the end of the block (256) in the fixed literal/length code.
void FixedSymbol(BitWriter& out, uint32_t symbol) {
  // The fixed code's four ranges: 0-143 take 8 bits, 144-255 take 9, 256-279 take 7 and 280-287
  // take 8. The end of block, 256, is the 7-bit code 0.
  if (symbol < 144) return out.Code(0x30 + symbol, 8);
  if (symbol < 256) return out.Code(0x190 + symbol - 144, 9);
  if (symbol < 280) return out.Code(symbol - 256, 7);
  out.Code(0xC0 + symbol - 280, 8);
}

// A match of `length` (3-258) bytes `distance` (1-4) bytes back.
void FixedMatch(BitWriter& out, size_t length, uint32_t distance) {
  static constexpr std::array<uint16_t, 29> kBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,
                                                     15, 17, 19, 23, 27, 31, 35, 43, 51,  59,
                                                     67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr std::array<uint8_t, 29> kExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  // Takes the last base that is not above `length`. For example, length 12 gives index 8 (base
  // 11), symbol 265 and one extra bit holding 1.
  size_t code = kBase.size() - 1;
  while (kBase[code] > length) --code;
  FixedSymbol(out, static_cast<uint32_t>(257 + code));
  out.Value(static_cast<uint32_t>(length - kBase[code]), kExtra[code]);
  out.Code(distance - 1, 5);  // distances 1-4 are codes 0-3, without extra bits
}

std::string Deflate(std::string_view data) {
  BitWriter out;
  out.Value(1, 1);  // the last block
  out.Value(1, 2);  // fixed codes
  size_t at = 0;
  while (at < data.size()) {
    size_t length = 0;
    if (at >= kPixelBytes) {
      // Each byte is compared with the byte one pixel earlier, so a run may overlap itself. Four
      // equal pixels (12 bytes) give three literals, then a 9-byte match at distance 3.
      while (length < kMaxMatch && at + length < data.size() &&
             data[at + length] == data[at + length - kPixelBytes]) {
        ++length;
      }
    }
    if (length >= kMinMatch) {
      FixedMatch(out, length, kPixelBytes);
      at += length;
    } else {
      FixedSymbol(out, static_cast<unsigned char>(data[at++]));
    }
  }
  FixedSymbol(out, 256);
  return out.Finish();
}

// Both sums are reduced after every byte, so they cannot overflow; empty data gives 1.
uint32_t Adler32(std::string_view data) {
  uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// Computed bit by bit without a table; empty data gives 0.
uint32_t Crc32(std::string_view data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void BigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// The length counts only the data, while the CRC covers the type and the data together.
void Chunk(std::string& png, std::string_view type, std::string_view data) {
  BigEndian(png, static_cast<uint32_t>(data.size()));
  std::string typed(type);
  typed.append(data);
  png.append(typed);
  BigEndian(png, Crc32(typed));
}

}  // namespace

std::string EncodePng(int width, int height, std::string_view rgb_rows) {
  if (width <= 0 || height <= 0) return {};
  const size_t stride = static_cast<size_t>(width) * kPixelBytes;
  // The pixel bytes must fill the image exactly: 2 x 1 pixels need 6 bytes, which become 7 once
  // the row's filter byte is added.
  if (rgb_rows.size() != stride * static_cast<size_t>(height)) return {};

  std::string filtered;  // each row after its filter type: 0, the bytes as they are
  filtered.reserve((stride + 1) * static_cast<size_t>(height));
  for (size_t row = 0; row < static_cast<size_t>(height); ++row) {
    filtered.push_back('\0');
    filtered.append(rgb_rows.substr(row * stride, stride));
  }
  std::string zlib = "\x78\x01";  // deflate, 32 KiB window, no dictionary
  zlib.append(Deflate(filtered));
  // The checksum covers the uncompressed, filtered bytes, not the deflate output.
  BigEndian(zlib, Adler32(filtered));

  std::string header;
  BigEndian(header, static_cast<uint32_t>(width));
  BigEndian(header, static_cast<uint32_t>(height));
  header.append({'\x08', '\x02', '\0', '\0', '\0'});  // 8-bit RGB, deflate, no interlace

  std::string png = "\x89PNG\r\n\x1A\n";
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", zlib);
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace win
