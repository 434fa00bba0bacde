/*
 * Implements the concrete controls on top of Control. Each setter returns early on an unchanged
 * value, stores the new one and calls changed; for values a user could change, it then runs the
 * matching handler. A handler is copied into a local before the call, so one that replaces itself
 * or closes the window cannot destroy the function object while it runs. EditField keeps a
 * character count, a line-break count and a selection measured in characters, and turns these into
 * byte offsets over the UTF-8 text only when slicing. One process-wide string is the clipboard,
 * and Canvas replays its Paint handler to keep a list of drawing operations.
 */
#include "platform/Controls.h"

#include "platform/ModelObserver.h"
#include "platform/Window.h"

#include <algorithm>

namespace platform {

namespace {

// A single clipboard shared by every EditField in the process.
std::string& clipboard() {
  static std::string text;
  return text;
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts characters as the bytes that are not UTF-8 continuation bytes: the two-byte "é" counts as
// 1.
int countCharacters(const std::string& text) {
  return static_cast<int>(
      std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); }));
}

}  // namespace

// ---- PushButton

PushButton::PushButton(Window& window, std::string name, std::string caption)
    : Control(window, std::move(name), "pushButton"), caption_(std::move(caption)) {}

void PushButton::Caption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  changed("caption");
}

void PushButton::Default(bool isDefault) {
  if (isDefault == default_) return;
  default_ = isDefault;
  changed("default");
}

void PushButton::Cancel(bool isCancel) {
  if (isCancel == cancel_) return;
  cancel_ = isCancel;
  changed("cancel");
}

void PushButton::push() {
  const auto action = Action;  // the handler may close the window
  if (action) action();
}

void PushButton::describe(std::vector<Property>& out) const {
  Control::describe(out);
  out.push_back({"caption", caption_});
  out.push_back({"default", default_});
  out.push_back({"cancel", cancel_});
}

// ---- CheckBox

CheckBox::CheckBox(Window& window, std::string name, std::string caption)
    : Control(window, std::move(name), "checkBox"), caption_(std::move(caption)) {}

void CheckBox::Caption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  changed("caption");
}

// A change made from code runs Action as well, but only when the value really changes.
void CheckBox::Value(bool value) {
  if (value == value_) return;
  value_ = value;
  changed("value");
  const auto action = Action;
  if (action) action();
}

void CheckBox::describe(std::vector<Property>& out) const {
  Control::describe(out);
  out.push_back({"caption", caption_});
  out.push_back({"value", value_});
}

// ---- RadioButton

RadioButton::RadioButton(Window& window, std::string name, std::string caption, int group)
    : Control(window, std::move(name), "radioButton"), caption_(std::move(caption)), group_(group) {}

void RadioButton::Caption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  changed("caption");
}

// Buttons form a group only with the same group number, parent and tab page, so one number used on
// two pages makes two groups.
bool RadioButton::sameGroup(const RadioButton& other) const {
  return other.group_ == group_ && other.parent() == parent() && other.page() == page();
}

void RadioButton::Value(bool value) {
  if (value == value_) return;
  value_ = value;
  if (value) {
    // Other selected buttons of the group are cleared and notified directly, without running their
    // Action.
    for (Control* control : window().controls()) {
      auto* other = dynamic_cast<RadioButton*>(control);
      if (other == nullptr || other == this || !other->value_ || !sameGroup(*other)) continue;
      other->value_ = false;
      other->changed("value");
    }
  }
  changed("value");
  // Only a button that becomes selected acts, as a person's click would.
  if (!value) return;
  const auto action = Action;
  if (action) action();
}

void RadioButton::describe(std::vector<Property>& out) const {
  Control::describe(out);
  out.push_back({"caption", caption_});
  out.push_back({"value", value_});
  out.push_back({"group", group_});
}

// ---- PopupMenu

PopupMenu::PopupMenu(Window& window, std::string name) : Control(window, std::move(name), "popupMenu") {}

void PopupMenu::AddRow(const std::string& text) {
  rows_.push_back(text);
  changed("rows");
}

void PopupMenu::DeleteAllRows() {
  // With no rows and no selection there is nothing to notify.
  if (rows_.empty() && listIndex_ == -1) return;
  rows_.clear();
  // Clearing the rows drops the selection without running Change.
  listIndex_ = -1;
  changed("rows");
}

