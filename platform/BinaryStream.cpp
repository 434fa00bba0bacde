/*
 * Holds a file's bytes in a string and reads or writes big-endian fields at a signed 64-bit
 * position, touching the disk only in Close. The factories build the stream from a path, the bytes
 * and two flags. Each typed read or write goes through readField or writeField, which move the
 * position through advance before any bounds check, so a failed read still skips its width. Writes
 * set dirty_, and an oversized write or Length sets failed_; Close turns those flags into one
 * cached closeResult_ that the destructor reuses.
 */
#include "platform/BinaryStream.h"

#include "platform/Console.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace platform {

namespace {

// Folds width bytes, most significant first, into the low bits; the unsigned char cast keeps bytes
// of 0x80 and up from sign-extending. Example: 0x01 0x02 with width 2 gives 258.
std::uint64_t readBigEndian(const char* bytes, int width) {
  std::uint64_t value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

// Fills from the last byte backwards, so the lowest byte of value lands at bytes[width - 1]; bits
// above width*8 are dropped.
void putBigEndian(std::uint64_t value, char* bytes, int width) {
  for (int i = width - 1; i >= 0; --i) {
    bytes[i] = static_cast<char>(value & 0xFF);
    value >>= 8;
  }
}

}  // namespace

// A Created stream starts dirty, so Close writes an empty file even if nothing was written.
BinaryStream::BinaryStream(std::string path, std::string data, bool writable, bool created)
    : path_(std::move(path)), data_(std::move(data)), writable_(writable), dirty_(created) {}

BinaryStream::~BinaryStream() { Close(); }

std::unique_ptr<BinaryStream> BinaryStream::Open(const FolderItem& item, bool writable) {
  if (item.isNull()) return nullptr;
  std::optional<std::string> bytes = readFile(item.POSIXPath(), static_cast<std::size_t>(maxLength));
  if (!bytes) return nullptr;
  return std::unique_ptr<BinaryStream>(
      new BinaryStream(item.POSIXPath(), std::move(*bytes), writable, false));
}

std::unique_ptr<BinaryStream> BinaryStream::Open(const std::string& path, bool writable) {
  return Open(FolderItem(path), writable);
}

std::unique_ptr<BinaryStream> BinaryStream::Create(const FolderItem& item) {
  if (item.isNull() || !item.Parent().Directory() || item.Directory()) return nullptr;
  return std::unique_ptr<BinaryStream>(new BinaryStream(item.POSIXPath(), std::string(), true, true));
}

std::unique_ptr<BinaryStream> BinaryStream::Create(const std::string& path) {
  return Create(FolderItem(path));
}

void BinaryStream::Position(std::int64_t position) { position_ = std::max<std::int64_t>(position, 0); }

void BinaryStream::Length(std::int64_t length) {
  assert(writable_ && "the stream was opened for reading");
  assert(!closed_ && "the stream was closed");
  if (!writable_ || closed_) return;
  length = std::max<std::int64_t>(length, 0);
  if (length > maxLength) {
    failed_ = true;
    return;
  }
  data_.resize(static_cast<std::size_t>(length), '\0');
  dirty_ = true;
}

void BinaryStream::advance(std::int64_t width) {
  position_ = position_ > std::numeric_limits<std::int64_t>::max() - width
                  ? std::numeric_limits<std::int64_t>::max()
                  : position_ + width;
}

const char* BinaryStream::readField(std::int64_t width) {
  const std::int64_t start = position_;
  advance(width);
  // Written as start > Length() - width so that a huge position cannot overflow. Example: Length
  // 10, width 4, position 7 gives 7 > 6, so nullptr, and the position is now 11.
  if (start > Length() - width) return nullptr;
  return data_.data() + start;
}

void BinaryStream::writeField(const char* bytes, std::int64_t width) {
  assert(writable_ && "the stream was opened for reading");
  assert(!closed_ && "the stream was closed");
  const std::int64_t start = position_;
  advance(width);
  if (!writable_ || closed_ || width == 0) return;
  // The same overflow-free form, against maxLength: a start of maxLength - 3 with width 4 fails.
  if (start > maxLength - width) {
    failed_ = true;
    return;
  }
  // A write past the end grows the data first, zero-filling the gap between the old end and start.
  if (start + width > Length()) data_.resize(static_cast<std::size_t>(start + width), '\0');
  std::memcpy(data_.data() + start, bytes, static_cast<std::size_t>(width));
  dirty_ = true;
}

int BinaryStream::ReadByte() {
  const char* field = readField(1);
  return field != nullptr ? static_cast<unsigned char>(*field) : 0;
}

std::int32_t BinaryStream::ReadLong() {
  const char* field = readField(4);
  // The 32-bit pattern is reinterpreted as signed: 0xFFFFFFFF reads as -1.
  return field != nullptr ? static_cast<std::int32_t>(static_cast<std::uint32_t>(readBigEndian(field, 4)))
                          : 0;
}

double BinaryStream::ReadDouble() {
  const char* field = readField(8);
  return field != nullptr ? std::bit_cast<double>(readBigEndian(field, 8)) : 0.0;
}

std::string BinaryStream::ReadPString() {
  const int length = ReadByte();
  const char* field = readField(length);
  return field != nullptr ? std::string(field, static_cast<std::size_t>(length)) : std::string();
}

void BinaryStream::WriteByte(int value) {
  // Only the low 8 bits survive: 256 writes 0 and -1 writes 0xFF.
  const char byte = static_cast<char>(static_cast<unsigned char>(value & 0xFF));
  writeField(&byte, 1);
}

void BinaryStream::WriteLong(std::int32_t value) {
  char bytes[4];
  putBigEndian(static_cast<std::uint32_t>(value), bytes, 4);
  writeField(bytes, 4);
}

void BinaryStream::WriteDouble(double value) {
  char bytes[8];
  putBigEndian(std::bit_cast<std::uint64_t>(value), bytes, 8);
  writeField(bytes, 8);
}

void BinaryStream::WritePString(std::string_view text) {
  const std::string_view kept = utf8Prefix(text, 255);
  WriteByte(static_cast<int>(kept.size()));
  writeField(kept.data(), static_cast<std::int64_t>(kept.size()));
}

bool BinaryStream::Close() {
  // A second call, such as the destructor's, writes nothing and repeats the first answer.
  if (closed_) return closeResult_;
  closed_ = true;
  // The file on disk is left as it was whenever a write was dropped.
  if (failed_) {
    closeResult_ = false;
  } else if (writable_ && dirty_) {
    closeResult_ = writeFileAtomically(path_, data_);
  }
  return closeResult_;
}

}  // namespace platform
