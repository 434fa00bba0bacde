// App: Varnolt's application object. Its Open event runs the start-up: the
// system version test, then (as the program grows) the settings and the main
// window.
#pragma once

#include "platform/Application.h"

#include <string>

class App : public platform::Application {
 public:
  void Open() override;
};

/// The major system version: "10.0" to "10.4", or "???" below 10.0; every
/// later system reads "10.4".
std::string osVersion();
/// True on Mac OS X 10.2 and later.
bool isMacOSX102();
