/*
 * Turns ADS.DEF into numbered lines and applies the server settings among them. GET_A_ADS streams
 * the file through AdsDefLines, whose pending_ carries a partial line across piece boundaries
 * until Finish flushes it and pads to kAdsParamSlots. SET_ADS_PARAMS then addresses the lines by
 * one-based number.
 */
#include "frame/ads_def.h"

#include <cstdlib>

#include "lib/settings/settings.h"
#include "platform/dbserver/client.h"
#include "platform/os/files.h"

namespace frame {
namespace {

constexpr size_t kPieceSize = 1000;
constexpr size_t kLockingModeLine = 23;

bool IsBlank(std::string_view line) { return line.find_first_not_of(' ') == std::string::npos; }

// VAL(): the number at the start of the text after blanks; 0 when there is none.
int LeadingNumber(const std::string& text) { return std::atoi(text.c_str()); }

}  // namespace

void AdsDefLines::AddPiece(std::string_view piece) {
  for (char c : piece) {
    if (c == '\n') continue;
    // Only CR splits lines, so CR LF ends one line and a lone LF just vanishes: "a\nb\r" yields
    // the line "ab".
    if (c == '\r') {
      lines_.push_back(std::move(pending_));
      pending_.clear();
    } else {
      pending_ += c;
    }
  }
}

std::vector<std::string> AdsDefLines::Finish() {
  lines_.push_back(std::move(pending_));
  pending_.clear();
  std::vector<std::string> lines = std::move(lines_);
  lines_.clear();
  // Padding only grows the vector; a longer file keeps every line it has.
  if (lines.size() < kAdsParamSlots) lines.resize(kAdsParamSlots);
  return lines;
}

std::vector<std::string> GET_A_ADS(const std::string& path) {
  AdsDefLines lines;
  if (!os::ReadInPieces(path, kPieceSize,
                        [&lines](std::string_view piece) { lines.AddPiece(piece); })) {
    return std::vector<std::string>(kAdsParamSlots);
  }
  return lines.Finish();
}

bool LineBeginsWith(const std::vector<std::string>& params, size_t number,
                    std::string_view prefix) {
  return number >= 1 && number <= params.size() && params[number - 1].starts_with(prefix);
}

bool AsksForCompatibleLocking(const std::vector<std::string>& params) {
  return LineBeginsWith(params, kLockingModeLine, ".F.");
}

void SET_ADS_PARAMS(const std::vector<std::string>& params) {
  settings::Settings& globals = settings::Current();
  for (size_t number = 21; number <= params.size() && number <= 27; ++number) {
    const std::string& line = params[number - 1];
    if (IsBlank(line)) continue;
    switch (number) {
      case 21:
        dbserver::ADSRIGHTSCHECK(LineBeginsWith(params, number, ".F.") ? 0 : 1);
        break;
      case 22:
        // atoi skips leading blanks: "  150" gives 150, and text without a leading number gives 0.
        globals.XADSCACHERECORDS = LeadingNumber(line);
        break;
      case kLockingModeLine:
        dbserver::ADSLOCKING(AsksForCompatibleLocking(params) ? 0 : 1);
        break;
      case 26:
        globals.XADS_TS = line;
        break;
      case 27:
        globals.XADS_DIR = line;
        break;
      default:
        break;
    }
  }
}

}  // namespace frame
