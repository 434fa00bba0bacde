// The kinds of controls a window is built from.
//
// Setting a value from code runs the same event a user's change would, and
// only when the value really changes: CheckBox::Value runs Action,
// RadioButton::Value(true) runs Action (and clears the other buttons of its
// group), PopupMenu::ListIndex, ListBox::ListIndex and TabPanel::Value run
// Change, EditField::Text, SelText, AppendText and typing run TextChange,
// and selection changes run SelChange. Methods named after a user's action
// (push, click, typeText, chooseRow, press..., mouse...) are what front ends
// call for a person; they do not check reachability (front ends do).
//
// Text positions (selection start and length) count characters (Unicode code
// points), not bytes. Line breaks in texts may be CR, LF or CR LF.
#pragma once

#include "platform/Control.h"
#include "platform/Graphics.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

class PushButton : public Control {
 public:
  PushButton(Window& window, std::string name, std::string caption = {});
  [[nodiscard]] const std::string& Caption() const { return caption_; }
  void Caption(const std::string& caption);
  [[nodiscard]] bool Default() const { return default_; }
  void Default(bool isDefault);
  [[nodiscard]] bool Cancel() const { return cancel_; }
  void Cancel(bool isCancel);
  /// A person pressed the button.
  void push();
  std::function<void()> Action;
  void describe(std::vector<Property>& out) const override;

 private:
  std::string caption_;
  bool default_ = false;
  bool cancel_ = false;
};

class CheckBox : public Control {
 public:
  CheckBox(Window& window, std::string name, std::string caption = {});
  [[nodiscard]] const std::string& Caption() const { return caption_; }
  void Caption(const std::string& caption);
  [[nodiscard]] bool Value() const { return value_; }
  void Value(bool value);
  void click() { Value(!value_); }
  std::function<void()> Action;
  void describe(std::vector<Property>& out) const override;

 private:
  std::string caption_;
  bool value_ = false;
};

class RadioButton : public Control {
 public:
  /// Buttons with the same parent (and tab page) and the same group number
  /// exclude each other.
  RadioButton(Window& window, std::string name, std::string caption = {}, int group = 0);
  [[nodiscard]] const std::string& Caption() const { return caption_; }
  void Caption(const std::string& caption);
  [[nodiscard]] bool Value() const { return value_; }
  /// true selects this button and clears the others of its group.
  void Value(bool value);
  [[nodiscard]] int group() const { return group_; }
  void click() { Value(true); }
  std::function<void()> Action;
  void describe(std::vector<Property>& out) const override;

 private:
  bool sameGroup(const RadioButton& other) const;
  std::string caption_;
  int group_;
  bool value_ = false;
};

class PopupMenu : public Control {
 public:
  PopupMenu(Window& window, std::string name);
  void AddRow(const std::string& text);
  void DeleteAllRows();
  [[nodiscard]] int ListCount() const { return static_cast<int>(rows_.size()); }
  [[nodiscard]] std::string List(int row) const;
  /// The chosen row, -1 for none. Out-of-range values are ignored.
  [[nodiscard]] int ListIndex() const { return listIndex_; }
  void ListIndex(int row);
  /// The text of the chosen row, empty for none.
  [[nodiscard]] std::string Text() const { return List(listIndex_); }
  void chooseRow(int row) { ListIndex(row); }
  std::function<void()> Change;
  void describe(std::vector<Property>& out) const override;

 private:
  std::vector<std::string> rows_;
  int listIndex_ = -1;
};

class EditField : public Control {
 public:
  EditField(Window& window, std::string name, bool multiline = false);

  [[nodiscard]] bool Multiline() const { return multiline_; }
  [[nodiscard]] const std::string& Text() const { return text_; }
  /// Replaces the whole text (one TextChange); the insertion point goes to the end.
  void Text(const std::string& text);
  /// Adds to the end without copying what is there: megabytes of tool output
  /// go in piece by piece. The selection stays where it was.
  void AppendText(const std::string& text);
  [[nodiscard]] int length() const { return characterCount_; }
  [[nodiscard]] int lineCount() const { return lineBreaks_ + 1; }

  [[nodiscard]] int SelStart() const { return selStart_; }
  void SelStart(int start);
  [[nodiscard]] int SelLength() const { return selLength_; }
  void SelLength(int length);
  void select(int start, int length);
  [[nodiscard]] std::string SelText() const;
  /// Replaces the selection; the insertion point follows the new text.
  void SelText(const std::string& text);

  [[nodiscard]] Color TextColor() const { return textColor_; }
  void TextColor(Color color);
  [[nodiscard]] const std::string& TextFont() const { return textFont_; }
  void TextFont(const std::string& font);
  [[nodiscard]] int TextSize() const { return textSize_; }
  void TextSize(int size);
  [[nodiscard]] Color BackColor() const { return backColor_; }
  void BackColor(Color color);
  [[nodiscard]] bool ReadOnly() const { return readOnly_; }
  void ReadOnly(bool readOnly);
  /// Shows bullets instead of the text to a person.
  [[nodiscard]] bool Password() const { return password_; }
  void Password(bool password);
  /// The first line shown; clamped to the lines there are.
  [[nodiscard]] int ScrollPosition() const { return scrollPosition_; }
  void ScrollPosition(int line);
  [[nodiscard]] bool hasFocus() const;

  /// A person typed: one TextChange per character, each at the selection.
  void typeText(const std::string& text);
  void Cut();
  void Copy() const;
  void Paste();
  void Clear();

  std::function<void()> TextChange;
  std::function<void()> SelChange;
  std::function<void()> GotFocus;
  std::function<void()> LostFocus;
  void describe(std::vector<Property>& out) const override;

