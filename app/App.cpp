#include "app/App.h"

#include "platform/SystemInfo.h"

#include <cassert>

void App::Open() {
  if (!isMacOSX102()) {
    platform::Beep();
    platform::MsgBox("Sorry, Varnolt requires Mac OS 10.2 or later.");
    Quit();
    return;
  }
}

std::string osVersion() {
  const int version = platform::systemVersion();
  if (version >= 0x1040) return "10.4";
  if (version >= 0x1030) return "10.3";
  if (version >= 0x1020) return "10.2";
  if (version >= 0x1010) return "10.1";
  if (version >= 0x1000) return "10.0";
  return "???";
}

bool isMacOSX102() { return platform::systemVersion() >= 0x1020; }

App& app() {
  auto* application = dynamic_cast<App*>(platform::Application::instance());
  assert(application != nullptr && "the App object exists while the program runs");
  return *application;
}
