#pragma once
// The exchange's own options, read once at start from section [Exchange] of ziruvuz.ini into
// the settings record, where request handling finds them. A missing key keeps its default.

namespace frame {

void ReadExchangeOptions();

}  // namespace frame
