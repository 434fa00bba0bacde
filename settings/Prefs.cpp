#include "settings/Prefs.h"

#include "platform/Application.h"
#include "platform/BinaryStream.h"
#include "platform/Console.h"
#include "platform/Date.h"
#include "settings/KeychainStore.h"
#include "settings/Maker.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace settings {

namespace {

using platform::BinaryStream;
using platform::Date;
using platform::FolderItem;

// Offsets of the record's fields.
constexpr int kKeywordAt = 0;  // written from newSch, read into oldSch
constexpr int kNextDayAt = 20;
constexpr int kNextMonthAt = 40;
constexpr int kNextYearAt = 60;
constexpr int kFancyReadAt = 80;
constexpr int kOptTypeAt = 100;
constexpr int kLastDayAt = 120;
constexpr int kLastMonthAt = 140;
constexpr int kLastYearAt = 160;
constexpr int kLastHourAt = 180;
constexpr int kLastMinuteAt = 200;
constexpr int kLegacyPasswordAt = 220;
constexpr int kOldSchAt = 240;
constexpr int kOptQuitAt = 260;
constexpr int kHasBeenOptAt = 280;
constexpr int kNextHourAt = 300;
constexpr int kNextMinuteAt = 320;
constexpr int kNextSecondAt = 340;
constexpr int kCarried360At = 360;
constexpr int kCarried400At = 400;
constexpr int kMainXAt = 450;
constexpr int kMainYAt = 458;
constexpr int kMainTAt = 466;
constexpr int kMainLAt = 474;
constexpr int kVersionAt = 590;  // autoVersion follows the version text directly
constexpr int kNETmanRFCAt = 890;

// Room for a text, its length byte included: the distance to the next field.
constexpr int kShortSlot = 20;  // 0, 100, 220, 240
constexpr int kCarried360Slot = 40;
constexpr int kCarried400Slot = 50;
// The version text and the autoVersion byte behind it end before 600.
constexpr int kVersionSlot = 9;

constexpr std::int64_t kMainLength = 930;
// The agent sets 920 and then writes the byte at 920, so its files are 921
// bytes long.
constexpr std::int64_t kAgentLength = 920;

struct IntField {
  int offset;
  int SettingsFields::*member;
};

constexpr IntField kLongs[] = {
    {600, &SettingsFields::NEToptOn}, {620, &SettingsFields::NETmanDelay}, {640, &SettingsFields::NETmanDown},
    {660, &SettingsFields::NETmanUp}, {680, &SettingsFields::NEToptSpeed},
};

constexpr IntField kBytes[] = {
    {700, &SettingsFields::NEToptType},
    {720, &SettingsFields::priON},
    {730, &SettingsFields::priAuto},
    {740, &SettingsFields::priDock},
    {750, &SettingsFields::priFinder},
    {760, &SettingsFields::priMemoryManager},
    {770, &SettingsFields::priUIServer},
    {780, &SettingsFields::priWindowServer},
    {800, &SettingsFields::schSys},
    {810, &SettingsFields::schMaint},
    {820, &SettingsFields::schCache},
    {830, &SettingsFields::useSchedule},
    {kNETmanRFCAt, &SettingsFields::NETmanRFC},
    {900, &SettingsFields::schRestart},
    {910, &SettingsFields::schPerm},
    {920, &SettingsFields::dontRestartWarn},
};

// ---- reading

int byteAt(BinaryStream& in, int offset) {
  in.Position(offset);
  return in.ReadByte();
}

int longAt(BinaryStream& in, int offset) {
  in.Position(offset);
  return in.ReadLong();
}

double doubleAt(BinaryStream& in, int offset) {
  in.Position(offset);
  return in.ReadDouble();
}

std::string textAt(BinaryStream& in, int offset) {
  in.Position(offset);
  return in.ReadPString();
}

// The carried-over texts, the interval keyword and the carried-over bytes.
void readOpening(BinaryStream& in, SettingsFields& settings) {
  settings.carriedText360 = textAt(in, kCarried360At);
  settings.carriedText400 = textAt(in, kCarried400At);
  settings.oldSch = textAt(in, kKeywordAt);
  settings.fancyRead = byteAt(in, kFancyReadAt);
  settings.optQuit = byteAt(in, kOptQuitAt);
}

// Built in one go from the stored fields, so that no intermediate value
// carries (setting Day 31 while the month is still February would).
Date readNextDate(BinaryStream& in) {
  const int day = byteAt(in, kNextDayAt);
  const int month = byteAt(in, kNextMonthAt);
  const int year = longAt(in, kNextYearAt);
  const int hour = byteAt(in, kNextHourAt);
  const int minute = byteAt(in, kNextMinuteAt);
  const int second = byteAt(in, kNextSecondAt);
  return Date(year, month, day, hour, minute, second);
}

Date readLastOpt(BinaryStream& in) {
  const int day = byteAt(in, kLastDayAt);
  const int month = byteAt(in, kLastMonthAt);
  const int year = longAt(in, kLastYearAt);
  const int hour = byteAt(in, kLastHourAt);
  const int minute = byteAt(in, kLastMinuteAt);
  return Date(year, month, day, hour, minute, 0);
}

// Everything from offset 280 on; NETmanRFC only when readRFC is set.
void readClosing(BinaryStream& in, SettingsFields& settings, bool readRFC) {
  settings.hasBeenOptBool = byteAt(in, kHasBeenOptAt);
  settings.mainX = doubleAt(in, kMainXAt);
  settings.mainY = doubleAt(in, kMainYAt);
  settings.mainT = doubleAt(in, kMainTAt);
  settings.mainL = doubleAt(in, kMainLAt);
  settings.version = textAt(in, kVersionAt);
  settings.autoVersion = in.ReadByte();
  for (const IntField& field : kLongs) settings.*field.member = longAt(in, field.offset);
  for (const IntField& field : kBytes) {
    if (field.offset == kNETmanRFCAt && !readRFC) continue;
    settings.*field.member = byteAt(in, field.offset);
  }
}

// ---- writing

void putByte(BinaryStream& out, int offset, int value) {
  out.Position(offset);
  out.WriteByte(value);
}

void putLong(BinaryStream& out, int offset, int value) {
  out.Position(offset);
  out.WriteLong(value);
}

void putDouble(BinaryStream& out, int offset, double value) {
  out.Position(offset);
  out.WriteDouble(value);
}

// A text longer than its slot is cut, never letting it run into the next
// field.
void putText(BinaryStream& out, int offset, std::string_view text, int slot) {
  out.Position(offset);
  out.WritePString(platform::utf8Prefix(text, static_cast<std::size_t>(slot - 1)));
}

// The fields up to the old password's slot, which is always blanked.
void writeOpening(BinaryStream& out, const SettingsFields& settings) {
  putByte(out, kNextHourAt, settings.nextDate.Hour());
  putByte(out, kNextMinuteAt, settings.nextDate.Minute());
  putByte(out, kNextSecondAt, settings.nextDate.Second());
  putByte(out, kNextDayAt, settings.nextDate.Day());
  putByte(out, kNextMonthAt, settings.nextDate.Month());
  putLong(out, kNextYearAt, settings.nextDate.Year());
  putText(out, kKeywordAt, settings.newSch, kShortSlot);
  putByte(out, kFancyReadAt, settings.fancyRead);
  putByte(out, kOptQuitAt, settings.optQuit);
  putText(out, kCarried360At, settings.carriedText360, kCarried360Slot);
  putText(out, kCarried400At, settings.carriedText400, kCarried400Slot);
  putText(out, kOptTypeAt, settings.optType, kShortSlot);
  putByte(out, kLastDayAt, settings.lastOpt.Day());
  putByte(out, kLastMonthAt, settings.lastOpt.Month());
  putLong(out, kLastYearAt, settings.lastOpt.Year());
  putByte(out, kLastHourAt, settings.lastOpt.Hour());
  putByte(out, kLastMinuteAt, settings.lastOpt.Minute());
  putText(out, kLegacyPasswordAt, "", kShortSlot);
}

void writeClosing(BinaryStream& out, const SettingsFields& settings, const WindowGeometry& window) {
  putText(out, kOldSchAt, settings.oldSch, kShortSlot);
  putByte(out, kHasBeenOptAt, settings.hasBeenOptBool);
  putDouble(out, kMainXAt, window.width);
  putDouble(out, kMainYAt, window.height);
  putDouble(out, kMainTAt, window.top);
  putDouble(out, kMainLAt, window.left);
  putText(out, kVersionAt, kVersionText, kVersionSlot);
  out.WriteByte(settings.autoVersion);
  for (const IntField& field : kLongs) putLong(out, field.offset, settings.*field.member);
  for (const IntField& field : kBytes) putByte(out, field.offset, settings.*field.member);
}

void reportUnwritten() {
  platform::WriteToConsole("The settings could not be saved to \"" + prefsFile().POSIXPath() +
                           "\"; the settings file was left as it was.");
}

// A stream that replaces the settings file when it is closed, or nullptr
// when the file cannot be created. A missing Preferences folder is made, as
// the system would have it, when the Library folder is there.
std::unique_ptr<BinaryStream> createPrefsStream() {
  const FolderItem folder = platform::preferencesFolder();
  if (!folder.Directory() && folder.Parent().Directory()) folder.CreateAsFolder();
  return BinaryStream::Create(prefsFile());
}

bool commit(BinaryStream& out) {
  if (out.Close()) return true;
  reportUnwritten();
  return false;
}

// ---- the password hand-off and the messages

void handOffPassword(const MainSettings& settings) {
  // A password differing from the stored one is a new one (or none, after
  // de-authentication): the old item goes, so that the add below can take.
  if (settings.adminPass.empty() && settings.keychainPass != getKeychainPassword(kKeychainService)) {
    platform::WriteToConsole("Deleting old Keychain item...");
    deleteKeyChainItem(kKeychainService);
  }
  if (settings.keychainPass.empty()) return;
  if (addKeychainPassword(kKeychainService, settings.keychainPass))
    platform::WriteToConsole("Password saved to system Keychain.");
}

void takePasswordFromKeychain(MainSettings& settings) {
  settings.keychainPass = getKeychainPassword(kKeychainService);
  if (!settings.keychainPass.empty()) {
    settings.authenticated = true;
    return;
  }
  if (settings.adminPass.empty()) {
    settings.authenticated = false;
    return;
  }
  // A file of an older version still holds the password: move it into the
  // keychain; the next write blanks it in the file.
  platform::WriteToConsole("adminPass<>''");
  if (!addKeychainPassword(kKeychainService, settings.adminPass)) {
    settings.authenticated = false;
    return;
  }
  settings.keychainPass = settings.adminPass;
  settings.authenticated = true;
}

void applyFirstRunDefaults(MainSettings& settings) {
  Date next;
  next.Hour(3);
  next.Minute(0);
  next.Second(0);
  settings.nextDate = next;
  // The never-run sentinel: year, month, day, hour and minute all 1.
  settings.lastOpt = Date(1, 1, 1, 1, 1, 0);
  settings.oldSch = "firstrun";
  settings.firstRun = true;
  settings.optType = "man";
  settings.autoVersion = 1;
  settings.NEToptOn = 0;
  settings.NEToptType = 1;
  settings.NEToptSpeed = 3;
  settings.NETmanDelay = 0;
  settings.NETmanUp = 48000;
  settings.NETmanDown = 48000;
  settings.NETmanRFC = 1;
}

void showAgentFailure(std::string_view code) {
  platform::MsgBox("Ahh!  Something has gone wrong!  Here's a code: " + std::string(code) + "\r" +
                   maker::supportContactLine());
}

}  // namespace

