// LoginItems: edits the login items of a loginwindow.plist held in memory.
//
// The login items are the key AutoLaunchedApplicationDictionary of the top
// dictionary of an XML property list: an array of dictionaries, each with a
// Path (string) and a Hide (boolean). Adding a path appends
// {Hide = false, Path = path} unless an entry with that exact path is already
// there; removing a path drops every entry whose Path is exactly that text.
// Items that are not dictionaries, or whose Path is not a string, never match
// and are kept; when an item repeats Path, the last one counts, as it does
// for any property-list reader. Removing the last item leaves an empty array.
// Everything else in the file (other keys, other entries, their order,
// comments, layout) is written back as it was read.
//
// The file must be an XML property list as XmlPropertyList reads it, whose
// top value is a dictionary and whose login-item key, when present, appears
// once and holds an array. Anything else (a binary property list, malformed XML, a value the
// system would not read) is refused, so that the caller leaves such a file
// exactly as it is instead of rewriting it from a guess: the system would
// not read the login items from it either.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace loginitems {

enum class Change { Add, Remove };

struct EditResult {
  enum class Status {
    Changed,      // text holds the new file
    Unchanged,    // nothing to do: the file stays as it is (or stays missing)
    NotEditable,  // reason says why; the file must be left alone
  };
  Status status = Status::Unchanged;
  std::string text;
  std::string reason;
};

/// Applies change to the file's bytes; existing is nullopt when there is no
/// file (a file of nothing but white space counts as none). A new file is an
/// XML property list with the Apple DOCTYPE. The path must pass pathProblem().
[[nodiscard]] EditResult editLoginItems(const std::optional<std::string>& existing, Change change,
                                        std::string_view path);

/// Why path cannot be a login item's Path (empty, not UTF-8, or holding a
/// character XML cannot carry); empty when it can.
[[nodiscard]] std::string pathProblem(std::string_view path);

}  // namespace loginitems
