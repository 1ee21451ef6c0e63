#pragma once
// The one place where Windows-1252 text of the core becomes Qt text and back.
#include <QString>

#include <string>
#include <string_view>

namespace imagefiles {

QString ToQt(std::string_view cp1252);
// Characters outside Windows-1252 become "?".
std::string FromQt(const QString& text);

}  // namespace imagefiles
