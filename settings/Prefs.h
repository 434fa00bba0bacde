// The settings file "Varnolt Preferences" in the user's Preferences folder:
// the one record both programs share, and its readers and writers.
//
// The file is a fixed-offset record of big-endian fields (bytes, longs,
// doubles and length-prefixed texts) with zero-filled gaps; every reader
// seeks each field by its offset, so a file that is too short (written by an
// older version) reads as 0 or the empty text for every field it lacks, and
// garbage is read without harm. Every writer rewrites the whole file through
// a temporary file renamed into place: a crash or a kill leaves the old file
// or the new one. A file that cannot be written is skipped with a console
// line and the old file stays exactly as it was. A text longer than its slot
// is cut to fit (slot - 1 bytes).
//
// The main application reads once at start and writes when the user quits;
// its reader and writer also hand the administrator password to and from the
// keychain item "Varnolt". The agent reads at start and on its polls, re-reads
// all but its dates before each of its writes, and never touches the
// keychain when writing. A missing Preferences folder counts as a missing
// file.
#pragma once

#include "platform/Files.h"
#include "settings/Settings.h"

#include <string>

namespace settings {

/// The version every writer stores, whatever it read.
inline constexpr char kVersionText[] = "4.7.4";
inline constexpr char kPrefsFileName[] = "Varnolt Preferences";
/// The file where versions before the shared record kept the last run; the
/// agent deletes it.
inline constexpr char kLastOptimizeFileName[] = "VRN Last Optimize";

/// <Preferences folder>/Varnolt Preferences (which may not exist).
platform::FolderItem prefsFile();

/// What the main application keeps beside the file's fields.
struct MainSettings : SettingsFields {
  std::string adminPass;     // a password found where older versions kept it in the file
  std::string keychainPass;  // the administrator password in use; empty when not authenticated
  bool authenticated = false;
  bool firstRun = false;  // no settings file existed
};

/// The main window's frame, as the main application's writer stores it.
struct WindowGeometry {
  double width = 0;
  double height = 0;
  double top = 0;
  double left = 0;
};

/// The main application's reader. Without a file (or a Preferences folder):
/// the first-run defaults and firstRun, and the keychain is not consulted.
/// Otherwise every field, and the password from the keychain (moving an
/// older version's password from the file into the keychain). A file that
/// exists but cannot be opened shows the 1003 message; the answer is then
/// false and the application must quit.
[[nodiscard]] bool readMainPrefs(MainSettings& settings);

/// The main application's writer: the record, 930 bytes, from the settings
/// and the window's frame, and the password hand-off to the keychain (the
/// item is deleted after de-authentication, and an add is attempted whenever
/// a password is in use). The hand-off happens even when the file cannot be
/// written. True when the file was written.
bool writeMainPrefs(const MainSettings& settings, const WindowGeometry& window);

/// What the agent keeps beside the file's fields.
struct AgentSettings : SettingsFields {
  std::string keyChainPass;  // the administrator password read from the keychain
};

/// What the agent does after a settings operation.
enum class AgentNext {
  KeepRunning,
  Quit,  // the agent must quit (the reason, if it has one, went to the console)
};

/// The agent's reader: every field and the password from the keychain. Quit
/// when there is no file ("No prefs - quitting") or no stored password (no
/// message). A file that cannot be opened shows the 1007-2 message and keeps
/// the settings as they were. newSch takes the keyword read, so that the
/// agent's next write stores it.
[[nodiscard]] AgentNext readAgentPrefs(AgentSettings& settings);

/// The agent's re-read before a write: every field but nextDate, lastOpt and
/// NETmanRFC, which keep the values of the last full read. Quit without a
/// file ("No prefs - quitting (read w/o date)"); 1011-2 when the file cannot
/// be opened. newSch takes the keyword read. The keychain is not read.
[[nodiscard]] AgentNext readAgentPrefsWithoutDates(AgentSettings& settings);

/// The agent's writer: the record, 921 bytes, from the agent's settings
/// (the window frame as read). True when the file was written.
bool writeAgentPrefs(const AgentSettings& settings);

/// Deletes "VRN Last Optimize" from the Preferences folder when it is there;
/// one that cannot be deleted shows the 1010-2 message.
void writeLastOpt();

}  // namespace settings
