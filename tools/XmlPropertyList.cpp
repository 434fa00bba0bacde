#include "tools/XmlPropertyList.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>

namespace xmlplist {
namespace {

// Property lists are a few levels deep; a deeper file is hostile or broken,
// and refusing it keeps every walk over the tree (pugixml's removal of a
// subtree among them) shallow.
constexpr int kMaxDepth = 256;

// References are resolved here rather than by the parser, which would pass
// an unknown one through as text; whitespace-only text is kept so that the
// layout survives; the whole document level is kept so that text outside the
// top element can be seen (and refused) instead of dropped.
constexpr unsigned kParseOptions = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_ws_pcdata |
                                   pugi::parse_fragment | pugi::parse_declaration | pugi::parse_doctype |
                                   pugi::parse_comments | pugi::parse_pi;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isXmlWhitespace(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

struct Decoded {
  char32_t codePoint;
  std::size_t length;
};

// The UTF-8 sequence at text[at]; nullopt for a truncated, overlong or
// otherwise invalid one (surrogates and values past U+10FFFF included).
std::optional<Decoded> decodeUtf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return Decoded{lead, 1};
  std::size_t length = 0;
  char32_t codePoint = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, codePoint = lead & 0x1Fu, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, codePoint = lead & 0x0Fu, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, codePoint = lead & 0x07u, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return std::nullopt;
  return Decoded{codePoint, length};
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character a reference names ("amp", "#38", "#x26"); nullopt for an
// entity a property list cannot define or a character XML cannot carry.
std::optional<char32_t> referencedCharacter(std::string_view name) {
  if (name == "amp") return U'&';
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    if (!(hex ? isHexDigit(c) : isDigit(c))) return std::nullopt;
    const std::uint32_t digit = isDigit(c) ? static_cast<std::uint32_t>(c - '0')
                                           : static_cast<std::uint32_t>(asciiLower(c) - 'a' + 10);
    value = value * (hex ? 16 : 10) + digit;
    if (value > 0x10FFFF) return std::nullopt;
  }
  if (!isXmlChar(value)) return std::nullopt;
  return value;
}

// Raw text or attribute value with its references replaced by characters;
// nullopt when one of them is malformed or unknown.
std::optional<std::string> resolveReferences(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  std::size_t at = 0;
  for (;;) {
    const std::size_t ampersand = raw.find('&', at);
    if (ampersand == std::string_view::npos) break;
    out.append(raw.substr(at, ampersand - at));
    const std::size_t semicolon = raw.find(';', ampersand);
    if (semicolon == std::string_view::npos) return std::nullopt;
    const std::optional<char32_t> c =
        referencedCharacter(raw.substr(ampersand + 1, semicolon - ampersand - 1));
    if (!c) return std::nullopt;
    appendUtf8(out, *c);
    at = semicolon + 1;
  }
  out.append(raw.substr(at));
  return out;
}

// XML reads every CR LF and lone CR as LF before anything else.
std::string normalizeLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// Checks an element's attributes and resolves their references; empty when
// they are fine.
std::string checkAttributes(pugi::xml_node node) {
  std::set<std::string_view> names;
  for (pugi::xml_attribute attribute : node.attributes()) {
    if (!names.insert(attribute.name()).second)
      return std::string("the attribute \"") + attribute.name() + "\" appears twice";
    const std::string_view raw = attribute.value();
    if (raw.find('<') != std::string_view::npos) return "an attribute value holds \"<\"";
    const std::optional<std::string> resolved = resolveReferences(raw);
    if (!resolved) return "an attribute value holds a malformed or unknown reference";
    attribute.set_value(resolved->c_str());
  }
  return {};
}

// The declaration holds version="1.0", then optionally encoding (UTF-8) and
// standalone, in that order.
std::string checkDeclaration(pugi::xml_node declaration) {
  const std::string_view expected[] = {"version", "encoding", "standalone"};
  std::size_t next = 0;
  for (pugi::xml_attribute attribute : declaration.attributes()) {
    const std::string_view name = attribute.name();
    const std::string_view value = attribute.value();
    while (next < std::size(expected) && expected[next] != name) ++next;
    if (next == std::size(expected)) return "its XML declaration is malformed";
    if (name == "version" && value != "1.0") return "it is not XML 1.0";
    if (name == "encoding" && !equalsIgnoringCase(value, "UTF-8"))
      return "it is encoded in " + std::string(value) + ", not UTF-8";
    if (name == "standalone" && value != "yes" && value != "no") return "its XML declaration is malformed";
    ++next;
  }
  if (!declaration.attribute("version")) return "its XML declaration has no version";
  return {};
}

bool isNameStart(char c) { return isAsciiLetter(c) || c == '_' || c == ':'; }
bool isNameChar(char c) { return isNameStart(c) || isDigit(c) || c == '.' || c == '-'; }
bool isPublicIdChar(char c) {
  return isAsciiLetter(c) || isDigit(c) || c == ' ' || c == '\n' ||
         std::string_view("-'()+,./:=?;!*#@$_%").find(c) != std::string_view::npos;
}

// What the parser keeps of a DOCTYPE (the text after "<!DOCTYPE") is a name
// and an optional external identifier: no internal subset, which could
// define entities.
bool isPlainDoctype(std::string_view text) {
  std::size_t at = 0;
  const auto skipSpace = [&] {
    const std::size_t start = at;
    while (at < text.size() && isXmlSpace(text[at])) ++at;
    return at > start;
  };
  const auto name = [&] {
    const std::size_t start = at;
    if (at < text.size() && isNameStart(text[at])) {
      while (at < text.size() && isNameChar(text[at])) ++at;
    }
    return text.substr(start, at - start);
  };
  const auto literal = [&](bool publicId) {
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return false;
    const char quote = text[at++];
    const std::size_t end = text.find(quote, at);
    if (end == std::string_view::npos) return false;
    for (; at < end; ++at) {
      if (publicId && !isPublicIdChar(text[at])) return false;
    }
    ++at;
    return true;
  };

  if (name().empty()) return false;
  const bool spaced = skipSpace();
  if (at == text.size()) return true;
  if (!spaced) return false;
  const std::string_view keyword = name();
  if (keyword == "PUBLIC") {
    if (!skipSpace() || !literal(true)) return false;
  } else if (keyword != "SYSTEM") {
    return false;
  }
  if (!skipSpace() || !literal(false)) return false;
  skipSpace();
  return at == text.size();
}

// Refuses what the parser lets through but XML does not allow, and resolves
// references in text and attribute values. text is what the document was
// parsed from. Empty when the markup is fine.
std::string checkMarkup(pugi::xml_document& document, std::string_view text) {
  int depth = 0;
  pugi::xml_node node = document.first_child();
  while (node) {
    switch (node.type()) {
      case pugi::node_pcdata: {
        const std::string_view raw = node.value();
        // Outside the top element only white space may stand, and no
        // reference to it: checked here, before references become characters.
        if (node.parent() == document && !isXmlWhitespace(raw)) return "it has text outside the top element";
        if (raw.find("]]>") != std::string_view::npos) return "text holds \"]]>\"";
        const std::optional<std::string> resolved = resolveReferences(raw);
        if (!resolved) return "text holds a malformed or unknown reference";
        node.set_value(resolved->c_str());
        break;
      }
      case pugi::node_comment: {
        const std::string_view comment = node.value();
        if (comment.find("--") != std::string_view::npos || (!comment.empty() && comment.back() == '-'))
          return "a comment holds \"--\"";
        break;
      }
      case pugi::node_pi:
        if (equalsIgnoringCase(node.name(), "xml")) return "a processing instruction is named \"xml\"";
        break;
      case pugi::node_declaration:
        if (std::string problem = checkAttributes(node); !problem.empty()) return problem;
        if (std::string problem = checkDeclaration(node); !problem.empty()) return problem;
        break;
      case pugi::node_doctype: {
        // The parser keeps no trace of the space "<!DOCTYPE" needs after it.
        const std::ptrdiff_t valueAt = node.offset_debug();
        if (valueAt < 1 || static_cast<std::size_t>(valueAt) > text.size() ||
            !isXmlSpace(text[valueAt - 1]) || !isPlainDoctype(node.value()))
          return "its DOCTYPE is malformed or has an internal subset";
        break;
      }
      case pugi::node_element:
        if (std::string problem = checkAttributes(node); !problem.empty()) return problem;
        break;
      default:
        break;
    }
    if (node.first_child()) {
      if (++depth > kMaxDepth) return "it is nested too deeply";
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) {
      node = node.parent();
      --depth;
    }
    if (node) node = node.next_sibling();
  }
  return {};
}

// Checks the document level: a declaration only at the start, a DOCTYPE
// only before the one top element, otherwise only comments, processing
// instructions and white space. Empty when it is so; otherwise the reason.
std::string checkDocumentLevel(const pugi::xml_document& document) {
  pugi::xml_node root;
  bool sawDoctype = false;
  bool first = true;
  for (pugi::xml_node node : document.children()) {
    switch (node.type()) {
      case pugi::node_declaration:
        if (!first) return "the XML declaration is not at the start";
        break;
      case pugi::node_doctype:
        if (root || sawDoctype) return "it has a misplaced DOCTYPE";
        sawDoctype = true;
        break;
      case pugi::node_element:
        if (root) return "it has more than one top element";
        root = node;
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata:
        if (!isWhitespaceText(node)) return "it has text outside the top element";
        break;
      default:
        break;
    }
    first = false;
  }
  if (!root) return "it has no top element";
  return {};
}

// The elements directly inside a container; false when it also holds text.
bool elementChildren(pugi::xml_node container, std::vector<pugi::xml_node>& elements) {
  for (pugi::xml_node child : container.children()) {
    switch (child.type()) {
      case pugi::node_element:
        elements.push_back(child);
        break;
      case pugi::node_pcdata:
        if (!isXmlWhitespace(child.value())) return false;
        break;
      case pugi::node_cdata:
        return false;
      default:
        break;
    }
  }
  return true;
}

bool isDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!isDigit(c)) return false;
  }
  return true;
}

