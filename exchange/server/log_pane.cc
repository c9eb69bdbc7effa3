#include "exchange/server/log_pane.h"

#include <algorithm>

std::string PaneWithEntry(std::string_view entry, std::string_view previous) {
  std::string text(entry.substr(0, kPaneLimit));
  // Only the new entry is looked at: the previous text is a pane's, cleaned when it was added.
  std::replace(text.begin(), text.end(), '\0', ' ');
  text += "\r\n";
  text.append(previous.substr(0, kPaneLimit - std::min(text.size(), kPaneLimit)));
  if (text.size() > kPaneLimit) text.resize(kPaneLimit);
  return text;
}
