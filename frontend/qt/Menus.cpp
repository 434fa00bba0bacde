/*
 * Mirrors the model's menu bar as QMenus with two kinds of QAction. Each item has an action in its
 * menu that shows the caption, enabling and shortcut text. An item with a shortcut also has a
 * separate action added to each registered window, which carries the key. Both kinds call
 * MenuBar::choose with the item's name. modelChanged compares a string of names and shortcuts with
 * the one from the last rebuild to choose between updating in place and rebuilding, and it defers
 * a rebuild while a menu is open or an aboutToShow handler runs.
 */
#include "frontend/qt/Menus.h"

#include "platform/Menu.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace frontend::desktop {

namespace {

QString menuText(const std::string& caption) {
  // A Mac caption has no mnemonics: an ampersand is an ampersand.
  return QString::fromStdString(caption).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace

QKeySequence keySequenceFor(const std::string& shortcut) {
  if (shortcut.empty()) return {};
  QString text;
  std::string rest = shortcut;
  const std::pair<const char*, const char*> modifiers[] = {
      {"Command-", "Ctrl+"}, {"Shift-", "Shift+"}, {"Option-", "Alt+"}, {"Control-", "Meta+"}};
  // Repeats until a pass strips nothing, so modifiers may come in any order: "Shift-Command-S"
  // gives "Shift+" and then "Shift+Ctrl+" with "S" left over. A prefix is stripped only when
  // something follows it, so the key itself is never consumed.
  for (bool found = true; found;) {
    found = false;
    for (const auto& [mac, qt] : modifiers) {
      const std::string prefix(mac);
      if (rest.size() > prefix.size() && rest.compare(0, prefix.size(), prefix) == 0) {
        text += QLatin1String(qt);
        rest.erase(0, prefix.size());
        found = true;
      }
    }
  }
  text += QString::fromStdString(rest);
  return QKeySequence::fromString(text, QKeySequence::PortableText);
}

MenuView::MenuView() { rebuild(); }

MenuView::~MenuView() {
  for (QAction* shortcut : shortcuts_) delete shortcut;
  for (QMenu* menu : menus_) delete menu;
}

// The separator characters keep neighbouring names from running together, so different layouts
// give different strings; captions and enabling are left out because updateInPlace handles those.
std::string MenuView::structure() const {
  std::string text;
  for (const platform::Menu& menu : platform::MenuBar::instance().menus()) {
    text += menu.name + '\x1f';
    for (const platform::MenuItem& item : menu.items) text += item.name() + '\x1e' + item.shortcut() + '\x1d';
    text += '\x1c';
  }
  return text;
}

bool MenuView::menuOpen() const {
  for (QMenu* menu : menus_) {
    if (menu->isVisible()) return true;
  }
  return false;
}

void MenuView::modelChanged() {
  if (structure() == builtStructure_) {
    updateInPlace();
    return;
  }
  // Rebuilds at once only when no aboutToShow handler is on the stack and no menu is shown,
  // because rebuild deletes the QMenus and actions those would still be using.
  if (inMenuSignal_ == 0 && !menuOpen()) {
    rebuild();
    return;
  }
  // At most one deferred rebuild is queued; the zero-delay timer runs it from Qt's loop after
  // hiding any open menus.
  if (rebuildQueued_) return;
  rebuildQueued_ = true;
  QTimer::singleShot(0, &context_, [this] {
    rebuildQueued_ = false;
    for (QMenu* menu : menus_) menu->hide();
    rebuild();
  });
}

void MenuView::rebuild() {
  for (QAction* shortcut : shortcuts_) delete shortcut;
  shortcuts_.clear();
  for (QMenu* menu : menus_) delete menu;
  menus_.clear();
  menusByName_.clear();
  actions_.clear();
  builtStructure_ = structure();

  for (const platform::Menu& model : platform::MenuBar::instance().menus()) {
    auto* menu = new QMenu(menuText(model.caption));
    menus_.push_back(menu);
    menusByName_[model.name] = menu;
    // inMenuSignal_ is raised around the enabling pass, so any modelChanged that the pass causes
    // defers its rebuild instead of deleting the menu being shown.
    QObject::connect(menu, &QMenu::aboutToShow, &context_, [this] {
      ++inMenuSignal_;
      platform::MenuBar::instance().enableItems();
      --inMenuSignal_;
      updateInPlace();
    });
    for (const platform::MenuItem& item : model.items) {
      if (item.separator()) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(QString());
      actions_[item.name()] = action;
      // The lambdas capture a copy of the name, so they never refer to the model's item after the
      // model changes.
      const std::string name = item.name();
      QObject::connect(action, &QAction::triggered, &context_,
                       [name] { platform::MenuBar::instance().choose(name); });
      const QKeySequence keys = keySequenceFor(item.shortcut());
      if (keys.isEmpty()) continue;
      auto* shortcut = new QAction();
      shortcut->setShortcut(keys);
      // The key fires only while a window holding this action is active; windows get it through
      // addShortcutsTo.
      shortcut->setShortcutContext(Qt::WindowShortcut);
      QObject::connect(shortcut, &QAction::triggered, &context_,
                       [name] { platform::MenuBar::instance().choose(name); });
      shortcuts_.push_back(shortcut);
    }
  }
  updateInPlace();

  // Menu bars and windows that Qt has already deleted show as null QPointers and are dropped
  // before the new menus and shortcuts go to the rest.
  std::erase_if(bars_, [](const QPointer<QMenuBar>& bar) { return bar.isNull(); });
  for (const QPointer<QMenuBar>& bar : bars_) {
    bar->clear();
    for (QMenu* menu : menus_) bar->addMenu(menu);
  }
  std::erase_if(windows_, [](const QPointer<QWidget>& window) { return window.isNull(); });
  const QList<QAction*> shortcuts(shortcuts_.begin(), shortcuts_.end());
  for (const QPointer<QWidget>& window : windows_) window->addActions(shortcuts);
}

void MenuView::updateInPlace() {
  for (const platform::Menu& model : platform::MenuBar::instance().menus()) {
    auto menu = menusByName_.find(model.name);
    if (menu != menusByName_.end()) menu->second->setTitle(menuText(model.caption));
    for (const platform::MenuItem& item : model.items) {
      auto found = actions_.find(item.name());
      if (item.separator() || found == actions_.end()) continue;
      QString text = menuText(item.Text());
      const QKeySequence keys = keySequenceFor(item.shortcut());
      // The shortcut is shown after a tab; the key itself belongs to the
      // window's shortcut action.
      if (!keys.isEmpty()) text += QLatin1Char('\t') + keys.toString(QKeySequence::NativeText);
      found->second->setText(text);
      found->second->setEnabled(item.Enabled());
    }
  }
}

void MenuView::attach(QMenuBar* bar) {
  bars_.emplace_back(bar);
  for (QMenu* menu : menus_) bar->addMenu(menu);
}

void MenuView::addShortcutsTo(QWidget* window) {
  windows_.emplace_back(window);
  window->addActions(QList<QAction*>(shortcuts_.begin(), shortcuts_.end()));
}

bool MenuView::isShortcut(const QKeyEvent* event) const {
  const QKeySequence pressed(event->keyCombination());
  for (const QAction* shortcut : shortcuts_) {
    if (shortcut->shortcut() == pressed) return true;
  }
  return false;
}

QMenu* MenuView::menu(const std::string& name) const {
  auto found = menusByName_.find(name);
  return found == menusByName_.end() ? nullptr : found->second;
}

QAction* MenuView::action(const std::string& itemName) const {
  auto found = actions_.find(itemName);
  return found == actions_.end() ? nullptr : found->second;
}

}  // namespace frontend::desktop
