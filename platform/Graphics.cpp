/*
 * Records drawing calls as a list of DrawOperation values instead of drawing pixels, and converts
 * colors to and from "#RRGGBB" text. Each draw method starts from withPen(), which copies the
 * current pen fields into a new operation, then fills in its geometry or text and appends it to
 * operations_, so later pen changes never alter operations already recorded.
 */
#include "platform/Graphics.h"

#include <cstdio>

namespace platform {

std::string Color::hex() const {
  // Seven characters plus the terminating NUL; each channel is 0 to 255, so %02X always gives
  // exactly two digits.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", red, green, blue);
  return buffer;
}

bool Color::fromHex(const std::string& text, Color& out) {
  if (text.size() != 7 || text[0] != '#') return false;
  unsigned value = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    const char c = text[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    // Builds the 24-bit value one hex digit at a time: "#1A2B3C" ends as 0x1A2B3C.
    value = value * 16 + digit;
  }
  // The shifts pick out each channel and the uint8_t casts keep only the low byte: 0x1A2B3C gives
  // red 0x1A, green 0x2B, blue 0x3C.
  out = Color{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
              static_cast<std::uint8_t>(value)};
  return true;
}

DrawOperation Graphics::withPen(DrawOperation::Kind kind) const {
  DrawOperation operation;
  operation.kind = kind;
  operation.color = ForeColor;
  operation.textSize = TextSize;
  operation.textFont = TextFont;
  operation.bold = Bold;
  operation.underline = Underline;
  return operation;
}

void Graphics::DrawPicture(const std::string& pictureName, int x, int y) {
  DrawOperation operation = withPen(DrawOperation::Kind::Picture);
  operation.text = pictureName;
  operation.x = x;
  operation.y = y;
  operations_.push_back(std::move(operation));
}

void Graphics::DrawString(const std::string& text, int x, int baseline) {
  DrawOperation operation = withPen(DrawOperation::Kind::String);
  operation.text = text;
  operation.x = x;
  operation.y = baseline;
  operations_.push_back(std::move(operation));
}

void Graphics::FillRect(int x, int y, int width, int height) {
  DrawOperation operation = withPen(DrawOperation::Kind::FillRect);
  operation.x = x;
  operation.y = y;
  operation.width = width;
  operation.height = height;
  operations_.push_back(std::move(operation));
}

void Graphics::DrawRect(int x, int y, int width, int height) {
  DrawOperation operation = withPen(DrawOperation::Kind::FrameRect);
  operation.x = x;
  operation.y = y;
  operation.width = width;
  operation.height = height;
  operations_.push_back(std::move(operation));
}

}  // namespace platform
