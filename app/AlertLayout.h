// The look shared by the small alert windows (range error, FileVault
// warning, restart warning, version alert, incorrect password,
// de-authentication error, uninstall notice): a 67 by 65 picture at the top
// left chosen by the system version, a bold heading, a message below it, and
// push buttons along the bottom right edge, the default one rightmost.
#pragma once

#include "platform/Controls.h"

#include <initializer_list>
#include <string>

/// The picture for Mac OS X 10.3 and 10.4, or the one for 10.2 on any other version.
std::string pictureForSystem(const std::string& pantherPicture, const std::string& jaguarPicture);

/// Places the parts of a small alert window. heading may be nullptr (the
/// message then starts at the top); buttons are given left to right.
void layoutAlertWindow(platform::Window& window, platform::Canvas& picture, platform::StaticText* heading,
                       std::initializer_list<platform::StaticText*> messages,
                       std::initializer_list<platform::PushButton*> buttons);
