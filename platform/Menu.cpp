/*
 * Keeps the process's single menu bar and notifies every model observer whenever menus, items,
 * captions or enabled states change. choose() runs the enabling pass, then offers the item by name
 * to the front window, the application, and finally the focused edit field by role.
 */
#include "platform/Menu.h"

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/ModelObserver.h"
#include "platform/Window.h"

namespace platform {

namespace {
void menusChanged() {
  ModelObservers::notify([](ModelObserver& observer) { observer.menusChanged(); });
}
}  // namespace

// An item starts enabled exactly when it is auto-enabled.
MenuItem::MenuItem(std::string name, std::string caption, std::string shortcut, bool autoEnable)
    : name_(std::move(name)),
      caption_(std::move(caption)),
      shortcut_(std::move(shortcut)),
      autoEnable_(autoEnable),
      enabled_(autoEnable) {}

void MenuItem::Text(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  menusChanged();
}

// Unchanged values notify no one, so an enabling pass that leaves states as they were sends no
// menusChanged.
void MenuItem::Enabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  menusChanged();
}

MenuBar& MenuBar::instance() {
  static MenuBar bar;
  return bar;
}

// An existing menu of that name is returned as it is; the caption given is then ignored.
Menu& MenuBar::addMenu(const std::string& name, const std::string& caption) {
  for (Menu& menu : menus_) {
    if (menu.name == name) return menu;
  }
  menus_.push_back(Menu{name, caption, {}});
  menusChanged();
  return menus_.back();
}

MenuItem& MenuBar::addItem(const std::string& menuName, MenuItem item) {
  // A missing menu is created with its name as caption.
  Menu& menu = addMenu(menuName, menuName);
  menu.items.push_back(std::move(item));
  menusChanged();
  return menu.items.back();
}

void MenuBar::addSeparator(const std::string& menuName) { addItem(menuName, MenuItem({}, "-", {}, false)); }

void MenuBar::clear() {
  menus_.clear();
  menusChanged();
}

MenuItem* MenuBar::item(const std::string& name) {
  // Separators have empty names, so they can never be found or chosen by name.
  if (name.empty()) return nullptr;
  for (Menu& menu : menus_) {
    for (MenuItem& candidate : menu.items) {
      if (candidate.name() == name) return &candidate;
    }
  }
  return nullptr;
}

// Resetting first gives the application and then the front window the last word; separators are
// reset to disabled.
void MenuBar::enableItems() {
  for (Menu& menu : menus_) {
    for (MenuItem& candidate : menu.items)
      candidate.Enabled(candidate.autoEnable() && !candidate.separator());
  }
  if (Application* app = Application::instance()) app->EnableMenuItems(*this);
  if (Window* front = Windows::front()) front->EnableMenuItems(*this);
}

bool MenuBar::choose(const std::string& name) {
  enableItems();
  MenuItem* chosen = item(name);
  if (chosen == nullptr || !chosen->Enabled()) return false;
  const std::string role = chosen->role();  // the item may go away while handled
  if (Window* front = Windows::front(); front != nullptr && front->MenuAction(name)) return true;
  if (Application* app = Application::instance(); app != nullptr && app->MenuAction(name)) return true;
  Window* front = Windows::front();
  EditField* field = front != nullptr ? front->focus() : nullptr;
  if (field == nullptr) return false;
  // Only the four edit roles map to field commands; any other role, such as quit, returns false.
  if (role == "cut") {
    field->Cut();
  } else if (role == "copy") {
    field->Copy();
  } else if (role == "paste") {
    field->Paste();
  } else if (role == "clear") {
    field->Clear();
  } else {
    return false;
  }
  return true;
}

}  // namespace platform
