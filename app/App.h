// App: Varnolt's application object. It holds every setting as a property
// (SettingsFields) and the state start-up keeps beside them, and its Open
// event runs the start-up: the system version test, the settings, the
// migration of settings written by earlier versions, and the main window.
#pragma once

#include "platform/Application.h"
#include "settings/Settings.h"

#include <string>

class App : public platform::Application, public SettingsFields {
 public:
  void Open() override;

  std::string bundleName;
  bool writePrefOK = false;
  bool firstRun = false;
  bool showFileVaultWarning = false;
  bool authenticated = false;
  std::string keychainPass;  // the administrator password in use; empty when not authenticated
  std::string adminPass;     // a password found in a settings file of an older version
};

/// The running application object.
App& app();

/// The major system version: "10.0" to "10.4", or "???" below 10.0; every
/// later system reads "10.4".
std::string osVersion();
/// True on Mac OS X 10.2 and later.
bool isMacOSX102();
