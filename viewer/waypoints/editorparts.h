#pragma once
// Small pieces shared by the waypoint editor's pages (waypointeditor*.cpp): colour and
// text conversions between the annotation style and the widgets, and widget makers.
#include <QButtonGroup>
#include <QColor>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
#include <QString>

#include <string>
#include <vector>

#include "annotations/annotypes.h"
#include "geodesy/numberformat.h"
#include "viewer/qtext.h"

namespace viewer::editorparts {

inline constexpr char kDxfSection[] = "DXFImport";

inline QColor ToColor(annotations::BgrColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline annotations::BgrColor FromColor(const QColor& c) {
  return static_cast<annotations::BgrColor>(c.red()) | (static_cast<annotations::BgrColor>(c.green()) << 8) |
         (static_cast<annotations::BgrColor>(c.blue()) << 16);
}

// The stored description uses "|" for line breaks.
inline QString DescToEdit(const std::string& d) { return ToQt(d).replace('|', '\n'); }
inline std::string DescFromEdit(const QString& t) { return FromQt(QString(t).replace('\n', '|')); }

inline QString FontText(const annotations::TextStyle& t) {
  QString s = ToQt(t.FontName) + ", " + QString::number(t.FontSize) + "pt ";
  if (t.FontStyle & annotations::kBold) s += " Bold";
  if (t.FontStyle & annotations::kItalic) s += " Italic";
  if (t.FontStyle & annotations::kUnderline) s += " Underline";
  return s;
}

inline QButtonGroup* RadioGroup(QWidget* parent, QLayout* into, const std::vector<QString>& texts) {
  auto* group = new QButtonGroup(parent);
  for (size_t i = 0; i < texts.size(); ++i) {
    auto* r = new QRadioButton(texts[i], parent);
    group->addButton(r, static_cast<int>(i));
    into->addWidget(r);
  }
  return group;
}

inline QComboBox* Combo(QWidget* parent, const auto& names) {
  auto* c = new QComboBox(parent);
  for (const char* n : names) c->addItem(n);
  return c;
}

// A form row whose field is a layout: its label's mnemonic goes to `buddy`.
inline void AddRow(QFormLayout* form, const QString& text, QLayout* field, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setBuddy(buddy);
  form->addRow(label, field);
}

inline std::string GroupedOneDecimal(long double v) { return geodesy::FormatGrouped(1, v); }

}  // namespace viewer::editorparts
