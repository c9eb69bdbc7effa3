#include <QList>

#include "platform/charset/windows1252.h"
#include "platform/win/ansi_qstring.h"

namespace win {

QString FromAnsi(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  // Every character of the set lies in the basic plane: one UTF-16 unit each.
  for (unsigned char byte : bytes) text.append(QChar(charset::FromWindows1252(byte)));
  return text;
}

std::string ToAnsi(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  // By code point, so a character outside the basic plane gives one '?', not two.
  for (char32_t code_point : text.toUcs4()) bytes.push_back(charset::ToWindows1252(code_point));
  return bytes;
}

}  // namespace win
