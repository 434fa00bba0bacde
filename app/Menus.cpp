/*
 * Rebuilds the menu bar from scratch each time it is called. The application menu is added first
 * so it shows first, but its items are added last. Items made with a trailing false start
 * disabled: the main window's enableMenuItems turns Uninstall on while no maintenance runs, and
 * Select All once a tuning field has been focused. Undo has no code that enables it.
 */
#include "app/Menus.h"

#include "platform/Menu.h"

using platform::MenuItem;

void buildMenuBar() {
  platform::MenuBar& bar = platform::MenuBar::instance();
  bar.clear();
  bar.addMenu("AppleMenu", "Varnolt");
  bar.addMenu("FileMenu", "File");
  bar.addMenu("EditMenu", "Edit");

  bar.addItem("FileMenu", MenuItem("fileUninstall", "Uninstall Varnolt...", "", false));
  bar.addItem("FileMenu", MenuItem("fileQuit", "Quit Varnolt", "Command-Q")).role("quit");

  bar.addItem("EditMenu", MenuItem("EditUndo", "Undo", "Command-Z", false));
  bar.addSeparator("EditMenu");
  bar.addItem("EditMenu", MenuItem("EditCut", "Cut", "Command-X")).role("cut");
  bar.addItem("EditMenu", MenuItem("EditCopy", "Copy", "Command-C")).role("copy");
  bar.addItem("EditMenu", MenuItem("EditPaste", "Paste", "Command-V")).role("paste");
  bar.addItem("EditMenu", MenuItem("EditClear", "Clear")).role("clear");
  bar.addSeparator("EditMenu");
  bar.addItem("EditMenu", MenuItem("editSelectAll", "Select All", "Command-A", false));

  bar.addItem("AppleMenu", MenuItem("appleAbout", "About Varnolt")).role("about");
  bar.addSeparator("AppleMenu");
  bar.addItem("AppleMenu", MenuItem("appleUpdateCheck", "Check for Updates..."));
  bar.addItem("AppleMenu", MenuItem("filePrefs", "Preferences...", "Command-;")).role("preferences");
}
