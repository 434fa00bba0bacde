// SystemInfo: readings of the machine the program runs on, as the system's
// Gestalt selectors and the password database give them.
//
// The system version is read from the startup volume's
// System/Library/CoreServices/SystemVersion.plist (its ProductVersion string)
// and given as BCD 0xMMmb: "10.3.9" is 0x1039, "10.2" is 0x1020. The minor
// and bug-fix digits saturate at 9, so "10.4.11" is 0x1049, as the Mac
// reports it. Any failure (no file, not a property list, no version, a
// version that is not numbers and dots) reads as 0, which the programs take
// as "not a Mac OS X they can run on".
//
// Physical memory is in bytes as a signed 32-bit value, the way a 2004
// program received it. It saturates at 0x7FFFFFFF: a machine with 2 GB or
// more reads as just under 2 GB, because the wrapped value would be negative
// or small and a lie. On the simulated system it is the machine's hw.memsize
// from <volume>/private/var/db/kernel.sim (lines name=value); without that
// file or that name it is the host's memory. 0 when it cannot be had,
// including a hw.memsize that is not a number.
//
// Nothing is cached: each call reads afresh.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

[[nodiscard]] int systemVersion();
/// The BCD version from the text of a SystemVersion.plist; 0 on any failure.
[[nodiscard]] int systemVersionFromPlist(std::string_view plistText);
/// The BCD form of a version text of one to three dot-separated numbers
/// ("10", "10.4", "10.4.11"), surrounding white space allowed; 0 otherwise.
[[nodiscard]] int versionBcd(std::string_view version);

[[nodiscard]] std::int32_t physicalMemory();

/// The current user's short name (the account name) or full name (the
/// password database's comment field up to its first comma); empty when the
/// system has none.
[[nodiscard]] std::string userName(bool shortName);

}  // namespace platform
