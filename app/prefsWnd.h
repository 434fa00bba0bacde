// prefsWnd: the Preferences sheet, which edits three settings. Save stores
// them in the application object; the settings file gets them at the next
// write.
#pragma once

#include "platform/Controls.h"
#include "platform/Window.h"

class prefsWnd : public platform::SingleWindow<prefsWnd> {
 public:
  prefsWnd();
  void Open() override;

  platform::StaticText StaticText1{*this, "StaticText1", "Preferences"};
  platform::CheckBox CheckBox3{*this, "CheckBox3", "Automatically check for new versions at launch"};
  platform::CheckBox restartWarningBox{
      *this, "restartWarningBox", "Don't show restart warning window when beginning applicable processes."};
  platform::CheckBox CheckBox1{
      *this, "CheckBox1",
      "Restart automatically after SCHEDULED System Optimization/Cache Cleaning (not "
      "recommended unless needed for a specific reason)"};
  platform::PushButton ok{*this, "ok", "Save"};
  platform::PushButton PushButton1{*this, "PushButton1", "Cancel"};

 private:
  void ok_Action();
};
