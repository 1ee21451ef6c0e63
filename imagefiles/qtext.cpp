/*
 * Converts text between Windows-1252 byte strings and QString, one character at a time in each
 * direction.
 */
#include "imagefiles/qtext.h"

#include "common/text1252.h"

namespace imagefiles {

QString ToQt(std::string_view cp1252) {
  QString out;
  out.reserve(static_cast<qsizetype>(cp1252.size()));
  // Each byte yields exactly one UTF-16 unit, so the result has as many characters as the input
  // has bytes.
  for (unsigned char c : cp1252) out.append(QChar(static_cast<char16_t>(common::UnicodeOf1252(c))));
  return out;
}

std::string FromQt(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (QChar c : text) {
    const int b = common::Cp1252Of(c.unicode());
    // A negative b means the unit has no Windows-1252 byte.
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

}  // namespace imagefiles
