/*
 * A static map from area number to the occupying WorkArea is the process's registry of open
 * tables. OccupyArea enters a work area, and CloseArea removes it and closes its cursor. The map
 * holds only addresses, so each WorkArea must stay at its address until it is closed. The map's
 * ascending key order lets LowestFreeArea find the first unused number.
 */
#include "lib/data/work_areas.h"

#include <cstdio>
#include <map>
#include <utility>

#include "lib/data/data_error.h"
#include "lib/data/text_fields.h"
#include "lib/settings/settings.h"
#include "platform/xbase/error.h"

namespace data {
namespace {

struct AreaTable {
  std::map<int, WorkArea*> open;
};

AreaTable& Areas() {
  static AreaTable areas;
  return areas;
}

}  // namespace

int LowestFreeArea() {
  int area = 1;
  // Keys come in ascending order, so the first key that differs from its position marks a gap.
  // Areas {1,2,4} give 3, {2} gives 1, and an empty map gives 1.
  for (const auto& [number, unused] : Areas().open) {
    if (number != area) break;
    ++area;
  }
  return area;
}

void OccupyArea(int area, WorkArea& work_area) {
  work_area.number = area;
  Areas().open[area] = &work_area;
}

void CloseArea(WorkArea& work_area) {
  if (!work_area.cursor) return;
  Areas().open.erase(work_area.number);
  work_area.number = 0;
  // The area is unregistered and the cursor moved out before Close runs, so even a failing close
  // leaves the number free and the work area marked closed.
  std::unique_ptr<xbase::Cursor> closing = std::move(work_area.cursor);
  try {
    closing->Close();
  } catch (const xbase::Error& e) {
    throw FromEngineError(e, work_area.driver, "close");
  }
}

void CloseAllAreas() {
  while (!Areas().open.empty()) {
    try {
      // CloseArea erases the entry before closing, so a failing close still lets the loop move on
      // to the next table.
      CloseArea(*Areas().open.begin()->second);
    } catch (const DataError& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
  }
}

DataError NoTableInUse(int area) {
  ErrorObject error;
  error.GENCODE = EG_NOTABLE;
  error.SUBCODE = 1000 + EG_NOTABLE;
  error.SUBSYSTEM = DefaultDriver();
  error.DESCRIPTION = "No table in use in area " + std::to_string(area);
  return DataError(std::move(error));
}

std::string AliasFor(std::string_view file_name, int area) {
  std::string_view name = file_name;
  if (size_t slash = name.find_last_of("\\/"); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  if (size_t colon = name.find(':'); colon != std::string_view::npos) {
    name.remove_prefix(colon + 1);
  }
  if (size_t dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  std::string alias(TrimBlanks(name));
  if (alias.size() < 7) alias.append(7 - alias.size(), '0');
  alias.resize(7);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", area);
  return alias + digits;
}

std::string EngineOfDriver(const std::string& driver) {
  return driver.rfind("ADS", 0) == 0 ? "ADSCDX" : driver;
}

std::string DefaultDriver() { return settings::Current().DEF_RDD == "ADSCDX" ? "ADS" : "DBFCDX"; }

}  // namespace data