std::string PopupMenu::List(int row) const {
  if (row < 0 || row >= ListCount()) return {};
  return rows_[static_cast<std::size_t>(row)];
}

void PopupMenu::ListIndex(int row) {
  // -1 deselects; any row outside -1 to ListCount() - 1, or the current one, is ignored.
  if (row < -1 || row >= ListCount() || row == listIndex_) return;
  listIndex_ = row;
  changed("listIndex");
  const auto change = Change;
  if (change) change();
}

void PopupMenu::describe(std::vector<Property>& out) const {
  Control::describe(out);
  out.push_back({"rows", rows_});
  out.push_back({"listIndex", listIndex_});
}

// ---- EditField

EditField::EditField(Window& window, std::string name, bool multiline)
    : Control(window, std::move(name), "textField"), multiline_(multiline) {}

// Rebuilds the counts by treating the whole text as one append to an empty field.
void EditField::recount() {
  characterCount_ = 0;
  lineBreaks_ = 0;
  endsInCarriageReturn_ = false;
  countAppended(text_);
}

// Counts CR LF as a single break: an LF right after a CR adds nothing, even across two appends.
// Example: "a\r" then "\nb" give one break, and "a\n\n" gives two.
void EditField::countAppended(const std::string& text) {
  characterCount_ += countCharacters(text);
  for (const char c : text) {
    if (c == '\r') {
      ++lineBreaks_;
    } else if (c == '\n' && !endsInCarriageReturn_) {
      ++lineBreaks_;
    }
    // Remembers whether the last byte was a CR, for the next byte or the next append.
    endsInCarriageReturn_ = c == '\r';
  }
}

// Maps a character index to the byte where that character starts; an index of 0 or less gives 0
// and one at or past the count gives the text's end. Example: in "é!" index 1 gives byte 2.
std::size_t EditField::byteOffset(int characterIndex) const {
  if (characterIndex <= 0) return 0;
  if (characterIndex >= characterCount_) return text_.size();
  int seen = 0;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (isContinuationByte(text_[i])) continue;
    if (seen == characterIndex) return i;
    ++seen;
  }
  return text_.size();
}

// TextChange runs before the caret moves, so any SelChange comes after it.
void EditField::Text(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  recount();
  changed("text");
  const auto textChange = TextChange;
  if (textChange) textChange();
  // Puts the caret after the last character with nothing selected.
  select(characterCount_, 0);
}

// Appends without recounting the whole text, tells observers only the appended part through
// textAppended, and leaves the selection where it was.
void EditField::AppendText(const std::string& text) {
  if (text.empty()) return;
  text_ += text;
  countAppended(text);
  ModelObservers::notify([&](ModelObserver& observer) { observer.textAppended(*this, text); });
  const auto textChange = TextChange;
  if (textChange) textChange();
}

void EditField::SelStart(int start) { select(start, selLength_); }

void EditField::SelLength(int length) { select(selStart_, length); }

void EditField::select(int start, int length) {
  // Start is clamped to 0 to the count, and length to what is left after start: with 5 characters,
  // select(3, 10) selects from 3 for 2.
  start = std::clamp(start, 0, characterCount_);
  length = std::clamp(length, 0, characterCount_ - start);
  if (start == selStart_ && length == selLength_) return;
  selStart_ = start;
  selLength_ = length;
  changed("selection");
  const auto selChange = SelChange;
  if (selChange) selChange();
}

std::string EditField::SelText() const {
  const std::size_t from = byteOffset(selStart_);
  const std::size_t to = byteOffset(selStart_ + selLength_);
  // Both offsets come from character indexes, so the slice never cuts a UTF-8 sequence.
  return text_.substr(from, to - from);
}

void EditField::replaceRange(int start, int length, const std::string& text) {
  const std::size_t from = byteOffset(start);
  const std::size_t to = byteOffset(start + length);
  text_.replace(from, to - from, text);
  recount();
}

void EditField::SelText(const std::string& text) {
  // Replacing an empty selection with nothing changes nothing and notifies nothing.
  if (selLength_ == 0 && text.empty()) return;
  // The caret is the old start plus the characters inserted, computed before the replacement.
  // Example: selecting 2 for 2 and typing "xyz" puts the caret at 5.
  const int caret = selStart_ + countCharacters(text);
  replaceRange(selStart_, selLength_, text);
  selStart_ = std::min(caret, characterCount_);
  selLength_ = 0;
  // Both text and selection are notified, and TextChange runs before SelChange.
  changed("text");
  changed("selection");
  const auto textChange = TextChange;
  if (textChange) textChange();
  const auto selChange = SelChange;
  if (selChange) selChange();
}

