/*
 * Tests BinaryStream, which keeps a file's bytes in memory as big-endian fields and writes them to
 * disk only on Close or destruction. Create and Open return null when the file cannot be made or
 * read. Reads and writes move a position within the data; reads past the end give zero yet still
 * advance, and writes past the end zero-fill the gap. Each test works in a temp folder of its own.
 */
#include "platform/BinaryStream.h"

#include "platform/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace platform {
namespace {

using testing::TempFolder;

class BinaryStreamTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name = "data.bin") const { return folder_.path(name); }
  TempFolder folder_;
};

// The expected length counts 1 byte per byte, 4 per long and 8 per double, plus, for the strings,
// one length byte each and their 0 + 7 + 10 + 255 characters.
TEST_F(BinaryStreamTest, EveryKindOfFieldRoundTrips) {
  const std::vector<int> bytes = {0, 1, 127, 128, 255};
  const std::vector<std::int32_t> longs = {0,
                                           1,
                                           -1,
                                           -2,
                                           0x12345678,
                                           std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()};
  const std::vector<double> doubles = {0.0,
                                       -0.0,
                                       1.5,
                                       -2.25e-300,
                                       6.02214076e23,
                                       -1.0 / 3.0,
                                       std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::denorm_min()};
  const std::vector<std::string> strings = {"", "Varnolt", std::string("nul\0inside", 10),
                                            std::string(255, 'z')};

  auto out = BinaryStream::Create(path());
  ASSERT_NE(out, nullptr);
  for (const int b : bytes) out->WriteByte(b);
  for (const std::int32_t l : longs) out->WriteLong(l);
  for (const double d : doubles) out->WriteDouble(d);
  for (const std::string& s : strings) out->WritePString(s);
  EXPECT_TRUE(out->Close());

  auto in = BinaryStream::Open(path());
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->Length(), static_cast<std::int64_t>(bytes.size() + 4 * longs.size() + 8 * doubles.size() +
                                                    strings.size() + 10 + 7 + 255));
  for (const int b : bytes) EXPECT_EQ(in->ReadByte(), b);
  for (const std::int32_t l : longs) EXPECT_EQ(in->ReadLong(), l);
  for (const double d : doubles) {
    const double read = in->ReadDouble();
    EXPECT_EQ(read, d);
    // The sign bit is compared too, because 0.0 == -0.0 and EXPECT_EQ alone would miss a lost
    // sign.
    EXPECT_EQ(std::signbit(read), std::signbit(d));
  }
  for (const std::string& s : strings) EXPECT_EQ(in->ReadPString(), s);
  EXPECT_TRUE(in->atEnd());
  EXPECT_TRUE(in->Close());
}

TEST_F(BinaryStreamTest, FieldsAreBigEndian) {
  auto out = BinaryStream::Create(path());
  ASSERT_NE(out, nullptr);
  out->WriteLong(0x01020304);
  out->WriteLong(-2);
  out->WriteDouble(1.0);
  out->WriteDouble(-2.0);
  out->WritePString("abc");
  // Only the low 8 bits are kept, so 0x1FF is written as 0xFF, the last of the 29 bytes.
  out->WriteByte(0x1FF);
  ASSERT_TRUE(out->Close());
  const std::string expected(
      "\x01\x02\x03\x04"
      "\xFF\xFF\xFF\xFE"
      "\x3F\xF0\x00\x00\x00\x00\x00\x00"
      "\xC0\x00\x00\x00\x00\x00\x00\x00"
      "\x03"
      "abc"
      "\xFF",
      29);
  EXPECT_EQ(readFile(path()), expected);

  // A file made by hand is read back as the smallest int32, then a double, then a pstring whose
  // length byte is 2.
  folder_.write("hand.bin", std::string("\x80\x00\x00\x00\x40\x09\x21\xFB\x54\x44\x2D\x18\x02hi", 15));
  auto in = BinaryStream::Open(FolderItem(path("hand.bin")));
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->ReadLong(), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(in->ReadDouble(), 3.141592653589793);
  EXPECT_EQ(in->ReadPString(), "hi");
}

