// deauthErrorWnd: "Deauthentication Error", shown when the user tries to give
// the password up while the schedule or Internet tuning still needs it.
#pragma once

#include "platform/Controls.h"
#include "platform/Window.h"

class deauthErrorWnd : public platform::SingleWindow<deauthErrorWnd> {
 public:
  deauthErrorWnd();
  void Open() override;

  platform::Canvas Canvas1{*this, "Canvas1"};
  platform::StaticText StaticText1{*this, "StaticText1", "Deauthentication Error"};
  platform::StaticText StaticText2{
      *this, "StaticText2",
      "Sorry, but you have to disaple the schedule and Internet Optimization before you "
      "can deauthenticate."};
  platform::PushButton PushButton1{*this, "PushButton1", "OK"};
};
