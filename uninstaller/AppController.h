// AppController: the uninstaller's application delegate. When the program has
// finished launching it asks once for confirmation, removes every location
// that any version of Varnolt was installed in, the support folder, the
// settings file and the installer receipt, says whether anything was found,
// and quits. It runs with the rights of the user who started it; whatever
// that user may not remove counts as not found.
#pragma once

#include "platform/Files.h"

#include <functional>
#include <string>

class AppController {
 public:
  /// Removes an item with everything inside it, never following a symbolic
  /// link; true when the item was there and is gone.
  using Remover = std::function<bool(const platform::FolderItem&)>;

  /// The version this uninstaller removes, with every earlier one.
  static constexpr const char* kVersion = "4.7.4";

  explicit AppController(Remover remover = platform::removeTree);

  /// Does all the work, from the confirmation to quitting the application.
  void applicationDidFinishLaunching();

 private:
  /// True when the user chose "Uninstall".
  static bool confirmUninstall();
  static void reportResult(int missing);
  static void terminate();

  Remover remover_;
};