FolderItem prefsFile() { return platform::preferencesFolder().Child(kPrefsFileName); }

bool readMainPrefs(MainSettings& settings) {
  const FolderItem file = prefsFile();
  if (!file.Exists()) {
    applyFirstRunDefaults(settings);
    return true;
  }
  const std::unique_ptr<BinaryStream> in = BinaryStream::Open(file);
  if (!in) {
    platform::MsgBox("Something has gone wrong!  Here's a code: 1003\rPlease check " +
                     std::string(maker::kSupportPage) + " for assistance.  Sorry about that.");
    return false;
  }
  readOpening(*in, settings);
  settings.nextDate = readNextDate(*in);
  settings.optType = textAt(*in, kOptTypeAt);
  settings.adminPass = textAt(*in, kLegacyPasswordAt);
  takePasswordFromKeychain(settings);
  settings.lastOpt = readLastOpt(*in);
  readClosing(*in, settings, /*readRFC=*/true);
  return true;
}

bool writeMainPrefs(const MainSettings& settings, const WindowGeometry& window) {
  const std::unique_ptr<BinaryStream> out = createPrefsStream();
  if (out) {
    out->Length(kMainLength);
    writeOpening(*out, settings);
  }
  handOffPassword(settings);
  if (!out) {
    reportUnwritten();
    return false;
  }
  writeClosing(*out, settings, window);
  return commit(*out);
}

