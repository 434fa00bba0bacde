// passErrorWnd: "Incorrect Password", shown over the Authenticate window when
// the password was refused. Closing it empties the password field for
// another try.
#pragma once

#include "platform/Controls.h"
#include "platform/Window.h"

class passErrorWnd : public platform::SingleWindow<passErrorWnd> {
 public:
  passErrorWnd();
  void Open() override;
  void CloseEvent() override;

  platform::Canvas Canvas1{*this, "Canvas1"};
  platform::StaticText StaticText1{*this, "StaticText1", "Sorry, you entered an invalid password."};
  platform::StaticText StaticText2{*this, "StaticText2", "Please enter your system admin user password."};
  platform::PushButton PushButton1{*this, "PushButton1", "OK"};
};
