// fileVaultWarningWnd: the warning, shown at the first start and after an
// upgrade, that cache cleaning must not be used with FileVault.
#pragma once

#include "platform/Controls.h"
#include "platform/Window.h"

// A single shared window. mainWnd::Open beeps and shows it when App::showFileVaultWarning is set,
// which App's settings migration decides.
class fileVaultWarningWnd : public platform::SingleWindow<fileVaultWarningWnd> {
 public:
  fileVaultWarningWnd();
  void Open() override;

  // The picture area for the caution icon. It is empty until Open sets its backdrop with
  // pictureForSystem.
  platform::Canvas Canvas1{*this, "Canvas1"};
  platform::StaticText StaticText1{*this, "StaticText1", "Warning"};
  // The body text. Each "\r" is a line break, so the pair starts a second paragraph after a blank
  // line.
  platform::StaticText StaticText2{*this, "StaticText2",
                                   "Varnolt's System/Application Cache Cleaning feature is not compatible "
                                   "with Apple's FileVault technology.  "
                                   "Using Varnolt's \"Cache\" or \"Optimize\" tabs (including the \"Clean "
                                   "system/application cache\" option under "
                                   "the \"Schedule\" tab) while FileVault is enabled could result in serious "
                                   "data loss.  Please note that all "
                                   "other funcations are safe.\r\rTo check if you have FileVault enabled, "
                                   "use the \"Security\" preference pane "
                                   "inside the System Preferences application."};
  platform::PushButton PushButton1{*this, "PushButton1", "OK"};
};
