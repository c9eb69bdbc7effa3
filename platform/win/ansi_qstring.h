#pragma once
// Internal: the Qt edge, bytes in the program's 8-bit character set (Windows-1252) to display text
// and back. Characters that the set lacks become '?'.

#include <QString>
#include <string>
#include <string_view>

namespace win {

QString FromAnsi(std::string_view bytes);
std::string ToAnsi(const QString& text);

}  // namespace win
