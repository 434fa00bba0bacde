/*
 * Gathers host facts: the OS version as a BCD number from the ProductVersion entry of a plist,
 * physical memory, and the user's short or full name from the password database. Memory comes from
 * an hw.memsize setting in a kernel file when that file exists and has one, otherwise from
 * sysconf, and is capped at 0x7FFFFFFF. Parse failures give 0 or an empty string, never an error.
 */
#include "platform/SystemInfo.h"

#include "platform/Files.h"

#include <pwd.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

namespace {

// Upper bounds handed to readFile for the plist and the kernel file.
constexpr std::size_t kMaxPlistBytes = 1 << 20;
constexpr std::size_t kMaxKernelFileBytes = 1 << 20;

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A run of decimal digits, saturated at limit; nullopt for anything else.
std::optional<std::uint64_t> decimal(std::string_view digits, std::uint64_t limit) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Saturates instead of overflowing: with limit 1000, "12345" reaches 123, and 123 >
    // (1000-4)/10 = 99, so the value becomes 1000 and stays there.
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  return value;
}

pugi::xml_node firstElement(pugi::xml_node parent) {
  for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_element) return node;
  }
  return {};
}

pugi::xml_node nextElement(pugi::xml_node node) {
  for (node = node.next_sibling(); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_element) return node;
  }
  return {};
}

std::int32_t saturated32(std::uint64_t bytes) {
  return static_cast<std::int32_t>(std::min<std::uint64_t>(bytes, 0x7FFFFFFF));
}

std::optional<std::int32_t> simulatedMemory() {
  const std::optional<std::string> text =
      readFile(volumeItem("/private/var/db/kernel.sim").POSIXPath(), kMaxKernelFileBytes);
  if (!text) return std::nullopt;
  std::optional<std::string_view> value;
  std::string_view rest(*text);
  while (!rest.empty()) {
    // A last line without a newline has find return npos, which the min clamps to the remaining
    // size.
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || trimmed(line.substr(0, equals)) != "hw.memsize") continue;
    value = trimmed(line.substr(equals + 1));  // the last setting wins
  }
  if (!value) return std::nullopt;
  const std::optional<std::uint64_t> bytes = decimal(*value, UINT64_MAX);
  // A setting that is present but not a number yields 0 rather than nullopt, so the host's memory
  // is not consulted.
  return bytes ? saturated32(*bytes) : 0;
}

std::int32_t hostMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  const auto count = static_cast<std::uint64_t>(pages);
  const auto size = static_cast<std::uint64_t>(pageSize);
  // The division test keeps the product from overflowing; with 4096-byte pages, any count above
  // 524287 gives 0x7FFFFFFF.
  return count > 0x7FFFFFFF / size ? 0x7FFFFFFF : saturated32(count * size);
}

}  // namespace

int versionBcd(std::string_view version) {
  version = trimmed(version);
  std::vector<std::uint64_t> parts;
  // A fourth component is read only to detect it, and its presence makes the result 0. An empty
  // part such as in "10..4" also gives 0.
  while (parts.size() < 4) {
    const std::size_t dot = std::min(version.find('.'), version.size());
    const std::optional<std::uint64_t> part = decimal(version.substr(0, dot), 1000);
    if (!part) return 0;
    parts.push_back(*part);
    if (dot == version.size()) break;
    version.remove_prefix(dot + 1);
  }
  if (parts.size() > 3) return 0;
  parts.resize(3, 0);
  const auto major = static_cast<int>(std::min<std::uint64_t>(parts[0], 99));
  const auto minor = static_cast<int>(std::min<std::uint64_t>(parts[1], 9));
  const auto bugFix = static_cast<int>(std::min<std::uint64_t>(parts[2], 9));
  // Example "10.4.11": major 10, minor 4, bug fix 11 clamped to 9, giving 0x1049. A bare "10"
  // gives 0x1000.
  return (major / 10) << 12 | (major % 10) << 8 | minor << 4 | bugFix;
}

int systemVersionFromPlist(std::string_view plistText) {
  pugi::xml_document document;
  if (!document.load_buffer(plistText.data(), plistText.size())) return 0;
  const pugi::xml_node plist = document.child("plist");
  // The dict must be the first element inside plist; anything else yields 0.
  const pugi::xml_node dict = firstElement(plist);
  if (std::string_view(dict.name()) != "dict") return 0;
  for (pugi::xml_node key = firstElement(dict); key; key = nextElement(key)) {
    if (std::string_view(key.name()) != "key" || std::string_view(key.child_value()) != "ProductVersion")
      continue;
    const pugi::xml_node value = nextElement(key);
    // The element right after the ProductVersion key must be a string, otherwise the search ends
    // with 0.
    if (std::string_view(value.name()) != "string") return 0;
    return versionBcd(value.child_value());
  }
  return 0;
}

int systemVersion() {
  const std::optional<std::string> text =
      readFile(volumeItem("/System/Library/CoreServices/SystemVersion.plist").POSIXPath(), kMaxPlistBytes);
  return text ? systemVersionFromPlist(*text) : 0;
}

std::int32_t physicalMemory() {
  // A simulated value wins even when it is 0.
  if (const std::optional<std::int32_t> simulated = simulatedMemory()) return *simulated;
  return hostMemory();
}

std::string userName(bool shortName) {
  passwd entry{};
  passwd* found = nullptr;
  std::string buffer(16384, '\0');
  // A failed lookup, including an entry too large for the 16384-byte buffer, gives an empty name.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
  if (shortName) return found->pw_name != nullptr ? found->pw_name : "";
  if (found->pw_gecos == nullptr) return {};
  const std::string_view gecos(found->pw_gecos);
  // Only the text before the first comma of the GECOS field is kept; with no comma, the whole
  // field is returned.
  return std::string(gecos.substr(0, gecos.find(',')));
}

}  // namespace platform
