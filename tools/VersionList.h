// VersionList: reads the maker's version list, the XML document that
// updprobe fetches, and gives the release it lists for one product.
//
// The list, UTF-8 XML (a sample is tools/appversions.xml):
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <appversions>
//     <app key="vrn">
//       <version>4.8</version>
//       <download>http://www.halcyne.com/download/Varnolt.dmg</download>
//     </app>
//     ...
//   </appversions>
//
// - The top element is <appversions>, without attributes. It holds <app>
//   elements only (white space and comments between them are fine).
// - Each <app> has exactly one attribute, key: the product key, not empty,
//   matched exactly (case counts). No two <app> share a key.
// - Each <app> holds exactly one <version> and one <download>, in either
//   order, each holding text only (references and CDATA allowed). White
//   space around that text is dropped.
// - A version is 1 to 64 characters: ASCII letters, digits, ".", "-", "+"
//   and "_" (so it can never hold the answer's separators).
// - A download is an absolute http:// or https:// address of at most 2048
//   characters drawn from those an address may hold (RFC 3986: letters,
//   digits and -._~:/?#[]@!$&'()*+,;=%), holding neither ":::" nor ";;;" and
//   not ending in ":", so that it stands unchanged between the separators.
//
// The reading is strict: the XML checks of xmlplist::loadXml() (no internal
// DTD, only the predefined entities, well-formed UTF-8 XML 1.0), and
// anything else above (an unknown element or attribute, a missing or second
// <version>, text beside <app>, an invalid value in any <app>) makes the
// whole list unreadable rather than guessed at.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace versionlist {

struct Release {
  std::string version;
  std::string download;
};

struct LookupResult {
  std::optional<Release> release;  // the product's entry, when the list is readable and has one
  std::string problem;             // otherwise why not, for a diagnostic
};

/// The release the list in bytes gives for the product key.
[[nodiscard]] LookupResult lookup(std::string_view bytes, std::string_view key);

/// What updprobe prints: ":::<version>;;;<download>:::" and a line feed, or
/// ":::nil:::" and a line feed when there is no release.
[[nodiscard]] std::string answerLine(const std::optional<Release>& release);

}  // namespace versionlist
