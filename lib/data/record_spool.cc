#include "lib/data/record_spool.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "lib/data/write_protocol.h"
#include "lib/data/wtable.h"
#include "platform/folders/file_names.h"
#include "platform/os/files.h"

namespace data {
namespace {

// The file is a run of frames: the mark, the payload's length and its CRC-32 (both 32 bits,
// little-endian), then the payload. A frame whose length runs past the end or whose CRC fails is
// torn or damaged; reading then looks for the next mark, so the records kept after it still count.
// The payload: the table's name, the number of fields, then per field its name, a type letter
// (C, N, D, L) and the value: bytes, a double's bits, a Julian day, or one byte 0/1. Byte strings
// are a 32-bit length and the bytes.
constexpr std::string_view kFrameMark("\xA5ZVR", 4);
constexpr size_t kFrameHeaderSize = kFrameMark.size() + 8;

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

uint32_t Crc32(std::string_view bytes) {
  static constexpr std::array<uint32_t, 256> kTable = MakeCrcTable();
  uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    crc = kTable[(crc ^ static_cast<uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

class PayloadWriter {
 public:
  void Unsigned(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<char>(value >> (8 * i)));
  }
  void Bytes(std::string_view bytes) {
    if (bytes.size() > UINT32_MAX)
      throw std::runtime_error("a value too long to keep in the spool");
    Unsigned(bytes.size(), 4);
    out_.append(bytes);
  }
  void Value(const xbase::Value& value) {
    switch (value.type) {
      case xbase::ValueType::kCharacter:
        out_.push_back('C');
        Bytes(value.str);
        break;
      case xbase::ValueType::kNumeric:
        out_.push_back('N');
        Unsigned(std::bit_cast<uint64_t>(value.num), 8);
        break;
      case xbase::ValueType::kDate:
        out_.push_back('D');
        Unsigned(static_cast<uint64_t>(value.julian()), 8);
        break;
      case xbase::ValueType::kLogical:
        out_.push_back('L');
        Unsigned(value.logical ? 1 : 0, 1);
        break;
    }
  }
  const std::string& bytes() const { return out_; }

 private:
  std::string out_;
};

// Reads a payload; any read past its end leaves the reader failed, and what it returns then is
// not used.
class PayloadReader {
 public:
  explicit PayloadReader(std::string_view in) : in_(in) {}

  uint64_t Unsigned(size_t bytes) {
    if (!Has(bytes)) return 0;
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i) value |= uint64_t{static_cast<uint8_t>(in_[i])} << (8 * i);
    in_.remove_prefix(bytes);
    return value;
  }
  std::string Bytes() {
    const uint64_t length = Unsigned(4);
    if (!Has(length)) return {};
    std::string bytes(in_.substr(0, length));
    in_.remove_prefix(length);
    return bytes;
  }
  std::optional<xbase::Value> Value() {
    switch (static_cast<char>(Unsigned(1))) {
      case 'C':
        return xbase::Value::Character(Bytes());
      case 'N':
        return xbase::Value::Numeric(std::bit_cast<double>(Unsigned(8)));
      case 'D':
        return xbase::Value::Date(static_cast<int64_t>(Unsigned(8)));
      case 'L':
        if (const uint64_t flag = Unsigned(1); flag <= 1) return xbase::Value::Logical(flag == 1);
        return std::nullopt;
    }
    return std::nullopt;
  }
  // Whether everything read so far was there and nothing is left over.
  bool Complete() const { return ok_ && in_.empty(); }
  bool ok() const { return ok_; }

 private:
  bool Has(uint64_t bytes) {
    ok_ = ok_ && bytes <= in_.size();
    return ok_;
  }

  std::string_view in_;
  bool ok_ = true;
};

std::string EncodeFrame(const SpooledRecord& record) {
  PayloadWriter payload;
  payload.Bytes(record.table);
  payload.Unsigned(record.fields.size(), 4);
  for (const auto& [name, value] : record.fields) {
    payload.Bytes(name);
    payload.Value(value);
  }
  PayloadWriter frame;
  frame.Unsigned(payload.bytes().size(), 4);
  frame.Unsigned(Crc32(payload.bytes()), 4);
  return std::string(kFrameMark) + frame.bytes() + payload.bytes();
}

std::optional<SpooledRecord> DecodePayload(std::string_view payload) {
  PayloadReader reader(payload);
  SpooledRecord record;
  record.table = reader.Bytes();
  // Each field takes at least 6 bytes, which bounds a damaged count before anything is reserved.
  const uint64_t count = reader.Unsigned(4);
  if (count > payload.size() / 6) return std::nullopt;
  record.fields.reserve(count);
  for (uint64_t i = 0; i < count && reader.ok(); ++i) {
    std::string name = reader.Bytes();
    std::optional<xbase::Value> value = reader.Value();
    if (!value) return std::nullopt;
    record.fields.emplace_back(std::move(name), std::move(*value));
  }
  if (!reader.Complete()) return std::nullopt;
  return record;
}

// The payload of the frame at the start of `bytes` and the frame's size, or nullopt when no whole,
// sound frame starts there.
std::optional<std::pair<std::string_view, size_t>> FrameAt(std::string_view bytes) {
  if (bytes.size() < kFrameHeaderSize || !bytes.starts_with(kFrameMark)) return std::nullopt;
  PayloadReader header(bytes.substr(kFrameMark.size(), 8));
  const uint64_t length = header.Unsigned(4);
  const uint64_t crc = header.Unsigned(4);
  if (length > bytes.size() - kFrameHeaderSize) return std::nullopt;
  const std::string_view payload = bytes.substr(kFrameHeaderSize, length);
  if (Crc32(payload) != crc) return std::nullopt;
  return std::make_pair(payload, kFrameHeaderSize + length);
}

// The sound records of a spool's bytes, oldest first.
std::vector<SpooledRecord> DecodeRecords(std::string_view bytes) {
  std::vector<SpooledRecord> records;
  size_t at = 0;
  while (at < bytes.size()) {
    const auto frame = FrameAt(bytes.substr(at));
    std::optional<SpooledRecord> record;
    if (frame) record = DecodePayload(frame->first);
    if (record) {
      records.push_back(std::move(*record));
      at += frame->second;
    } else {
      at = bytes.find(kFrameMark, at + 1);
    }
  }
  return records;
}

void ThrowUnless(const std::string& why, const char* what, const std::string& path) {
  if (!why.empty()) throw std::runtime_error(std::string(what) + " " + path + ": " + why);
}

}  // namespace

RecordSpool::RecordSpool(std::string path)
    : path_(std::move(path)), replayed_path_(path_ + ".replayed") {}

void RecordSpool::Keep(const SpooledRecord& record) {
  const std::string frame = EncodeFrame(record);
  // Marks without a spool were left by a replay that died between removing the two files; they
  // would count the new records as replayed.
  if (!os::FileSize(path_)) {
    ThrowUnless(folders::RemoveFile(replayed_path_), "cannot remove", replayed_path_);
  }
  ThrowUnless(os::AppendDurably(path_, frame), "cannot write to", path_);
}

size_t RecordSpool::Pending() const {
  const std::optional<std::string> bytes = ReadSpool();
  if (!bytes) return 0;
  const size_t kept = DecodeRecords(*bytes).size();
  return kept - std::min(kept, Replayed());
}

size_t RecordSpool::Replay(const std::function<void(const SpooledRecord&)>& append) {
  const std::optional<std::string> bytes = ReadSpool();
  if (!bytes) return 0;
  const std::vector<SpooledRecord> records = DecodeRecords(*bytes);
  size_t replayed = 0;
  for (size_t i = Replayed(); i < records.size(); ++i) {
    try {
      append(records[i]);
    } catch (const std::exception&) {
      return replayed;
    }
    ThrowUnless(os::AppendDurably(replayed_path_, "+"), "cannot write to", replayed_path_);
    ++replayed;
  }
  if (os::FileSize(path_) == bytes->size()) RemoveFiles();
  return replayed;
}

std::optional<std::string> RecordSpool::ReadSpool() const {
  if (!os::FileSize(path_)) return std::nullopt;
  std::string bytes;
  const bool read =
      os::ReadInPieces(path_, 64 * 1024, [&bytes](std::string_view piece) { bytes.append(piece); });
  if (!read) throw std::runtime_error("cannot read " + path_);
  return bytes;
}

size_t RecordSpool::Replayed() const {
  // One byte per replayed record.
  return static_cast<size_t>(os::FileSize(replayed_path_).value_or(0));
}

void RecordSpool::RemoveFiles() {
  // The marks go only once the spool is gone: marks without a spool are harmless (Keep drops
  // them), a spool without its marks would be replayed again. What cannot be removed now is
  // removed by a later Replay.
  if (folders::RemoveFile(path_).empty()) folders::RemoveFile(replayed_path_);
}

void PutFields(WDBTable& table, const SpooledRecord& record) {
  for (const auto& [name, value] : record.fields) table.FieldPut(name, value);
}

namespace {

// The one field of a HideRecord: a name no table's field can have.
constexpr char kHideField[] = "*HIDE";

}  // namespace

SpooledRecord HideRecord(const std::string& table, uint32_t recno) {
  return {table, {{kHideField, xbase::Value::Numeric(recno)}}};
}

void ApplyToTable(const SpooledRecord& record) {
  TableHandle table = USE(record.table);
  if (record.fields.size() == 1 && record.fields[0].first == kHideField) {
    SetDeleted(*table, static_cast<uint32_t>(record.fields[0].second.num), true);
  } else {
    RecordEdit edit = RecordEdit::NewRecord(*table);
    PutFields(*table, record);
    edit.Commit();
  }
  KILLTABLA(table);
}

}  // namespace data
