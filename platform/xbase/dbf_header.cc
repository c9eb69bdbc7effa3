/*
 * Reads, validates and builds the DBF header: a fixed 32-byte part, then 32-byte field descriptors
 * up to a terminator byte, with numbers little-endian. ReadDbfHeader throws Error naming the file
 * for an unknown version or for any size or field that does not fit. BuildDbfHeader assigns
 * offsets for a new table and lays out its bytes. WriteHeaderCount touches only bytes 1 to 7.
 */
#include "platform/xbase/dbf_header.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/xbase/error.h"
#include "platform/xbase/file.h"

namespace xbase {
namespace {

constexpr int kDescriptorSize = 32;
constexpr char kFieldTerminator = 0x0D;
// Bytes read at once from the start of a table: the whole header of a table of up to 115 fields.
constexpr size_t kFirstHeaderRead = 4096;

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void PutLe16(unsigned char* p, uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = v >> 8;
}
void PutLe32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}

bool KnownVersion(uint8_t v) {
  return v == 0x03 || v == 0x83 || v == 0xF5 || v == 0x30 || v == 0x31 || v == 0x32;
}

void PutToday(unsigned char* p) {
  std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  p[0] = static_cast<unsigned char>(local.tm_year);  // years since 1900
  p[1] = static_cast<unsigned char>(local.tm_mon + 1);
  p[2] = static_cast<unsigned char>(local.tm_mday);
}

}  // namespace

uint32_t DbfHeader::RecordCountForSize(uint64_t file_size) const {
  // Counts whole records only: with header 97, record 50 and file 250, (250 - 97) / 50 gives 3 and
  // the 3 trailing bytes are ignored. A file of header only, or shorter, gives 0.
  if (file_size <= header_length || record_length == 0) return 0;
  uint64_t n = (file_size - header_length) / record_length;
  return n > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
}

DbfHeader ReadDbfHeader(const File& file, uint64_t file_size) {
  const std::string& path = file.path();
  // Most headers fit in the first read; a longer one is read again whole. No more is asked than
  // the file holds, so a small table is one read.
  std::string raw(static_cast<size_t>(std::min<uint64_t>(kFirstHeaderRead, file_size)), '\0');
  raw.resize(file.Read(0, raw.data(), raw.size()));
  // The fixed part is 32 bytes; anything shorter is asked for again with ReadExact before any
  // field of it is read.
  if (raw.size() < 32) {
    raw.resize(32);
    file.ReadExact(0, raw.data(), raw.size(), "the table header");
  }
  const auto* fixed = reinterpret_cast<const unsigned char*>(raw.data());
  DbfHeader h;
  h.version = fixed[0];
  if (!KnownVersion(h.version)) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", h.version);
    throw Error(ErrorKind::kUnsupported, path,
                std::string("not a known table version (") + hex + ")");
  }
  h.header_count = Le32(fixed + 4);
  h.header_length = Le16(fixed + 8);
  h.record_length = Le16(fixed + 10);
  h.flags = fixed[28];
  h.code_page = fixed[29];
  // The minimum is the 32 fixed bytes plus the terminator, and a record must hold at least its
  // deletion flag.
  if (h.header_length < 32 + 1 || h.record_length < 1) {
    throw Error(ErrorKind::kCorrupt, path,
                "header length " + std::to_string(h.header_length) + " or record length " +
                    std::to_string(h.record_length) + " is impossible");
  }
  if (raw.size() < h.header_length) {
    if (file_size < h.header_length) {
      throw Error(ErrorKind::kCorrupt, path,
                  "header length " + std::to_string(h.header_length) + " exceeds the file size " +
                      std::to_string(file_size));
    }
    raw.resize(h.header_length);
    file.ReadExact(0, raw.data(), raw.size(), "the table header");
  }
  // Trims a first read that also took record bytes, so the field scan below stops at the header's
  // end.
  raw.resize(h.header_length);
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());

  int offset = 1;  // byte 0 of a record is the deletion flag
  size_t pos = 32;
  while (pos < raw.size() && bytes[pos] != kFieldTerminator) {
    if (pos + kDescriptorSize > raw.size()) {
      throw Error(ErrorKind::kCorrupt, path, "field list has no terminator inside the header");
    }
    const unsigned char* d = bytes + pos;
    FieldInfo f;
    f.name.assign(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), 11));
    f.type = static_cast<char>(d[11]);
    f.length = d[16];
    f.decimals = d[17];
    f.flags = d[18];
    if (f.type == 'C') {
      // For example, a length byte of 44 with decimals 1 gives 44 + 256 = 300.
      f.length += 256 * f.decimals;  // long character fields keep the high byte in "decimals"
      f.decimals = 0;
    }
    // Visual FoxPro descriptors carry the field's offset in bytes 12 to 15; other versions lay
    // fields end to end after the flag byte.
    f.offset = h.IsVisualFoxPro() ? static_cast<int>(Le32(d + 12)) : offset;
    // The record length counts the flag byte: with record length 10, a field at offset 1 may be 9
    // long, since 1 + 9 = 10.
    if (f.length == 0 || f.offset < 1 || f.offset + f.length > h.record_length) {
      throw Error(ErrorKind::kCorrupt, path,
                  "field " + f.name + " (length " + std::to_string(f.length) +
                      ") lies outside the record length " + std::to_string(h.record_length));
    }
    offset += f.length;
    h.fields.push_back(std::move(f));
    pos += kDescriptorSize;
  }
  // Reached when the loop ran off the header's end instead of stopping on the terminator.
  if (pos >= raw.size()) {
    throw Error(ErrorKind::kCorrupt, path, "field list has no terminator inside the header");
  }
  if (h.fields.empty()) throw Error(ErrorKind::kCorrupt, path, "table has no fields");
  if (!h.IsVisualFoxPro() && offset != h.record_length) {
    throw Error(ErrorKind::kCorrupt, path,
                "record length " + std::to_string(h.record_length) +
                    " disagrees with the fields' total " + std::to_string(offset));
  }
  return h;
}