void EditField::TextColor(Color color) {
  if (color == textColor_) return;
  textColor_ = color;
  changed("textColor");
}

void EditField::BackColor(Color color) {
  if (color == backColor_) return;
  backColor_ = color;
  changed("backColor");
}

void EditField::TextFont(const std::string& font) {
  if (font == textFont_) return;
  textFont_ = font;
  changed("textFont");
}

void EditField::TextSize(int size) {
  if (size == textSize_) return;
  textSize_ = size;
  changed("textSize");
}

void EditField::ReadOnly(bool readOnly) {
  if (readOnly == readOnly_) return;
  readOnly_ = readOnly;
  changed("readOnly");
}

void EditField::Password(bool password) {
  if (password == password_) return;
  password_ = password;
  changed("password");
}

void EditField::ScrollPosition(int line) {
  // Clamped to 0 to lineBreaks_: with two line breaks, 7 becomes 2.
  line = std::clamp(line, 0, lineBreaks_);
  if (line == scrollPosition_) return;
  scrollPosition_ = line;
  changed("scrollPosition");
}

bool EditField::hasFocus() const { return window().focus() == this; }

void EditField::focusChanged(bool focused) {
  changed("focus");
  // The focus notification goes out first, then GotFocus or LostFocus runs as focused says.
  const auto handler = focused ? GotFocus : LostFocus;
  if (handler) handler();
}

// Feeds one UTF-8 character at a time to SelText, so each one fires TextChange and SelChange as a
// keystroke would; the first replaces any selection and the rest insert at the caret.
void EditField::typeText(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t next = i + 1;
    while (next < text.size() && isContinuationByte(text[next])) ++next;
    SelText(text.substr(i, next - i));
    i = next;
  }
}

// Copies before deleting, so the clipboard holds the selection; in a password field Copy keeps the
// old clipboard, yet the selection is still removed.
void EditField::Cut() {
  Copy();
  SelText(std::string());
}

void EditField::Copy() const {
  // An empty selection or a password field leaves the clipboard as it was.
  if (selLength_ > 0 && !password_) clipboard() = SelText();
}

void EditField::Paste() { SelText(clipboard()); }

void EditField::Clear() { SelText(std::string()); }

void EditField::describe(std::vector<Property>& out) const {
  Control::describe(out);
  out.push_back({"multiline", multiline_});
  // A password field shows one '*' per character, not per byte.
  out.push_back({"text", password_ ? std::string(static_cast<std::size_t>(characterCount_), '*') : text_});
  out.push_back({"length", characterCount_});
  out.push_back({"selStart", selStart_});
  out.push_back({"selLength", selLength_});
  out.push_back({"textColor", textColor_.hex()});
  out.push_back({"backColor", backColor_.hex()});
  out.push_back({"textFont", textFont_});
  out.push_back({"textSize", textSize_});
  out.push_back({"readOnly", readOnly_});
  out.push_back({"password", password_});
  out.push_back({"scrollPosition", scrollPosition_});
  out.push_back({"lineCount", lineCount()});
  out.push_back({"focus", hasFocus()});
}

// ---- StaticText

StaticText::StaticText(Window& window, std::string name, std::string text)
    : Control(window, std::move(name), "staticText"), text_(std::move(text)) {}

void StaticText::Text(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  changed("text");
}

void StaticText::Bold(bool bold) {
  if (bold == bold_) return;
  bold_ = bold;
  changed("bold");
}

void StaticText::TextSize(int size) {
  if (size == textSize_) return;
  textSize_ = size;
  changed("textSize");
}

void StaticText::TextFont(const std::string& font) {
  if (font == textFont_) return;
  textFont_ = font;
  changed("textFont");
}

void StaticText::TextColor(Color color) {
  if (color == textColor_) return;
  textColor_ = color;
  changed("textColor");
}

void StaticText::TextAlign(int align) {
  if (align == textAlign_) return;
  textAlign_ = align;
  changed("textAlign");
}

