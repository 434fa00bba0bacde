/*
 * Holds the tables and text edits behind the two system tunings. The TCP side turns a preset or
 * manual values into sysctl command lines, and the compression side edits the window server
 * preference text as a plain string, with no plist parsing.
 */
#include "tuning/Tuning.h"

namespace tuning {

const std::vector<ConnectionPreset>& connectionPresets() {
  // Built on the first call and kept for the program's life. The codes are all different, so a
  // code finds at most one row.
  static const std::vector<ConnectionPreset> presets{
      {"112 Kbps Dual ISDN/IDSL", 112, 36000, 36000, 0, true},
      {"256 Kbps DSL/Cable", 256, 40000, 40000, 0, true},
      {"384 Kbps DSL/Cable", 384, 44000, 44000, 0, true},
      {"512 Kbps DSL/Cable", 512, 48000, 48000, 0, true},
      {"768 Kbps DSL/Cable", 768, 52000, 52000, 0, true},
      {"1 Mbps DSL/Cable", 1, 58000, 58000, 0, true},
      {"1.5 Mbps T1/Intranet/LAN", 15, 62500, 62500, 0, true},
      {">1.5 Mbps Intranet/LAN", 2, 65536, 65536, 0, true},
      {"Satellite", 400, 224360, 32768, 0, false},
      {"*Gaming", 0, 24000, 24000, 0, true},
  };
  return presets;
}

// Returns the row index of a code, or -1 if no row has it. For example, 15 gives row 6 and 999
// gives -1.
int presetRow(int code) {
  const auto& presets = connectionPresets();
  for (std::size_t row = 0; row < presets.size(); ++row) {
    if (presets[row].code == code) return static_cast<int>(row);
  }
  return -1;
}

// Both ends are allowed: 1 and 65536 pass, while 0 and 65537 fail.
bool NETcheckManRange(int value) { return value >= 1 && value <= 65536; }

bool NETcheckDelay(int value) { return value == 0 || value == 1; }

// The values go into the commands exactly as given. Range checks are the separate NETcheck calls.
std::vector<std::string> sysctlCommands(int download, int upload, int delay, int rfc1323) {
  return {
      "/usr/sbin/sysctl -w net.inet.tcp.recvspace=" + std::to_string(download),
      "/usr/sbin/sysctl -w net.inet.tcp.sendspace=" + std::to_string(upload),
      "/usr/sbin/sysctl -w net.inet.tcp.delayed_ack=" + std::to_string(delay),
      "/usr/sbin/sysctl -w net.inet.tcp.rfc1323=" + std::to_string(rfc1323),
  };
}

// Starts with "<dict>" and separates lines with \r and tabs, so only this exact text is removed
// later.
const std::string& compressionFragment() {
  static const std::string fragment =
      "<dict>\r"
      "\t<key>BackingCompression</key>\r"
      "\t\t<dict>\r"
      "\t\t\t<key>compressionScanTime</key>\r"
      "\t\t\t<real>5.000000000000000e+00</real>\r"
      "\t\t\t<key>minCompressableSize</key>\r"
      "\t\t\t<integer>8193</integer>\r"
      "\t\t\t<key>minCompressionRatio</key>\r"
      "\t\t\t<real>1.100000023841858e+00</real>\r"
      "\t\t</dict>";
  return fragment;
}

// Looks only for the key, so spacing that differs from the fragment still counts as on.
bool compressionEnabledIn(const std::string& preferences) {
  return preferences.find("<key>BackingCompression</key>") != std::string::npos;
}

namespace {
// Only the first match is replaced. Without a match, the text comes back as an unchanged copy.
std::string replaceFirst(const std::string& text, const std::string& what, const std::string& with) {
  const std::size_t at = text.find(what);
  if (at == std::string::npos) return text;
  std::string out = text;
  out.replace(at, what.size(), with);
  return out;
}
}  // namespace

// Since the fragment starts with "<dict>", this adds the key inside the first dict. Running it on
// text that already has the key adds a second copy.
std::string withCompression(const std::string& preferences) {
  return replaceFirst(preferences, "<dict>", compressionFragment());
}

std::string withoutCompression(const std::string& preferences) {
  return replaceFirst(preferences, compressionFragment(), "<dict>");
}

}  // namespace tuning
