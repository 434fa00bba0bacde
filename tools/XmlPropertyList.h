// XmlPropertyList: reads an XML property list strictly into a pugixml tree,
// and writes such a tree back.
//
// pugixml forgives a lot: it passes unknown entities through as text, drops
// text outside the top element, takes a broken DOCTYPE. load() adds the
// checks of a property-list reader, so that what it accepts is a property
// list the system reads as well: UTF-8 XML without an internal DTD subset
// and with only the predefined entities, one <plist> holding one value, and
// every value a known element with valid content (keys alternating with
// values in <dict>, base64 in <data>, ISO 8601 instants in <date>, decimal
// or hexadecimal <integer>, decimal <real>, empty <true/> and <false/>).
// Anything else is refused with a reason; a file is never repaired.
//
// In a loaded tree, text nodes hold characters (references resolved), and
// the white space between elements, comments and processing instructions are
// kept, so save() gives the file back in its own layout. save() writes UTF-8
// without a byte-order mark; the declaration and the DOCTYPE come out in
// pugixml's spelling, with the same content.
#pragma once

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xmlplist {

/// Parses bytes into document. Empty when they are a property list;
/// otherwise why not (document is then unspecified).
[[nodiscard]] std::string load(std::string_view bytes, pugi::xml_document& document);

/// The XML part of load(), for other XML formats: parses bytes into
/// document with the same checks of characters, markup, references and
/// DOCTYPE, and requires exactly one top element
/// (document.document_element()) with nothing but white space, comments,
/// processing instructions, a leading declaration and a DOCTYPE before it
/// around it. Text and attribute values hold characters (references
/// resolved). Empty when the bytes are such a document; otherwise why not.
[[nodiscard]] std::string loadXml(std::string_view bytes, pugi::xml_document& document);

/// Why text cannot stand in an XML document (it is not UTF-8, or holds a
/// character XML 1.0 excludes), speaking of it as subject; empty when it can.
[[nodiscard]] std::string characterProblem(std::string_view text, const std::string& subject);

/// The bytes of a loaded (and possibly edited) document.
[[nodiscard]] std::string save(const pugi::xml_document& document);

/// The value inside <plist> of a loaded document.
[[nodiscard]] pugi::xml_node topValue(const pugi::xml_document& document);

[[nodiscard]] bool isElementNamed(pugi::xml_node node, std::string_view name);
[[nodiscard]] bool isWhitespaceText(pugi::xml_node node);

/// The text an element holds (its text and CDATA pieces); nullopt when it
/// holds an element.
[[nodiscard]] std::optional<std::string> textOnly(pugi::xml_node element);

/// The text of a <key>, <string> or other scalar value of a loaded document.
[[nodiscard]] std::string textOf(pugi::xml_node element);

struct DictEntry {
  std::string key;
  pugi::xml_node value;
};
/// The key/value pairs of a <dict> of a loaded document, in order.
[[nodiscard]] std::vector<DictEntry> dictEntries(pugi::xml_node dict);

}  // namespace xmlplist
