/*
 * Reads an XML version list, an <appversions> element that holds one <app key=...> per product,
 * each with a <version> and a <download>. It returns the release for one key, or the reason the
 * list is refused. lookup checks the whole list, not just the wanted entry: a malformed app, an
 * unknown element, stray text or a repeated key rejects it, and a missing key is also an error.
 * answerLine prints a release, or its absence, as one line framed by ":::" and ";;;". That framing
 * is why download addresses that could break those markers are refused.
 */
#include "tools/VersionList.h"

#include "tools/XmlPropertyList.h"

#include <pugixml.hpp>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace versionlist {
namespace {

// Values longer than these caps are invalid, not cut short.
constexpr std::size_t kMaxVersionLength = 64;
constexpr std::size_t kMaxDownloadLength = 2048;

// Compares ASCII ranges directly, so the result does not depend on the locale the way std::isalnum
// does.
bool isAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// "  4.7 \n" becomes "4.7", and text of only white space becomes empty.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\n\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\n\r");
  return text.substr(first, last - first + 1);
}

// Quoted for a diagnostic, cut short so that a hostile list cannot flood it.
std::string shown(std::string_view text) {
  constexpr std::size_t kShown = 40;
  // With kShown at 40, a 50-character text shows its first 40 characters, then "...", inside the
  // quotes.
  if (text.size() <= kShown) return "\"" + std::string(text) + "\"";
  return "\"" + std::string(text.substr(0, kShown)) + "...\"";
}

bool isValidVersion(std::string_view version) {
  // Allows 1 to 64 characters drawn from letters, digits and . - + _, as in "4.7.4" or
  // "5.0-beta_2".
  if (version.empty() || version.size() > kMaxVersionLength) return false;
  for (const char c : version) {
    if (!isAsciiLetterOrDigit(c) && c != '.' && c != '-' && c != '+' && c != '_') return false;
  }
  return true;
}

bool isValidDownload(std::string_view download) {
  if (download.size() > kMaxDownloadLength) return false;
  std::string_view rest;
  if (download.starts_with("http://")) {
    rest = download.substr(7);
  } else if (download.starts_with("https://")) {
    rest = download.substr(8);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/') return false;  // no host
  // The whole address, scheme included, must use ASCII letters, digits and the listed URL
  // punctuation, so spaces, quotes and non-ASCII bytes are refused.
  for (const char c : download) {
    if (!isAsciiLetterOrDigit(c) &&
        std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) == std::string_view::npos)
      return false;
  }
  // The answer must read back exactly between ":::" and ";;;".
  return download.find(":::") == std::string_view::npos && download.find(";;;") == std::string_view::npos &&
         download.back() != ':';
}


// The elements inside a container; nullopt when it also holds text.
std::optional<std::vector<pugi::xml_node>> elementsOnly(pugi::xml_node container) {
  std::vector<pugi::xml_node> elements;
  for (pugi::xml_node child : container.children()) {
    switch (child.type()) {
      case pugi::node_element:
        elements.push_back(child);
        break;
      case pugi::node_pcdata:
        // White space between elements is allowed; any other text rejects the container.
        if (!trimmed(child.value()).empty()) return std::nullopt;
        break;
      case pugi::node_cdata:
        // CDATA is refused even when blank, unlike plain text.
        return std::nullopt;
      default:
        // Comments and processing instructions are skipped.
        break;
    }
  }
  return elements;
}

// Reads one <app>; empty when it is well-formed, otherwise the reason.
std::string readApp(pugi::xml_node app, std::string& key, Release& release) {
  const pugi::xml_attribute keyAttribute = app.attribute("key");
  // Exactly one attribute, and it must be key: an <app> with none or with any second attribute is
  // refused.
  if (!keyAttribute || keyAttribute.next_attribute() || keyAttribute.previous_attribute())
    return "an <app> does not have exactly the attribute key";
  key = keyAttribute.value();
  if (key.empty()) return "an <app> has an empty key";
  const std::string where = "the <app> with key " + shown(key);

  const std::optional<std::vector<pugi::xml_node>> children = elementsOnly(app);
  if (!children) return where + " holds text";
  bool sawVersion = false;
  bool sawDownload = false;
  for (pugi::xml_node child : *children) {
    const std::string_view name = child.name();
    if (name != "version" && name != "download")
      return where + " holds an unknown element <" + child.name() + ">";
    if (child.first_attribute()) return where + " has an attribute on <" + child.name() + ">";
    // seen refers to the flag for this element's name, so one check catches a repeat of either
    // element.
    bool& seen = name == "version" ? sawVersion : sawDownload;
    if (seen) return where + " has a second <" + child.name() + ">";
    seen = true;
    const std::optional<std::string> text = xmlplist::textOnly(child);
    if (!text) return where + " has elements inside <" + child.name() + ">";
    // Trimmed before validation, so white space around the value inside the element is allowed and
    // dropped.
    const std::string_view value = trimmed(*text);
    if (name == "version") {
      if (!isValidVersion(value)) return where + " has the invalid version " + shown(value);
      release.version = value;
    } else {
      if (!isValidDownload(value)) return where + " has the invalid download address " + shown(value);
      release.download = value;
    }
  }
  // Both children are required, in either order.
  if (!sawVersion) return where + " has no <version>";
  if (!sawDownload) return where + " has no <download>";
  return {};
}

}  // namespace

LookupResult lookup(std::string_view bytes, std::string_view key) {
  pugi::xml_document document;
  if (std::string problem = xmlplist::loadXml(bytes, document); !problem.empty())
    return {std::nullopt, "the version list is unreadable: " + problem};
  const pugi::xml_node top = document.document_element();
  if (std::string_view(top.name()) != "appversions")
    return {std::nullopt,
            std::string("the version list's top element is <") + top.name() + ">, not <appversions>"};
  if (top.first_attribute()) return {std::nullopt, "the version list's <appversions> has attributes"};
  const std::optional<std::vector<pugi::xml_node>> apps = elementsOnly(top);
  if (!apps) return {std::nullopt, "the version list holds text outside its <app> elements"};

  std::optional<Release> found;
  std::set<std::string> keys;
  for (pugi::xml_node app : *apps) {
    if (std::string_view(app.name()) != "app")
      return {std::nullopt, std::string("the version list holds an unknown element <") + app.name() + ">"};
    std::string appKey;
    Release release;
    if (std::string problem = readApp(app, appKey, release); !problem.empty())
      return {std::nullopt, "the version list is malformed: " + problem};
    // Repeats are checked across the whole list, even after a match, so a key named twice is
    // refused whichever entry would match.
    if (!keys.insert(appKey).second)
      return {std::nullopt, "the version list names the key " + shown(appKey) + " twice"};
    // The loop goes on after a match, so every later <app> is still validated.
    if (appKey == key) found = std::move(release);
  }
  if (!found) return {std::nullopt, "the version list has no product with the key " + shown(key)};
  return {std::move(found), {}};
}

std::string answerLine(const std::optional<Release>& release) {
  if (!release) return ":::nil:::\n";
  return ":::" + release->version + ";;;" + release->download + ":::\n";
}

}  // namespace versionlist
