#include "tools/LoginItems.h"

#include "tools/XmlPropertyList.h"

#include <cassert>
#include <vector>

namespace loginitems {
namespace {

using xmlplist::isElementNamed;
using xmlplist::isWhitespaceText;

constexpr const char* kLoginItemsKey = "AutoLaunchedApplicationDictionary";

// What a new file starts from; the edit then adds the key as to any file.
constexpr std::string_view kNewFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<dict>\n"
    "</dict>\n"
    "</plist>\n";

EditResult notEditable(std::string reason) {
  return {EditResult::Status::NotEditable, {}, std::move(reason)};
}

// The indentation of the line a node starts: what follows the last line
// break in the white space before it.
std::string indentBefore(pugi::xml_node node) {
  const pugi::xml_node previous = node.previous_sibling();
  if (!isWhitespaceText(previous)) return {};
  const std::string_view space = previous.value();
  const std::size_t lineBreak = space.rfind('\n');
  return lineBreak == std::string_view::npos ? std::string() : std::string(space.substr(lineBreak + 1));
}

// Appends a new element on a line of its own, indented like its siblings
// (one tab deeper than its parent when it has none), before the white space
// that closes the parent.
pugi::xml_node appendOnOwnLine(pugi::xml_node parent, const char* name) {
  const std::string parentIndent = indentBefore(parent);
  std::string indent = parentIndent + "\t";
  for (pugi::xml_node child : parent.children()) {
    if (child.type() != pugi::node_element) continue;
    indent = indentBefore(child);
    break;
  }
  const std::string lineStart = "\n" + indent;
  const pugi::xml_node last = parent.last_child();
  if (isWhitespaceText(last)) {
    parent.insert_child_before(pugi::node_pcdata, last).set_value(lineStart.c_str());
    return parent.insert_child_before(name, last);
  }
  parent.append_child(pugi::node_pcdata).set_value(lineStart.c_str());
  const pugi::xml_node element = parent.append_child(name);
  if (!last) parent.append_child(pugi::node_pcdata).set_value(("\n" + parentIndent).c_str());
  return element;
}

// Removes an element together with the white space that starts its line.
void removeWithItsLine(pugi::xml_node element) {
  pugi::xml_node parent = element.parent();
  const pugi::xml_node previous = element.previous_sibling();
  if (isWhitespaceText(previous)) parent.remove_child(previous);
  parent.remove_child(element);
}

void appendLoginItem(pugi::xml_node array, std::string_view path) {
  const pugi::xml_node item = appendOnOwnLine(array, "dict");
  appendOnOwnLine(item, "key").text().set("Hide");
  appendOnOwnLine(item, "false");
  appendOnOwnLine(item, "key").text().set("Path");
  appendOnOwnLine(item, "string").text().set(std::string(path).c_str());
}

// The login items with exactly this path.
std::vector<pugi::xml_node> itemsWithPath(pugi::xml_node array, std::string_view path) {
  std::vector<pugi::xml_node> found;
  for (pugi::xml_node item : array.children()) {
    if (!isElementNamed(item, "dict")) continue;
    // As in any property-list reader, the last of repeated keys counts.
    pugi::xml_node itemPath;
    for (const xmlplist::DictEntry& field : xmlplist::dictEntries(item)) {
      if (field.key == "Path") itemPath = field.value;
    }
    if (isElementNamed(itemPath, "string") && xmlplist::textOf(itemPath) == path) found.push_back(item);
  }
  return found;
}

}  // namespace

std::string pathProblem(std::string_view path) {
  if (path.empty()) return "the path is empty";
  return xmlplist::characterProblem(path, "the path");
}

EditResult editLoginItems(const std::optional<std::string>& existing, Change change, std::string_view path) {
  assert(pathProblem(path).empty() && "the caller refuses paths a property list cannot hold");
  const bool noFile = !existing || existing->find_first_not_of(" \t\r\n") == std::string::npos;
  if (noFile && change == Change::Remove) return {};

  pugi::xml_document document;
  if (std::string problem = xmlplist::load(noFile ? kNewFile : std::string_view(*existing), document);
      !problem.empty())
    return notEditable(problem);
  const pugi::xml_node top = xmlplist::topValue(document);
  if (!isElementNamed(top, "dict"))
    return notEditable(std::string("its top value is <") + top.name() + ">, not <dict>");

  pugi::xml_node array;
  for (const xmlplist::DictEntry& entry : xmlplist::dictEntries(top)) {
    if (entry.key != kLoginItemsKey) continue;
    if (array) return notEditable(std::string(kLoginItemsKey) + " appears twice");
    if (!isElementNamed(entry.value, "array"))
      return notEditable(std::string(kLoginItemsKey) + " holds <" + entry.value.name() + ">, not <array>");
    array = entry.value;
  }
  const std::vector<pugi::xml_node> matches =
      array ? itemsWithPath(array, path) : std::vector<pugi::xml_node>();

  if (change == Change::Remove) {
    if (matches.empty()) return {};
    for (pugi::xml_node item : matches) removeWithItsLine(item);
  } else {
    if (!matches.empty()) return {};
    if (!array) {
      appendOnOwnLine(top, "key").text().set(kLoginItemsKey);
      array = appendOnOwnLine(top, "array");
    }
    appendLoginItem(array, path);
  }
  return {EditResult::Status::Changed, xmlplist::save(document), {}};
}

}  // namespace loginitems
