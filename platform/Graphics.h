// Graphics: what a Paint handler draws, kept as a list of drawing operations.
//
// The model has no pixels. A canvas's Paint handler draws into a Graphics
// object that records each operation with the pen state it was made with;
// the canvas keeps the list from its latest paint, the desktop front end
// replays it, and the automation front end shows it. Coordinates are points
// relative to the canvas's top left corner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Color {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Color&, const Color&) = default;
  /// "#RRGGBB".
  [[nodiscard]] std::string hex() const;
  /// Parses "#RRGGBB"; returns false and leaves out unchanged on bad text.
  static bool fromHex(const std::string& text, Color& out);
};

inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kWhite{255, 255, 255};

struct DrawOperation {
  enum class Kind { Picture, String, FillRect, FrameRect };
  Kind kind = Kind::Picture;
  std::string text;  // picture name, or the string drawn
  int x = 0;
  int y = 0;  // strings: the baseline
  int width = 0;
  int height = 0;
  Color color;
  int textSize = 0;
  std::string textFont;
  bool bold = false;
  bool underline = false;
};

class Graphics {
 public:
  Graphics(int width, int height) : width_(width), height_(height) {}

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }

  // Pen state, used by the operations that follow.
  Color ForeColor;
  int TextSize = 12;
  std::string TextFont = "System";
  bool Bold = false;
  bool Underline = false;

  void DrawPicture(const std::string& pictureName, int x, int y);
  void DrawString(const std::string& text, int x, int baseline);
  void FillRect(int x, int y, int width, int height);
  void DrawRect(int x, int y, int width, int height);

  [[nodiscard]] const std::vector<DrawOperation>& operations() const { return operations_; }
  std::vector<DrawOperation> takeOperations() { return std::move(operations_); }

 private:
  DrawOperation withPen(DrawOperation::Kind kind) const;
  int width_;
  int height_;
  std::vector<DrawOperation> operations_;
};

}  // namespace platform
