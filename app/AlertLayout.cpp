/*
 * Places the parts of the small alert windows, working from the window's own size.
 */
#include "app/AlertLayout.h"

#include "app/App.h"
#include "platform/Window.h"

namespace {
constexpr int kMargin = 20;
constexpr int kPictureSize[2] = {67, 65};
// 20 + 67 + 16 = 103: the text starts 16 past the picture's right edge.
constexpr int kTextLeft = kMargin + 67 + 16;
constexpr int kButtonWidth = 82;
constexpr int kButtonHeight = 20;
constexpr int kButtonGap = 12;
}  // namespace

std::string pictureForSystem(const std::string& pantherPicture, const std::string& jaguarPicture) {
  const std::string version = osVersion();
  // Uses the main application's osVersion, which names 10.4 separately; every other answer gets
  // the 10.2 picture.
  return version == "10.3" || version == "10.4" ? pantherPicture : jaguarPicture;
}

void layoutAlertWindow(platform::Window& window, platform::Canvas& picture, platform::StaticText* heading,
                       std::initializer_list<platform::StaticText*> messages,
                       std::initializer_list<platform::PushButton*> buttons) {
  const int width = window.Width();
  const int height = window.Height();
  const int textWidth = width - kTextLeft - kMargin;
  picture.setBounds(kMargin, 14, kPictureSize[0], kPictureSize[1]);

  int top = 14;
  if (heading != nullptr) {
    heading->setBounds(kTextLeft, top, textWidth, 18);
    heading->Bold(true);
    heading->TextSize(13);
    top += 24;
  }
  // The messages share the room between the heading and the buttons.
  const int buttonTop = height - kMargin - kButtonHeight;
  // For a 420 by 150 window with a heading: buttonTop = 150 - 20 - 20 = 110, top = 38, room = 110
  // - 8 - 38 = 64, and a single message gets all 64.
  const int room = buttonTop - 8 - top;
  const int count = static_cast<int>(messages.size());
  for (platform::StaticText* message : messages) {
    const int each = count > 0 ? room / count : room;
    message->setBounds(kTextLeft, top, textWidth, each);
    // A message left at text size 0 gets 11.
    if (message->TextSize() == 0) message->TextSize(11);
    top += each;
  }

  int right = width - kMargin;
  // Walks from the last button: with width 420 it sits at 318 and the one before it at 224, each
  // 82 wide with 12 between.
  for (auto it = buttons.end(); it != buttons.begin();) {
    platform::PushButton* button = *--it;
    button->setBounds(right - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    right -= kButtonWidth + kButtonGap;
  }
}