// In a 3-byte file, a read that runs past the end gives 0 or an empty string but still moves the
// position by the whole field. A long read at 0 leaves the position at 4. The pstring at 0 has
// length byte 7 and moves to 8, although only 2 bytes follow.
TEST_F(BinaryStreamTest, ReadsBeyondTheEndGiveZeroAndStillAdvance) {
  folder_.write("short.bin", std::string("\x07\x00\x01", 3));
  auto in = BinaryStream::Open(path("short.bin"));
  ASSERT_NE(in, nullptr);

  struct Case {
    const char* what;
    std::int64_t at;
    std::function<bool(BinaryStream&)> readsEmpty;
    std::int64_t after;
  };
  const Case cases[] = {
      {"a byte inside", 0, [](BinaryStream& s) { return s.ReadByte() == 7; }, 1},
      {"a long across the end", 0, [](BinaryStream& s) { return s.ReadLong() == 0; }, 4},
      {"a double across the end", 1, [](BinaryStream& s) { return s.ReadDouble() == 0.0; }, 9},
      {"a byte at the end", 3, [](BinaryStream& s) { return s.ReadByte() == 0; }, 4},
      {"a long far beyond", 1000, [](BinaryStream& s) { return s.ReadLong() == 0; }, 1004},
      {"a pstring whose bytes run past the end", 0, [](BinaryStream& s) { return s.ReadPString().empty(); },
       8},
      {"a pstring whose length byte is past the end", 3,
       [](BinaryStream& s) { return s.ReadPString().empty(); }, 4},
      {"an empty pstring at the last byte", 1, [](BinaryStream& s) { return s.ReadPString().empty(); }, 2},
  };
  for (const Case& c : cases) {
    in->Position(c.at);
    EXPECT_TRUE(c.readsEmpty(*in)) << c.what;
    EXPECT_EQ(in->Position(), c.after) << c.what;
  }
  in->Position(2);
  EXPECT_EQ(in->ReadPString(), "") << "length 1, but no byte follows";
  EXPECT_EQ(in->Position(), 4);

  // Near the int64 maximum the position stops at the maximum instead of overflowing, and the read
  // leaves the length at 3.
  in->Position(std::numeric_limits<std::int64_t>::max() - 2);
  EXPECT_EQ(in->ReadDouble(), 0.0);
  EXPECT_EQ(in->Position(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(in->Length(), 3);
}

TEST_F(BinaryStreamTest, WritingPastTheEndZeroFillsTheGap) {
  auto out = BinaryStream::Create(path());
  ASSERT_NE(out, nullptr);
  // A negative position is clamped to 0. The long written at 6 grows the data to 10 bytes, with
  // bytes 0 to 5 zero-filled.
  out->Position(-5);
  EXPECT_EQ(out->Position(), 0);
  out->Position(6);
  out->WriteLong(0x41424344);
  EXPECT_EQ(out->Length(), 10);
  out->Position(1);
  out->WriteByte('x');
  EXPECT_EQ(out->data(), std::string("\0x\0\0\0\0ABCD", 10));
}

TEST_F(BinaryStreamTest, SettingTheLengthGrowsWithZerosOrTruncates) {
  auto out = BinaryStream::Create(path());
  ASSERT_NE(out, nullptr);
  out->WriteLong(0x01020304);
  // Growing pads with zeros and shrinking truncates. The position stays at 4 even after the length
  // drops to 2, so atEnd is true; a negative length becomes 0.
  out->Length(6);
  EXPECT_EQ(out->data(), std::string("\x01\x02\x03\x04\0\0", 6));
  EXPECT_EQ(out->Position(), 4);
  out->Length(2);
  EXPECT_EQ(out->data(), "\x01\x02");
  EXPECT_EQ(out->Position(), 4);
  EXPECT_TRUE(out->atEnd());
  out->Length(-1);
  EXPECT_EQ(out->Length(), 0);
}

// The 300-byte string is cut to 255. Taking 255 bytes of 254 'b' followed by a two-byte UTF-8
// character would split the character, so the character is dropped and 254 bytes remain. That
// gives 1 + 255 + 1 + 254 = 511 bytes.
TEST_F(BinaryStreamTest, LongPStringsAreCutAt255BytesOnACharacterBoundary) {
  auto out = BinaryStream::Create(path());
  ASSERT_NE(out, nullptr);
  out->WritePString(std::string(300, 'a'));
  out->WritePString(std::string(254, 'b') + "\xC3\xA9");
  out->Position(0);
  EXPECT_EQ(out->ReadPString(), std::string(255, 'a'));
  EXPECT_EQ(out->ReadPString(), std::string(254, 'b'));
  EXPECT_EQ(out->Length(), 256 + 255);
}

// The file keeps its old contents until Close, and a second Close still reports true. A stream
// destroyed without Close still writes its bytes, and an empty stream writes an empty file.
TEST_F(BinaryStreamTest, NothingReachesTheDiskBeforeClose) {
  folder_.write("prefs", "old");
  {
    auto out = BinaryStream::Create(path("prefs"));
    ASSERT_NE(out, nullptr);
    out->WritePString("new");
    EXPECT_EQ(readFile(path("prefs")), "old");
    EXPECT_TRUE(out->Close());
    EXPECT_TRUE(out->Close());
  }
  EXPECT_EQ(readFile(path("prefs")), "\x03new");

  {
    auto dropped = BinaryStream::Create(path("dropped"));
    ASSERT_NE(dropped, nullptr);
    dropped->WriteByte(1);
  }
  EXPECT_EQ(readFile(path("dropped")), "\x01") << "a stream closes itself when destroyed";

  auto empty = BinaryStream::Create(path("empty"));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->Close());
  EXPECT_EQ(readFile(path("empty")), "");
}

// With the second argument true the stream may write; Close writes all the bytes back, including
// the untouched "tail". A read-only stream leaves the file as it was.
TEST_F(BinaryStreamTest, AStreamOpenedForWritingRewritesItsFile) {
  folder_.write("counts", std::string("\0\0\0\x05tail", 8));
  auto stream = BinaryStream::Open(path("counts"), true);
  ASSERT_NE(stream, nullptr);
  const std::int32_t count = stream->ReadLong();
  stream->Position(0);
  stream->WriteLong(count + 1);
  EXPECT_TRUE(stream->Close());
  EXPECT_EQ(readFile(path("counts")), std::string("\0\0\0\x06tail", 8));

  auto reader = BinaryStream::Open(path("counts"));
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(reader->Close());
  EXPECT_EQ(readFile(path("counts")), std::string("\0\0\0\x06tail", 8));
}

// Null comes back for a missing file, a folder, a default FolderItem, and a file inside a missing
// folder.
TEST_F(BinaryStreamTest, StreamsThatCannotBeMadeAreNull) {
  folder_.makeFolder("folder");
  EXPECT_EQ(BinaryStream::Open(path("missing")), nullptr);
  EXPECT_EQ(BinaryStream::Open(path("folder")), nullptr);
  EXPECT_EQ(BinaryStream::Open(FolderItem()), nullptr);
  EXPECT_EQ(BinaryStream::Create(path("missing/file")), nullptr);
  EXPECT_EQ(BinaryStream::Create(path("folder")), nullptr);
  EXPECT_EQ(BinaryStream::Create(FolderItem()), nullptr);
}

// A write at maxLength is dropped without growing the data, and Close then returns false and
// leaves the old file in place.
TEST_F(BinaryStreamTest, AWriteBeyondTheLimitFailsCloseAndKeepsTheOldFile) {
  folder_.write("big", "old");
  auto out = BinaryStream::Create(path("big"));
  ASSERT_NE(out, nullptr);
  out->WriteByte(1);
  out->Position(BinaryStream::maxLength);
  out->WriteByte(2);
  EXPECT_EQ(out->Length(), 1) << "nothing is allocated for the dropped write";
  EXPECT_FALSE(out->Close());
  EXPECT_EQ(readFile(path("big")), "old");
}

// Deleting the folder after Create makes the write at Close fail, and Close reports it as false.
TEST_F(BinaryStreamTest, AFailedCommitIsReportedByClose) {
  folder_.makeFolder("gone");
  auto out = BinaryStream::Create(path("gone/file"));
  ASSERT_NE(out, nullptr);
  out->WriteByte(1);
  ASSERT_TRUE(FolderItem(path("gone")).Delete());
  EXPECT_FALSE(out->Close());
}

}  // namespace
}  // namespace platform
