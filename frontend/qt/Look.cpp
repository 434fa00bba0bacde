/*
 * Builds the desktop theme on top of Qt's Fusion style. A proxy style overrides a few style hints,
 * and applyAquaLook installs it along with a fixed light palette, the application font and a style
 * sheet for buttons, tabs and group boxes. modelFont turns a model face name and size into a QFont
 * with a list of fallback families. applyAquaLook gets its font from modelFont, so the application
 * font uses the same family list as the model's System face.
 */
#include "frontend/qt/Look.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

namespace frontend::desktop {

namespace {

// Wraps Fusion and overrides only the hints in the switch; every other hint is Fusion's answer.
class AquaStyle : public QProxyStyle {
 public:
  AquaStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    switch (hint) {
      case SH_TabBar_Alignment:
        return Qt::AlignCenter;
      // Dialog button boxes use the order QDialogButtonBox calls MacLayout, and message boxes keep
      // their buttons to one side instead of centred.
      case SH_DialogButtonLayout:
        return QDialogButtonBox::MacLayout;
      case SH_MessageBox_CenterButtons:
        return 0;
      // No shortcut underlines are drawn in any text.
      case SH_UnderlineShortcut:
        return 0;
      default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
  }
};

QStringList systemFamilies() {
  // DejaVu Sans Condensed sets text about as wide as Lucida Grande, so the
  // captions fit the room the product's layouts give them.
  return {QStringLiteral("Lucida Grande"), QStringLiteral("DejaVu Sans Condensed"),
          QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")};
}

QStringList fixedFamilies() {
  // The system's fixed font is looked up at each call and goes before the generic Monospace name.
  const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
  return {QStringLiteral("Monaco"), QStringLiteral("DejaVu Sans Mono"), fixed, QStringLiteral("Monospace")};
}

// Push buttons are Aqua capsules: a light gel, and blue for the default
// button. Everything else keeps Fusion's drawing in the light palette.
constexpr const char* kStyleSheet = R"(
QPushButton {
  border: 1px solid #8d8d8d;
  border-radius: 9px;
  padding: 0px 12px;
  min-height: 16px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:0.45 #f3f3f3,
                              stop:0.5 #e6e6e6, stop:1 #fafafa);
}
QPushButton:default {
  border-color: #3c6aa8;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #d3e7fb, stop:0.45 #97c5f3,
                              stop:0.5 #6aa9ec, stop:1 #b9e0fd);
}
QPushButton:pressed {
  border-color: #2b4f80;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #a9c9ea, stop:0.45 #6d9fd8,
                              stop:0.5 #3f7fcf, stop:1 #8fc1f0);
}
QPushButton:disabled {
  color: #9a9a9a;
  border-color: #bdbdbd;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfbfb, stop:1 #eeeeee);
}
QTabWidget::pane {
  border: 1px solid #a9a9a9;
  border-radius: 5px;
  background: #e0e0e0;
  top: -11px;
}
QTabWidget::tab-bar {
  alignment: center;
}
QTabBar::tab {
  height: 20px;
  padding: 0px 9px;
  border: 1px solid #8e8e8e;
  border-left: none;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:0.45 #f1f1f1,
                              stop:0.5 #e3e3e3, stop:1 #f7f7f7);
}
QTabBar::tab:first {
  border-left: 1px solid #8e8e8e;
  border-top-left-radius: 10px;
  border-bottom-left-radius: 10px;
}
QTabBar::tab:last {
  border-top-right-radius: 10px;
  border-bottom-right-radius: 10px;
}
QTabBar::tab:only-one {
  border-left: 1px solid #8e8e8e;
  border-radius: 10px;
}
QTabBar::tab:selected {
  border-color: #3f6ba7;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #cfe4fb, stop:0.45 #93c1f2,
                              stop:0.5 #67a5ea, stop:1 #b5ddfc);
}
QTabBar::tab:disabled {
  color: #9a9a9a;
}
QGroupBox {
  border: 1px solid #b3b3b3;
  border-radius: 5px;
  margin-top: 15px;
  background: rgba(0, 0, 0, 10);
}
QGroupBox::title {
  subcontrol-origin: margin;
  subcontrol-position: top left;
  left: 6px;
  padding: 0px 2px;
}
)";

}  // namespace

void applyAquaLook(QApplication& application) {
  // QApplication takes ownership of a style passed to setStyle.
  application.setStyle(new AquaStyle);

  // Starts from the new style's standard palette, so the roles not set below keep Fusion's values.
  QPalette palette = application.style()->standardPalette();
  const QColor window(0xe8, 0xe8, 0xe8);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::Button, QColor(0xf2, 0xf2, 0xf2));
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::AlternateBase, QColor(0xed, 0xf3, 0xfe));
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::ButtonText, Qt::black);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Highlight, QColor(0x38, 0x75, 0xd7));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, QColor(0, 0, 0xff));
  // All three text roles get the same grey when disabled, so disabled labels, buttons and fields
  // match.
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
    palette.setColor(QPalette::Disabled, role, QColor(0x9a, 0x9a, 0x9a));
  }
  application.setPalette(palette);
  // A size of 0 selects kSystemFontSize.
  application.setFont(modelFont("System", 0));
  application.setStyleSheet(QString::fromLatin1(kStyleSheet));
}

// The face name picks the family list: the fixed-pitch names map to the monospace list, an empty
// name or System or SmallSystem to the system list, and any other name is tried first with the
// system list behind it.
QFont modelFont(const std::string& face, int size, bool bold) {
  QFont font;
  if (face == "Monaco" || face == "Courier" || face == "Courier New") {
    font.setFamilies(fixedFamilies());
    font.setStyleHint(QFont::Monospace);
  } else if (face.empty() || face == "System" || face == "SmallSystem") {
    font.setFamilies(systemFamilies());
  } else {
    font.setFamilies(QStringList{QString::fromStdString(face)} + systemFamilies());
  }
  // Example: ("SmallSystem", 0) gets 11 pixels, ("Geneva", 0) gets kSystemFontSize, and ("Geneva",
  // 9) gets 9 whatever the face.
  const int fallbackSize = face == "SmallSystem" ? 11 : kSystemFontSize;
  font.setPixelSize(size > 0 ? size : fallbackSize);
  font.setBold(bold);
  return font;
}

}  // namespace frontend::desktop