// Decimal with an optional sign, or hexadecimal after "0x".
bool isInteger(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) {
    const std::string_view digits = text.substr(2);
    if (digits.empty()) return false;
    for (const char c : digits) {
      if (!isHexDigit(c)) return false;
    }
    return true;
  }
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  return isDigits(text);
}

// A decimal number with optional sign, fraction and exponent, or a signed
// "nan", "inf" or "infinity".
bool isReal(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (equalsIgnoringCase(text, "nan") || equalsIgnoringCase(text, "inf") ||
      equalsIgnoringCase(text, "infinity"))
    return true;
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    return at - start;
  };
  std::size_t mantissaDigits = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    mantissaDigits += digits();
  }
  if (mantissaDigits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  return at == text.size();
}

// YYYY-MM-DDTHH:MM:SSZ, a real instant.
bool isDate(std::string_view text) {
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z')
    return false;
  const auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) {
      if (!isDigit(text[i])) return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const int year = number(0, 4);
  const int month = number(5, 2);
  const int day = number(8, 2);
  const int hour = number(11, 2);
  const int minute = number(14, 2);
  const int second = number(17, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59)
    return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int daysInMonth[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return day <= daysInMonth[month - 1];
}

// Base64 with white space anywhere and padding only at the end.
bool isBase64(std::string_view text) {
  std::size_t length = 0;
  std::size_t padding = 0;
  for (const char c : text) {
    if (isXmlSpace(c)) continue;
    if (c == '=') {
      ++padding;
    } else if (padding > 0 || !(isAsciiLetter(c) || isDigit(c) || c == '+' || c == '/')) {
      return false;
    }
    ++length;
  }
  return length % 4 == 0 && padding <= 2;
}

// "a <dict>", "an <array>".
std::string elementWithArticle(const std::string& name) {
  const bool vowel = !name.empty() && std::string_view("aeiou").find(name[0]) != std::string_view::npos;
  return (vowel ? "an <" : "a <") + name + ">";
}

// Checks one element of the value tree under <plist>; empty when it is fine.
std::string checkValue(pugi::xml_node element) {
  const std::string name = element.name();
  const std::string named = elementWithArticle(name);
  const bool container = name == "plist" || name == "dict" || name == "array";
  if (container) {
    if (name == "plist" && element.parent().type() != pugi::node_document) return "<plist> is nested";
    std::vector<pugi::xml_node> children;
    if (!elementChildren(element, children)) return named + " holds text";
    if (name == "plist" && children.size() != 1) return "<plist> does not hold exactly one value";
    for (std::size_t i = 0; i < children.size(); ++i) {
      const bool keyPlace = name == "dict" && i % 2 == 0;
      if (isElementNamed(children[i], "key") != keyPlace) return named + " is not a well-formed " + name;
    }
    if (name == "dict" && children.size() % 2 != 0) return "a <dict> has a key without a value";
    return {};
  }
  const std::optional<std::string> text = textOnly(element);
  if (name == "key" || name == "string") return text ? "" : named + " holds elements";
  if (name == "true" || name == "false") return text && isXmlWhitespace(*text) ? "" : named + " is not empty";
  bool valid = false;
  if (name == "integer") {
    valid = text && isInteger(*text);
  } else if (name == "real") {
    valid = text && isReal(*text);
  } else if (name == "date") {
    valid = text && isDate(*text);
  } else if (name == "data") {
    valid = text && isBase64(*text);
  } else {
    return "it holds an unknown element <" + name + ">";
  }
  if (valid) return {};
  const std::string shown = text.value_or("");
  return named + " holds \"" + (shown.size() > 40 ? shown.substr(0, 40) + "..." : shown) + "\"";
}

std::string checkValues(pugi::xml_node plist) {
  for (pugi::xml_node node = plist; node;) {
    if (node.type() == pugi::node_element) {
      if (std::string problem = checkValue(node); !problem.empty()) return problem;
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != plist && !node.next_sibling()) node = node.parent();
    node = node == plist ? pugi::xml_node() : node.next_sibling();
  }
  return {};
}

// The parser writes a CR in text as it is, and a reader would take it for a
// line break; every CR left in a loaded tree came from a reference in text
// (line ends were normalised before parsing, and attribute values get their
// own escapes), and so does every CR an edit puts into text, so writing each
// one as a reference keeps the text exact.
class CarriageReturnEscapingWriter : public pugi::xml_writer {
 public:
  void write(const void* data, std::size_t size) override {
    for (const char c : std::string_view(static_cast<const char*>(data), size)) {
      if (c == '\r') {
        text += "&#13;";
        continue;
      }
      text += c;
    }
  }
  std::string text;
};

}  // namespace

