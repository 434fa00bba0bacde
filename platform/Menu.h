// MenuBar: the program's menus, their items and the enabling pass.
//
// Items are kept in the order they are added. Before a menu is shown (and
// before an item is chosen) enableItems() resets every item to its automatic
// state (autoEnable) and lets the application and then the front window
// enable what applies. choose() runs that pass and, for an enabled item,
// offers the item to the front window, then to the application, then to the
// platform's standard edit commands on the focused text field.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

class MenuItem {
 public:
  MenuItem(std::string name, std::string caption, std::string shortcut = {}, bool autoEnable = true);
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] const std::string& Text() const { return caption_; }
  void Text(const std::string& caption);
  /// "Command-Q" and the like; empty for none.
  [[nodiscard]] const std::string& shortcut() const { return shortcut_; }
  [[nodiscard]] bool Enabled() const { return enabled_; }
  void Enabled(bool enabled);
  [[nodiscard]] bool autoEnable() const { return autoEnable_; }
  [[nodiscard]] bool separator() const { return name_.empty() && caption_ == "-"; }
  /// The platform's standard meaning, if any: "cut", "copy", "paste",
  /// "clear", "about", "preferences", "quit". Front ends place items by it.
  [[nodiscard]] const std::string& role() const { return role_; }
  MenuItem& role(std::string role) {
    role_ = std::move(role);
    return *this;
  }

 private:
  std::string name_;
  std::string caption_;
  std::string shortcut_;
  bool autoEnable_;
  bool enabled_;
  std::string role_;
};

struct Menu {
  std::string name;
  std::string caption;
  std::vector<MenuItem> items;
};

class MenuBar {
 public:
  static MenuBar& instance();

  Menu& addMenu(const std::string& name, const std::string& caption);
  MenuItem& addItem(const std::string& menuName, MenuItem item);
  void addSeparator(const std::string& menuName);
  void clear();

  [[nodiscard]] const std::vector<Menu>& menus() const { return menus_; }
  /// The item with that name; nullptr if there is none.
  MenuItem* item(const std::string& name);

  /// The enabling pass, run before a menu is shown.
  void enableItems();
  /// A person chose the item: true when it was enabled and something handled it.
  bool choose(const std::string& name);

 private:
  std::vector<Menu> menus_;
};

}  // namespace platform