AgentNext readAgentPrefs(AgentSettings& settings) {
  const FolderItem file = prefsFile();
  if (!file.Exists()) {
    platform::WriteToConsole("No prefs - quitting");
    return AgentNext::Quit;
  }
  const std::unique_ptr<BinaryStream> in = BinaryStream::Open(file);
  if (!in) {
    showAgentFailure("1007-2");
    return AgentNext::KeepRunning;
  }
  readOpening(*in, settings);
  settings.newSch = settings.oldSch;
  settings.nextDate = readNextDate(*in);
  settings.optType = textAt(*in, kOptTypeAt);
  settings.keyChainPass = getKeychainPassword(kKeychainService);
  // Without the password the agent can run nothing.
  if (settings.keyChainPass.empty()) return AgentNext::Quit;
  settings.lastOpt = readLastOpt(*in);
  readClosing(*in, settings, /*readRFC=*/true);
  return AgentNext::KeepRunning;
}

AgentNext readAgentPrefsWithoutDates(AgentSettings& settings) {
  const FolderItem file = prefsFile();
  if (!file.Exists()) {
    platform::WriteToConsole("No prefs - quitting (read w/o date)");
    return AgentNext::Quit;
  }
  const std::unique_ptr<BinaryStream> in = BinaryStream::Open(file);
  if (!in) {
    showAgentFailure("1011-2");
    return AgentNext::KeepRunning;
  }
  readOpening(*in, settings);
  settings.newSch = settings.oldSch;
  settings.optType = textAt(*in, kOptTypeAt);
  readClosing(*in, settings, /*readRFC=*/false);
  return AgentNext::KeepRunning;
}

bool writeAgentPrefs(const AgentSettings& settings) {
  const std::unique_ptr<BinaryStream> out = createPrefsStream();
  if (!out) {
    reportUnwritten();
    return false;
  }
  out->Length(kAgentLength);
  writeOpening(*out, settings);
  writeClosing(*out, settings, {settings.mainX, settings.mainY, settings.mainT, settings.mainL});
  return commit(*out);
}

void writeLastOpt() {
  const FolderItem folder = platform::preferencesFolder();
  if (!folder.Directory()) return;
  const FolderItem old = folder.Child(kLastOptimizeFileName);
  if (!old.Exists()) return;
  if (!old.Delete()) showAgentFailure("1010-2");
}

}  // namespace settings

static_assert(std::string_view(VARNOLT_BUILD_VERSION_TEXT) == settings::kVersionText,
              "the version text of the code and of the build differ");
