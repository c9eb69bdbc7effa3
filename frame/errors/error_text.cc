/*
 * Builds the error texts from an ErrorObject and the call chain; the header reads the settings,
 * the clock, the computer and the user at each call, so every text carries the moment it was
 * built.
 */
#include "frame/errors/error_text.h"

#include "lib/data/date_time.h"
#include "lib/data/text_fields.h"
#include "lib/settings/settings.h"
#include "platform/progdir/program_dir.h"

namespace frame {

std::string ErrorMessageLine(const data::ErrorObject& error) {
  // For example, severity 2, subsystem "DB", subcode 5, description "Open" and file "A.DBF" give
  // "Error DB/5  Open: A.DBF"; the file wins over the operation.
  std::string line = error.SEVERITY > 1 ? "Error " : "Warning ";
  line += error.SUBSYSTEM.empty() ? "???" : error.SUBSYSTEM;
  line += error.SUBCODE != 0 ? "/" + std::to_string(error.SUBCODE) : "/???";
  if (!error.DESCRIPTION.empty()) line += "  " + error.DESCRIPTION;
  if (!error.FILENAME.empty()) {
    line += ": " + error.FILENAME;
  } else if (!error.OPERATION.empty()) {
    line += ": " + error.OPERATION;
  }
  return line;
}

std::string ErrorDetail(const data::ErrorObject& error,
                        const std::vector<callchain::CallFrame>& calls) {
  std::string detail = "File: " + error.FILENAME + " GenCode: " + std::to_string(error.GENCODE) +
                       " OsCode: " + std::to_string(error.OSCODE) + "\r\n";
  for (const callchain::CallFrame& call : calls) {
    // Calls without a line number are skipped, so a chain made only of such calls leaves just the
    // codes line.
    if (call.line == 0) continue;
    detail += "Called from " + call.name + "(" + std::to_string(call.line) + ")\r\n";
  }
  return detail;
}

std::string ErrorHeader() {
  // Texts are bytes of the program's 8-bit character set: 0xF3 is "ó".
  return "M\xF3"
         "dulo  : " +
         settings::Current().EXT_MODULO + "\r\n" +
         "Fecha/H.: " + data::DateToText(data::LocalDate()) + " " + data::LocalTime() + "\r\n" +
         "Computer: " + progdir::ComputerName() + "\r\n" + "V32 WinUser : " + progdir::UserName() +
         "\r\n";
}

std::string ScreenText(const std::string& message_line, const std::string& detail) {
  // ScreenText and MailBody differ only in the separator after the trimmed message line.
  return ErrorHeader() + data::TrimBlanks(message_line) + "\r" + "\r\n" + detail;
}

std::string MailBody(const std::string& message_line, const std::string& detail) {
  return ErrorHeader() + data::TrimBlanks(message_line) + "\r\n" + "\r\n" + detail;
}

std::string EventText(const std::string& message_line, const std::string& detail) {
  return data::TrimBlanks(message_line) + "\r\n" + detail;
}

}  // namespace frame