void StaticText::describe(std::vector<Property>& out) const {
  static const char* const kAlignments[] = {"left", "center", "right"};
  Control::describe(out);
  out.push_back({"text", text_});
  out.push_back({"bold", bold_});
  out.push_back({"textSize", textSize_});
  out.push_back({"textFont", textFont_});
  out.push_back({"textColor", textColor_.hex()});
  // Out-of-range alignments are clamped, so -1 shows as left and 5 as right.
  out.push_back({"textAlign", std::string(kAlignments[std::clamp(textAlign_, 0, 2)])});
}

// ---- ListBox

ListBox::ListBox(Window& window, std::string name) : Control(window, std::move(name), "listBox") {}

void ListBox::AddRow(const std::string& text) {
  rows_.push_back(Row{text, {}});
  changed("rows");
}

void ListBox::InsertRow(int row, const std::string& text) {
  // A row past the end is appended and a negative row goes first.
  row = std::clamp(row, 0, ListCount());
  rows_.insert(rows_.begin() + row, Row{text, {}});
  // The selection moves down with its row when the insert is at or above it.
  if (listIndex_ >= row) ++listIndex_;
  changed("rows");
}

void ListBox::RemoveRow(int row) {
  if (row < 0 || row >= ListCount()) return;
  rows_.erase(rows_.begin() + row);
  // Removing the selected row clears the selection, and removing a row above it moves the index up
  // by one, neither running Change.
  if (listIndex_ == row) {
    listIndex_ = -1;
  } else if (listIndex_ > row) {
    --listIndex_;
  }
  changed("rows");
}

void ListBox::DeleteAllRows() {
  if (rows_.empty()) return;
  rows_.clear();
  listIndex_ = -1;
  changed("rows");
}

std::string ListBox::Cell(int row) const {
  if (row < 0 || row >= ListCount()) return {};
  return rows_[static_cast<std::size_t>(row)].text;
}

void ListBox::Cell(int row, const std::string& text) {
  // Out-of-range rows and unchanged text are ignored.
  if (row < 0 || row >= ListCount() || rows_[static_cast<std::size_t>(row)].text == text) return;
  rows_[static_cast<std::size_t>(row)].text = text;
  changed("rows");
}

std::string ListBox::RowPicture(int row) const {
  if (row < 0 || row >= ListCount()) return {};
  return rows_[static_cast<std::size_t>(row)].picture;
}

void ListBox::RowPicture(int row, const std::string& pictureName) {
  if (row < 0 || row >= ListCount() || rows_[static_cast<std::size_t>(row)].picture == pictureName) return;
  rows_[static_cast<std::size_t>(row)].picture = pictureName;
  changed("rows");
}

void ListBox::ListIndex(int row) {
  if (row < -1 || row >= ListCount() || row == listIndex_) return;
  listIndex_ = row;
  changed("listIndex");
  const auto change = Change;
  if (change) change();
}

void ListBox::describe(std::vector<Property>& out) const {
  Control::describe(out);
  std::vector<std::string> texts;
  std::vector<std::string> pictures;
  for (const Row& row : rows_) {
    texts.push_back(row.text);
    pictures.push_back(row.picture);
  }
  out.push_back({"rows", texts});
  out.push_back({"rowPictures", pictures});
  out.push_back({"listIndex", listIndex_});
}

// ---- ProgressBar

ProgressBar::ProgressBar(Window& window, std::string name)
    : Control(window, std::move(name), "progressBar") {}

void ProgressBar::Value(int value) {
  if (value == value_) return;
  value_ = value;
  changed("value");
}

void ProgressBar::Maximum(int maximum) {
  if (maximum == maximum_) return;
  maximum_ = maximum;
  changed("maximum");
}

void ProgressBar::describe(std::vector<Property>& out) const {
  Control::describe(out);
  out.push_back({"value", value_});
  out.push_back({"maximum", maximum_});
  // A maximum of 0 is reported as an indeterminate bar.
  out.push_back({"indeterminate", maximum_ == 0});
}

// ---- UpDownArrows, GroupBox, ChasingArrows, Separator

UpDownArrows::UpDownArrows(Window& window, std::string name)
    : Control(window, std::move(name), "upDownArrows") {}

void UpDownArrows::pressUp() {
  const auto up = Up;
  if (up) up();
}

void UpDownArrows::pressDown() {
  const auto down = Down;
  if (down) down();
}