std::optional<std::string> textOnly(pugi::xml_node element) {
  std::string text;
  for (pugi::xml_node child : element.children()) {
    switch (child.type()) {
      case pugi::node_pcdata:
      case pugi::node_cdata:
        text += child.value();
        break;
      case pugi::node_element:
        return std::nullopt;
      default:
        break;
    }
  }
  return text;
}

std::string characterProblem(std::string_view text, const std::string& subject) {
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<Decoded> decoded = decodeUtf8(text, at);
    if (!decoded) return subject + " is not valid UTF-8 (byte " + std::to_string(at) + ")";
    if (!isXmlChar(decoded->codePoint)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(decoded->codePoint));
      return subject + " holds the character " + code + ", which XML cannot carry (byte " +
             std::to_string(at) + ")";
    }
    at += decoded->length;
  }
  return {};
}

std::string loadXml(std::string_view bytes, pugi::xml_document& document) {
  if (std::string problem = characterProblem(bytes, "it"); !problem.empty()) return problem;
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  const std::string text = normalizeLineEnds(bytes);
  const pugi::xml_parse_result parsed =
      document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  if (!parsed) return std::string("it is not well-formed XML (") + parsed.description() + ")";
  if (std::string problem = checkMarkup(document, text); !problem.empty()) return problem;
  return checkDocumentLevel(document);
}

