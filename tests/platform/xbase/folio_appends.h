#pragma once
// A folio-detail table with three tags and a writer that appends numbered records to it, each
// under the table's append lock: what the tests of several processes (and of the Linux and the
// Windows build together) write at the same time.

#include <chrono>
#include <string>
#include <thread>

#include "platform/xbase/cursor.h"
#include "platform/xbase/julian_date.h"
#include "platform/xbase/table_maintenance.h"

namespace testing_support {

inline void CreateFolioTable(const std::string& path) {
  xbase::CreateTable(path,
                     {{"NEGOCIO", 'C', 15},
                      {"NUMERO", 'C', 15},
                      {"GRUPO", 'C', 4},
                      {"CONSECUT", 'C', 6},
                      {"FECHA", 'D', 8},
                      {"HORA", 'C', 8}},
                     {{"DET_FOL", "NEGOCIO+NUMERO+CONSECUT", ""},
                      {"DET_FOL13", "NEGOCIO+NUMERO+GRUPO+CONSECUT", ""},
                      {"DET_FOL4", "DTOS(FECHA)+HORA", ""}});
}

// The DET_FOL key of record `i` written under `numero`.
inline std::string FolioKey(const std::string& numero, int i) {
  return "HOTEL1         " + numero + std::string(15 - numero.size(), ' ') +
         std::to_string(100000 + i);
}

// Appends `count` records under `numero` (consecutive numbers 100000 on), retrying a refused
// append lock until it is had.
inline void AppendFolioRecords(const std::string& path, const std::string& numero, int count) {
  xbase::Cursor c(path);
  for (int i = 0; i < count; ++i) {
    while (!c.Append()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    c.Put("NEGOCIO", xbase::Value::Character("HOTEL1"));
    c.Put("NUMERO", xbase::Value::Character(numero));
    c.Put("GRUPO", xbase::Value::Character(std::to_string(i % 10)));
    c.Put("CONSECUT", xbase::Value::Character(std::to_string(100000 + i)));
    c.Put("FECHA", xbase::Value::Date(xbase::JulianDay(2024, 1 + i % 12, 1 + i % 28)));
    c.Put("HORA", xbase::Value::Character(numero));
    c.Unlock();
  }
}

}  // namespace testing_support