GroupBox::GroupBox(Window& window, std::string name, std::string caption)
    : Control(window, std::move(name), "groupBox"), caption_(std::move(caption)) {}

void GroupBox::Caption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  changed("caption");
}

void GroupBox::describe(std::vector<Property>& out) const {
  Control::describe(out);
  out.push_back({"caption", caption_});
}

ChasingArrows::ChasingArrows(Window& window, std::string name)
    : Control(window, std::move(name), "busyIndicator") {}

Separator::Separator(Window& window, std::string name) : Control(window, std::move(name), "separator") {}

// ---- TabPanel

TabPanel::TabPanel(Window& window, std::string name, std::vector<std::string> pages)
    : Control(window, std::move(name), "tabPanel"), pages_(std::move(pages)) {}

std::string TabPanel::Caption(int page) const {
  if (page < 0 || page >= PanelCount()) return {};
  return pages_[static_cast<std::size_t>(page)];
}

void TabPanel::Value(int page) {
  // The page chosen here is what reachable() compares each control's page_ with, so switching
  // pages changes which controls a user can reach.
  if (page < 0 || page >= PanelCount() || page == value_) return;
  value_ = page;
  changed("value");
  const auto change = Change;
  if (change) change();
}

void TabPanel::describe(std::vector<Property>& out) const {
  Control::describe(out);
  out.push_back({"pages", pages_});
  out.push_back({"value", value_});
}

// ---- Canvas

Canvas::Canvas(Window& window, std::string name) : Control(window, std::move(name), "canvas") {}

void Canvas::Backdrop(const std::string& pictureName) {
  if (pictureName == backdrop_) return;
  backdrop_ = pictureName;
  changed("backdrop");
}

void Canvas::Refresh() {
  Control::Refresh();
  // Each refresh draws into a new Graphics of the control's current size, counts one paint and
  // replaces the whole stored drawing with what Paint recorded.
  Graphics g(Width(), Height());
  ++paintCount_;
  const auto paint = Paint;
  if (paint) paint(g);
  drawing_ = g.takeOperations();
  changed("drawing");
}

void Canvas::mouseDown(int x, int y) {
  const auto handler = MouseDown;
  // MouseDown's return value decides whether the press is claimed; without a MouseDown handler
  // nothing is claimed.
  mouseClaimed_ = handler ? handler(x, y) : false;
}

void Canvas::mouseUp(int x, int y) {
  // An unclaimed release is dropped, and the claim is cleared before MouseUp runs, so one claim
  // covers one press.
  if (!mouseClaimed_) return;
  mouseClaimed_ = false;
  const auto handler = MouseUp;
  if (handler) handler(x, y);
}

void Canvas::mouseEnter(int x, int y) {
  const auto handler = MouseEnter;
  if (handler) handler(x, y);
}

void Canvas::mouseExit(int x, int y) {
  const auto handler = MouseExit;
  if (handler) handler(x, y);
}

void Canvas::describe(std::vector<Property>& out) const {
  Control::describe(out);
  out.push_back({"backdrop", backdrop_});
  std::vector<std::string> drawing;
  for (const DrawOperation& operation : drawing_) {
    // Each operation becomes one line of text; FillRect and FrameRect share a format and differ
    // only in the first word.
    switch (operation.kind) {
      case DrawOperation::Kind::Picture:
        drawing.push_back("picture " + operation.text + " at " + std::to_string(operation.x) + "," +
                          std::to_string(operation.y));
        break;
      case DrawOperation::Kind::String:
        drawing.push_back("string \"" + operation.text + "\" at " + std::to_string(operation.x) + "," +
                          std::to_string(operation.y) + " " + operation.color.hex() + " size " +
                          std::to_string(operation.textSize) + (operation.bold ? " bold" : "") +
                          (operation.underline ? " underline" : ""));
        break;
      case DrawOperation::Kind::FillRect:
      case DrawOperation::Kind::FrameRect:
        drawing.push_back(std::string(operation.kind == DrawOperation::Kind::FillRect ? "fill" : "frame") +
                          " " + std::to_string(operation.x) + "," + std::to_string(operation.y) + " " +
                          std::to_string(operation.width) + "x" + std::to_string(operation.height) + " " +
                          operation.color.hex());
        break;
    }
  }
  out.push_back({"drawing", drawing});
  out.push_back({"paintCount", paintCount_});
}

}  // namespace platform
