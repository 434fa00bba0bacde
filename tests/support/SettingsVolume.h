// Test support for the settings file: a fixture that runs on the manual
// clock with a temporary startup volume and the journal on, and a builder
// that lays a settings record out byte by byte, independently of the
// program's writers.
#pragma once

#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Keychain.h"
#include "platform/testing/ManualLoop.h"
#include "platform/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

/// A settings record of a given length, zero-filled, with fields put at
/// their offsets: big-endian longs and doubles, length-prefixed texts.
class Record {
 public:
  explicit Record(std::size_t length) : bytes_(length, '\0') {}

  Record& byte(std::size_t offset, int value) {
    at(offset, 1)[0] = static_cast<char>(value);
    return *this;
  }
  Record& longValue(std::size_t offset, std::int32_t value) {
    return bigEndian(offset, static_cast<std::uint32_t>(value), 4);
  }
  Record& doubleValue(std::size_t offset, double value) {
    return bigEndian(offset, std::bit_cast<std::uint64_t>(value), 8);
  }
  Record& text(std::size_t offset, std::string_view value) {
    char* field = at(offset, 1 + value.size());
    field[0] = static_cast<char>(value.size());
    value.copy(field + 1, value.size());
    return *this;
  }
  [[nodiscard]] const std::string& bytes() const { return bytes_; }

 private:
  char* at(std::size_t offset, std::size_t width) {
    if (offset + width > bytes_.size()) bytes_.resize(offset + width, '\0');
    return bytes_.data() + offset;
  }
  Record& bigEndian(std::size_t offset, std::uint64_t value, int width) {
    char* field = at(offset, static_cast<std::size_t>(width));
    for (int i = width - 1; i >= 0; --i, value >>= 8) field[i] = static_cast<char>(value & 0xFF);
    return *this;
  }

  std::string bytes_;
};

/// The offset of the first byte where two records differ, for readable
/// failures; nullopt when they are equal.
inline std::optional<std::size_t> firstDifference(const std::string& a, const std::string& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) return i;
  }
  if (a.size() != b.size()) return std::min(a.size(), b.size());
  return std::nullopt;
}

/// A fresh loop on the manual clock (Friday 6 February 2004, 10:00:00) and a
/// temporary startup volume whose user has a home; the journal records.
class SettingsVolumeTest : public platform::testing::ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    platform::setVolumeRoot(volume_.path());
    ASSERT_TRUE(platform::createFolders(platform::homeFolder().Child("Library").POSIXPath()));
    platform::Journal::instance().setEnabled(true);
    platform::Journal::instance().clear();
  }
  void TearDown() override {
    platform::Journal::instance().clear();
    platform::Journal::instance().setEnabled(false);
    platform::setVolumeRoot("/");
    ManualLoopTest::TearDown();
  }

  static void makePreferencesFolder() {
    ASSERT_TRUE(platform::createFolders(platform::preferencesFolder().POSIXPath()));
  }
  static void giveTheUserAKeychain() {
    ASSERT_TRUE(platform::createFolders(platform::Keychain::keychainsFolder().POSIXPath()));
  }
  /// The stored password of the item "Varnolt", or nullopt when there is none.
  static std::optional<std::string> storedPassword() {
    std::string secret;
    if (!platform::Keychain::findGenericPassword("Varnolt", secret).ok()) return std::nullopt;
    return secret;
  }
  static std::vector<std::string> journal(std::string_view kind) {
    std::vector<std::string> texts;
    for (const platform::JournalEntry& entry : platform::Journal::instance().entries()) {
      if (entry.kind == kind) texts.push_back(entry.text);
    }
    return texts;
  }
  static std::vector<std::string> console() { return journal("console"); }
  static void clearJournal() { platform::Journal::instance().clear(); }

  platform::testing::TempFolder volume_;
};

}  // namespace testsupport
