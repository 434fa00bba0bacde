// The maker's addresses, in one place: every message and link that names
// the maker takes them from here.
#pragma once

#include <string>
#include <string_view>

namespace maker {

inline constexpr std::string_view kName = "Halcyne";
/// The support page the main application's error messages send the user to.
inline constexpr std::string_view kSupportPage = "http://www.halcyne.com/support/";
/// The address the agent's error messages ask the user to write to.
inline constexpr std::string_view kSupportEmail = "support@halcyne.com";
/// The list of the maker's products and their newest versions, read by the
/// version-check tool.
inline constexpr std::string_view kVersionList = "http://www.halcyne.com/appversions.xml";
/// The maker's web site (the About window's link).
inline constexpr std::string_view kWebSite = "http://www.halcyne.com/";

/// The line the agent's error messages end with: where to write for help.
inline std::string supportContactLine() {
  return "Please e-mail " + std::string(kSupportEmail) + " for assistance.";
}

}  // namespace maker