 private:
  friend class Window;
  void replaceRange(int start, int length, const std::string& text);
  void countAppended(const std::string& text);
  void recount();
  std::size_t byteOffset(int characterIndex) const;
  void focusChanged(bool focused);

  bool multiline_;
  std::string text_;
  int characterCount_ = 0;
  int lineBreaks_ = 0;
  bool endsInCarriageReturn_ = false;
  int selStart_ = 0;
  int selLength_ = 0;
  Color textColor_ = kBlack;
  Color backColor_ = kWhite;
  std::string textFont_ = "System";
  int textSize_ = 0;
  bool readOnly_ = false;
  bool password_ = false;
  int scrollPosition_ = 0;
};

class StaticText : public Control {
 public:
  enum : int { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };
  StaticText(Window& window, std::string name, std::string text = {});
  [[nodiscard]] const std::string& Text() const { return text_; }
  void Text(const std::string& text);
  [[nodiscard]] bool Bold() const { return bold_; }
  void Bold(bool bold);
  [[nodiscard]] int TextSize() const { return textSize_; }
  void TextSize(int size);
  [[nodiscard]] const std::string& TextFont() const { return textFont_; }
  void TextFont(const std::string& font);
  [[nodiscard]] Color TextColor() const { return textColor_; }
  void TextColor(Color color);
  [[nodiscard]] int TextAlign() const { return textAlign_; }
  void TextAlign(int align);
  void describe(std::vector<Property>& out) const override;

 private:
  std::string text_;
  bool bold_ = false;
  int textSize_ = 0;
  std::string textFont_ = "System";
  Color textColor_ = kBlack;
  int textAlign_ = AlignLeft;
};

class ListBox : public Control {
 public:
  ListBox(Window& window, std::string name);
  void AddRow(const std::string& text);
  void InsertRow(int row, const std::string& text);
  void RemoveRow(int row);
  void DeleteAllRows();
  [[nodiscard]] int ListCount() const { return static_cast<int>(rows_.size()); }
  [[nodiscard]] std::string Cell(int row) const;
  void Cell(int row, const std::string& text);
  /// The picture drawn at the start of a row (a picture name; empty for none).
  [[nodiscard]] std::string RowPicture(int row) const;
  void RowPicture(int row, const std::string& pictureName);
  [[nodiscard]] int ListIndex() const { return listIndex_; }
  void ListIndex(int row);
  void chooseRow(int row) { ListIndex(row); }
  std::function<void()> Change;
  void describe(std::vector<Property>& out) const override;

 private:
  struct Row {
    std::string text;
    std::string picture;
  };
  std::vector<Row> rows_;
  int listIndex_ = -1;
};

class ProgressBar : public Control {
 public:
  ProgressBar(Window& window, std::string name);
  [[nodiscard]] int Value() const { return value_; }
  void Value(int value);
  /// 0 shows an indeterminate (busy) bar.
  [[nodiscard]] int Maximum() const { return maximum_; }
  void Maximum(int maximum);
  void describe(std::vector<Property>& out) const override;

 private:
  int value_ = 0;
  int maximum_ = 100;
};

class UpDownArrows : public Control {
 public:
  UpDownArrows(Window& window, std::string name);
  void pressUp();
  void pressDown();
  std::function<void()> Up;
  std::function<void()> Down;
};

class GroupBox : public Control {
 public:
  GroupBox(Window& window, std::string name, std::string caption = {});
  [[nodiscard]] const std::string& Caption() const { return caption_; }
  void Caption(const std::string& caption);
  void describe(std::vector<Property>& out) const override;

 private:
  std::string caption_;
};

class TabPanel : public Control {
 public:
  TabPanel(Window& window, std::string name, std::vector<std::string> pages);
  [[nodiscard]] int PanelCount() const { return static_cast<int>(pages_.size()); }
  [[nodiscard]] std::string Caption(int page) const;
  /// The page shown.
  [[nodiscard]] int Value() const { return value_; }
  void Value(int page);
  void choosePage(int page) { Value(page); }
  std::function<void()> Change;
  void describe(std::vector<Property>& out) const override;

 private:
  std::vector<std::string> pages_;
  int value_ = 0;
};

/// The spinning busy indicator.
class ChasingArrows : public Control {
 public:
  ChasingArrows(Window& window, std::string name);
};

class Separator : public Control {
 public:
  Separator(Window& window, std::string name);
};

/// A picture area: shows its Backdrop picture and what its Paint handler
/// draws, and reports the mouse.
class Canvas : public Control {
 public:
  Canvas(Window& window, std::string name);
  [[nodiscard]] const std::string& Backdrop() const { return backdrop_; }
  void Backdrop(const std::string& pictureName);
  /// Repaints now: runs Paint and keeps what it drew.
  void Refresh() override;
  [[nodiscard]] const std::vector<DrawOperation>& drawing() const { return drawing_; }
  [[nodiscard]] int paintCount() const { return paintCount_; }

  /// Returns true to claim the mouse: only then does MouseUp follow.
  std::function<bool(int x, int y)> MouseDown;
  std::function<void(int x, int y)> MouseUp;
  std::function<void(int x, int y)> MouseEnter;
  std::function<void(int x, int y)> MouseExit;
  std::function<void(Graphics& g)> Paint;

  void mouseDown(int x, int y);
  void mouseUp(int x, int y);
  void mouseEnter(int x, int y);
  void mouseExit(int x, int y);
  void describe(std::vector<Property>& out) const override;

 private:
  std::string backdrop_;
  std::vector<DrawOperation> drawing_;
  int paintCount_ = 0;
  bool mouseClaimed_ = false;
};

}  // namespace platform
