// BinaryStream: a big-endian binary file, read and written whole in memory.
//
// Open() reads the whole file at once (nullptr when it cannot be read); with
// writable set, or after Create() (which starts empty), the stream is written
// back by Close() through writeFileAtomically(), so the file on disk is the
// old one or the new one, never half of each. A stream destroyed without
// Close() closes itself (and so commits its writes). Until Close() nothing
// touches the disk.
//
// Fields are big-endian: a byte, a long (signed 32-bit), a double (IEEE 754
// binary64) and a pascal string (a length byte, then that many bytes). The
// position may be set anywhere at or after 0, also past the end. A read of a
// field that lies wholly or partly beyond the end yields 0 or the empty
// string and still moves the position by the field's width (for a pascal
// string: 1 plus its length byte, the length byte reading as 0 beyond the
// end); nothing is ever read out of bounds. A write past the end grows the
// data, zero-filling the gap. WritePString() writes at most 255 bytes: a
// longer text is cut there, backed off to the start of a UTF-8 sequence so
// that no character is cut in two.
//
// The data is held in memory, so a stream is limited to maxLength bytes: a
// longer file does not open, and a write or Length() beyond the limit is
// dropped and makes Close() fail without writing the file. Writing to a
// stream opened read-only is a programmer error.
#pragma once

#include "platform/Files.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class BinaryStream {
 public:
  static constexpr std::int64_t maxLength = std::int64_t{1} << 30;

  static std::unique_ptr<BinaryStream> Open(const FolderItem& item, bool writable = false);
  static std::unique_ptr<BinaryStream> Open(const std::string& path, bool writable = false);
  /// An empty stream that Close() writes to the item. Nullptr when the item's
  /// folder does not exist or the item is a folder.
  static std::unique_ptr<BinaryStream> Create(const FolderItem& item);
  static std::unique_ptr<BinaryStream> Create(const std::string& path);

  ~BinaryStream();
  BinaryStream(const BinaryStream&) = delete;
  BinaryStream& operator=(const BinaryStream&) = delete;

  [[nodiscard]] std::int64_t Position() const { return position_; }
  /// Negative positions are taken as 0.
  void Position(std::int64_t position);
  [[nodiscard]] std::int64_t Length() const { return static_cast<std::int64_t>(data_.size()); }
  /// Grows the data with zero bytes or truncates it; the position stays.
  void Length(std::int64_t length);
  /// True when the position is at or past the end.
  [[nodiscard]] bool atEnd() const { return position_ >= Length(); }

  /// 0-255.
  int ReadByte();
  std::int32_t ReadLong();
  double ReadDouble();
  std::string ReadPString();

  /// The low 8 bits of value.
  void WriteByte(int value);
  void WriteLong(std::int32_t value);
  void WriteDouble(double value);
  void WritePString(std::string_view text);

  /// Commits a written stream; true when there was nothing to write or the
  /// file was replaced. Calling it again returns the first answer.
  bool Close();

  /// The bytes as they stand.
  [[nodiscard]] const std::string& data() const { return data_; }

 private:
  BinaryStream(std::string path, std::string data, bool writable, bool created);

  // The bytes of a field of width bytes at the position, or nullptr when it
  // does not lie wholly within the data; moves the position past the field.
  const char* readField(std::int64_t width);
  void writeField(const char* bytes, std::int64_t width);
  void advance(std::int64_t width);

  std::string path_;
  std::string data_;
  std::int64_t position_ = 0;
  bool writable_ = false;
  bool dirty_ = false;
  bool failed_ = false;
  bool closed_ = false;
  bool closeResult_ = true;
};

}  // namespace platform
