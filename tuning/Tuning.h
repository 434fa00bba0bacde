// The two system tunings: the TCP settings of the Internet connection, and
// the window server's compression of window backing buffers.
#pragma once

#include <string>
#include <vector>

namespace tuning {

// ---- Internet connection

/// A connection type of the Internet tab's pop-up and the values it sets.
struct ConnectionPreset {
  const char* caption;
  int code;  // stored as NEToptSpeed
  int download;
  int upload;
  int delay;
  bool rfc1323;
};
[[nodiscard]] const std::vector<ConnectionPreset>& connectionPresets();
/// The row of a stored code, -1 when no preset has it.
[[nodiscard]] int presetRow(int code);

/// Manual values: buffers from 1 to 65536 bytes, the delay 0 or 1.
[[nodiscard]] bool NETcheckManRange(int value);
[[nodiscard]] bool NETcheckDelay(int value);

/// The four privileged sysctl commands that apply the tuning, in order:
/// recvspace, sendspace, delayed_ack, rfc1323.
[[nodiscard]] std::vector<std::string> sysctlCommands(int download, int upload, int delay, int rfc1323);

// ---- window buffer compression

/// The window server's preference file, on the startup volume.
inline constexpr const char* kWindowServerPreferences = "/Library/Preferences/com.apple.windowserver.plist";
/// The dictionary that turns compression on, as it replaces the file's first <dict>.
[[nodiscard]] const std::string& compressionFragment();
/// The text of the preference file says compression is on.
[[nodiscard]] bool compressionEnabledIn(const std::string& preferences);
/// The first <dict> replaced by the fragment (the text unchanged without one).
[[nodiscard]] std::string withCompression(const std::string& preferences);
/// The first exact fragment replaced by <dict> (the text unchanged without one).
[[nodiscard]] std::string withoutCompression(const std::string& preferences);

}  // namespace tuning
