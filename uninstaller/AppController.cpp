#include "uninstaller/AppController.h"

#include "platform/Application.h"
#include "platform/EventLoop.h"

#include <cassert>
#include <utility>

namespace {

// Every name a version of Varnolt was installed under, tried in this order.
// The three earliest names are in both lists; trying them twice does no harm,
// as the second removal finds nothing.
constexpr const char* kApplicationPaths1[] = {
    "/Applications/Varnolt 1.0",   "/Applications/Varnolt 1.0.1", "/Applications/Varnolt 1.1",
    "/Applications/Varnolt 2.0",   "/Applications/Varnolt 2.1",   "/Applications/Varnolt 3.0",
    "/Applications/Varnolt 3.1",   "/Applications/Varnolt 3.1.1", "/Applications/Varnolt 3.1.2",
    "/Applications/Varnolt 3.1.3", "/Applications/Varnolt 3.1.4", "/Applications/Varnolt 4.0",
    "/Applications/Varnolt 4.0.1", "/Applications/Varnolt 4.0.2", "/Applications/Varnolt 4.0.3",
    "/Applications/Varnolt 4.0.4", "/Applications/Varnolt 4.0.5", "/Applications/Varnolt 4.0.6",
    "/Applications/Varnolt 4.1",   "/Applications/Varnolt 4.5",   "/Applications/Varnolt 4.5.1",
    "/Applications/Varnolt 4.5.2", "/Applications/Varnolt 4.5.3", "/Applications/Varnolt 4.5.4",
    "/Applications/Varnolt 4.6",   "/Applications/Varnolt 4.6.1", "/Applications/Varnolt 4.6.2",
    "/Applications/Varnolt 4.7",   "/Applications/Varnolt 4.7.1", "/Applications/Varnolt 4.7.2",
    "/Applications/Varnolt 4.7.3", "/Applications/Varnolt 4.7.4",
};

constexpr const char* kApplicationPaths2[] = {
    "/Applications/Varnolt 1.0",       "/Applications/Varnolt 1.0.1",     "/Applications/Varnolt 1.1",
    "/Applications/Varnolt 2.0.app",   "/Applications/Varnolt 2.1.app",   "/Applications/Varnolt 3.0.app",
    "/Applications/Varnolt 3.1.app",   "/Applications/Varnolt 3.1.1.app", "/Applications/Varnolt 3.1.2.app",
    "/Applications/Varnolt 3.1.3.app", "/Applications/Varnolt 3.1.4.app", "/Applications/Varnolt 4.0.app",
    "/Applications/Varnolt 4.0.1.app", "/Applications/Varnolt 4.0.2.app", "/Applications/Varnolt 4.0.3.app",
    "/Applications/Varnolt 4.0.4.app", "/Applications/Varnolt 4.0.5.app", "/Applications/Varnolt 4.0.6.app",
    "/Applications/Varnolt 4.1.app",   "/Applications/Varnolt 4.5.app",   "/Applications/Varnolt 4.5.1.app",
    "/Applications/Varnolt 4.5.2.app", "/Applications/Varnolt 4.5.3.app", "/Applications/Varnolt 4.5.4.app",
    "/Applications/Varnolt 4.6.app",   "/Applications/Varnolt 4.6.1.app", "/Applications/Varnolt 4.6.2.app",
    "/Applications/Varnolt 4.7.app",   "/Applications/Varnolt 4.7.1.app", "/Applications/Varnolt 4.7.2.app",
    "/Applications/Varnolt 4.7.3.app", "/Applications/Varnolt 4.7.4.app",
};

constexpr const char* kSupportFolder = "/Library/Application Support/Halcyne/VRN";
constexpr const char* kSettingsFile = "~/Library/Preferences/Varnolt Preferences";
constexpr const char* kReceipt = "/Library/Receipts/Varnolt.pkg";

// The application, the support folder, the settings file and the receipt.
constexpr int kComponents = 4;

// The format with its first "%@" replaced by the argument.
std::string formatted(std::string format, const std::string& argument) {
  const std::size_t at = format.find("%@");
  if (at != std::string::npos) format.replace(at, 2, argument);
  return format;
}

}  // namespace

AppController::AppController(Remover remover) : remover_(std::move(remover)) {
  assert(remover_ && "the controller needs a way to remove items");
}

void AppController::applicationDidFinishLaunching() {
  platform::Beep();
  if (!confirmUninstall()) {
    terminate();
    return;
  }

  int missing = 0;
  // Every path is tried whatever the earlier ones gave: several versions may
  // be installed side by side.
  bool found = false;
  for (const char* path : kApplicationPaths1) {
    if (remover_(platform::volumeItem(path))) found = true;
  }
  for (const char* path : kApplicationPaths2) {
    if (remover_(platform::volumeItem(path))) found = true;
  }
  if (!found) ++missing;
  if (!remover_(platform::volumeItem(kSupportFolder))) ++missing;
  if (!remover_(platform::FolderItem(platform::expandTilde(kSettingsFile)))) ++missing;
  if (!remover_(platform::volumeItem(kReceipt))) ++missing;

  platform::Beep();
  reportResult(missing);
  terminate();
}

bool AppController::confirmUninstall() {
  platform::AlertRequest alert;
  alert.title = "Uninstalling Varnolt";
  alert.message = formatted("Are you sure you want to uninstall Varnolt? (version %@ and earlier)", kVersion);
  alert.buttons = {"Uninstall", "Cancel"};
  const int button = platform::ShowAlert(alert);
  // When the program is ended while the alert waits (its automation input
  // closed), the alert comes back with its default button, "Uninstall", that
  // nobody pressed. Only a person's answer may remove anything.
  if (platform::EventLoop::current().quitRequested()) return false;
  return button == 0;
}

void AppController::reportResult(int missing) {
  platform::AlertRequest alert;
  alert.buttons = {"OK"};
  if (missing < kComponents) {
    alert.title = "Uninstallation Complete";
    alert.message = "Varnolt was successfully uninstalled.";
  } else {
    alert.title = "No Installation Found";
    alert.message = "No components of Varnolt appear to be installed on your computer.";
  }
  platform::ShowAlert(alert);
}

void AppController::terminate() {
  platform::Application* application = platform::Application::instance();
  assert(application != nullptr && "the application object runs its delegate");
  application->Quit();
}