std::string load(std::string_view bytes, pugi::xml_document& document) {
  if (bytes.starts_with("bplist")) return "it is a binary property list, not an XML one";
  if (std::string problem = loadXml(bytes, document); !problem.empty()) return problem;
  const pugi::xml_node plist = document.document_element();
  if (!isElementNamed(plist, "plist"))
    return std::string("its top element is <") + plist.name() + ">, not <plist>";
  return checkValues(plist);
}

std::string save(const pugi::xml_document& document) {
  CarriageReturnEscapingWriter writer;
  document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return std::move(writer.text);
}

pugi::xml_node topValue(const pugi::xml_document& document) {
  pugi::xml_node plist = document.document_element();
  for (pugi::xml_node child : plist.children()) {
    if (child.type() == pugi::node_element) return child;
  }
  assert(false && "a loaded property list holds one value");
  return {};
}

bool isElementNamed(pugi::xml_node node, std::string_view name) {
  return node.type() == pugi::node_element && name == node.name();
}

bool isWhitespaceText(pugi::xml_node node) {
  return node.type() == pugi::node_pcdata && isXmlWhitespace(node.value());
}

std::string textOf(pugi::xml_node element) {
  std::optional<std::string> text = textOnly(element);
  assert(text && "a loaded property list has no elements inside scalars");
  return text.value_or("");
}

std::vector<DictEntry> dictEntries(pugi::xml_node dict) {
  std::vector<pugi::xml_node> elements;
  elementChildren(dict, elements);
  assert(elements.size() % 2 == 0 && "a loaded property list pairs every key with a value");
  std::vector<DictEntry> entries;
  for (std::size_t i = 0; i + 1 < elements.size(); i += 2)
    entries.push_back({textOf(elements[i]), elements[i + 1]});
  return entries;
}

}  // namespace xmlplist