std::string BuildDbfHeader(DbfHeader& h) {
  bool has_memo = false;
  int offset = 1;
  for (FieldInfo& f : h.fields) {
    f.offset = offset;
    offset += f.length;
    has_memo |= f.type == 'M';
  }
  h.version = has_memo ? 0xF5 : 0x03;
  h.record_length = static_cast<uint16_t>(offset);
  // The header is the fixed part, one descriptor per field, the terminator and one spare zero
  // byte: three fields give 32 + 96 + 2 = 130.
  h.header_length = static_cast<uint16_t>(32 + kDescriptorSize * h.fields.size() + 2);
  h.header_count = 0;
  std::string out(h.header_length, '\0');
  auto* p = reinterpret_cast<unsigned char*>(out.data());
  p[0] = h.version;
  PutToday(p + 1);
  PutLe16(p + 8, h.header_length);
  PutLe16(p + 10, h.record_length);
  p[28] = h.flags;
  p[29] = h.code_page;
  size_t pos = 32;
  for (const FieldInfo& f : h.fields) {
    unsigned char* d = p + pos;
    // At most 10 name bytes are copied, so byte 10 of each descriptor stays zero.
    std::memcpy(d, f.name.data(), std::min<size_t>(f.name.size(), 10));
    d[11] = static_cast<unsigned char>(f.type);
    d[16] = static_cast<unsigned char>(f.length & 0xFF);
    // Mirrors the reading side: a 300-byte character field stores 44 here and 1 in the decimals
    // byte.
    d[17] = static_cast<unsigned char>(f.type == 'C' ? f.length >> 8 : f.decimals);
    pos += kDescriptorSize;
  }
  p[pos] = kFieldTerminator;
  return out;
}

void WriteHeaderCount(File& file, uint32_t count) {
  // Bytes 1 to 3 take the date and bytes 4 to 7 the count, written together in one call.
  unsigned char b[7];
  PutToday(b);
  PutLe32(b + 3, count);
  file.Write(1, b, sizeof b);
}

}  // namespace xbase
