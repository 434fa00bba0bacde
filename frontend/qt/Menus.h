// MenuView: the model's menu bar (platform::MenuBar::instance()) as Qt menus.
//
// One QMenu per model menu, its items in the model's order with their
// captions, separators, enabling and shortcut texts ("Command-X" shows as
// Ctrl+X). Opening a menu first runs the model's enabling pass; choosing an
// item calls MenuBar::choose(). Items with a standard role stay where the
// model puts them (there is no application menu to move them to).
//
// Key shortcuts are separate, always-enabled actions attached to every
// window of the program, so that a shortcut asks the model, which runs the
// enabling pass itself, instead of obeying a state left from the last time a
// menu was open; text fields leave these keys to the menus.
//
// The menus are rebuilt when the model's structure changes (menus or items
// added, removed or renamed), and updated in place when only captions or
// enabling change. A rebuild never happens under an open menu: it waits for
// Qt's loop.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>

#include <map>
#include <string>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QWidget;

namespace frontend::desktop {

/// "Command-X" -> Ctrl+X, "Command-Shift-S" -> Ctrl+Shift+S; empty for none.
QKeySequence keySequenceFor(const std::string& shortcut);

class MenuView {
 public:
  MenuView();
  ~MenuView();
  MenuView(const MenuView&) = delete;
  MenuView& operator=(const MenuView&) = delete;

  /// The model's menus changed.
  void modelChanged();
  /// Shows the menus in a window's menu bar.
  void attach(QMenuBar* bar);
  /// Makes the shortcuts work while the window is active.
  void addShortcutsTo(QWidget* window);
  /// Whether the key press is one of the menus' shortcuts.
  [[nodiscard]] bool isShortcut(const QKeyEvent* event) const;

  /// The Qt menu of the model's menu name, and the action of an item (tests).
  [[nodiscard]] QMenu* menu(const std::string& name) const;
  [[nodiscard]] QAction* action(const std::string& itemName) const;

 private:
  void rebuild();
  void updateInPlace();
  [[nodiscard]] std::string structure() const;
  [[nodiscard]] bool menuOpen() const;

  QObject context_;
  std::string builtStructure_;
  std::vector<QMenu*> menus_;
  std::map<std::string, QMenu*> menusByName_;
  std::map<std::string, QAction*> actions_;
  std::vector<QAction*> shortcuts_;
  std::vector<QPointer<QMenuBar>> bars_;
  std::vector<QPointer<QWidget>> windows_;
  bool rebuildQueued_ = false;
  int inMenuSignal_ = 0;
};

}  // namespace frontend::desktop
